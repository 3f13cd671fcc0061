// Decoding one line of a sprite: control codes by encoding and context, and
// where the data of each run lies (one stream with inline indices, or a
// control stream beside a pixel stream). Hands out whole runs.
#pragma once

#include "core/load.h"
#include "core/pixel.h"

#include <array>
#include <cstdint>

namespace sprbank {

enum class RunType : uint8_t { Skip, Copy, Blend, Shade, End };

// Line encodings: skip and copy only (flag 0x0020); four kinds with a level
// byte per shade run (flags 0x0030); four kinds with halving shade runs (0x0200).
enum class Encoding : uint8_t { Simple, Levels, Halving };

// The encoding the bank flags name: flag 0x0200 over flag 0x0010 over neither.
constexpr Encoding encodingOf(uint32_t flags) {
    return (flags & 0x0200) ? Encoding::Halving : (flags & 0x0010) ? Encoding::Levels : Encoding::Simple;
}

// Where a pixel's colour comes from.
enum class Source : uint8_t { Palette2, Palette4, Colour16, Colour32 };

namespace detail {

struct Code {
    RunType type;
    uint8_t length;  // run length minus one
};

// Contexts: the kind of the previous run, or line start.
enum Context : uint8_t { kAtStart, kAfterSkip, kAfterCopy, kAfterBlend, kAfterShade, kContexts };

constexpr Code code(RunType t, uint32_t b, unsigned shift) { return {t, static_cast<uint8_t>(b >> shift)}; }

constexpr Code decodeSimple(Context ctx, uint32_t b) {
    switch (ctx) {
    case kAtStart:
        if (b & 1) return code(RunType::Skip, b, 1);
        if ((b & 3) == 2) return code(RunType::Copy, b, 2);
        return {RunType::End, 0};
    case kAfterSkip:
        return (b & 1) ? code(RunType::Copy, b, 1) : code(RunType::Skip, b, 1);
    default:  // after a copy
        if (b & 1) return code(RunType::Copy, b, 1);
        if ((b & 3) == 2) return code(RunType::Skip, b, 2);
        return {RunType::End, 0};
    }
}

constexpr Code decodeFourKinds(Context ctx, uint32_t b) {
    switch (ctx) {
    case kAtStart:
        if (b & 1) return code(RunType::Skip, b, 1);
        switch (b & 7) {
        case 2: return code(RunType::Blend, b, 3);
        case 6: return code(RunType::Shade, b, 3);
        case 4: return code(RunType::Copy, b, 3);
        default: return {RunType::End, 0};
        }
    case kAfterSkip:
        if (b & 1) return code(RunType::Blend, b, 1);
        if ((b & 3) == 2) return code(RunType::Shade, b, 2);
        return (b & 7) == 4 ? code(RunType::Skip, b, 3) : code(RunType::Copy, b, 3);
    case kAfterCopy:
        if (b & 1) return code(RunType::Blend, b, 1);
        switch (b & 7) {
        case 6: return code(RunType::Copy, b, 3);
        case 2: return code(RunType::Shade, b, 3);
        case 4: return code(RunType::Skip, b, 3);
        default: return {RunType::End, 0};
        }
    case kAfterBlend:
        switch (b & 3) {
        case 1: return code(RunType::Skip, b, 2);
        case 3: return code(RunType::Copy, b, 2);
        case 2: return {RunType::End, 0};
        default: return (b & 7) == 4 ? code(RunType::Blend, b, 3) : code(RunType::Shade, b, 3);
        }
    default:  // after a shade
        switch (b & 3) {
        case 1: return code(RunType::Blend, b, 2);
        case 3: return code(RunType::Skip, b, 2);
        case 2: return {RunType::End, 0};
        default: return (b & 7) == 4 ? code(RunType::Shade, b, 3) : code(RunType::Copy, b, 3);
        }
    }
}

using CodeTable = std::array<std::array<Code, 256>, kContexts>;

template <bool kFourKinds>
inline constexpr CodeTable kCodes = [] {
    CodeTable t{};
    for (uint32_t c = 0; c < kContexts; ++c)
        for (uint32_t b = 0; b < 256; ++b)
            t[c][b] = kFourKinds ? decodeFourKinds(static_cast<Context>(c), b)
                                 : decodeSimple(static_cast<Context>(c), b);
    return t;
}();

}  // namespace detail

// A bank format as the decoder sees it.
template <Encoding E, Source S>
struct Format {
    static constexpr Encoding kEncoding = E;
    static constexpr Source kSource = S;
    static constexpr bool kTwoStreams = S == Source::Colour16 || S == Source::Colour32;
    static constexpr bool kFourKinds = E != Encoding::Simple;
    static constexpr bool kLevelBytes = E == Encoding::Levels;
    // Bytes of colour data per pixel in the stream that holds it.
    static constexpr uint32_t kPixelBytes = S == Source::Colour16 ? 2 : S == Source::Colour32 ? 4 : 1;
    // Strides between consecutive pixels' data.
    static constexpr uint32_t kCopyStride = kPixelBytes;
    static constexpr uint32_t kBlendAlphaStride = kTwoStreams ? 1 : 2;
    static constexpr uint32_t kBlendSourceStride = kTwoStreams ? kPixelBytes : 2;
};

// One decoded run: its kind, length and where its per-pixel data lies.
template <class F>
struct RunView {
    RunType type = RunType::End;
    uint32_t length = 0;
    uint32_t level = 0;              // shade runs with a level byte, clamped to 31
    const uint8_t *alpha = nullptr;  // blend runs
    const uint8_t *source = nullptr; // copy and blend runs: index or colour of the first pixel

    // Steps over the data of the first `count` pixels (count < length).
    void drop(uint32_t count) {
        length -= count;
        if (type == RunType::Copy) {
            source += count * F::kCopyStride;
        } else if (type == RunType::Blend) {
            alpha += count * F::kBlendAlphaStride;
            source += count * F::kBlendSourceStride;
        }
    }
};

// kReadLevels false steps over the level bytes of shade runs unread, for
// readers that want only the shape of a line (run.level stays 0).
template <class F, bool kReadLevels = true>
class LineCursor {
public:
    explicit LineCursor(const uint8_t *line) {
        if constexpr (F::kTwoStreams) {
            control_ = line + load32(line);
            pixels_ = line + 4;
        } else {
            control_ = line;
        }
    }

    // Decodes the next run and moves both cursors past its data. Returns the
    // run's type; RunType::End at the end-of-line code.
    RunType next(RunView<F> &run) {
        const detail::Code c = (*codes_)[*control_++];
        run.type = c.type;
        run.length = c.length + 1u;
        switch (c.type) {
        case RunType::Skip:
            codes_ = &detail::kCodes<F::kFourKinds>[detail::kAfterSkip];
            break;
        case RunType::Copy:
            codes_ = &detail::kCodes<F::kFourKinds>[detail::kAfterCopy];
            if constexpr (F::kTwoStreams) {
                run.source = pixels_;
                pixels_ += run.length * F::kPixelBytes;
            } else {
                run.source = control_;
                control_ += run.length;
            }
            break;
        case RunType::Blend:
            codes_ = &detail::kCodes<F::kFourKinds>[detail::kAfterBlend];
            run.alpha = control_;
            if constexpr (F::kTwoStreams) {
                control_ += run.length;
                run.source = pixels_;
                pixels_ += run.length * F::kPixelBytes;
            } else {
                run.source = control_ + 1;
                control_ += 2 * run.length;
            }
            break;
        case RunType::Shade:
            codes_ = &detail::kCodes<F::kFourKinds>[detail::kAfterShade];
            if constexpr (F::kLevelBytes) {
                if constexpr (kReadLevels) run.level = clampLevel(*control_);
                ++control_;
            }
            break;
        case RunType::End:
            break;
        }
        return c.type;
    }

    // The next control byte; readers that check a bank's bounds look here
    // before calling next().
    const uint8_t *control() const { return control_; }

    // Where the next line begins once this one has been read to its end.
    const uint8_t *lineEnd() const {
        if constexpr (F::kTwoStreams) return pixels_;
        return control_;
    }

private:
    const uint8_t *control_ = nullptr;
    const uint8_t *pixels_ = nullptr;
    // The code table of the current context (the kind of the previous run):
    // a row address rather than a context number, one step less per run.
    const std::array<detail::Code, 256> *codes_ = &detail::kCodes<F::kFourKinds>[detail::kAtStart];
};

}  // namespace sprbank
