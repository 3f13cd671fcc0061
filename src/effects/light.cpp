// AFF_SPRECL and AFF_SPROMB: the destination under the sprite lightened or
// shadowed by three amounts, the sprite's shape used as a mask.
#include "core/effect_pixel.h"
#include "core/effect_tables.h"
#include "effects/effect_writer.h"

namespace sprbank {
namespace {

// 16-bit targets: Eff through the lightening or the shadow table, which the
// call hands over (the two families differ only by the table). Copy pixels
// take the call's amounts, blend pixels the amounts scaled by their alpha.
struct TableMix {
    using Pixel = uint16_t;
    static constexpr bool kShades = false;
    const uint32_t *table;
    uint32_t red, green, blue;  // levels 0..31

    template <Source>
    Pixel copy(Pixel d, const uint8_t *) const { return eff(table, red << 8, green << 8, blue << 8, d); }
    template <Source>
    Pixel blend(Pixel d, const uint8_t *, uint32_t a) const {
        // Adj is stored as a row in the 16-bit modes.
        return eff(table, adj(red, a), adj(green, a), adj(blue, a), d);
    }
    template <bool>
    uint32_t shadeRow(uint32_t) const { return 0; }
    template <bool>
    Pixel shade(Pixel d, uint32_t) const { return d; }
};

// 4-byte targets: blue, green and red raised (kLighten) or lowered by eight
// times the amounts with byte saturation; the fourth byte is kept.
template <bool kLighten>
struct SaturatingMix {
    using Pixel = uint32_t;
    static constexpr bool kShades = false;
    uint32_t red, green, blue;
    uint32_t packed = packAmounts(red, green, blue);

    static Pixel apply(Pixel d, uint32_t amounts) { return kLighten ? addSat32(d, amounts) : subSat32(d, amounts); }

    template <Source>
    Pixel copy(Pixel d, const uint8_t *) const { return apply(d, packed); }
    template <Source>
    Pixel blend(Pixel d, const uint8_t *, uint32_t a) const {
        return apply(d, packAmounts(adj(red, a), adj(green, a), adj(blue, a)));
    }
    template <bool>
    uint32_t shadeRow(uint32_t) const { return 0; }
    template <bool>
    Pixel shade(Pixel d, uint32_t) const { return d; }
};

// In the 16-bit modes the table is made ready first: its allocation failing
// answers 7 before anything else is looked at.
template <EffectKind kKind>
int32_t lightOrShadow(const void *bank, const SprSurface &s, int32_t x, int32_t y, uint32_t number, uint32_t red,
                      uint32_t green, uint32_t blue) {
    const uint32_t r = levelArgument(red), g = levelArgument(green), b = levelArgument(blue);
    const uint32_t *table = nullptr;
    if (!isWideMode(gState.mode)) {
        table = effectTable(kKind);
        if (table == nullptr) return 7;
    }
    return effectCall<Serves::AlphaLines>(bank, s, x, y, number, [&](const BankView &, auto target) {
        if constexpr (std::is_same_v<decltype(target), Target16>) return TableMix{table, r, g, b};
        else return SaturatingMix<kKind == EffectKind::Lighten>{r, g, b};
    });
}

}  // namespace
}  // namespace sprbank

using namespace sprbank;

extern "C" SPRBANK_API int32_t SPRBANK_CALL AFF_SPRECL(const void *bank, const SprSurface *s, int32_t x, int32_t y,
                                                       uint32_t number, uint32_t red, uint32_t green,
                                                       uint32_t blue) noexcept {
    return lightOrShadow<EffectKind::Lighten>(bank, *s, x, y, number, red, green, blue);
}

extern "C" SPRBANK_API int32_t SPRBANK_CALL AFF_SPROMB(const void *bank, const SprSurface *s, int32_t x, int32_t y,
                                                       uint32_t number, uint32_t red, uint32_t green,
                                                       uint32_t blue) noexcept {
    return lightOrShadow<EffectKind::Shadow>(bank, *s, x, y, number, red, green, blue);
}
