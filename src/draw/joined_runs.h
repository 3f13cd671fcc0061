// Short copy and blend runs that lie side by side on a row, drawn by one row
// call: on both depths a copy pixel is a blend pixel of some alpha (31 on
// 16-bit targets, where Att(31, D) is 0; 32 on 4-byte targets, for the mix
// rows), so a row of short runs costs one call for all of them instead of
// one each.
#pragma once

#include "bank/bank_view.h"
#include "bank/line_cursor.h"
#include "core/inline.h"
#include "core/pixel_formulas.h"
#include "draw/run_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sprbank {

// How the copy pixels of joined runs read: the alpha they carry, and whether
// the blend pixels' alphas are read as 31 above 31 on the way (for rows that
// take 32 as opaque).
struct Joining {
    uint8_t opaque;
    bool clamp;
};

// The runs of one row of a two-stream line joined so far, whose colours lie
// one after the other in the pixel stream, and the buffer of their alphas
// they are drawn from. (Lines of indices are not joined: their mix rows
// would look every colour up in (alpha, index) pairs, which costs more than
// the calls saved.) The buffer is filled only when a second run joins, from
// the last run back to the first, with 16-byte moves that end where each
// run's alphas end, so that no run costs a branch on its length. A move
// reads only bytes of the record before that end: the lines lie behind the
// record's header and line table (12 bytes at least) and a line's control
// stream behind its 4-byte offset, so the alphas lie 17 bytes into the record
// or more. The bytes a move writes in front of its run are those of the run
// before, which is written next.
template <class F, class Pixel, Joining kJoining>
class JoinedRuns {
    static_assert(F::kTwoStreams);

public:
    // The longest copy and blend runs that join; the rows draw longer ones
    // faster on their own.
    static constexpr uint32_t kLongestCopy = 16, kLongestBlend = 16;
    // The most pixels drawn by one call, and the most runs joined for it.
    static constexpr uint32_t kLongest = 128, kMostRuns = 32;

    // Whether a run of n pixels at d can join the runs so far (none can).
    bool fits(const Pixel *d, uint32_t n) const {
        return d == end_ && length_ + n <= kLongest && count_ < kMostRuns;
    }

    // Adds the first n pixels of a copy or blend run at d, after a flush()
    // or when fits(d, n).
    void add(Pixel *d, const RunView<F> &run, uint32_t n) {
        if (count_ == 0) {
            start_ = d;
            colour_ = run.source;
        }
        const bool copy = run.kind == RunKind::Copy;
        runs_[count_++] = {copy ? run.source : run.alpha, n, copy};
        end_ = d + n;
        length_ += n;
    }

    // Draws the runs so far and forgets them, through draw(d, alpha, colour,
    // n, joined): one copy run with a null alpha, one blend run as it is,
    // several runs as one blend run over the buffer with `joined` set.
    template <class Draw>
    void flush(Draw draw) {
        if (count_ != 0) draw_(draw);
    }

private:
    template <class Draw>
    [[gnu::noinline]] void draw_(Draw draw) {
        if (count_ == 1) {
            const Joined &r = runs_[0];
            draw(start_, r.copy ? nullptr : r.data, colour_, r.length, false);
        } else {
            fill();
            draw(start_, buffer_ + kSlack, colour_, length_, true);
        }
        count_ = 0;
        length_ = 0;
        end_ = nullptr;
    }

    struct Joined {
        const uint8_t *data;  // blend runs: the alphas
        uint32_t length;
        bool copy;
    };
    // Room in front of the first pixel for the bytes a move writes before its run.
    static constexpr uint32_t kSlack = 16;

    // Sixteen alphas moved from `from` to `to`, read as 31 above 31 on the way
    // for rows that take 32 as opaque: by bytes where the compiler makes that
    // one vector minimum, else four bytes to a word.
    static void moveAlphas(uint8_t *to, const uint8_t *from) {
        if constexpr (kJoining.clamp && !kWideMoves) {
            for (int i = 0; i < 16; i += 4) {
                uint32_t w;
                std::memcpy(&w, from + i, 4);
                w = clampLevels4(w);
                std::memcpy(to + i, &w, 4);
            }
        } else {
            uint8_t v[16];
            std::memcpy(v, from, 16);
            if constexpr (kJoining.clamp)
                for (auto &b : v) b = b > 31 ? 31 : b;
            std::memcpy(to, v, 16);
        }
    }

    // 16-byte moves of the alphas, or of the copy runs' opaque alpha, each
    // ending where the run does, the last first.
    void fill() {
        uint8_t *const buffer = buffer_ + kSlack;
        uint32_t at = length_;
        for (uint32_t i = count_; i-- > 0;) {
            const Joined &r = runs_[i];
            at -= r.length;
            uint8_t *const d = buffer + at;
            for (auto k = static_cast<ptrdiff_t>(r.length);; k -= 16) {
                if (r.copy) std::memset(d + (k - 16), kJoining.opaque, 16);
                else moveAlphas(d + (k - 16), r.data + (k - 16));
                if (k <= 16) break;
            }
        }
    }

    Joined runs_[kMostRuns];
    uint32_t count_ = 0, length_ = 0;
    Pixel *start_ = nullptr, *end_ = nullptr;
    const uint8_t *colour_ = nullptr;  // the first run's colours
    uint8_t buffer_[kSlack + kLongest];
};

// The writer of plain drawing, left to right, for sprites of short runs: the
// copy and blend runs short enough to join are held back until a run that
// does not join, or the end of the row, and drawn by the rows' mix row;
// every other run is put as RunWriter puts it. The joined runs live in the
// caller's JoinedRuns, so the writer stays small.
template <class T, class F>
class JoiningWriter {
public:
    using Pixel = typename T::Pixel;
    static constexpr Joining kJoining = kOn16<T> ? Joining{31, false} : Joining{32, true};
    using Joined = JoinedRuns<F, Pixel, kJoining>;

    // rows.mix must be set.
    JoiningWriter(const RunRows<T> &rows, Joined &joined)
        : runs_(rows), mixRow_(rows.mix), context_(rows.context), joined_(&joined) {}

    SPRBANK_PER_RUN Pixel *put(Pixel *d, const RunView<F> &run, uint32_t n) const {
        const bool joins = run.kind == RunKind::Copy   ? n <= Joined::kLongestCopy
                           : run.kind == RunKind::Blend ? n <= Joined::kLongestBlend
                                                        : false;
        if (!joins) {
            endRow();
            return runs_.put(d, run, n);
        }
        if (!joined_->fits(d, n)) endRow();
        joined_->add(d, run, n);
        return d + n;
    }

    // Draws what the row has left joined.
    void endRow() const {
        joined_->flush([this](Pixel *d, const uint8_t *alpha, const uint8_t *colour, uint32_t n, bool joined) {
            if (alpha == nullptr) runs_.copy(d, colour, n);
            else if (joined) mixRow_(d, alpha, colour, context_, n);
            else runs_.blend(d, alpha, colour, n);
        });
    }

private:
    RunWriter<T, F> runs_;
    typename RunRows<T>::Row mixRow_;
    const uint8_t *context_;
    Joined *joined_;
};

// Whether a sprite's rows are made of many short runs, as three of its lines
// show (half, a quarter and three quarters down): at least kManyRuns copy and
// blend runs a line, of fewer than kShortRun pixels on average. Only such
// sprites are worth drawing with their runs joined: long runs gain nothing
// from it, and rows of a few runs save too few calls to pay for the joining.
// Sprites narrower than four pixels a run, and a middle line of few runs,
// answer at once.
inline constexpr uint32_t kShortRun = 12, kManyRuns = 8;

template <class F>
bool hasShortRuns(const uint8_t *record) {
    const RecordView r{record};
    if (r.width() < 4 * kManyRuns) return false;
    uint32_t runs = 0, pixels = 0;
    for (const uint32_t quarter : {2u, 1u, 3u}) {
        LineCursor<F, false> cursor(r.line(r.height() * quarter / 4));
        RunView<F> run;
        while (cursor.next(run) != kEndOfLine) {
            if (run.kind != RunKind::Copy && run.kind != RunKind::Blend) continue;
            ++runs;
            pixels += run.length;
        }
        if (runs < kManyRuns) return false;
    }
    return runs >= 3 * kManyRuns && pixels < kShortRun * runs;
}

}  // namespace sprbank
