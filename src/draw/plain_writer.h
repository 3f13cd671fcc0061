// Plain drawing: what each run kind writes on a 16-bit or a 4-byte target.
// Every run goes to one call of a run kernel; the kernels are picked once per
// drawing call, so nothing is chosen per run or per pixel.
#pragma once

#include "core/kernels.h"
#include "core/state.h"
#include "draw/colour_source.h"
#include "bank/line_cursor.h"

#include <cstdint>

namespace sprbank {

template <class T, class F>
struct PlainWriter;

// 16-bit targets: blend = P + Att(a, D); shade = Att(l, D) or Half(D).
template <class F>
struct PlainWriter<Target16, F> {
    using Pixel = uint16_t;
    const uint8_t *palette;
    Row16 copyRow, blendRow;
    Shade16 shadeRow;
    uint32_t maskHalf;

    explicit PlainWriter(const uint8_t *pal, const Kernels &k = *gState.kernels)
        : palette(pal), copyRow(k.copy16[layoutOf(F::kSource)]),
          blendRow(k.blend16[gState.mode == 0 ? k565 : k555][layoutOf(F::kSource)]),
          shadeRow(F::kLevelBytes ? k.shade16[gState.mode == 0 ? k565 : k555] : k.half16),
          maskHalf(gState.MaskHalf) {}

    void copy(Pixel *d, const RunView<F> &run, uint32_t n) const { copyRow(d, nullptr, run.source, palette, n); }
    void blend(Pixel *d, const RunView<F> &run, uint32_t n) const { blendRow(d, run.alpha, run.source, palette, n); }
    void shade(Pixel *d, const RunView<F> &run, uint32_t n) const {
        shadeRow(d, F::kLevelBytes ? run.level : maskHalf, n);
    }
};

// 4-byte targets: blend and shade per byte lane; Half on the whole value.
template <class F>
struct PlainWriter<Target32, F> {
    using Pixel = uint32_t;
    const uint8_t *palette;
    Row32 copyRow, blendRow;
    Shade32 shadeRow;
    uint32_t maskHalf;

    explicit PlainWriter(const uint8_t *pal, const Kernels &k = *gState.kernels)
        : palette(pal), copyRow(k.copy32[layoutOf(F::kSource)]), blendRow(k.blend32[layoutOf(F::kSource)]),
          shadeRow(F::kLevelBytes ? k.shade32 : k.half32), maskHalf(gState.MaskHalf) {}

    void copy(Pixel *d, const RunView<F> &run, uint32_t n) const { copyRow(d, nullptr, run.source, palette, n); }
    void blend(Pixel *d, const RunView<F> &run, uint32_t n) const { blendRow(d, run.alpha, run.source, palette, n); }
    void shade(Pixel *d, const RunView<F> &run, uint32_t n) const {
        shadeRow(d, F::kLevelBytes ? run.level : maskHalf, n);
    }
};

}  // namespace sprbank
