// SprDraw, SprDrawMember, SprHit and SprGetZone: any effect, mirrored, at
// any size, on the road of the fixed families. The options are read once;
// the bank is read as plain drawing reads it (for the effects that test the
// pixel flags themselves, as their own calls read it where those serve it);
// the effect's rows then go to the walker of plain drawing at the sprite's
// own size or to the sampling walker at any other.
#include "bank/bank_view.h"
#include "collision/solid_pixel.h"
#include "core/effect_tables.h"
#include "core/inline.h"
#include "core/state.h"
#include "draw/draw.h"
#include "draw/walker.h"
#include "effects/effect_rows.h"
#include "effects/served.h"
#include "zoom/zoom.h"
#include "zoom/zoom_walker.h"

#include <sprbank.h>

#include <optional>

namespace sprbank {
namespace {

// The options as the drawing reads them.
struct DrawOptions {
    Effect effect = Effect::Plain;
    EffectArguments args;
    uint32_t mirror = 0;
    uint32_t width = 0, height = 0;  // 0, 0: the sprite's own size
};

// False for an unknown effect or mirror bit, one of width and height 0 but
// not both, or a size above 65535. A null pointer is plain at own size.
bool readOptions(const SprDrawOptions *o, DrawOptions &out) {
    if (o == nullptr) return true;
    if (o->effect >= kEffects || (o->mirror & ~(SPR_MIRROR_X | SPR_MIRROR_Y)) != 0) return false;
    if ((o->width == 0) != (o->height == 0)) return false;
    if (o->width != 0 && !validZoomSize(o->width, o->height)) return false;
    out.effect = static_cast<Effect>(o->effect);
    out.args = {o->level, o->red, o->green, o->blue};
    out.mirror = o->mirror;
    out.width = o->width;
    out.height = o->height;
    return true;
}

// The effects whose own calls choose the bank's pixel format by testing its
// flags (indices first, then the colours of the depth).
bool testsPixelFlags(Effect e) { return e == Effect::Alpha || e == Effect::Lighten || e == Effect::Shadow; }

// How the call reads the bank on depth T, or none when it does not draw it.
template <class T>
std::optional<BankFormat> formatFor(Effect effect, uint32_t flags) {
    if (testsPixelFlags(effect) && (flags & SPR_FLAG_ALPHA_RUNS) != 0)
        if (const std::optional<BankFormat> f = servedFormat<AlphaLines, T>(flags)) return f;
    return plainFormat<T>(flags);
}

std::optional<BankFormat> formatFor(Effect effect, uint32_t flags) {
    return isWideMode(gState.mode) ? formatFor<Target32>(effect, flags) : formatFor<Target16>(effect, flags);
}

// Where a found sprite goes with these options: each axis at its own size or
// scaled, mirrored or not, and the source pixels per target pixel (16.16).
struct Geometry {
    ScaledAxis rows, columns;
    bool sized = false;  // drawn at a size other than its own
};

Geometry geometryOf(const FoundSprite &sprite, const DrawOptions &o) {
    const RecordView r{sprite.record};
    const bool mirrorX = (o.mirror & SPR_MIRROR_X) != 0, mirrorY = (o.mirror & SPR_MIRROR_Y) != 0;
    Geometry g;
    g.sized = o.width != 0 && (o.width != r.width() || o.height != r.height()) && r.width() != 0 && r.height() != 0;
    if (g.sized) {
        g.columns = scaleAxis(sprite.x, r.hotX(), r.width(), o.width, mirrorX);
        g.rows = scaleAxis(sprite.y, r.hotY(), r.height(), o.height, mirrorY);
    } else {
        // At its own size the scaled image is the sprite: the step is 1.0.
        g.columns = {ownAxis(sprite.x, r.hotX(), r.width(), mirrorX), 1u << 16};
        g.rows = {ownAxis(sprite.y, r.hotY(), r.height(), mirrorY), 1u << 16};
    }
    return g;
}

// The lightening or shadow table of a 16-bit mode, allocated on first use;
// no table for the other effects and depths. False when it cannot be had.
bool tableFor(Effect effect, const uint32_t *&table) {
    table = nullptr;
    if (isWideMode(gState.mode) || (effect != Effect::Lighten && effect != Effect::Shadow)) return true;
    table = effectTable(effect == Effect::Lighten ? EffectKind::Lighten : EffectKind::Shadow);
    return table != nullptr;
}

constexpr uint64_t kScaledPaletteArea = 4 * 256;

template <class T>
void drawFound(const BankView &bank, BankFormat format, const DrawOptions &o, const uint32_t *table,
               const FoundSprite &sprite, const SprSurface &s) {
    const bool sized = geometryOf(sprite, o).sized;
    const uint8_t *palette = bank.palette();
    uint16_t narrowed[256];
    const BankFormat rowsFormat = sized ? format : ownSizeRowsFormat<T>(o.effect, format, sprite.record, palette, narrowed);
    EffectState state = effectState<T>(o.effect, o.args, palette, table);
    // Scaling a palette costs about as much as drawing its 256 entries: worth
    // it where a drawing at a size covers several times as many pixels.
    alignas(16) uint16_t scaled[256];
    if (sized && o.effect == Effect::Graded && uint64_t{o.width} * o.height >= kScaledPaletteArea)
        scalePalette(T{}, format, state, scaled);
    RunRows<T> rows = effectRows<T>(o.effect, rowsFormat, state);
    // Sampled rows pick their samples again on every row: 4-byte samples of
    // a sprite drawn taller, whose lines show on several rows, cost less
    // gathered once (compact builds have no sampled rows).
    if (!kCompactCode && !kOn16<T> && sized && o.height > RecordView{sprite.record}.height())
        rows.sampledCopy = nullptr;
    if (sized)
        drawAtSize(rows, format, sprite.record, s, sprite.x, sprite.y, static_cast<int32_t>(o.width),
                   static_cast<int32_t>(o.height), o.mirror);
    else
        drawAtOwnSize(rows, format, sprite.record, s, sprite.x, sprite.y, o.mirror);
}

// After the lookup: the table, then the drawing.
int32_t drawLookedUp(int32_t found, const BankView &bank, BankFormat format, const DrawOptions &o,
                     const FoundSprite &sprite, const SprSurface &s) {
    if (found != SPR_DRAWN) return found;
    const uint32_t *table;
    if (!tableFor(o.effect, table)) return SPR_NO_TABLE;
    if (isWideMode(gState.mode)) drawFound<Target32>(bank, format, o, table, sprite, s);
    else drawFound<Target16>(bank, format, o, table, sprite, s);
    return SPR_DRAWN;
}

// The options read and the sprite looked up for SprDraw, SprHit and
// SprGetZone: SPR_DRAWN with the rest set, else the failure.
struct LookedUp {
    int32_t result = SPR_BAD_OPTIONS;
    DrawOptions options;
    BankFormat format;
    FoundSprite sprite;
};

LookedUp lookUp(const void *bank, int32_t x, int32_t y, uint32_t number, const SprDrawOptions *options) {
    LookedUp l;
    if (!readOptions(options, l.options)) return l;
    const BankView view(bank);
    const std::optional<BankFormat> f = formatFor(l.options.effect, view.flags());
    if (f) l.format = *f;
    l.result = findToDraw(view, number, x, y, f.has_value(), l.sprite);
    return l;
}

// The source pixel a surface position shows on one axis, or false when the
// position lies outside the (scaled) image.
bool sourceAt(const ScaledAxis &a, int32_t at, uint32_t &source) {
    const AxisPlacement &p = a.placement;
    const int64_t i = p.mirrored ? p.origin - at : int64_t{at} - p.origin;
    if (i < 0 || i >= p.size) return false;
    source = static_cast<uint32_t>((static_cast<uint64_t>(i) * a.step) >> 16);
    return true;
}

}  // namespace
}  // namespace sprbank

using namespace sprbank;

extern "C" SPRBANK_API int32_t SPRBANK_CALL SprDraw(const void *bank, const SprSurface *s, int32_t x, int32_t y,
                                                    uint32_t number, const SprDrawOptions *options) noexcept {
    const LookedUp l = lookUp(bank, x, y, number, options);
    return drawLookedUp(l.result, BankView(bank), l.format, l.options, l.sprite, *s);
}

extern "C" SPRBANK_API int32_t SPRBANK_CALL SprDrawMember(const void *bank, const SprSurface *s, uint32_t group,
                                                          uint32_t member, const SprDrawOptions *options) noexcept {
    DrawOptions o;
    if (!readOptions(options, o)) return SPR_BAD_OPTIONS;
    const BankView view(bank);
    const std::optional<BankFormat> format = formatFor(o.effect, view.flags());
    FoundSprite sprite;
    const int32_t found = findMemberToDraw(view, group, member, format.has_value(), sprite);
    return drawLookedUp(found, view, format.value_or(BankFormat{}), o, sprite, *s);
}

extern "C" SPRBANK_API int32_t SPRBANK_CALL SprHit(const void *bank, const SprPoint *point, int32_t x, int32_t y,
                                                   uint32_t number, const SprDrawOptions *options) noexcept {
    const LookedUp l = lookUp(bank, x, y, number, options);
    if (l.result != SPR_DRAWN) return l.result;
    const Geometry g = geometryOf(l.sprite, l.options);
    uint32_t row, column;
    if (!sourceAt(g.rows, point->y, row) || !sourceAt(g.columns, point->x, column)) return SPR_MISS;
    return isSolidPixel(l.format, l.sprite.record, row, column) ? SPR_DRAWN : SPR_MISS;
}

extern "C" SPRBANK_API int32_t SPRBANK_CALL SprGetZone(const void *bank, const SprSurface *s, int32_t x, int32_t y,
                                                       uint32_t number, const SprDrawOptions *options,
                                                       SprZone *zone) noexcept {
    *zone = SprZone{0, 0, 0, 0};
    const LookedUp l = lookUp(bank, x, y, number, options);
    if (l.result != SPR_DRAWN) return l.result;
    const Geometry g = geometryOf(l.sprite, l.options);
    AxisSpan rows, columns;
    if (!clipAxis(g.rows.placement, s->clipTop, s->clipBottom, rows) ||
        !clipAxis(g.columns.placement, s->clipLeft, s->clipRight, columns))
        return SPR_DRAWN;
    // Inside the clip rectangle, so every edge fits in 32 bits.
    zone->left = static_cast<int32_t>(nearEdge(g.columns.placement, columns));
    zone->top = static_cast<int32_t>(nearEdge(g.rows.placement, rows));
    zone->width = static_cast<int32_t>(columns.visible);
    zone->height = static_cast<int32_t>(rows.visible);
    return SPR_DRAWN;
}
