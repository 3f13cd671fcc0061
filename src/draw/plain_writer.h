// Plain drawing: what each run kind writes on a 16-bit or a 4-byte target.
#pragma once

#include "core/pixel.h"
#include "draw/colour_source.h"
#include "draw/line_cursor.h"

#include <cstdint>

namespace sprbank {

template <class T, class F>
struct PlainWriter;

// 16-bit targets: blend = P + Att(a, D); shade = Att(l, D) or Half(D).
template <class F>
struct PlainWriter<Target16, F> {
    using Pixel = uint16_t;
    const uint8_t *palette;
    uint32_t maskHalf = gState.MaskHalf;

    void copy(Pixel *d, const RunView<F> &run, uint32_t n) const {
        const uint8_t *src = run.source;
        for (uint32_t k = 0; k < n; ++k, src += F::kCopyStride) d[k] = colour16<F::kSource>(src, palette);
    }
    void blend(Pixel *d, const RunView<F> &run, uint32_t n) const {
        const uint8_t *alpha = run.alpha;
        const uint8_t *src = run.source;
        for (uint32_t k = 0; k < n; ++k, alpha += F::kBlendAlphaStride, src += F::kBlendSourceStride)
            d[k] = blend16(d[k], colour16<F::kSource>(src, palette), clampLevel(*alpha));
    }
    void shade(Pixel *d, const RunView<F> &run, uint32_t n) const {
        if constexpr (F::kLevelBytes) {
            const uint32_t row = run.level << 8;
            for (uint32_t k = 0; k < n; ++k) d[k] = att(row, d[k]);
        } else {
            for (uint32_t k = 0; k < n; ++k) d[k] = half16(d[k], maskHalf);
        }
    }
};

// 4-byte targets: blend and shade per byte lane; Half on the whole value.
template <class F>
struct PlainWriter<Target32, F> {
    using Pixel = uint32_t;
    const uint8_t *palette;
    uint32_t maskHalf = gState.MaskHalf;

    void copy(Pixel *d, const RunView<F> &run, uint32_t n) const {
        const uint8_t *src = run.source;
        for (uint32_t k = 0; k < n; ++k, src += F::kCopyStride) d[k] = colour32<F::kSource>(src, palette);
    }
    void blend(Pixel *d, const RunView<F> &run, uint32_t n) const {
        const uint8_t *alpha = run.alpha;
        const uint8_t *src = run.source;
        for (uint32_t k = 0; k < n; ++k, alpha += F::kBlendAlphaStride, src += F::kBlendSourceStride)
            d[k] = blend32(d[k], colour32<F::kSource>(src, palette), clampLevel(*alpha));
    }
    void shade(Pixel *d, const RunView<F> &run, uint32_t n) const {
        if constexpr (F::kLevelBytes) {
            for (uint32_t k = 0; k < n; ++k) d[k] = shade32(d[k], run.level);
        } else {
            for (uint32_t k = 0; k < n; ++k) d[k] = half32(d[k], maskHalf);
        }
    }
};

}  // namespace sprbank
