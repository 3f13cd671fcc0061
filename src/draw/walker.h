// The clipping prologue and the row loop shared by every drawing at a
// sprite's own size. Left and right clipping are template flags so the
// unclipped path carries no clipping work; mirroring needs no flag of its
// own: the rows go up instead of down, and the writer puts each run right to
// left.
#pragma once

#include "core/inline.h"
#include "core/load.h"
#include "bank/line_cursor.h"

#include <sprbank.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace sprbank {

// One axis of a placed sprite (columns or rows, at its own size or scaled):
// pixel i of it lands on origin + i, or on origin - i when the axis is
// mirrored, for i from 0 to size - 1. In 64 bits, so that no position can
// wrap into the clip rectangle.
struct AxisPlacement {
    int64_t origin = 0;
    bool mirrored = false;
    uint32_t size = 0;
};

// The pixels of an axis that land inside [lo, hi): `hidden` of them come
// before the first visible one, which lands on `first`, then `visible` more
// in a row (the first included).
struct AxisSpan {
    uint32_t hidden = 0, visible = 0;
    int64_t first = 0;
};

// False when none is visible (an empty or inverted range included).
inline bool clipAxis(const AxisPlacement &a, int32_t lo, int32_t hi, AxisSpan &span) {
    int64_t begin = a.mirrored ? a.origin - hi + 1 : int64_t{lo} - a.origin;
    int64_t end = a.mirrored ? a.origin - lo + 1 : int64_t{hi} - a.origin;
    begin = std::max<int64_t>(begin, 0);
    end = std::min<int64_t>(end, a.size);
    if (end <= begin) return false;
    span.hidden = static_cast<uint32_t>(begin);
    span.visible = static_cast<uint32_t>(end - begin);
    span.first = a.mirrored ? a.origin - begin : a.origin + begin;
    return true;
}

// The leftmost (topmost) surface position the visible pixels of an axis cover.
inline int64_t nearEdge(const AxisPlacement &a, const AxisSpan &span) {
    return a.mirrored ? span.first - (span.visible - 1) : span.first;
}

// An axis of a sprite at its own size: the top-left pixel at at - hot, or,
// mirrored, the hot spot staying where it is.
inline AxisPlacement ownAxis(int32_t at, int32_t hot, uint32_t size, bool mirrored) {
    return {mirrored ? int64_t{at} + hot : int64_t{at} - hot, mirrored, size};
}

// The visible part of a sprite after clipping: the rows and columns of the
// sprite that show, and the surface row and column their first ones land on.
struct ClipBox {
    const uint8_t *dataBase = nullptr;
    const uint8_t *record = nullptr;
    uint32_t width = 0;
    AxisSpan rows, columns;
    // Whether rows begin with columns to consume unwritten, and end before the line does.
    bool clipLeft() const { return columns.hidden > 0; }
    bool clipRight() const { return columns.hidden + columns.visible < width; }
};

// Places the sprite by its hot spot at (x, y), mirrored by the SPR_MIRROR_X
// and SPR_MIRROR_Y bits of `mirror`, and clips it. Returns false when nothing
// is visible.
inline bool clipSprite(const uint8_t *record, const SprSurface &s, int32_t x, int32_t y, uint32_t mirror,
                       ClipBox &box) {
    const uint32_t width = load16(record, 0), height = load16(record, 2);
    if (width == 0 || height == 0) return false;
    box.record = record;
    box.dataBase = record + 8 + 4 * static_cast<size_t>(height);
    box.width = width;
    return clipAxis(ownAxis(y, loadS16(record, 6), height, (mirror & SPR_MIRROR_Y) != 0), s.clipTop, s.clipBottom,
                    box.rows) &&
           clipAxis(ownAxis(x, loadS16(record, 4), width, (mirror & SPR_MIRROR_X) != 0), s.clipLeft, s.clipRight,
                    box.columns);
}

// Puts the runs of one row. With kLeft the first `hidden` columns are
// consumed without writing; with kRight at most `visible` columns are written
// and the rest of the line is left unread. The writer's put(dst, run, n)
// writes the first n pixels of a run from dst on in its own direction and
// returns where the next run starts.
template <class F, bool kLeft, bool kRight, class W, class Cursor>
SPRBANK_PER_RUN void putRuns(W &writer, Cursor &cursor, typename W::Pixel *dst, uint32_t hidden, uint32_t visible) {
    RunView<F> run;
    uint32_t budget = visible;
    // Writes the run (or what the budget allows); false ends the row.
    auto put = [&](const RunView<F> &r) SPRBANK_PER_RUN_LAMBDA {
        const uint32_t n = r.length;
        if constexpr (kRight) {
            if (n >= budget) {
                writer.put(dst, r, budget);
                return false;
            }
            budget -= n;
        }
        dst = writer.put(dst, r, n);
        return true;
    };
    if constexpr (kLeft) {
        for (;;) {
            if (cursor.next(run) == kEndOfLine) return;
            if (run.length <= hidden) {
                hidden -= run.length;
                if (hidden == 0) break;
                continue;
            }
            run.drop(hidden);
            if (!put(run)) return;
            break;
        }
    }
    while (cursor.next(run) != kEndOfLine)
        if (!put(run)) return;
}

// Draws one row. Writers that hold runs back until the row is known have a
// Row, made afresh for each row and local to it, so that what it holds stays
// in registers; its end() draws what it holds.
template <class F, bool kLeft, bool kRight, class W, class Cursor>
inline void drawRow(const W &writer, Cursor &cursor, typename W::Pixel *dst, uint32_t hidden, uint32_t visible) {
    if constexpr (requires { typename W::Row; }) {
        typename W::Row row(writer);
        putRuns<F, kLeft, kRight>(row, cursor, dst, hidden, visible);
        row.end();
    } else {
        putRuns<F, kLeft, kRight>(writer, cursor, dst, hidden, visible);
    }
}

// Whether the cursor decodes the writer's lines fast: always, but in compact
// builds only where the writer asks for it.
template <class W>
constexpr bool decodesFast() {
    if constexpr (!kCompactCode) return true;
    else if constexpr (requires { W::kFastDecoding; }) return W::kFastDecoding;
    else return false;
}

// Rows that read the destination (lines with blend and shade runs) wait for
// the pixels they read where those are not in the cache, and the processor
// asks for them too late on its own: a row ahead's pixels are asked for while
// a row is drawn. Rows put right to left walk every row down through memory,
// which the processor follows worse than rows walked upwards; the next row
// ahead does for them. Rows put left to right gain most from the third one
// down. Rows that only write gain nothing from it, and compact builds
// (WebAssembly, which has no prefetch) keep their size.
template <class F, class W>
constexpr bool prefetchesRows() {
    if constexpr (requires { W::kRightToLeft; }) return F::kFourKinds && !kCompactCode;
    else return false;
}
template <class W>
constexpr uint32_t rowsAhead() {
    return W::kRightToLeft ? 1 : 3;
}
template <class Pixel>
inline void prefetchRow(const Pixel *left, uint32_t pixels) {
    const auto first = reinterpret_cast<uintptr_t>(left), last = first + sizeof(Pixel) * pixels - 1;
    for (uintptr_t line = first & ~uintptr_t{63}; line <= last; line += 64)
        prefetchForWrite(reinterpret_cast<const void *>(line));
}

// The visible rows, source lines in order, the destination moving by
// rowStep (up the surface when the rows are mirrored).
template <class F, bool kLeft, bool kRight, class W>
inline void drawRows(const W &writer, const ClipBox &box, typename W::Pixel *dst, ptrdiff_t rowStep) {
    const uint32_t first = box.rows.hidden;
    const uint8_t *line = box.dataBase + load32(box.record, 8 + 4 * static_cast<size_t>(first));
    for (uint32_t i = 0; i < box.rows.visible; ++i) {
        // A row cut on the right leaves its line unread: find the line through the table.
        if constexpr (kRight) line = box.dataBase + load32(box.record, 8 + 4 * (static_cast<size_t>(first) + i));
        LineCursor<F, true, decodesFast<W>()> cursor(line);
        if constexpr (prefetchesRows<F, W>()) {
            constexpr uint32_t kAhead = rowsAhead<W>();
            if (i + kAhead < box.rows.visible) {
                const typename W::Pixel *ahead = dst + static_cast<ptrdiff_t>(kAhead) * rowStep;
                prefetchRow(W::kRightToLeft ? ahead - (box.columns.visible - 1) : ahead, box.columns.visible);
            }
        }
        drawRow<F, kLeft, kRight>(writer, cursor, dst, box.columns.hidden, box.columns.visible);
        if constexpr (!kRight) line = cursor.lineEnd();
        dst += rowStep;
    }
}

// Clips the sprite and walks its visible rows on one of the four paths. The
// writer must put runs right to left exactly when `mirror` has SPR_MIRROR_X.
// The writer is taken by reference: built by the caller field by field, it
// is read field by field too, never copied again as a block.
template <class F, class W>
inline void drawSprite(const W &writer, const uint8_t *record, const SprSurface &s, int32_t x, int32_t y,
                       uint32_t mirror) {
    ClipBox box;
    if (!clipSprite(record, s, x, y, mirror, box)) return;
    using Pixel = typename W::Pixel;
    const auto pitch = static_cast<ptrdiff_t>(s.pitch);
    Pixel *dst = static_cast<Pixel *>(s.pixels) + box.rows.first * pitch + box.columns.first;
    const ptrdiff_t rowStep = (mirror & SPR_MIRROR_Y) != 0 ? -pitch : pitch;
    if (box.clipLeft()) {
        if (box.clipRight()) drawRows<F, true, true>(writer, box, dst, rowStep);
        else drawRows<F, true, false>(writer, box, dst, rowStep);
    } else {
        if (box.clipRight()) drawRows<F, false, true>(writer, box, dst, rowStep);
        else drawRows<F, false, false>(writer, box, dst, rowStep);
    }
}

}  // namespace sprbank
