// AFF_SPRECL and AFF_SPROMB: the destination under the sprite lightened or
// shadowed by three amounts, the sprite's shape used as a mask.
#include "core/effect_pixel.h"
#include "core/effect_tables.h"
#include "effects/effect_call.h"
#include "effects/mixes.h"
#include "effects/served.h"

namespace sprbank {
namespace {

// Copy pixels move the channels by the call's amounts, blend pixels by the
// amounts scaled by their alpha; shade runs are left alone. 16-bit targets
// read Eff through the lightening or the shadow table, which the call hands
// over (the two families differ only by the table); 4-byte targets raise
// (kLighten) or lower blue, green and red by eight times the amounts with byte
// saturation, keeping the fourth byte.
template <class T, bool kLighten>
struct LightMix {
    using Pixel = typename T::Pixel;
    static constexpr bool kShades = false;
    const uint32_t *table;      // 16-bit targets only
    uint32_t red, green, blue;  // levels 0..31

    template <Source>
    Pixel copy(Pixel d, const uint8_t *) const { return move(d, rowOf<T>(red), rowOf<T>(green), rowOf<T>(blue)); }
    template <Source>
    Pixel blend(Pixel d, const uint8_t *, uint32_t a) const {
        return move(d, adj(red, a), adj(green, a), adj(blue, a));
    }

private:
    // r, g, b in rowOf form.
    Pixel move(Pixel d, uint32_t r, uint32_t g, uint32_t b) const {
        if constexpr (kOn16<T>) return eff(table, r, g, b, d);
        else if constexpr (kLighten) return addSat32(d, packAmounts(r, g, b));
        else return subSat32(d, packAmounts(r, g, b));
    }
};

// In the 16-bit modes the table is made ready first: its allocation failing
// answers SPR_RESULT_NO_TABLE before anything else is looked at.
template <EffectKind kKind>
int32_t lightOrShadow(const void *bank, const SprSurface &s, int32_t x, int32_t y, uint32_t number, uint32_t red,
                      uint32_t green, uint32_t blue) {
    const uint32_t r = levelArgument(red), g = levelArgument(green), b = levelArgument(blue);
    const uint32_t *table = nullptr;
    if (!isWideMode(gState.mode)) {
        table = effectTable(kKind);
        if (table == nullptr) return SPR_RESULT_NO_TABLE;
    }
    return effectCall<AlphaLines>(bank, s, x, y, number, [&](const BankView &, auto target) {
        return LightMix<decltype(target), kKind == EffectKind::Lighten>{table, r, g, b};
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
