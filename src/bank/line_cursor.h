// Decoding one line of a sprite through the grammar's tables: the control
// stream and, for banks of colours, the pixel stream beside it. Hands out
// whole runs.
#pragma once

#include "bank/line_grammar.h"
#include "core/load.h"
#include "core/pixel_formulas.h"

#include <cstdint>

namespace sprbank {

// One decoded run: its kind, length and where its per-pixel data lies.
template <class F>
struct RunView {
    RunKind kind = RunKind::Skip;
    uint32_t length = 0;
    uint32_t level = 0;              // shade runs with a level byte, clamped to 31
    const uint8_t *alpha = nullptr;  // blend runs
    const uint8_t *source = nullptr; // copy and blend runs: index or colour of the first pixel

    // Steps over the data of the first `count` pixels (count < length).
    void drop(uint32_t count) {
        length -= count;
        if (kind == RunKind::Copy) {
            source += count * F::kCopyStride;
        } else if (kind == RunKind::Blend) {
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

    // Decodes the next run and moves both cursors past its data. Returns what
    // the control code names: the run's kind as symbolOf numbers it, or
    // kEndOfLine (run then holds nothing of use).
    uint32_t next(RunView<F> &run) {
        const ControlByte c = (*codes_)[*control_++];
        run.kind = c.kind();
        run.length = c.count + 1u;
        switch (c.symbol) {
        case symbolOf(RunKind::Skip):
            codes_ = &kCodes[contextAfter(RunKind::Skip)];
            break;
        case symbolOf(RunKind::Copy):
            codes_ = &kCodes[contextAfter(RunKind::Copy)];
            if constexpr (F::kTwoStreams) {
                run.source = pixels_;
                pixels_ += run.length * F::kPixelBytes;
            } else {
                run.source = control_;
                control_ += run.length;
            }
            break;
        case symbolOf(RunKind::Blend):
            codes_ = &kCodes[contextAfter(RunKind::Blend)];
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
        case symbolOf(RunKind::Shade):
            codes_ = &kCodes[contextAfter(RunKind::Shade)];
            if constexpr (F::kLevelBytes) {
                if constexpr (kReadLevels) run.level = clampLevel(*control_);
                ++control_;
            }
            break;
        case kEndOfLine:
            break;
        }
        return c.symbol;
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
    static constexpr const DecodeTable &kCodes = kDecodeTables<F::kFourKinds>;

    const uint8_t *control_ = nullptr;
    const uint8_t *pixels_ = nullptr;
    // The decoding table of the current context (the kind of the previous
    // run): a row address rather than a context number, one step less per run.
    const ContextBytes *codes_ = &kCodes[kLineStart];
};

}  // namespace sprbank
