// The clipping prologue and the row loop shared by every plain and effect
// worker. Left and right clipping are template flags so the unclipped path
// carries no clipping work.
#pragma once

#include "core/load.h"
#include "bank/line_cursor.h"

#include <sprbank.h>

#include <cstdint>

namespace sprbank {

// The visible part of a sprite after clipping, in 64-bit so that no position
// can wrap into the clip rectangle.
struct ClipBox {
    const uint8_t *dataBase = nullptr;
    const uint8_t *record = nullptr;
    uint32_t firstRow = 0;   // first visible line of the sprite
    uint32_t rows = 0;       // visible rows
    uint32_t hidden = 0;     // columns hidden by clipLeft
    uint32_t visible = 0;    // visible columns
    bool clipLeft = false, clipRight = false;
    int64_t top = 0, left = 0;
};

// Places the sprite's top-left pixel at (x - hotX, y - hotY) and clips it.
// Returns false when nothing is visible.
inline bool clipSprite(const uint8_t *record, const SprSurface &s, int32_t x, int32_t y, ClipBox &box) {
    const uint32_t width = load16(record, 0), height = load16(record, 2);
    if (width == 0 || height == 0) return false;
    int64_t left = static_cast<int64_t>(x) - loadS16(record, 4);
    int64_t top = static_cast<int64_t>(y) - loadS16(record, 6);
    int64_t w = width, h = height;
    box.record = record;
    box.dataBase = record + 8 + 4 * static_cast<size_t>(height);
    if (top < s.clipTop) {
        h += top - s.clipTop;
        if (h <= 0) return false;
        box.firstRow = static_cast<uint32_t>(s.clipTop - top);
        top = s.clipTop;
    }
    if (top + h - s.clipBottom > 0) {
        h -= top + h - s.clipBottom;
        if (h <= 0) return false;
    }
    if (left < s.clipLeft) {
        w += left - s.clipLeft;
        if (w <= 0) return false;
        box.hidden = static_cast<uint32_t>(s.clipLeft - left);
        box.clipLeft = true;
        left = s.clipLeft;
    }
    if (left + w - s.clipRight > 0) {
        w -= left + w - s.clipRight;
        if (w <= 0) return false;
        box.clipRight = true;
    }
    box.rows = static_cast<uint32_t>(h);
    box.visible = static_cast<uint32_t>(w);
    box.top = top;
    box.left = left;
    return true;
}

// Applies `count` pixels of a run through the writer.
template <class F, class W>
inline void applyRun(W &writer, typename W::Pixel *dst, const RunView<F> &run, uint32_t count) {
    switch (run.kind) {
    case RunKind::Copy: writer.copy(dst, run, count); break;
    case RunKind::Blend: writer.blend(dst, run, count); break;
    case RunKind::Shade: writer.shade(dst, run, count); break;
    case RunKind::Skip: break;
    }
}

// Draws one row. With kLeft the first `hidden` columns are consumed without
// writing; with kRight at most `visible` columns are written and the rest of
// the line is left unread.
template <class F, bool kLeft, bool kRight, class W>
inline void drawRow(W &writer, LineCursor<F> &cursor, typename W::Pixel *dst, uint32_t hidden, uint32_t visible) {
    RunView<F> run;
    uint32_t budget = visible;
    // Writes the run (or what the budget allows); false ends the row.
    auto put = [&](const RunView<F> &r) {
        uint32_t n = r.length;
        if constexpr (kRight) {
            if (n >= budget) {
                applyRun(writer, dst, r, budget);
                return false;
            }
            budget -= n;
        }
        applyRun(writer, dst, r, n);
        dst += n;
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

template <class F, bool kLeft, bool kRight, class W>
inline void drawRows(W &writer, const ClipBox &box, typename W::Pixel *dst, size_t pitch) {
    const uint8_t *line = box.dataBase + load32(box.record, 8 + 4 * static_cast<size_t>(box.firstRow));
    for (uint32_t i = 0; i < box.rows; ++i) {
        // A row cut on the right leaves its line unread: find the line through the table.
        if constexpr (kRight)
            line = box.dataBase + load32(box.record, 8 + 4 * (static_cast<size_t>(box.firstRow) + i));
        LineCursor<F> cursor(line);
        drawRow<F, kLeft, kRight>(writer, cursor, dst, box.hidden, box.visible);
        if constexpr (!kRight) line = cursor.lineEnd();
        dst += pitch;
    }
}

// Clips the sprite and walks its visible rows on one of the four paths.
template <class F, class W>
inline void drawSprite(W &writer, const uint8_t *record, const SprSurface &s, int32_t x, int32_t y) {
    ClipBox box;
    if (!clipSprite(record, s, x, y, box)) return;
    using Pixel = typename W::Pixel;
    Pixel *dst = static_cast<Pixel *>(s.pixels) + box.top * static_cast<int64_t>(s.pitch) + box.left;
    const size_t pitch = s.pitch;
    if (box.clipLeft) {
        if (box.clipRight) drawRows<F, true, true>(writer, box, dst, pitch);
        else drawRows<F, true, false>(writer, box, dst, pitch);
    } else {
        if (box.clipRight) drawRows<F, false, true>(writer, box, dst, pitch);
        else drawRows<F, false, false>(writer, box, dst, pitch);
    }
}

}  // namespace sprbank
