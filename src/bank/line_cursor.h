// Decoding one line of a sprite by the grammar's codes, by bit tests or
// through the tables: the control stream and, for banks of colours, the pixel
// stream beside it. Hands out whole runs.
#pragma once

#include "bank/line_grammar.h"
#include "core/inline.h"
#include "core/load.h"
#include "core/pixel_formulas.h"

#include <cstdint>
#include <type_traits>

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
// kFastDecoding reads control bytes by bit tests (below);
// compact builds ask for it only where it pays for its bytes.
template <class F, bool kReadLevels = true, bool kFastDecoding = !kCompactCode>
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
    SPRBANK_PER_RUN uint32_t next(RunView<F> &run) {
        const ControlByte c = decode(*control_++);
        run.kind = c.kind();
        run.length = c.count + 1u;
        switch (c.symbol) {
        case symbolOf(RunKind::Skip):
            context_ = contextOf(contextAfter(RunKind::Skip));
            break;
        case symbolOf(RunKind::Copy):
            context_ = contextOf(contextAfter(RunKind::Copy));
            if constexpr (F::kTwoStreams) {
                run.source = pixels_;
                pixels_ += run.length * F::kPixelBytes;
            } else {
                run.source = control_;
                control_ += run.length;
            }
            break;
        case symbolOf(RunKind::Blend):
            context_ = contextOf(contextAfter(RunKind::Blend));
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
            context_ = contextOf(contextAfter(RunKind::Shade));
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
    // Control bytes are read by bit tests: no memory is read, so the next
    // byte's place waits only on this one's load and shift, and the kind of
    // the run is a branch the processor predicts rather than a table load
    // the next decoding waits on. Cursors without kFastDecoding, and lines of
    // four run kinds in compact builds (whose codes take many more tests),
    // read through the decoding table's row of the context (a row address
    // rather than a context number, one step less per run), one copy of the
    // decoding.
    static constexpr bool kBitTests = kFastDecoding && (!F::kFourKinds || !kCompactCode);
    using Context = std::conditional_t<kBitTests, uint32_t, const ContextBytes *>;
    static constexpr Context contextOf(uint32_t context) {
        if constexpr (kBitTests) return context;
        else return &kDecodeTables<F::kFourKinds>[context];
    }

    // The control byte read in the current context: once this code is
    // inlined, the context's bit tests follow the branch that set it.
    SPRBANK_PER_RUN ControlByte decode(uint32_t b) const {
        if constexpr (kBitTests) {
            static_assert(kContexts == 5, "one case per context");
            switch (context_) {
            case kLineStart: return decodeControl<F::kFourKinds, kLineStart>(b);
            case contextAfter(RunKind::Skip): return decodeControl<F::kFourKinds, contextAfter(RunKind::Skip)>(b);
            case contextAfter(RunKind::Copy): return decodeControl<F::kFourKinds, contextAfter(RunKind::Copy)>(b);
            case contextAfter(RunKind::Blend): return decodeControl<F::kFourKinds, contextAfter(RunKind::Blend)>(b);
            default: return decodeControl<F::kFourKinds, contextAfter(RunKind::Shade)>(b);
            }
        } else {
            return (*context_)[b];
        }
    }

    const uint8_t *control_ = nullptr;
    const uint8_t *pixels_ = nullptr;
    // The kind of the previous run (or line start), which decides how the
    // next control byte reads.
    Context context_ = contextOf(kLineStart);
};

}  // namespace sprbank
