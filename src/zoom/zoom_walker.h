// The sampling walker of drawing at a size: scale values in 16.16 fixed
// point, placement by the scaled hot spot (mirrored around it when asked),
// clipping in target pixels, and the row walk that samples runs through the
// line cursor.
#pragma once

#include "core/load.h"
#include "bank/line_cursor.h"
#include "draw/walker.h"

#include <sprbank.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace sprbank {

// Drawn sizes must keep size << 16 within 32 bits.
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

// One axis of a sprite drawn at a size: target pixel i of the scaled image
// shows source pixel i * step >> 16 and lands where `placement` puts it.
struct ScaledAxis {
    AxisPlacement placement;
    uint32_t step = 0;  // source pixels per target pixel, 16.16
};

// Scales size to zoomSize (1..kMaxZoomSize) and places the scaled hot spot
// at `at`: the scaled image's pixel 0 lands at at - hot', or, mirrored, at
// at + hot' with the pixels running the other way. In 64 bits, so large hot
// spots and enlargements cannot wrap.
inline ScaledAxis scaleAxis(int32_t at, int32_t hot, uint32_t size, uint32_t zoomSize, bool mirrored) {
    const uint32_t scale = (zoomSize << 16) / size;  // target pixels per source pixel, for the hot spot only
    const int64_t scaledHot = (int64_t{hot} * scale) >> 16;  // the shift rounds towards minus infinity
    return {{mirrored ? int64_t{at} + scaledHot : int64_t{at} - scaledHot, mirrored, zoomSize}, (size << 16) / zoomSize};
}

// Quotients x / d of 32-bit dividends by a fixed divisor d >= 2. Where the
// compiler has 128-bit products, x times ceil(2^64 / d), shifted down by
// 64: exact for every such x and d, as 64 bits hold the dividend's 32 and
// the divisor's at most 32, and a multiplication waits less than a division
// does. Elsewhere the division itself.
class FixedDivisor {
public:
    explicit FixedDivisor(uint32_t d)
#if defined(__SIZEOF_INT128__)
        : magic_(~uint64_t{0} / d + 1) {
    }
    uint32_t divide(uint32_t x) const {
        __extension__ using Product = unsigned __int128;
        return static_cast<uint32_t>((Product{magic_} * x) >> 64);
    }

private:
    uint64_t magic_;
#else
        : d_(d) {
    }
    uint32_t divide(uint32_t x) const { return x / d_; }

private:
    uint32_t d_;
#endif
};

// The division by the step itself, for steps that may be 1.
struct Division {};

// A scaled axis after clipping.
struct ZoomAxis {
    uint32_t step = 0;      // source pixels per target pixel, 16.16
    int64_t first = 0;      // surface row or column of the first visible target pixel
    uint32_t count = 0;     // visible target pixels
    uint32_t source = 0;    // the source pixel the first visible one shows
    uint32_t fraction = 0;  // and the fraction beyond it, in the top 16 bits
};

// Clips to [lo, hi). Hidden target pixels set the source position exactly
// where the mapping puts the first visible one, so clipping never changes
// what a pixel shows.
inline bool clipScaledAxis(const ScaledAxis &a, int32_t lo, int32_t hi, ZoomAxis &axis) {
    AxisSpan span;
    if (!clipAxis(a.placement, lo, hi, span)) return false;
    const uint64_t position = uint64_t{span.hidden} * a.step;
    axis.step = a.step;
    axis.first = span.first;
    axis.count = span.visible;
    axis.source = static_cast<uint32_t>(position >> 16);
    axis.fraction = static_cast<uint32_t>(position << 16);
    return true;
}

// Both axes of a sprite drawn at zoomWidth x zoomHeight.
struct ScaledSprite {
    ScaledAxis rows, columns;
};

// Whether a drawn size lies in 1..kMaxZoomSize on both axes.
inline bool validZoomSize(int64_t zoomWidth, int64_t zoomHeight) {
    return zoomWidth >= 1 && zoomWidth <= kMaxZoomSize && zoomHeight >= 1 && zoomHeight <= kMaxZoomSize;
}

// False for a record of width or height 0, or a drawn size outside
// 1..kMaxZoomSize.
inline bool scaleSprite(const uint8_t *record, int32_t x, int32_t y, int32_t zoomWidth, int32_t zoomHeight,
                        uint32_t mirror, ScaledSprite &out) {
    if (!validZoomSize(zoomWidth, zoomHeight)) return false;
    const uint32_t width = load16(record, 0), height = load16(record, 2);
    if (width == 0 || height == 0) return false;
    out.rows = scaleAxis(y, loadS16(record, 6), height, static_cast<uint32_t>(zoomHeight), (mirror & SPR_MIRROR_Y) != 0);
    out.columns = scaleAxis(x, loadS16(record, 4), width, static_cast<uint32_t>(zoomWidth), (mirror & SPR_MIRROR_X) != 0);
    return true;
}

// Walks one line and writes `count` target pixels from dst (or fewer when
// the line ends first). `offset` is the distance of the next sample from the
// start of the current run; starting it at the hidden source columns consumes
// them as a left-clipped row does. Runs no sample falls in are stepped over
// whole; the rest of the line after the last target pixel is not read.
// The writer draws spans of n target pixels in its own direction and returns
// where the next span starts: copySpan(d, run, n, at, step) and
// blendSpan(...) with the run's pixels at 16.16 positions at, at + step, ...;
// shadeSpan(d, run, n) darkened as the shade run does; skipSpan(d, n).
// byStep divides by the step in 16.16 (Division: the division itself).
template <class F, class W, class Divisor>
inline void sampleRow(const W writer, LineCursor<F> &cursor, typename W::Pixel *dst, uint32_t count, uint32_t offset,
                      uint32_t accumulator, Step step, Divisor byStep) {
    using Pixel = typename W::Pixel;
    const uint32_t step16 = (step.whole << 16) | (step.fraction >> 16);
    uint32_t left = count;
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
        const auto distance = static_cast<uint32_t>((uint64_t{run.length} << 16) - 1 - position);
        uint32_t samples;
        if constexpr (std::is_same_v<Divisor, Division>) samples = distance / step16 + 1;
        else samples = byStep.divide(distance) + 1;
        if (samples >= left) {
            draw(dst, left, static_cast<uint32_t>(position));
            return false;
        }
        dst = draw(dst, samples, static_cast<uint32_t>(position));
        left -= samples;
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
            more = sampleSpan([&](Pixel *p, uint32_t n, uint32_t at) { return writer.copySpan(p, run, n, at, step16); });
            break;
        case RunKind::Blend:
            more = sampleSpan([&](Pixel *p, uint32_t n, uint32_t at) { return writer.blendSpan(p, run, n, at, step16); });
            break;
        case RunKind::Shade:
            more = sampleSpan([&](Pixel *p, uint32_t n, uint32_t) { return writer.shadeSpan(p, run, n); });
            break;
        case RunKind::Skip:
            more = sampleSpan([&](Pixel *p, uint32_t n, uint32_t) { return writer.skipSpan(p, n); });
            break;
        }
        if (!more) return;
    }
}

// Draws the sprite scaled to zoomWidth x zoomHeight: target pixel (i, j) of
// the scaled image shows source pixel (j * stepX >> 16, i * stepY >> 16).
// Each line is found through the line table and sampled once for all the
// consecutive target rows that show it (writer.onRows), unless the surface's
// rows overlap, where row order counts; mirrored rows go up the surface.
// Writers with kOneTargetRow serve reductions (a row step of at least one
// pixel) whose column step is at least 2 in 16.16.
template <class F, class W>
inline void drawZoomed(const W writer, const uint8_t *record, const SprSurface &s, int32_t x, int32_t y,
                       int32_t zoomWidth, int32_t zoomHeight, uint32_t mirror) {
    ScaledSprite scaled;
    ZoomAxis rows, columns;
    if (!scaleSprite(record, x, y, zoomWidth, zoomHeight, mirror, scaled) ||
        !clipScaledAxis(scaled.rows, s.clipTop, s.clipBottom, rows) ||
        !clipScaledAxis(scaled.columns, s.clipLeft, s.clipRight, columns))
        return;
    using Pixel = typename W::Pixel;
    const auto pitch = static_cast<ptrdiff_t>(s.pitch);
    const ptrdiff_t rowStep = (mirror & SPR_MIRROR_Y) != 0 ? -pitch : pitch;
    const bool sharesLines = static_cast<uint64_t>(s.pitch) >= columns.count;
    Pixel *dst = static_cast<Pixel *>(s.pixels) + rows.first * pitch + columns.first;
    const uint8_t *dataBase = record + 8 + 4 * static_cast<size_t>(load16(record, 2));
    const Step rowStepSource(rows.step), columnStep(columns.step);
    uint32_t row = rows.source, rowAccumulator = rows.fraction;
    if constexpr (W::kOneTargetRow) {
        // A reduction: each line shows on one target row at most, and lines
        // no row shows are never looked at.
        const FixedDivisor byStep(columns.step);
        for (uint32_t i = 0; i < rows.count; ++i) {
            LineCursor<F> cursor(dataBase + load32(record, 8 + 4 * static_cast<size_t>(row)));
            sampleRow(writer, cursor, dst, columns.count, columns.source, columns.fraction, columnStep, byStep);
            dst += rowStep;
            row += rowStepSource.advance(rowAccumulator);
        }
        return;
    }
    for (uint32_t i = 0; i < rows.count;) {
        uint32_t shown = 1, advance = rowStepSource.advance(rowAccumulator);
        if (sharesLines)
            while (advance == 0 && i + shown < rows.count) {
                ++shown;
                advance = rowStepSource.advance(rowAccumulator);
            }
        LineCursor<F> cursor(dataBase + load32(record, 8 + 4 * static_cast<size_t>(row)));
        sampleRow(writer.onRows(shown, rowStep), cursor, dst, columns.count, columns.source, columns.fraction,
                  columnStep, Division{});
        dst += rowStep * static_cast<ptrdiff_t>(shown);
        i += shown;
        row += advance;
    }
}

}  // namespace sprbank
