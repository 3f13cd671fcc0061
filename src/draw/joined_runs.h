// Short copy and blend runs that lie side by side on a row, drawn by one row
// call: on both depths a copy pixel is a blend pixel of some alpha (31 on
// 16-bit targets, where Att(31, D) is 0; 32 on 4-byte targets, for the mix
// rows), so a row of short runs costs one call for all of them instead of
// one each.
#pragma once

#include "bank/bank_view.h"
#include "bank/line_cursor.h"
#include "core/inline.h"
#include "core/load.h"
#include "core/pixel_formulas.h"
#include "draw/run_writer.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace sprbank {

// How the copy pixels of joined runs read: the alpha they carry, and whether
// the blend pixels' alphas are read as 31 above 31 on the way (for rows that
// take 32 as opaque).
struct Joining {
    uint8_t opaque;
    bool clamp;
};

// The n bytes (1 to 16) at `from` as two 8-byte words put at byte offsets
// of the run: the first eight (or all, when fewer, shifted down) at 0 and the
// last eight at n - 8. Both loads are made whatever n is and the choice
// between them is a select, not a branch; the loads read at most 7 bytes
// before `from`.
template <class Put>
SPRBANK_PER_RUN void putFirstAndLastEight(const uint8_t *from, uint32_t n, Put put) {
    const bool few = n < 8;
    const uint32_t head = few ? n : 8;
    const uint64_t first = load64(from + head - 8) >> (8 * (8 - head));
    const uint64_t last = load64(from + n - 8);
    put(0, first);
    put(few ? 0 : n - 8, few ? first : last);
}

// The alphas of the runs joined so far on a row of a two-stream line, whose
// colours lie one after the other in the pixel stream. Each run's alphas are
// written as it is read, left to right, by moves of 8 or 16 bytes that start
// where the run starts: the bytes a move writes beyond its run are written
// again by the runs after it, or lie beyond the joined pixels. A blend run
// reads only bytes up to the end of its alphas: one of fewer than 8 reads
// the 8 bytes that end there and shifts its own down. Those lie in the record
// (the lines lie behind the record's header and line table, 12 bytes at
// least, and a line's control stream behind its 4-byte offset, so the alphas
// lie 17 bytes into the record or more).
template <Joining kJoining>
struct JoinedAlphas {
    // The most pixels drawn by one call.
    static constexpr uint32_t kLongest = 256;
    // The longest copy and blend runs that join; the rows draw longer ones
    // faster on their own.
    static constexpr uint32_t kLongestRun = 16;

    // A copy run's alphas at `to`. On 32-bit x86 by words: the compiler
    // would fill them by one 16-byte vector, and a function that holds one
    // realigns its stack, which costs the walkers a register.
    SPRBANK_PER_RUN static void putCopy(uint8_t *to) {
        if constexpr (kSplitWords) {
            const uint32_t w = kJoining.opaque * 0x01010101u;
            for (uint32_t k = 0; k < kLongestRun; k += 4) std::memcpy(to + k, &w, 4);
        } else {
            std::memset(to, kJoining.opaque, kLongestRun);
        }
    }

    // The n alphas (1 to kLongestRun) of a blend run at `to`.
    SPRBANK_PER_RUN static void putBlend(uint8_t *to, const uint8_t *alpha, uint32_t n) {
        putFirstAndLastEight(alpha, n, [to](uint32_t at, uint64_t v) SPRBANK_PER_RUN_LAMBDA { put64(to + at, v); });
    }

    uint8_t bytes[kLongest + kLongestRun];

private:
    // Eight alphas at `to`, read as 31 above 31 for rows that take 32 as
    // opaque: by bytes where the compiler makes that one vector minimum, else
    // four bytes to a word.
    static constexpr bool kClampWords = !kWideMoves || kSplitWords;
    SPRBANK_PER_RUN static void put64(uint8_t *to, uint64_t v) {
        if constexpr (kJoining.clamp && kClampWords)
            v = clampLevels4(static_cast<uint32_t>(v)) | uint64_t{clampLevels4(static_cast<uint32_t>(v >> 32))} << 32;
        uint8_t b[8];
        if constexpr (std::endian::native == std::endian::little) std::memcpy(b, &v, 8);
        else store64(b, 0, v);
        if constexpr (kJoining.clamp && !kClampWords)
            for (uint8_t &a : b) a = a > 31 ? 31 : a;
        std::memcpy(to, b, 8);
    }
};

// The (alpha, index) pairs of the runs joined so far on a row of a line of
// indices, whose copy runs hold index bytes and blend runs pairs: each run's
// pairs are written as it is read, a copy run's indices paired with the
// opaque alpha, by moves that start where the run starts (as above, reading
// at most 7 bytes before a run's data, which lie in the record). Only
// 16-bit targets join them: there the mix row looks 2-byte entries up by
// permutes on the wider tables, while on 4-byte targets one colour at a
// time makes the mix row cost more than the calls it saves.
template <Joining kJoining>
struct JoinedPairs {
    static_assert(!kJoining.clamp, "16-bit rows read alphas above 31 as 31 themselves");
    static constexpr uint32_t kLongest = 256;
    static constexpr uint32_t kLongestRun = 16;

    // The n index bytes (1 to kLongestRun) of a copy run at `to` as pairs:
    // the first eight (or all, when fewer) and the last eight.
    SPRBANK_PER_RUN static void putCopy(uint8_t *to, const uint8_t *index, uint32_t n) {
        putFirstAndLastEight(index, n,
                             [to](uint32_t at, uint64_t v) SPRBANK_PER_RUN_LAMBDA { putPaired(to + 2 * at, v); });
    }

    // The n pairs (1 to kLongestRun) of a blend run at `to`.
    SPRBANK_PER_RUN static void putBlend(uint8_t *to, const uint8_t *pairs, uint32_t n) {
        const uint32_t bytes = 2 * n;
        if (bytes >= 16) {
            const uint64_t a = load64(pairs), b = load64(pairs + 8), c = load64(pairs + bytes - 16),
                           d = load64(pairs + bytes - 8);
            put64(to, a);
            put64(to + 8, b);
            put64(to + bytes - 16, c);
            put64(to + bytes - 8, d);
        } else if (bytes >= 8) {
            const uint64_t a = load64(pairs), b = load64(pairs + bytes - 8);
            put64(to, a);
            put64(to + bytes - 8, b);
        } else {
            put64(to, load64(pairs + bytes - 8) >> (8 * (8 - bytes)));
        }
    }

    uint8_t bytes[2 * (kLongest + kLongestRun)];

private:
    static constexpr uint64_t kLanes = 0x0001000100010001u;
    // Four bytes spread into the high bytes of four 16-bit lanes, each paired
    // with the opaque alpha.
    static constexpr uint64_t paired4(uint32_t w) {
        uint64_t t = w;
        t = (t | t << 16) & 0x0000FFFF0000FFFFu;
        t = (t | t << 8) & 0x00FF00FF00FF00FFu;
        return t << 8 | kJoining.opaque * kLanes;
    }
    SPRBANK_PER_RUN static void putPaired(uint8_t *to, uint64_t indices) {
        store64(to, 0, paired4(static_cast<uint32_t>(indices)));
        store64(to, 8, paired4(static_cast<uint32_t>(indices >> 32)));
    }
    SPRBANK_PER_RUN static void put64(uint8_t *to, uint64_t v) { store64(to, 0, v); }
};

// The writer of plain drawing, left to right, for sprites of short runs: the
// copy and blend runs short enough to join are held back until a run that
// does not join, or the end of the row, and drawn by the rows' mix row;
// every other run is put as RunWriter puts it. The walker keeps a Row of the
// writer for each row, whose few fields stay in registers; the alphas live in
// the caller's Joined, so the writer stays small.
template <class T, class F>
class JoiningWriter {
public:
    using Pixel = typename T::Pixel;
    static constexpr Joining kJoining = kOn16<T> ? Joining{31, false} : Joining{32, true};
    // Two-stream lines join their alphas, their colours lying side by side;
    // lines of indices join pairs.
    using Joined = std::conditional_t<F::kTwoStreams, JoinedAlphas<kJoining>, JoinedPairs<kJoining>>;

    // rows.mix must be set.
    JoiningWriter(const RunRows<T> &rows, Joined &joined)
        : runs_(rows), mixRow_(rows.mix), context_(rows.context), alphas_(joined.bytes) {}

    class Row {
    public:
        using Pixel = JoiningWriter::Pixel;

        explicit Row(const JoiningWriter &writer) : writer_(writer), alphas_(writer.alphas_) {}

        SPRBANK_PER_RUN Pixel *put(Pixel *d, const RunView<F> &run, uint32_t n) {
            const bool copy = run.kind == RunKind::Copy;
            if (n > Joined::kLongestRun || !(copy || run.kind == RunKind::Blend)) {
                end();
                // On 32-bit x86 a copy made in place here would bring its
                // 16-byte moves into the walker, which then realigns its
                // stack and loses a register: such runs are drawn as lone
                // runs, from a function of their own.
                if constexpr (kSplitWords) {
                    if (copy) {
                        writer_.draw(d, nullptr, run.source, n, n);
                        return d + n;
                    }
                }
                return writer_.runs_.put(d, run, n);
            }
            // Joined runs lie side by side: every run between them joins or
            // ends the joining.
            if (length_ + n > Joined::kLongest) end();
            if (length_ == 0) {
                start_ = d;
                colour_ = run.source;
                firstAlpha_ = copy ? nullptr : run.alpha;
                firstLength_ = n;
            }
            if constexpr (F::kTwoStreams) {
                if (copy) Joined::putCopy(alphas_ + length_);
                else Joined::putBlend(alphas_ + length_, run.alpha, n);
            } else {
                if (copy) Joined::putCopy(alphas_ + 2 * length_, run.source, n);
                else Joined::putBlend(alphas_ + 2 * length_, run.alpha, n);
            }
            length_ += n;
            return d + n;
        }

        // Draws what the row has joined.
        SPRBANK_PER_RUN void end() {
            if (length_ == 0) return;
            writer_.draw(start_, firstAlpha_, colour_, length_, firstLength_);
            length_ = 0;
        }

    private:
        const JoiningWriter &writer_;
        uint8_t *const alphas_;
        Pixel *start_ = nullptr;
        const uint8_t *colour_ = nullptr;      // the first run's colours
        const uint8_t *firstAlpha_ = nullptr;  // and alphas (null: a copy run)
        uint32_t length_ = 0, firstLength_ = 0;
    };

private:
    // n joined pixels from d on, the first run's first alpha (null for a copy
    // run) and length given: a lone run as it is, several through the mix row.
    [[gnu::noinline]] void draw(Pixel *d, const uint8_t *firstAlpha, const uint8_t *colour, uint32_t n,
                                uint32_t firstLength) const {
        if (n != firstLength) {
            if constexpr (F::kTwoStreams) mixRow_(d, alphas_, colour, context_, n);
            else mixRow_(d, alphas_, alphas_ + 1, context_, n);
        }
        else if (firstAlpha == nullptr) runs_.copy(d, colour, n);
        else runs_.blend(d, firstAlpha, colour, n);
    }

    RunWriter<T, F> runs_;
    typename RunRows<T>::Row mixRow_;
    const uint8_t *context_;
    uint8_t *alphas_;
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
