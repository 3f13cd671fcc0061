// AFF_SPR and AFF_SPW: lookup, worker choice by format key and mode, and the
// plain worker tables.
#include "bank/bank_view.h"
#include "bank/worker_table.h"
#include "draw/plain_writer.h"
#include "draw/walker.h"

namespace sprbank {
namespace {

using PlainWorker = int32_t (*)(const uint8_t *record, const SprSurface &s, const uint8_t *palette, int32_t x,
                                int32_t y);

int32_t noWorker(const uint8_t *, const SprSurface &, const uint8_t *, int32_t, int32_t) { return SPR_RESULT_NOT_SERVED; }

template <class T, class F, bool kJoin>
int32_t drawWith(const uint8_t *record, const SprSurface &s, const uint8_t *palette, int32_t x, int32_t y) {
    PlainWriter<T, F, kJoin> writer(palette);
    drawSprite<F>(writer, record, s, x, y);
    return SPR_RESULT_DONE;
}

// Sprites of short runs are drawn with the runs beside one another joined.
template <class T, class F>
int32_t plainWorker(const uint8_t *record, const SprSurface &s, const uint8_t *palette, int32_t x, int32_t y) {
    if constexpr (PlainWriter<T, F>::kJoins) {
        if (hasShortRuns<F>(record)) return drawWith<T, F, true>(record, s, palette, x, y);
    }
    return drawWith<T, F, false>(record, s, palette, x, y);
}

template <class T>
struct MakePlain {
    static constexpr PlainWorker none = &noWorker;
    template <class F>
    static constexpr PlainWorker worker() { return &plainWorker<T, F>; }
};

// Banks of the three encodings in the colours the depth draws.
constexpr bool plainOn16(FormatKey key, Source source) { return key.namesEncoding() && drawsOn16(source); }
constexpr bool plainOn32(FormatKey key, Source source) { return key.namesEncoding() && drawsOn32(source); }

constexpr auto kPlain16 = makeWorkerTable<MakePlain<Target16>, plainOn16>();
constexpr auto kPlain32 = makeWorkerTable<MakePlain<Target32>, plainOn32>();

int32_t drawPlain(const BankView &bank, const SprSurface &s, const FoundSprite &sprite) {
    const PlainWorker worker = isWideMode(gState.mode) ? kPlain32[bank.formatKey()] : kPlain16[bank.formatKey()];
    return worker(sprite.record, s, bank.palette(), sprite.x, sprite.y);
}

}  // namespace
}  // namespace sprbank

using namespace sprbank;

extern "C" SPRBANK_API int32_t SPRBANK_CALL AFF_SPR(const void *bank, const SprSurface *s, int32_t x, int32_t y,
                                                    uint32_t number) noexcept {
    const BankView view(bank);
    FoundSprite sprite;
    int32_t result;
    if (!findSprite(view, number, x, y, kDrawLookup, sprite, result)) return result;
    drawPlain(view, *s, sprite);
    return SPR_RESULT_DONE;
}

extern "C" SPRBANK_API int32_t SPRBANK_CALL AFF_SPW(const void *bank, const SprSurface *s, uint32_t group,
                                                    uint32_t member) noexcept {
    const BankView view(bank);
    FoundSprite sprite;
    int32_t result;
    if (!findMember(view, group, member, sprite, result)) return result;
    return drawPlain(view, *s, sprite);
}
