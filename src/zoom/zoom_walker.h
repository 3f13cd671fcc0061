// The sampling walker of zoomed drawing: scale values in 16.16 fixed point,
// placement by the scaled hot spot, clipping in target pixels, and the row
// walk that samples runs through the line cursor.
#pragma once

#include "core/load.h"
#include "bank/line_cursor.h"

#include <sprbank.h>

#include <cstdint>

namespace sprbank {

// Zoom sizes must keep size << 16 within 32 bits.
inline constexpr int32_t kMaxZoomSize = 65535;

// A 16.16 step split for walking: whole pixels, and the fraction held in the
// top half of a 32-bit accumulator so that the accumulator's overflow is the
// carry into the whole part.
struct Step {
    uint32_t whole, fraction;
    explicit Step(uint32_t step) : whole(step >> 16), fraction(step << 16) {}
    // Pixels to move by for the next target pixel.
    uint32_t advance(uint32_t &accumulator) const {
        accumulator += fraction;
        return whole + static_cast<uint32_t>(accumulator < fraction);
    }
};

// One axis of a zoomed sprite after placement and clipping.
struct ZoomAxis {
    uint32_t step = 0;      // source pixels per target pixel, 16.16
    int64_t first = 0;      // surface row or column of the first visible target pixel
    uint32_t count = 0;     // visible target pixels
    uint32_t source = 0;    // the source pixel the first visible one shows
    uint32_t fraction = 0;  // and the fraction beyond it, in the top 16 bits
};

// Scales size to zoomSize, places the hot spot at `at` and clips to [lo, hi).
// Hidden target pixels set the source position exactly where the mapping
// puts the first visible one, so clipping never changes what a pixel shows.
// The placement is 64-bit: large hot spots and enlargements cannot wrap.
inline bool zoomAxis(int32_t at, int16_t hot, uint32_t size, uint32_t zoomSize, int32_t lo, int32_t hi,
                     ZoomAxis &axis) {
    axis.step = (size << 16) / zoomSize;
    const uint32_t scale = (zoomSize << 16) / size;  // target pixels per source pixel, for the hot spot only
    int64_t first = int64_t{at} - ((int64_t{hot} * scale) >> 16);  // the shift rounds towards minus infinity
    int64_t count = zoomSize;
    if (first < lo) {
        const int64_t hidden = lo - first;
        count -= hidden;
        if (count <= 0) return false;
        const uint64_t position = static_cast<uint64_t>(hidden) * axis.step;
        axis.source = static_cast<uint32_t>(position >> 16);
        axis.fraction = static_cast<uint32_t>(position << 16);
        first = lo;
    }
    if (first + count > hi) {
        count = hi - first;
        if (count <= 0) return false;
    }
    axis.first = first;
    axis.count = static_cast<uint32_t>(count);
    return true;
}

struct ZoomBox {
    ZoomAxis rows, columns;
};

// Places and clips the scaled sprite. False when nothing is visible or a
// zoom size lies outside 1..kMaxZoomSize.
inline bool zoomSprite(const uint8_t *record, const SprSurface &s, int32_t x, int32_t y, int32_t zoomWidth,
                       int32_t zoomHeight, ZoomBox &box) {
    if (zoomWidth < 1 || zoomWidth > kMaxZoomSize || zoomHeight < 1 || zoomHeight > kMaxZoomSize) return false;
    const uint32_t width = load16(record, 0), height = load16(record, 2);
    if (width == 0 || height == 0) return false;
    return zoomAxis(y, loadS16(record, 6), height, static_cast<uint32_t>(zoomHeight), s.clipTop, s.clipBottom,
                    box.rows) &&
           zoomAxis(x, loadS16(record, 4), width, static_cast<uint32_t>(zoomWidth), s.clipLeft, s.clipRight,
                    box.columns);
}

// Walks one line and writes `count` target pixels from dst (or fewer when
// the line ends first). `offset` is the distance of the next sample from the
// start of the current run; starting it at the hidden source columns consumes
// them as a left-clipped row does. Runs no sample falls in are stepped over
// whole; the rest of the line after the last target pixel is not read.
// The writer draws spans of n target pixels: copySpan(d, run, n, at, step)
// and blendSpan(...) with the run's pixels at 16.16 positions at, at + step,
// ...; shadeSpan(d, run, n) darkened as the shade run does.
template <class F, class W>
inline void sampleRow(W &writer, LineCursor<F> &cursor, typename W::Pixel *dst, uint32_t count, uint32_t offset,
                      uint32_t accumulator, Step step) {
    using Pixel = typename W::Pixel;
    Pixel *const end = dst + count;
    const uint32_t step16 = (step.whole << 16) | (step.fraction >> 16);
    RunView<F> run;
    // The samples of the current run, at 16.16 positions position,
    // position + step, ... below the run's end, counted at once (the
    // accumulator's top half is the position's fraction) and drawn as one span
    // of target pixels: draw(dst, n, position), position in 16.16 from the
    // run's start (below 2^32 for every sample: runs hold at most 65536 pixels).
    // False once the row is full.
    auto sampleSpan = [&](auto draw) {
        const uint64_t position = (uint64_t{offset} << 16) | (accumulator >> 16);
        // The distance to the run's last position is below 2^32: a 32-bit division.
        const uint32_t samples = static_cast<uint32_t>((uint64_t{run.length} << 16) - 1 - position) / step16 + 1;
        const auto left = static_cast<uint32_t>(end - dst);
        if (samples >= left) {
            draw(dst, left, static_cast<uint32_t>(position));
            return false;
        }
        draw(dst, samples, static_cast<uint32_t>(position));
        dst += samples;
        const uint64_t next = position + uint64_t{samples} * step16;
        offset = static_cast<uint32_t>(next >> 16) - run.length;
        accumulator = static_cast<uint32_t>(next << 16);
        return true;
    };
    while (cursor.next(run) != kEndOfLine) {
        if (offset >= run.length) {
            offset -= run.length;
            continue;
        }
        bool more = true;
        switch (run.kind) {
        case RunKind::Copy:
            more = sampleSpan([&](Pixel *p, uint32_t n, uint32_t at) { writer.copySpan(p, run, n, at, step16); });
            break;
        case RunKind::Blend:
            more = sampleSpan([&](Pixel *p, uint32_t n, uint32_t at) { writer.blendSpan(p, run, n, at, step16); });
            break;
        case RunKind::Shade:
            more = sampleSpan([&](Pixel *p, uint32_t n, uint32_t) { writer.shadeSpan(p, run, n); });
            break;
        case RunKind::Skip: more = sampleSpan([](Pixel *, uint32_t, uint32_t) {}); break;
        }
        if (!more) return;
    }
}

// Draws the sprite scaled to zoomWidth x zoomHeight: target pixel (i, j)
// shows source pixel (j * stepX >> 16, i * stepY >> 16). Every row finds its
// line through the line table.
template <class F, class W>
inline void drawZoomed(W &writer, const uint8_t *record, const SprSurface &s, int32_t x, int32_t y,
                       int32_t zoomWidth, int32_t zoomHeight) {
    ZoomBox box;
    if (!zoomSprite(record, s, x, y, zoomWidth, zoomHeight, box)) return;
    using Pixel = typename W::Pixel;
    const size_t pitch = s.pitch;
    Pixel *dst = static_cast<Pixel *>(s.pixels) + box.rows.first * static_cast<int64_t>(pitch) + box.columns.first;
    const uint8_t *dataBase = record + 8 + 4 * static_cast<size_t>(load16(record, 2));
    const Step rowStep(box.rows.step), columnStep(box.columns.step);
    uint32_t row = box.rows.source, rowAccumulator = box.rows.fraction;
    for (uint32_t i = 0; i < box.rows.count; ++i) {
        LineCursor<F> cursor(dataBase + load32(record, 8 + 4 * static_cast<size_t>(row)));
        sampleRow(writer, cursor, dst, box.columns.count, box.columns.source, box.columns.fraction, columnStep);
        dst += pitch;
        row += rowStep.advance(rowAccumulator);
    }
}

}  // namespace sprbank
