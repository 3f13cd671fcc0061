// AFF_SPRTRS50 and AFF_SPRTRS, and the rows of half and graded transparency:
// the sprite's colours mixed with the destination at half or at a chosen
// opacity.
#include "core/kernels.h"
#include "draw/plain_rows.h"
#include "effects/effect_call.h"
#include "effects/served.h"

#include <algorithm>
#include <iterator>

namespace sprbank {
namespace {

// The rows of an operation for the mode's 16-bit layout, where it has one
// per layout.
template <class R>
const R &forLayout(const R &rows, Layout16) {
    return rows;
}
template <class R>
const R &forLayout(const Layout16Rows<R> &rows, Layout16 layout) {
    return rows[layout];
}
// The kernel-table row kRow for runs of kLayout, given the effect state's
// level before the length.
template <class Pixel, auto kRow, ColourLayout kLayout>
void tableRow(Pixel *d, const uint8_t *alpha, const uint8_t *colour, const uint8_t *context, uint32_t n) {
    const EffectState &st = stateOf<EffectState>(context);
    forLayout(st.kernels->*kRow, st.layout)[kLayout](d, alpha, colour, st.palette, st.level, n);
}

// A graded 16-bit row of one colour layout, kRow, at the state's level over
// the palette kPalette: the scaled rows over the scaled palette, the rows of
// gathered colours over none.
template <auto kRow, auto kPalette>
void levelRow(uint16_t *d, const uint8_t *alpha, const uint8_t *colour, const uint8_t *context, uint32_t n) {
    const EffectState &st = stateOf<EffectState>(context);
    (st.kernels->*kRow)[st.layout](d, alpha, colour, st.*kPalette, st.level, n);
}

// The graded copies of samples of a run, at the state's level: the row of the
// mode's layout on 16-bit targets, of the colour layout kLayout on 4-byte ones.
template <class Pixel, ColourLayout kLayout>
void sampledRow(Pixel *d, const uint8_t *colour, uint32_t length, uint32_t at, uint32_t step, const uint8_t *context,
                uint32_t n) {
    const EffectState &st = stateOf<EffectState>(context);
    if constexpr (sizeof(Pixel) == 2)
        st.kernels->sampledCopy16[st.layout](d, colour, st.palette, length, at, step, st.level, n);
    else st.kernels->sampledCopy32[kLayout](d, colour, st.palette, length, at, step, st.level, n);
}

// The copy and blend rows of both directions for the colour layout of
// `format`: set.template operator()<kLayout>() for it (4-byte targets draw
// no 2-byte palettes).
template <class T, class Set>
void forColourLayout(BankFormat format, Set set) {
    switch (layoutOf(format.source)) {
    case kIndex2:
        if constexpr (kOn16<T>) set.template operator()<kIndex2>();
        break;
    case kIndex4: set.template operator()<kIndex4>(); break;
    case kDirect: set.template operator()<kDirect>(); break;
    }
}

// Half transparency: copy Half(P) + Half(D); blend as plain drawing at half
// the pixel's alpha (16-bit targets: Half(P) + Att(a >> 1, D)); shade runs as
// in plain drawing. Copy and blend runs go straight to the table's half rows
// (4-byte targets draw no 2-byte palettes: their rows stay null).
template <class T>
RunRows<T> halfRowsOf(BankFormat format, const EffectState &st) {
    RunRows<T> rows;
    const Kernels &k = *st.kernels;
    const ColourLayout layout = layoutOf(format.source);
    if constexpr (kOn16<T>) {
        rows.copy = k.halfCopy16[layout];
        rows.copyReversed = k.halfCopy16Reversed[layout];
        rows.blend = k.halfBlend16[st.layout][layout];
        rows.blendReversed = k.halfBlend16Reversed[st.layout][layout];
    } else {
        rows.copy = k.halfCopy32[layout];
        rows.copyReversed = k.halfCopy32Reversed[layout];
        rows.blend = k.halfBlend32[layout];
        rows.blendReversed = k.halfBlend32Reversed[layout];
    }
    setPlainShade(rows, format.lines, k);
    rows.context = argumentsOf(st.half);
    return rows;
}

// Graded transparency at level L: copy pixels mix P and D by L, blend pixels
// by Adj(L, a), shade runs darken by Adj(L, l) (halving lines by Adj(L, 15)).
// Copy and blend runs go to the graded run kernels.
template <class T>
RunRows<T> gradedRowsOf(BankFormat format, const EffectState &st) {
    RunRows<T> rows;
    forColourLayout<T>(format, [&]<ColourLayout kLayout>() {
        if constexpr (kOn16<T>) {
            rows.copy = &tableRow<uint16_t, &Kernels::gradedCopy16, kLayout>;
            rows.copyReversed = &tableRow<uint16_t, &Kernels::gradedCopy16Reversed, kLayout>;
            rows.blend = &tableRow<uint16_t, &Kernels::gradedBlend16, kLayout>;
            rows.blendReversed = &tableRow<uint16_t, &Kernels::gradedBlend16Reversed, kLayout>;
        } else {
            rows.copy = &tableRow<uint32_t, &Kernels::gradedCopy32, kLayout>;
            rows.copyReversed = &tableRow<uint32_t, &Kernels::gradedCopy32Reversed, kLayout>;
            rows.blend = &tableRow<uint32_t, &Kernels::gradedBlend32, kLayout>;
            rows.blendReversed = &tableRow<uint32_t, &Kernels::gradedBlend32Reversed, kLayout>;
        }
        // Copies at a size sample the run itself where the table has the row
        // for the layout (compact tables never have it).
        if constexpr (!kCompactCode) {
            if constexpr (!kOn16<T>) {
                if (st.kernels->sampledCopy32[kLayout]) rows.sampledCopy = &sampledRow<uint32_t, kLayout>;
            } else if constexpr (kLayout == kDirect) {
                if (st.kernels->sampledCopy16[st.layout]) rows.sampledCopy = &sampledRow<uint16_t, kLayout>;
            }
        }
    });
    if constexpr (kOn16<T>) {
        if (st.scaledPalette) {
            rows.copy = &levelRow<&Kernels::scaledCopy16, &EffectState::scaledPalette>;
            rows.blend = &levelRow<&Kernels::scaledBlend16, &EffectState::scaledPalette>;
        }
        // Compact tables take no partial steps: their gathered rows are the graded rows.
        if (!kCompactCode && layoutOf(format.source) == kDirect) {
            rows.gatheredCopy = &levelRow<&Kernels::gatheredCopy16, &EffectState::palette>;
            rows.gatheredBlend = &levelRow<&Kernels::gatheredBlend16, &EffectState::palette>;
        }
        rows.shade = st.kernels->shade16[st.layout];
    } else {
        rows.shade = st.kernels->shade32;
    }
    rows.shadeLevels = st.shadeLevels;
    rows.halvingArgument = st.halvingLevel;
    readState(rows, st);
    return rows;
}

}  // namespace

void scalePalette(Target16, BankFormat format, EffectState &st, uint16_t (&scaled)[256]) {
    if constexpr (!kCompactCode) {
        const ColourLayout layout = layoutOf(format.source);
        if (layout == kDirect) return;
        // Att(31 - L, P) + Att(L, 0), and Att(L, 0) is 0: the graded copy row
        // over black scales every entry.
        std::fill(std::begin(scaled), std::end(scaled), uint16_t{0});
        st.kernels->gradedCopy16[st.layout][layout](scaled, nullptr, kEveryIndex.data(), st.palette, st.level, 256);
        st.scaledPalette = reinterpret_cast<const uint8_t *>(scaled);
    }
}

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
