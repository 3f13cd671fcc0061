// Bank queries: the slot count, a sprite's size and offset, the offset changed
// in place, and the rectangle of a surface that drawing a sprite would cover.
#include "bank/bank_view.h"

namespace sprbank {
namespace {

// Sprite `number` found as the drawing calls find it, without their test of
// flag 0x0001.
bool findQueried(const BankView &bank, uint32_t number, int32_t x, int32_t y, FoundSprite &found) {
    int32_t unused;
    return findSprite(bank, number, x, y, kQueryLookup, found, unused);
}

// One axis of a zone, clipped as the drawing calls clip: the near edge is
// written once the near cut is known, the extent last. False stops the zone
// before anything more is written. A cut to exactly 0 still writes both.
bool zoneAxis(int64_t near, int64_t extent, int32_t clipLo, int32_t clipHi, int32_t &outNear, int32_t &outExtent) {
    if (near < clipLo) {
        extent += near - clipLo;
        if (extent < 0) return false;
        near = clipLo;
    }
    outNear = static_cast<int32_t>(near);
    const int64_t over = near + extent - clipHi;
    if (over >= 0) {
        extent -= over;
        if (extent < 0) return false;
    }
    outExtent = static_cast<int32_t>(extent);
    return true;
}

void writeZone(const RecordView &r, const SprSurface &s, int64_t left, int64_t top, SprZone &zone) {
    if (!zoneAxis(left, r.width(), s.clipLeft, s.clipRight, zone.left, zone.width)) return;
    zoneAxis(top, r.height(), s.clipTop, s.clipBottom, zone.top, zone.height);
}

// The low 16 bits of a - b read as signed: GET_SPRZ takes a sprite's edges in
// 16 bits, so it agrees with drawing only while they fit.
int64_t difference16(int32_t a, int32_t b) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)));
}

}  // namespace
}  // namespace sprbank

using namespace sprbank;

extern "C" SPRBANK_API uint32_t SPRBANK_CALL GET_NBSPR(const void *bank) noexcept { return BankView(bank).count(); }

extern "C" SPRBANK_API void SPRBANK_CALL GET_SPRT(const void *bank, uint32_t number, SprSize *size) noexcept {
    size->width = 0;
    size->height = 0;
    FoundSprite found;
    if (!findQueried(BankView(bank), number, 0, 0, found)) return;
    const RecordView r{found.record};
    size->width = r.width();
    size->height = r.height();
}

extern "C" SPRBANK_API void SPRBANK_CALL GET_SPROFF(const void *bank, uint32_t number, SprOffset *offset) noexcept {
    FoundSprite found;
    if (!findQueried(BankView(bank), number, 0, 0, found)) return;
    const RecordView r{found.record};
    offset->hotX = r.hotX();
    offset->hotY = r.hotY();
}

extern "C" SPRBANK_API void SPRBANK_CALL MOD_SPROFF(void *bank, int32_t offsetX, int32_t offsetY,
                                                    uint32_t number) noexcept {
    const BankView view(bank);
    // The slots of an SPW bank lead to group tables: there is no record to change.
    if (view.has(SPR_FLAG_SPW)) return;
    FoundSprite found;
    if (!findQueried(view, number, 0, 0, found)) return;
    uint8_t *record = static_cast<uint8_t *>(bank) + (found.record - view.base());
    store16(record, 4, static_cast<uint16_t>(offsetX));
    store16(record, 6, static_cast<uint16_t>(offsetY));
}

extern "C" SPRBANK_API void SPRBANK_CALL GET_SPRZ(const void *bank, const SprSurface *s, int32_t x, int32_t y,
                                                  uint32_t number, SprZone *zone) noexcept {
    zone->width = 0;
    zone->height = 0;
    FoundSprite found;
    if (!findQueried(BankView(bank), number, x, y, found)) return;
    const RecordView r{found.record};
    writeZone(r, *s, difference16(found.x, r.hotX()), difference16(found.y, r.hotY()), *zone);
}

extern "C" SPRBANK_API void SPRBANK_CALL GET_SPWZ(const void *bank, const SprSurface *s, uint32_t group,
                                                  uint32_t member, SprZone *zone) noexcept {
    zone->width = 0;
    zone->height = 0;
    // Members are found as AFF_SPW finds them: a bank without flag 0x0001 has
    // records, not group tables, behind its slots, so nothing there is read
    // as a member and the zone stays empty.
    FoundSprite found;
    int32_t unused;
    if (!findMember(BankView(bank), group, member, found, unused, kDrawMemberLookup)) return;
    const RecordView r{found.record};
    writeZone(r, *s, -int64_t{r.hotX()}, -int64_t{r.hotY()}, *zone);
}
