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

template <class M, Source S>
void mixCopyRow(typename M::Pixel *d, const uint8_t *, const uint8_t *colour, const uint8_t *context, uint32_t n) {
    using F = Format<LineEncoding::Alpha, S>;
    const EffectState &st = stateOf<EffectState>(context);
    for (uint32_t k = 0; k < n; ++k, colour += F::kCopyStride) d[k] = M::template copy<S>(st, d[k], colour);
}

template <class M, Source S>
void mixBlendRow(typename M::Pixel *d, const uint8_t *alpha, const uint8_t *colour, const uint8_t *context,
                 uint32_t n) {
    using F = Format<LineEncoding::Alpha, S>;
    const EffectState &st = stateOf<EffectState>(context);
    for (uint32_t k = 0; k < n; ++k, alpha += F::kBlendAlphaStride, colour += F::kBlendSourceStride)
        d[k] = M::template blend<S>(st, d[k], colour, clampLevel(*alpha));
}

// The copy and blend rows of mix M for colours of `source`. A mix that
// never reads the colours (kReadsColours false) needs one copy row for every
// source, and one blend row per layout of the alpha bytes.
template <class T, class M>
void setMixRows(RunRows<T> &rows, Source source) {
    constexpr Source kColours = kOn16<T> ? Source::Colour16 : Source::Colour32;
    if constexpr (M::kReadsColours) {
        if constexpr (kOn16<T>) {  // 4-byte targets draw no 2-byte palettes
            if (source == Source::Palette2) {
                rows.copy = &mixCopyRow<M, Source::Palette2>;
                rows.blend = &mixBlendRow<M, Source::Palette2>;
                return;
            }
        }
        if (source == Source::Palette4) {
            rows.copy = &mixCopyRow<M, Source::Palette4>;
            rows.blend = &mixBlendRow<M, Source::Palette4>;
        } else {
            rows.copy = &mixCopyRow<M, kColours>;
            rows.blend = &mixBlendRow<M, kColours>;
        }
    } else {
        const bool pairs = source == Source::Palette2 || source == Source::Palette4;
        rows.copy = &mixCopyRow<M, Source::Palette4>;
        rows.blend = pairs ? &mixBlendRow<M, Source::Palette4> : &mixBlendRow<M, kColours>;
        rows.readsColours = false;
    }
}

}  // namespace sprbank
