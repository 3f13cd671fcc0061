// What a drawing call writes for each run kind: one row function per kind
// (the run kernels for plain drawing, an effect's rows for the effects), the
// state they read, and the writer the walkers put runs through, forwards or,
// mirrored, right to left. The rows are picked once per drawing call, so
// nothing is chosen per run or per pixel, and one walker serves every
// family.
#pragma once

#include "bank/line_cursor.h"
#include "core/copy_bytes.h"
#include "core/inline.h"
#include "core/kernels.h"
#include "draw/colour_source.h"

#include <bit>
#include <cstddef>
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
    // The same rows reading their run from the last pixel backwards (dst[k]
    // gets the data of pixel n - 1 - k), for runs put right to left.
    Row copyReversed = nullptr, blendReversed = nullptr;
    // A blend row that also draws copy pixels, given an alpha of 31 on 16-bit
    // targets and 32 on 4-byte ones: the short copy and blend runs side by
    // side on a row drawn by one call (JoiningWriter).
    // Null: runs are never joined.
    Row mix = nullptr;
    // Copy and blend rows for runs whose colours and alphas the sampling
    // walker has gathered into buffers readable kGatherPadding bytes past
    // their end, left to right. Null: the copy and blend rows.
    Row gatheredCopy = nullptr, gatheredBlend = nullptr;
    // Copies of samples of a run, left to right, taken from the run itself:
    // n pixels from dst on showing the run's pixels at 16.16 positions at,
    // at + step, ... (step at most kMaxSampledStep). Null: samples are
    // gathered.
    using SampledRow = void (*)(Pixel *dst, const uint8_t *colour, uint32_t length, uint32_t at, uint32_t step,
                                const uint8_t *context, uint32_t n);
    SampledRow sampledCopy = nullptr;
    // Whether the copy row copies stored 16-bit colours byte for byte, which
    // short runs then do in place.
    bool copiesStored = false;
    ShadeRow shade = nullptr;          // null: shade runs leave the destination alone
    const uint8_t *context = nullptr;  // the palette for kernel rows; an effect's state for its own rows
    // The shade row's argument: shadeLevels[l] for a run of level l in lines
    // with level bytes, halvingArgument in halving lines.
    const uint32_t *shadeLevels = kLevelArguments;
    uint32_t halvingArgument = 0;
    // False for effects that never look at the sprite's colours (only at its
    // shape and alphas): their colour data is then never gathered.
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

// The rows over the runs of one line format F, putting runs left to right
// or, kMirrored, right to left.
template <class T, class F, bool kMirrored = false>
class RunWriter {
public:
    using Pixel = typename T::Pixel;

    explicit RunWriter(const RunRows<T> &rows)
        : copyRow_(kMirrored ? rows.copyReversed : rows.copy), blendRow_(kMirrored ? rows.blendReversed : rows.blend),
          shadeRow_(rows.shade), context_(rows.context), shadeLevels_(rows.shadeLevels),
          halvingArgument_(rows.halvingArgument), copiesStored_(rows.copiesStored), readsColours_(rows.readsColours) {}

    // Rows put left to right on 16-bit targets, of stored 16-bit colours
    // (moves, in place when short) or of palette indices, pay most for each
    // run: compact builds decode fast there alone.
    static constexpr bool kFastDecoding = kOn16<T> && F::kSource != Source::Colour32 && !kMirrored;

    bool readsColours() const { return readsColours_; }
    // Whether runs go right to left, down through memory (the walker asks
    // for rows ahead then).
    static constexpr bool kRightToLeft = kMirrored;

    // n pixels of each kind from d on, left to right; the data in run order
    // (in reverse order when kMirrored).
    SPRBANK_PER_RUN void copy(Pixel *d, const uint8_t *colour, uint32_t n) const {
        // A few overlapping moves cost less than the call for short runs;
        // up to twice copyShort's sizes, eight moves still do (but in compact
        // builds, whose size counts).
        if constexpr (kCopiesInPlace) {
            const size_t bytes = sizeof(Pixel) * static_cast<size_t>(n);
            if constexpr (kMirrored) {
                if (copiesStored_ && bytes <= kShortCopyBytes)
                    return copyShortTurned16(reinterpret_cast<uint8_t *>(d), colour, bytes);
            } else {
                constexpr size_t kInPlaceBytes = kCompactCode ? kShortCopyBytes : 2 * kShortCopyBytes;
                if (copiesStored_ && bytes <= kInPlaceBytes) {
                    if (!kCompactCode && bytes > kShortCopyBytes)
                        return copyEight16(reinterpret_cast<uint8_t *>(d), colour, bytes);
                    return copyShort(reinterpret_cast<uint8_t *>(d), colour, bytes);
                }
            }
        }
        copyRow_(d, nullptr, colour, context_, n);
    }
    void blend(Pixel *d, const uint8_t *alpha, const uint8_t *colour, uint32_t n) const {
        blendRow_(d, alpha, colour, context_, n);
    }
    void shade(Pixel *d, uint32_t level, uint32_t n) const {
        if (shadeRow_ == nullptr) return;
        shadeRow_(d, F::kLevelBytes ? shadeLevels_[level] : halvingArgument_, n);
    }

    // The first n pixels of a run (n at most its length) written from d on:
    // to the right, or, mirrored, to the left (the run's first pixel at d,
    // the rows reading the run backwards from its leftmost target pixel).
    // Returns where the next run starts.
    SPRBANK_PER_RUN Pixel *put(Pixel *d, const RunView<F> &run, uint32_t n) const {
        Pixel *const first = kMirrored ? d - (n - 1) : d;
        switch (run.kind) {
        case RunKind::Copy: copy(first, run.source, n); break;
        case RunKind::Blend: blend(first, run.alpha, run.source, n); break;
        case RunKind::Shade: shade(first, run.level, n); break;
        case RunKind::Skip: break;
        }
        return kMirrored ? d - n : d + n;
    }

private:
    // Runs of stored 16-bit colours are bytes to copy on little-endian hosts,
    // put right to left with each move's colours turned round (4-byte runs
    // are longer in bytes and gain nothing); builds whose base instruction
    // set has no 16-byte moves leave it to the copy row, whose vector moves
    // beat word moves there, and compact builds leave mirrored runs to it.
    static constexpr bool kCopiesInPlace = kOn16<T> && F::kSource == Source::Colour16 &&
                                           (!kMirrored || !kCompactCode) &&
                                           std::endian::native == std::endian::little && kWideMoves;

    using Row = typename RunRows<T>::Row;
    Row copyRow_, blendRow_;
    typename RunRows<T>::ShadeRow shadeRow_;
    const uint8_t *context_;
    const uint32_t *shadeLevels_;
    uint32_t halvingArgument_;
    bool copiesStored_;
    bool readsColours_;
};

}  // namespace sprbank
