// AFF_SPRTRS50 and AFF_SPRTRS, and the rows of half and graded transparency:
// the sprite's colours mixed with the destination at half or at a chosen
// opacity.
#include "core/effect_pixel.h"
#include "core/kernels.h"
#include "draw/plain_rows.h"
#include "effects/effect_call.h"
#include "effects/mix_rows.h"
#include "effects/mixes.h"
#include "effects/served.h"

namespace sprbank {
namespace {

// Half transparency: copy Half(P) + Half(D); blend as plain drawing at half
// the pixel's alpha (16-bit targets: Half(P) + Att(a >> 1, D)); shade runs as
// in plain drawing. Every run goes to a run kernel.
// Each reads its kernel-table row (forward or reversed) for the colour layout.
template <auto kRow, ColourLayout kLayout, class Pixel>
void halfCopy(Pixel *d, const uint8_t *alpha, const uint8_t *colour, const uint8_t *context, uint32_t n) {
    const EffectState &st = stateOf<EffectState>(context);
    (st.kernels->*kRow)[kLayout](d, alpha, colour, st.palette, st.maskHalf, n);
}
template <auto kRow, ColourLayout kLayout>
void halfBlend16(uint16_t *d, const uint8_t *alpha, const uint8_t *colour, const uint8_t *context, uint32_t n) {
    const EffectState &st = stateOf<EffectState>(context);
    (st.kernels->*kRow)[st.layout][kLayout](d, alpha, colour, st.palette, st.maskHalf, n);
}
template <auto kRow, ColourLayout kLayout>
void halfBlend32(uint32_t *d, const uint8_t *alpha, const uint8_t *colour, const uint8_t *context, uint32_t n) {
    const EffectState &st = stateOf<EffectState>(context);
    (st.kernels->*kRow)[kLayout](d, alpha, colour, st.palette, n);
}

template <class T>
RunRows<T> halfRowsOf(BankFormat format, const EffectState &st) {
    RunRows<T> rows;
    const auto set = [&]<ColourLayout kLayout>() {
        if constexpr (kOn16<T>) {
            rows.copy = &halfCopy<&Kernels::halfCopy16, kLayout, uint16_t>;
            rows.copyReversed = &halfCopy<&Kernels::halfCopy16Reversed, kLayout, uint16_t>;
            rows.blend = &halfBlend16<&Kernels::halfBlend16, kLayout>;
            rows.blendReversed = &halfBlend16<&Kernels::halfBlend16Reversed, kLayout>;
        } else {
            rows.copy = &halfCopy<&Kernels::halfCopy32, kLayout, uint32_t>;
            rows.copyReversed = &halfCopy<&Kernels::halfCopy32Reversed, kLayout, uint32_t>;
            rows.blend = &halfBlend32<&Kernels::halfBlend32, kLayout>;
            rows.blendReversed = &halfBlend32<&Kernels::halfBlend32Reversed, kLayout>;
        }
    };
    switch (layoutOf(format.source)) {
    case kIndex2:
        if constexpr (kOn16<T>) set.template operator()<kIndex2>();  // 4-byte targets draw no 2-byte palettes
        break;
    case kIndex4: set.template operator()<kIndex4>(); break;
    case kDirect: set.template operator()<kDirect>(); break;
    }
    setPlainShade(rows, format.lines, *st.kernels);
    readState(rows, st);
    return rows;
}

// Graded transparency at level L: copy pixels mix P and D by L, blend pixels
// by Adj(L, a), shade runs darken by Adj(L, l) (halving lines by Adj(L, 15)).
template <class T>
struct GradedMix {
    using Pixel = typename T::Pixel;
    static constexpr bool kReadsColours = true;

    template <Source S>
    static Pixel copy(const EffectState &st, Pixel d, const uint8_t *src) {
        return mix(st, d, T::template colour<S>(src, st.palette), st.levelRow);
    }
    template <Source S>
    static Pixel blend(const EffectState &st, Pixel d, const uint8_t *src, uint32_t a) {
        return mix(st, d, T::template colour<S>(src, st.palette), adj(st.level, a));
    }

private:
    // P scaled by L and D by f (a rowOf level): Att(31 - L, P) + Att(f, D), or
    // per byte (D (32 - f) + P f) >> 5.
    static Pixel mix(const EffectState &st, Pixel d, Pixel p, uint32_t f) {
        if constexpr (kOn16<T>) return attMix16(st.paletteRow, p, f, d);
        else return T::blend(d, p, f);
    }
};

template <class T>
RunRows<T> gradedRowsOf(BankFormat format, const EffectState &st) {
    RunRows<T> rows;
    setMixRows<T, GradedMix<T>>(rows, format.source);
    if constexpr (kOn16<T>) rows.shade = st.kernels->shade16[st.layout];
    else rows.shade = st.kernels->shade32;
    rows.shadeLevels = st.shadeLevels;
    rows.halvingArgument = st.halvingLevel;
    readState(rows, st);
    return rows;
}

}  // namespace

RunRows<Target16> halfRows(Target16, BankFormat format, const EffectState &state) {
    return halfRowsOf<Target16>(format, state);
}
RunRows<Target32> halfRows(Target32, BankFormat format, const EffectState &state) {
    return halfRowsOf<Target32>(format, state);
}
RunRows<Target16> gradedRows(Target16, BankFormat format, const EffectState &state) {
    return gradedRowsOf<Target16>(format, state);
}
RunRows<Target32> gradedRows(Target32, BankFormat format, const EffectState &state) {
    return gradedRowsOf<Target32>(format, state);
}

}  // namespace sprbank

using namespace sprbank;

extern "C" SPRBANK_API int32_t SPRBANK_CALL AFF_SPRTRS50(const void *bank, const SprSurface *s, int32_t x, int32_t y,
                                                         uint32_t number) noexcept {
    return effectCall<IndexedFourKinds>(bank, *s, x, y, number, Effect::Half, {}, nullptr);
}

extern "C" SPRBANK_API int32_t SPRBANK_CALL AFF_SPRTRS(const void *bank, const SprSurface *s, int32_t x, int32_t y,
                                                       uint32_t number, uint32_t level) noexcept {
    return effectCall<IndexedFourKinds>(bank, *s, x, y, number, Effect::Graded, {level, 0, 0, 0}, nullptr);
}
