// What a drawing call writes for each run kind: one row function per kind
// (the run kernels for plain drawing, an effect's rows for the effects), the
// state they read, and the writer the walkers put runs through, forwards or,
// mirrored, right to left. The rows are picked once per drawing call, so
// nothing is chosen per run or per pixel, and one walker serves every
// family.
#pragma once

#include "bank/line_cursor.h"
#include "core/kernels.h"
#include "core/reverse.h"
#include "draw/colour_source.h"

#include <cstdint>

namespace sprbank {

// The shade argument of a shade run of level l, for rows whose arguments are
// the levels themselves.
inline constexpr uint32_t kLevelArguments[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                                 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

// The rows of one drawing call on a target depth. Copy and blend rows take
// the kernels' arguments (n pixels from dst on; the first alpha byte; the
// first index or colour; context); shade rows take one argument for the
// whole run (a level or the halving mask).
template <class T>
struct RunRows {
    using Pixel = typename T::Pixel;
    using Row = void (*)(Pixel *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *context, uint32_t n);
    using ShadeRow = void (*)(Pixel *dst, uint32_t arg, uint32_t n);

    Row copy = nullptr, blend = nullptr;
    ShadeRow shade = nullptr;          // null: shade runs leave the destination alone
    const uint8_t *context = nullptr;  // the palette for kernel rows; an effect's state for its own rows
    // The shade row's argument: shadeLevels[l] for a run of level l in lines
    // with level bytes, halvingArgument in halving lines.
    const uint32_t *shadeLevels = kLevelArguments;
    uint32_t halvingArgument = 0;
    // Optional: n copy pixels whose colours are read from the last one
    // backwards, so that a mirrored copy run needs no reversed copy of its data.
    Row copyReversed = nullptr;
    // False for effects that never look at the sprite's colours (only at its
    // shape and alphas): their colour data is then never reversed or gathered.
    bool readsColours = true;
};

// Reads an effect's state back from the context argument of its rows.
template <class State>
const State &stateOf(const uint8_t *context) {
    return *static_cast<const State *>(static_cast<const void *>(context));
}
template <class State>
const uint8_t *contextOf(const State &state) {
    return static_cast<const uint8_t *>(static_cast<const void *>(&state));
}

// The rows over the runs of one line format F.
template <class T, class F>
class RunWriter {
public:
    using Pixel = typename T::Pixel;

    RunWriter(const RunRows<T> &rows, bool mirrored) : rows_(rows), mirrored_(mirrored) {}

    bool mirrored() const { return mirrored_; }
    bool readsColours() const { return rows_.readsColours; }

    // n pixels of each kind from d on, left to right.
    void copy(Pixel *d, const uint8_t *colour, uint32_t n) const { rows_.copy(d, nullptr, colour, rows_.context, n); }
    void blend(Pixel *d, const uint8_t *alpha, const uint8_t *colour, uint32_t n) const {
        rows_.blend(d, alpha, colour, rows_.context, n);
    }
    void shade(Pixel *d, uint32_t level, uint32_t n) const {
        if (rows_.shade == nullptr) return;
        rows_.shade(d, F::kLevelBytes ? rows_.shadeLevels[level] : rows_.halvingArgument, n);
    }

    // The first n pixels of a run (n at most its length) written from d on:
    // to the right, or, mirrored, to the left (the run's first pixel at d).
    // Returns where the next run starts.
    Pixel *put(Pixel *d, const RunView<F> &run, uint32_t n) const {
        if (mirrored_) return putMirrored(d, run, n);
        switch (run.kind) {
        case RunKind::Copy: copy(d, run.source, n); break;
        case RunKind::Blend: blend(d, run.alpha, run.source, n); break;
        case RunKind::Shade: shade(d, run.level, n); break;
        case RunKind::Skip: break;
        }
        return d + n;
    }

    // Where a span of n pixels that starts at d ends, one past it, in the
    // writing direction; and the leftmost of its pixels.
    Pixel *next(Pixel *d, uint32_t n) const { return mirrored_ ? d - n : d + n; }
    Pixel *leftmost(Pixel *d, uint32_t n) const { return mirrored_ ? d - (n - 1) : d; }

private:
    // The run's data turned round into buffers on the stack, drawn forwards
    // from its leftmost pixel. Out of line: the four paths of the walker
    // share it, and unmirrored drawing never runs it.
    [[gnu::noinline]] Pixel *putMirrored(Pixel *d, const RunView<F> &run, uint32_t n) const {
        Pixel *const first = d - (n - 1);
        switch (run.kind) {
        case RunKind::Copy:
            if (rows_.copyReversed != nullptr) {
                rows_.copyReversed(first, nullptr, run.source, rows_.context, n);
            } else if (!rows_.readsColours) {
                copy(first, run.source, n);
            } else {
                uint8_t colours[kLongestRun * F::kCopyStride];
                reverseElements<F::kCopyStride>(colours, run.source, n);
                copy(first, colours, n);
            }
            break;
        case RunKind::Blend:
            if constexpr (F::kTwoStreams) {
                uint8_t alphas[kLongestRun], colours[kLongestRun * F::kPixelBytes];
                reverseElements<1>(alphas, run.alpha, n);
                if (rows_.readsColours) reverseElements<F::kPixelBytes>(colours, run.source, n);
                blend(first, alphas, rows_.readsColours ? colours : run.source, n);
            } else {
                // (alpha, index) pairs: the pair is the element.
                uint8_t pairs[2 * kLongestRun];
                reverseElements<2>(pairs, run.alpha, n);
                blend(first, pairs, pairs + 1, n);
            }
            break;
        case RunKind::Shade: shade(first, run.level, n); break;
        case RunKind::Skip: break;
        }
        return d - n;
    }

    const RunRows<T> &rows_;
    bool mirrored_;
};

}  // namespace sprbank
