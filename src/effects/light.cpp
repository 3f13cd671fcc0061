// AFF_SPRECL and AFF_SPROMB, and the rows of lightening and shadow: the
// destination under the sprite lightened or shadowed by three amounts, the
// sprite's shape used as a mask.
#include "core/effect_pixel.h"
#include "core/effect_tables.h"
#include "effects/effect_call.h"
#include "effects/mix_rows.h"
#include "effects/mixes.h"
#include "effects/served.h"

namespace sprbank {
namespace {

// Copy pixels move the channels by the call's amounts, blend pixels by the
// amounts scaled by their alpha; shade runs are left alone. 16-bit targets
// read Eff through the lightening or the shadow table, which the call hands
// over (so lightening and shadow are one mix there); 4-byte targets raise
// (kLighten) or lower blue, green and red by eight times the amounts with
// byte saturation, keeping the fourth byte.
template <class T, bool kLighten>
struct LightMix {
    using Pixel = typename T::Pixel;
    static constexpr bool kReadsColours = false;

    template <Source>
    static Pixel copy(const EffectState &st, Pixel d, const uint8_t *) {
        return move(st, d, st.redRow, st.greenRow, st.blueRow);
    }
    template <Source>
    static Pixel blend(const EffectState &st, Pixel d, const uint8_t *, uint32_t a) {
        return move(st, d, adj(st.red, a), adj(st.green, a), adj(st.blue, a));
    }

private:
    // r, g, b in rowOf form.
    static Pixel move(const EffectState &st, Pixel d, uint32_t r, uint32_t g, uint32_t b) {
        if constexpr (kOn16<T>) return eff(st.table, r, g, b, d);
        else if constexpr (kLighten) return addSat32(d, packAmounts(r, g, b));
        else return subSat32(d, packAmounts(r, g, b));
    }
};

template <class T, bool kLighten>
RunRows<T> lightRowsOf(BankFormat format, const EffectState &st) {
    RunRows<T> rows;
    setMixRows<T, LightMix<T, kLighten>>(rows, format.source);
    rows.shade = nullptr;
    readState(rows, st);
    return rows;
}

// In the 16-bit modes the table is made ready first: its allocation failing
// answers SPR_RESULT_NO_TABLE before anything else is looked at.
template <EffectKind kKind>
int32_t lightOrShadow(const void *bank, const SprSurface &s, int32_t x, int32_t y, uint32_t number, uint32_t red,
                      uint32_t green, uint32_t blue) {
    const uint32_t *table = nullptr;
    if (!isWideMode(gState.mode)) {
        table = effectTable(kKind);
        if (table == nullptr) return SPR_RESULT_NO_TABLE;
    }
    return effectCall<AlphaLines>(bank, s, x, y, number,
                                  kKind == EffectKind::Lighten ? Effect::Lighten : Effect::Shadow,
                                  {0, red, green, blue}, table);
}

}  // namespace

// 16-bit lightening and shadow differ only by their table.
RunRows<Target16> lightRows(Target16, BankFormat format, const EffectState &state, bool) {
    return lightRowsOf<Target16, true>(format, state);
}
RunRows<Target32> lightRows(Target32, BankFormat format, const EffectState &state, bool lighten) {
    return lighten ? lightRowsOf<Target32, true>(format, state) : lightRowsOf<Target32, false>(format, state);
}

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
