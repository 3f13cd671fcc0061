// Rows made from a mix: an effect's arithmetic for one pixel of each run
// kind, run over a whole run. A mix M names its Pixel type and has
//   static Pixel copy<S>(const EffectState &, Pixel d, const uint8_t *src)
//   static Pixel blend<S>(const EffectState &, Pixel d, const uint8_t *src, uint32_t alpha)
// where src points at the pixel's index or colour (mixes that never draw the
// sprite's colours leave it unread) and alpha is at most 31.
#pragma once

#include "bank/line_grammar.h"
#include "core/pixel_formulas.h"
#include "effects/effect_rows.h"

#include <cstdint>

namespace sprbank {

// kReversed: the run read from its last pixel backwards.
template <class M, Source S, bool kReversed = false>
void mixCopyRow(typename M::Pixel *d, const uint8_t *, const uint8_t *colour, const uint8_t *context, uint32_t n) {
    using F = Format<LineEncoding::Alpha, S>;
    const EffectState &st = stateOf<EffectState>(context);
    for (uint32_t k = 0; k < n; ++k) {
        const size_t pixel = kReversed ? n - 1 - k : k;
        d[k] = M::template copy<S>(st, d[k], colour + pixel * F::kCopyStride);
    }
}

template <class M, Source S, bool kReversed = false>
void mixBlendRow(typename M::Pixel *d, const uint8_t *alpha, const uint8_t *colour, const uint8_t *context,
                 uint32_t n) {
    using F = Format<LineEncoding::Alpha, S>;
    const EffectState &st = stateOf<EffectState>(context);
    for (uint32_t k = 0; k < n; ++k) {
        const size_t pixel = kReversed ? n - 1 - k : k;
        d[k] = M::template blend<S>(st, d[k], colour + pixel * F::kBlendSourceStride,
                                    clampLevel(alpha[pixel * F::kBlendAlphaStride]));
    }
}

// Both directions of the copy and blend rows of mix M for colours of S.
template <class T, class M, Source S>
void setMixRowsOf(RunRows<T> &rows) {
    rows.copy = &mixCopyRow<M, S>;
    rows.copyReversed = &mixCopyRow<M, S, true>;
    rows.blend = &mixBlendRow<M, S>;
    rows.blendReversed = &mixBlendRow<M, S, true>;
}

// The copy and blend rows of mix M for colours of `source`. A mix that
// never reads the colours (kReadsColours false) needs one copy row for every
// source, and one blend row per layout of the alpha bytes.
template <class T, class M>
void setMixRows(RunRows<T> &rows, Source source) {
    constexpr Source kColours = kOn16<T> ? Source::Colour16 : Source::Colour32;
    if constexpr (M::kReadsColours) {
        if constexpr (kOn16<T>) {  // 4-byte targets draw no 2-byte palettes
            if (source == Source::Palette2) return setMixRowsOf<T, M, Source::Palette2>(rows);
        }
        if (source == Source::Palette4) setMixRowsOf<T, M, Source::Palette4>(rows);
        else setMixRowsOf<T, M, kColours>(rows);
    } else {
        // The copy row reads no colours: forwards and backwards are one.
        const bool pairs = source == Source::Palette2 || source == Source::Palette4;
        if (pairs) setMixRowsOf<T, M, Source::Palette4>(rows);
        else setMixRowsOf<T, M, kColours>(rows);
        rows.copy = rows.copyReversed = &mixCopyRow<M, Source::Palette4>;
        rows.readsColours = false;
    }
}

}  // namespace sprbank
