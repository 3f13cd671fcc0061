// The one writer of every effect family: the plain walker's writer interface
// (copy, blend, shade of n pixels of a run), its pixel loops taking their
// arithmetic from a mix.
#pragma once

#include "bank/line_cursor.h"
#include "core/pixel_formulas.h"
#include "effects/mix.h"

#include <cstdint>

namespace sprbank {

template <class M, class F>
    requires MixFor<M, F>
struct EffectWriter {
    using Pixel = typename M::Pixel;
    M mix;

    void copy(Pixel *d, const RunView<F> &run, uint32_t n) const {
        if constexpr (CopiesRuns<M, F>) {
            mix.copyRun(d, run, n);
        } else {
            const uint8_t *src = run.source;
            for (uint32_t k = 0; k < n; ++k, src += F::kCopyStride) d[k] = mix.template copy<F::kSource>(d[k], src);
        }
    }
    void blend(Pixel *d, const RunView<F> &run, uint32_t n) const {
        if constexpr (BlendsRuns<M, F>) {
            mix.blendRun(d, run, n);
        } else {
            const uint8_t *alpha = run.alpha;
            const uint8_t *src = run.source;
            for (uint32_t k = 0; k < n; ++k, alpha += F::kBlendAlphaStride, src += F::kBlendSourceStride)
                d[k] = mix.template blend<F::kSource>(d[k], src, clampLevel(*alpha));
        }
    }
    void shade(Pixel *d, const RunView<F> &run, uint32_t n) const {
        if constexpr (ShadesRuns<M, F>) {
            mix.shadeRun(d, run, n);
        } else if constexpr (M::kShades) {
            const uint32_t row = mix.template shadeRow<F::kLevelBytes>(run.level);
            for (uint32_t k = 0; k < n; ++k) d[k] = mix.template shade<F::kLevelBytes>(d[k], row);
        }
    }
};

}  // namespace sprbank
