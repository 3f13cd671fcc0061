// AFF_SPRALPHA and the rows of the alpha effect: the sprite's alpha applied
// to the destination without its colours.
#include "draw/plain_rows.h"
#include "effects/effect_call.h"
#include "effects/mix_rows.h"
#include "effects/mixes.h"
#include "effects/served.h"

namespace sprbank {
namespace {

// Copy pixels turn the destination black, blend pixels darken it like a
// shade run of level a, shade runs darken as in plain drawing. The sprite's
// colour data is stepped over, never read.
template <class T>
struct AlphaMix {
    using Pixel = typename T::Pixel;
    static constexpr bool kReadsColours = false;

    template <Source>
    static Pixel copy(const EffectState &, Pixel, const uint8_t *) { return 0; }
    template <Source>
    static Pixel blend(const EffectState &, Pixel d, const uint8_t *, uint32_t a) {
        return darken<T>(d, rowOf<T>(a));
    }
};

template <class T>
RunRows<T> alphaRowsOf(BankFormat format, const EffectState &st) {
    RunRows<T> rows;
    setMixRows<T, AlphaMix<T>>(rows, format.source);
    setPlainShade(rows, format.lines, *st.kernels);
    readState(rows, st);
    return rows;
}

}  // namespace

RunRows<Target16> alphaRows(Target16, BankFormat format, const EffectState &state) {
    return alphaRowsOf<Target16>(format, state);
}
RunRows<Target32> alphaRows(Target32, BankFormat format, const EffectState &state) {
    return alphaRowsOf<Target32>(format, state);
}

}  // namespace sprbank

using namespace sprbank;

extern "C" SPRBANK_API int32_t SPRBANK_CALL AFF_SPRALPHA(const void *bank, const SprSurface *s, int32_t x, int32_t y,
                                                         uint32_t number) noexcept {
    return effectCall<AlphaLines>(bank, *s, x, y, number, Effect::Alpha, {}, nullptr);
}
