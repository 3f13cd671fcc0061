// Short copy and blend runs that lie side by side on a row, drawn by one row
// call: on both depths a copy pixel is a blend pixel of some alpha (31 on
// 16-bit targets, where Att(31, D) is 0; 32 on 4-byte targets, for the mix
// rows), so a row of short runs costs one call for all of them instead of
// one each.
#pragma once

#include "bank/bank_view.h"
#include "bank/line_cursor.h"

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

// The runs of one row joined so far and the buffer they are drawn from: the
// alphas of their pixels (lines of two streams, whose colours lie one after
// the other in the pixel stream) or their (alpha, index) pairs (lines of
// indices). The buffer is filled only when a second run joins, from the last
// run back to the first, with fixed-size moves that end where each run's data
// ends, so that no run costs a branch on its length. A move reads only bytes
// of the record before that end: the lines lie behind the record's header
// and line table (12 bytes at least), and a line's control stream behind its
// 4-byte offset, so indices and pairs lie 13 bytes into the record or more
// (moved 8 bytes at a time) and the alphas of two-stream lines 17 or more
// (moved 16 at a time). The bytes a move writes in front of its run are those
// of the run before, which is written next.
template <class F, class Pixel, Joining kJoining>
class JoinedRuns {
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
            if (r.copy) draw(start_, nullptr, colour_, r.length, false);
            else draw(start_, r.data, F::kTwoStreams ? colour_ : r.data + 1, r.length, false);
        } else {
            fill();
            draw(start_, buffer_ + kSlack, F::kTwoStreams ? colour_ : buffer_ + kSlack + 1, length_, true);
        }
        count_ = 0;
        length_ = 0;
        end_ = nullptr;
    }

    struct Joined {
        const uint8_t *data;  // copy runs: the indices or colours; blend runs: the alphas or pairs
        uint32_t length;
        bool copy;
    };
    // Buffer bytes per pixel, and room in front of the first pixel for the
    // bytes a move writes before its run.
    static constexpr uint32_t kStride = F::kBlendAlphaStride;
    static constexpr uint32_t kSlack = 16;

    // What a move does to its bytes on the way: nothing, or read the alphas
    // as 31 above 31 (every byte, or the first of each pair).
    static constexpr auto kKeep = [](auto &) {};
    static constexpr auto kClamp = [](auto &v) {
        for (auto &b : v) b = b > 31 ? 31 : b;
    };
    static constexpr auto kClampAlphas = [](auto &v) {
        for (size_t k = 0; k < sizeof v; k += 2) v[k] = v[k] > 31 ? 31 : v[k];
    };

    // `bytes` bytes in moves of kBytes that end where they end, the last
    // first, each changed by `change`.
    template <uint32_t kBytes, class Change>
    static void moveBack(uint8_t *d, const uint8_t *s, uint32_t bytes, Change change) {
        for (auto k = static_cast<ptrdiff_t>(bytes);; k -= kBytes) {
            uint8_t v[kBytes];
            std::memcpy(v, s + (k - kBytes), kBytes);
            change(v);
            std::memcpy(d + (k - kBytes), v, kBytes);
            if (k <= static_cast<ptrdiff_t>(kBytes)) return;
        }
    }

    // The (opaque, index) pairs of n indices, eight at a time from the end.
    static void pairsBack(uint8_t *d, const uint8_t *index, uint32_t n) {
        for (auto k = static_cast<ptrdiff_t>(n);; k -= 8) {
            uint8_t in[8], pairs[16];
            std::memcpy(in, index + (k - 8), 8);
            for (int j = 0; j < 8; ++j) {
                pairs[2 * j] = kJoining.opaque;
                pairs[2 * j + 1] = in[j];
            }
            std::memcpy(d + 2 * (k - 8), pairs, 16);
            if (k <= 8) return;
        }
    }

    void fill() {
        uint8_t *const buffer = buffer_ + kSlack;
        uint32_t at = length_;
        for (uint32_t i = count_; i-- > 0;) {
            const Joined &r = runs_[i];
            at -= r.length;
            uint8_t *const d = buffer + at * kStride;
            if constexpr (F::kTwoStreams) {
                if (r.copy) {
                    for (auto k = static_cast<ptrdiff_t>(r.length);; k -= 16) {
                        std::memset(d + (k - 16), kJoining.opaque, 16);
                        if (k <= 16) break;
                    }
                } else if constexpr (kJoining.clamp) {
                    moveBack<16>(d, r.data, r.length, kClamp);
                } else {
                    moveBack<16>(d, r.data, r.length, kKeep);
                }
            } else if (r.copy) {
                pairsBack(d, r.data, r.length);
            } else if constexpr (kJoining.clamp) {
                moveBack<8>(d, r.data, 2 * r.length, kClampAlphas);
            } else {
                moveBack<8>(d, r.data, 2 * r.length, kKeep);
            }
        }
    }

    Joined runs_[kMostRuns];
    uint32_t count_ = 0, length_ = 0;
    Pixel *start_ = nullptr, *end_ = nullptr;
    const uint8_t *colour_ = nullptr;  // the first run's colours (two streams) or indices
    uint8_t buffer_[kSlack + kLongest * kStride];
};

// Whether a sprite's rows are made of short runs, as three of its lines show
// (a quarter, half and three quarters down): copy and blend runs of fewer
// than kShortRun pixels on average. Only such sprites are worth drawing with
// their runs joined; long runs gain nothing from it and pay for the joining.
inline constexpr uint32_t kShortRun = 12;

template <class F>
bool hasShortRuns(const uint8_t *record) {
    const RecordView r{record};
    uint32_t runs = 0, pixels = 0;
    for (uint32_t quarter = 1; quarter <= 3; ++quarter) {
        LineCursor<F, false> cursor(r.line(r.height() * quarter / 4));
        RunView<F> run;
        while (cursor.next(run) != kEndOfLine) {
            if (run.kind != RunKind::Copy && run.kind != RunKind::Blend) continue;
            ++runs;
            pixels += run.length;
        }
    }
    return pixels < kShortRun * runs;
}

}  // namespace sprbank
