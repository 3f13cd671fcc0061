// The SIMD rows of every kernel table, written once over vector traits: each
// kernels_<isa>.cpp defines the traits of its vector widths and gets the whole
// table from Rows<Widths<...>>::table. A row takes as many steps of the widest
// vector as fit, then one last step that overlaps the one before; rows
// shorter than a vector take the next narrower one, and only the last few
// pixels go to the scalar reference. Copies of stored colours up to 64 bytes
// take the short copy every table shares.
//
// A trait O describes one vector width. V holds at least kBytes bytes; only
// the first kBytes are loaded and stored, whatever the rest holds. "16-bit
// lanes" and "32-bit lanes" count within those bytes.
//
//   using V;  static constexpr uint32_t kBytes;
//   V load(const void *), void store(void *, V)   kBytes bytes, any alignment
//   V zero(), set16(int), set32(int)               every lane the value
//   and_, or_, add16, add32, sub16                  lane-wise, wrapping
//   min16(a, b)                                     signed 16-bit minimum
//   mullo16(a, b)                                   low 16 bits of the product
//   mulhiu16(a, b) (optional)                       high 16 bits of the unsigned product
//   mulhrs16(a, b) (optional)                       (a * b + 2^14) >> 15, signed
//   srli16<k>, slli16<k>, srli32<k>                 logical shifts, 0 < k < 16
//   slli32<k>                                       logical shift, 0 < k < 32
//   unpacklo8(a, b), unpackhi8(a, b)                bytes of a and b paired into
//                                                   16-bit lanes (a low); the two
//                                                   halves cover every byte once
//   packus16(lo, hi)                                16-bit lanes of unpacklo8 and
//                                                   unpackhi8 results back to bytes
//                                                   in their order, saturated 0..255
//   widen8to16(p), widen8to32(p)                    one byte per lane, reading as
//                                                   many bytes as lanes
//   widenPairs32(p)                                 one (alpha, index) pair per
//                                                   32-bit lane, zero-extended
//   blend32(d, p, a)                                per byte (D * (32 - a) + P * a)
//                                                   >> 5, a (0..32) in 32-bit lanes
//   reverse16(v), reverse32(v)                      the 16-bit or 32-bit lanes in
//                                                   reverse order (for runs read
//                                                   backwards)
// A trait may also widen bytes into lanes in reverse order in one go, the
// last byte in lane 0, where that costs less than widening and turning the
// lanes round: widenReversed8to16(p), widenReversed8to32(p).
// and palette lookups, either of its own (lookup16<kEntryBytes, kReversed>(
// palette, index), lookupPairs16<kEntryBytes, kReversed>(palette, pairs),
// lookup32<kReversed>(palette, index), lookupPairs32<kReversed>(palette,
// pairs), one colour per lane, lane 0 from the last index when kReversed; a
// trait derived from one that has them declares its own) or, for 16-byte and
// 8-byte vectors, from these, with which the lookups below fill the lanes one
// by one:
//   first16(x)                                      16-bit lane 0 = x
//   lane16<k>(v, x)                                 v with 16-bit lane k = x
//   make32(a, b, c, d)                              32-bit lanes a, b, c, d
// A trait may bring windowed samples for the sampling rows: kSamples (16),
// samplesInWindow<kSize>(step) (whether kSamples samples from any fraction
// lie in one window), sampleOffsets(step) (k * step in lane k) and
// putSamples<kSize>(out, src, at, step, offsets, m) (the first m of those
// samples stored, 1 <= m <= kSamples, reading nothing beyond the m-th).
// A trait may copy runs backwards by steps of its own, reading and writing
// nothing outside the run: of stored colours, copyReversed(dst, colour, n),
// and of indices into 2-byte entries, copyReversedIndex2(dst, index,
// palette, n).
// A trait that writes part of a vector (below) may also look up the 4-byte
// entries of the first n indices or (alpha, index) pairs of a run shorter
// than a vector, reading nothing beyond them: firstIndices32(palette, index,
// n), the colours in 32-bit lanes, and firstPairs32(palette, pairs, n), the
// alphas and the colours (lanes from n on anything); and the same of 16-bit
// colours of indices into entries of kEntryBytes in 16-bit lanes,
// firstIndices16<kEntryBytes>(palette, index, n) and
// firstPairs16<kEntryBytes>(palette, pairs, n). Likewise the alphas and
// stored 4-byte colours of blend runs: firstDirect32(alpha, colour, n).
// A trait may also write part of a vector: loadFirst(p, n) and
// storeFirst(p, v, n) for 16-bit pixels p, the first n lanes (n below the
// lane count) and no byte beyond, and the same for 4-byte pixels; rows over
// padded data (walkRow's kPartial) then take one such step for rows shorter
// than a vector. And it may pick samples: samples16(colour, length, at, step),
// in lane k the 16-bit colour of pixel (at + k * step) >> 16 of a run of
// `length` of them (step at most kMaxSampledStep), reading none outside the
// run; samples32 likewise for 4-byte colours, and indexedSamples32(colour,
// palette, length, at, step) for the 4-byte entries of indices.
// A trait may also set `static constexpr bool kCompact = true`: its rows then
// take the loop alone, for targets where code size counts (see stepRow).
//
// Everything here has internal linkage: each SIMD file compiles its own copy
// with its own instruction-set flags, and no copy reaches other files. Include
// only from the kernels_<isa>.cpp files (and their trait headers), and
// nothing from other library headers but core/kernels.h and core/copy_bytes.h.
#pragma once

#include "core/copy_bytes.h"
#include "core/kernels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

// The steps must inline into their rows (the compilers would call some of the
// larger ones, a call per step); only GCC and clang build these files.
#define SPRBANK_ALWAYS_INLINE __attribute__((always_inline))
#define SPRBANK_STEP inline SPRBANK_ALWAYS_INLINE

namespace sprbank {
namespace {

inline uint16_t read16(const uint8_t *p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline uint32_t read32(const uint8_t *p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint64_t read64(const uint8_t *p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// ---- palette colours --------------------------------------------------------------
// Gathers are slow on many processors; index bytes read a machine word at a
// time and one insert per colour are faster. 32-bit x86 reads 32-bit words:
// a 64-bit word costs it two loads and every shift a pair of instructions.

#if defined(__i386__)
using IndexWord = uint32_t;
#else
using IndexWord = uint64_t;
#endif

// kCount index bytes kStride bytes apart, the first at p + kFirst: the bytes
// p .. p + kCount * kStride - 1 read in words (or in one read of that size,
// when it is smaller than a word), and no byte beyond.
template <int kCount, int kStride, int kFirst>
struct IndexBytes {
    static constexpr size_t kBytes = size_t{kCount} * kStride;
    static constexpr size_t kWordBytes = kBytes < sizeof(IndexWord) ? kBytes : sizeof(IndexWord);
    static_assert(kBytes % kWordBytes == 0 && (kWordBytes == 2 || kWordBytes == 4 || kWordBytes == 8));
    using Word = std::conditional_t<kWordBytes == 8, uint64_t, std::conditional_t<kWordBytes == 4, uint32_t, uint16_t>>;
    Word words[kBytes / kWordBytes];

    SPRBANK_STEP explicit IndexBytes(const uint8_t *p) {
        for (size_t w = 0; w < kBytes / kWordBytes; ++w) std::memcpy(&words[w], p + w * kWordBytes, kWordBytes);
    }
    SPRBANK_STEP size_t operator[](int k) const {
        const size_t at = size_t(kFirst) + size_t(k) * kStride;
        return static_cast<size_t>((words[at / kWordBytes] >> (8 * (at % kWordBytes))) & 0xFF);
    }
};

// Index bytes in reverse order, for runs read backwards: lane k takes the
// last index but k.
template <int kCount, class Index>
struct ReversedIndex {
    Index index;
    SPRBANK_STEP size_t operator[](int k) const { return index[kCount - 1 - k]; }
};
template <int kCount, bool kReversed, class Index>
SPRBANK_STEP auto inOrder(const Index &index) {
    if constexpr (kReversed) return ReversedIndex<kCount, Index>{index};
    else return index;
}

// One colour per 16-bit or 32-bit lane, lane k from the entry of index[k].
template <class O, uint32_t kEntryBytes, int kLanes, class Index>
SPRBANK_STEP typename O::V colours16(const uint8_t *palette, const Index &index) {
    auto entry = [&](int k) SPRBANK_ALWAYS_INLINE { return read16(palette + kEntryBytes * index[k]); };
    auto v = O::first16(entry(0));
    [&]<int... k>(std::integer_sequence<int, k...>) SPRBANK_ALWAYS_INLINE {
        ((v = O::template lane16<k + 1>(v, entry(k + 1))), ...);
    }(std::make_integer_sequence<int, kLanes - 1>{});
    return v;
}
template <class O, int kLanes, class Index>
SPRBANK_STEP typename O::V colours32(const uint8_t *palette, const Index &index) {
    auto entry = [&](int k) SPRBANK_ALWAYS_INLINE { return read32(palette + 4 * index[k]); };
    if constexpr (kLanes == 2) return O::make32(entry(0), entry(1), 0, 0);
    else return O::make32(entry(0), entry(1), entry(2), entry(3));
}

// The lookups the rows call: the trait's own, or lane by lane. Each reads the
// index bytes (or pairs) of its lanes and no more; kReversed puts the last
// one's colour in lane 0, for runs read backwards.
template <class O, uint32_t kEntryBytes, bool kReversed = false>
SPRBANK_STEP typename O::V lookup16(const uint8_t *palette, const uint8_t *index) {
    if constexpr (requires { O::template lookup16<kEntryBytes, kReversed>(palette, index); }) {
        return O::template lookup16<kEntryBytes, kReversed>(palette, index);
    } else {
        static_assert(O::kBytes <= 16, "wider vectors bring their own lookups");
        constexpr int kLanes = O::kBytes / 2;
        return colours16<O, kEntryBytes, kLanes>(palette, inOrder<kLanes, kReversed>(IndexBytes<kLanes, 1, 0>(index)));
    }
}
template <class O, uint32_t kEntryBytes, bool kReversed = false>
SPRBANK_STEP typename O::V lookupPairs16(const uint8_t *palette, const uint8_t *pairs) {
    if constexpr (requires { O::template lookupPairs16<kEntryBytes, kReversed>(palette, pairs); }) {
        return O::template lookupPairs16<kEntryBytes, kReversed>(palette, pairs);
    } else {
        static_assert(O::kBytes <= 16, "wider vectors bring their own lookups");
        constexpr int kLanes = O::kBytes / 2;
        return colours16<O, kEntryBytes, kLanes>(palette, inOrder<kLanes, kReversed>(IndexBytes<kLanes, 2, 1>(pairs)));
    }
}
template <class O, bool kReversed = false>
SPRBANK_STEP typename O::V lookup32(const uint8_t *palette, const uint8_t *index) {
    if constexpr (requires { O::template lookup32<kReversed>(palette, index); }) {
        return O::template lookup32<kReversed>(palette, index);
    } else {
        static_assert(O::kBytes <= 16, "wider vectors bring their own lookups");
        constexpr int kLanes = O::kBytes / 4;
        return colours32<O, kLanes>(palette, inOrder<kLanes, kReversed>(IndexBytes<kLanes, 1, 0>(index)));
    }
}
template <class O, bool kReversed = false>
SPRBANK_STEP typename O::V lookupPairs32(const uint8_t *palette, const uint8_t *pairs) {
    if constexpr (requires { O::template lookupPairs32<kReversed>(palette, pairs); }) {
        return O::template lookupPairs32<kReversed>(palette, pairs);
    } else {
        static_assert(O::kBytes <= 16, "wider vectors bring their own lookups");
        constexpr int kLanes = O::kBytes / 4;
        return colours32<O, kLanes>(palette, inOrder<kLanes, kReversed>(IndexBytes<kLanes, 2, 1>(pairs)));
    }
}

// ---- walking a row ----------------------------------------------------------------

// The vector widths of a table, widest first.
template <class... Os>
struct Widths {};

// Whether O asks for compact rows: the loop alone, one copy of each step
// where the unrolled short paths take seven more.
template <class O>
constexpr bool compactRows() {
    if constexpr (requires { O::kCompact; }) return O::kCompact;
    else return false;
}

// Steps of O over [0, n), n at least one vector. Up to four vectors' worth is
// covered by two or four steps at overlapping offsets, without a loop whose
// trip count the processor would have to guess; longer rows (all rows, for a
// compact trait) loop, with a last step overlapping the one before. Every step of a read-modify-write row
// reads pixels no step has written yet: each pixel's result depends on its
// own value only, so overlapped lanes store equal values, and no load waits
// on a store it half overlaps.
template <class O, bool kRmw, class Pixel, class Step>
SPRBANK_STEP void stepRow(Pixel *dst, uint32_t n, Step &step) {
    using V = typename O::V;
    constexpr uint32_t kLanes = O::kBytes / sizeof(Pixel);
    auto at = [&](uint32_t k) SPRBANK_ALWAYS_INLINE { return step.template operator()<O>(k, kRmw ? O::load(dst + k) : V{}); };
    if constexpr (!compactRows<O>()) {
        if (n <= 2 * kLanes) {
            const V a = at(0), b = at(n - kLanes);
            O::store(dst, a);
            O::store(dst + n - kLanes, b);
            return;
        }
        if (n <= 4 * kLanes) {
            const V a = at(0), b = at(kLanes), c = at(n - 2 * kLanes), d = at(n - kLanes);
            O::store(dst, a);
            O::store(dst + kLanes, b);
            O::store(dst + n - 2 * kLanes, c);
            O::store(dst + n - kLanes, d);
            return;
        }
    }
    const uint32_t k = n - kLanes;
    const bool overlap = n % kLanes != 0;
    V last{};
    if (overlap) last = at(k);
    for (uint32_t i = 0; i + kLanes <= n; i += kLanes) O::store(dst + i, at(i));
    if (overlap) O::store(dst + k, last);
}

template <class W>
struct WidestOf;
template <class O, class... Rest>
struct WidestOf<Widths<O, Rest...>> {
    using Type = O;
};

// Steps of O over [0, n) for rows whose steps cost more than their loads and
// stores (a palette lookup per pixel): up to two vectors' worth as above;
// longer rows by whole steps, then what is left by one step that ends at n,
// of O or of the narrower N, whichever wastes less (a branch that costs less
// than the steps it saves). Every path takes the step at 0, so it is made
// once, ahead of the tests on n; the first and the last step are made before
// the others write, as above.
template <class O, class N, bool kRmw, class Pixel, class Step>
SPRBANK_STEP void stepRowSparing(Pixel *dst, uint32_t n, Step &step) {
    if constexpr (compactRows<O>()) {
        stepRow<O, kRmw>(dst, n, step);
    } else {
        constexpr uint32_t kLanes = O::kBytes / sizeof(Pixel), kNarrow = N::kBytes / sizeof(Pixel);
        auto at = [&]<class X>(uint32_t k) SPRBANK_ALWAYS_INLINE {
            return step.template operator()<X>(k, kRmw ? X::load(dst + k) : typename X::V{});
        };
        const auto first = at.template operator()<O>(0);
        if (n <= 2 * kLanes) {
            const auto last = at.template operator()<O>(n - kLanes);
            O::store(dst, first);
            O::store(dst + n - kLanes, last);
            return;
        }
        const uint32_t rest = n % kLanes, whole = n - rest;
        auto wholeSteps = [&]() SPRBANK_ALWAYS_INLINE {
            O::store(dst, first);
            for (uint32_t i = kLanes; i < whole; i += kLanes) O::store(dst + i, at.template operator()<O>(i));
        };
        if (rest > kNarrow) {
            const auto last = at.template operator()<O>(n - kLanes);
            wholeSteps();
            O::store(dst + n - kLanes, last);
        } else if (rest > 0) {
            const auto last = at.template operator()<N>(n - kNarrow);
            wholeSteps();
            N::store(dst + n - kNarrow, last);
        } else {
            wholeSteps();
        }
    }
}

// Whether O writes part of a vector of Pixel lanes.
template <class O, class Pixel>
concept PartialSteps = requires(Pixel *p, typename O::V v) {
    O::loadFirst(p, 1u);
    O::storeFirst(p, v, 1u);
};

// The widest vector that fits the row, or the scalar row. kSparing rows take
// stepRowSparing where a narrower vector is there for the last step. kPartial
// rows are those whose steps may have lanes past n, their data being padded
// (kGatherPadding) or their steps reading none past the run: shorter rows
// take one partial step where O has them.
template <bool kRmw, bool kSparing = false, bool kPartial = false, class Pixel, class Step, class Short, class O,
          class... Rest>
SPRBANK_STEP void walkRow(Widths<O, Rest...>, Pixel *dst, uint32_t n, Step &step, Short &shortRow) {
    static_assert(O::kBytes <= kGatherPadding);
    if (n >= O::kBytes / sizeof(Pixel)) {
        if constexpr (kSparing && sizeof...(Rest) > 0) {
            stepRowSparing<O, typename WidestOf<Widths<Rest...>>::Type, kRmw>(dst, n, step);
        } else {
            stepRow<O, kRmw>(dst, n, step);
        }
    } else if constexpr (kPartial && PartialSteps<O, Pixel>) {
        O::storeFirst(dst, step.template operator()<O>(0, kRmw ? O::loadFirst(dst, n) : typename O::V{}), n);
    } else if constexpr (sizeof...(Rest) > 0) {
        walkRow<kRmw, kSparing, kPartial>(Widths<Rest...>{}, dst, n, step, shortRow);
    } else {
        shortRow();
    }
}

// ---- the rows -----------------------------------------------------------------------

// Att(v, X) on the 16-bit lanes of x, with f = 31 - v per lane, by the rules the
// tables are built with: red, blue and the low three green bits rounded down,
// the green bits of the high byte rounded to nearest; the two green parts add
// up without a carry. The green parts are multiplied where they stand, five
// bits up (the products stay below 2^16), and shifted down by ten rather than
// five. Traits with an unsigned high multiply (mulhiu16) scale red and blue in
// one: the high half of (R << s | B) * (f << 11) is R * f << (s - 5) plus
// B * f / 32 rounded down, below 32, so that masking it to the two channels'
// places leaves both rounded down where they stand. The kernel tests compare
// this with the tables for every level and pixel.
template <class O, Layout16 L>
SPRBANK_STEP typename O::V att16(typename O::V x, typename O::V f) {
    using V = typename O::V;
    const V greenHigh = O::and_(x, O::set16(L == k565 ? 0x700 : 0x300));
    const V greenLow = O::and_(x, O::set16(0xE0));
    // (Gh * f + 2) / 4 rounded down: the rounding high multiply's (a * b +
    // 2^14) >> 15 of Gh << 8 and f << 5 where the trait has it.
    V gh;
    if constexpr (requires(V v) { O::mulhrs16(v, v); }) gh = O::mulhrs16(greenHigh, O::template slli16<5>(f));
    else gh = O::template srli16<10>(O::add16(O::mullo16(greenHigh, f), O::set16(512)));
    if constexpr (requires(V v) { O::mulhiu16(v, v); }) {
        const V redBlue = O::set16(L == k565 ? 0xF81F : 0x7C1F);
        const V rb = O::and_(O::mulhiu16(O::and_(x, redBlue), O::template slli16<11>(f)), redBlue);
        const V gl = O::mulhiu16(greenLow, O::template slli16<6>(f));
        return O::or_(rb, O::template slli16<5>(O::add16(gh, gl)));
    } else {
        constexpr int kRedShift = L == k565 ? 11 : 10;
        const V c31 = O::set16(31);
        // 5-6-5 red fills the top bits; 5-5-5 leaves bit 15 out.
        V red = O::template srli16<kRedShift>(x);
        if constexpr (L == k555) red = O::and_(red, c31);
        const V blue = O::and_(x, c31);
        const V r = O::template srli16<5>(O::mullo16(red, f));
        const V gl = O::template srli16<10>(O::mullo16(greenLow, f));
        const V b = O::template srli16<5>(O::mullo16(blue, f));
        const V green = O::template slli16<5>(O::add16(gh, gl));
        return O::or_(O::or_(O::template slli16<kRedShift>(r), green), b);
    }
}

// 31 - min(a, 31) for alphas of 0..255 in 16-bit lanes.
template <class O>
SPRBANK_STEP typename O::V factorOf(typename O::V a) {
    return O::sub16(O::set16(31), O::min16(a, O::set16(31)));
}

// min(a, kMax) for values of 0..255 in 32-bit lanes (their upper halves are
// 0, so a 16-bit minimum does).
template <class O, int kMax = 31>
SPRBANK_STEP typename O::V clamp32(typename O::V a) {
    return O::min16(a, O::set32(kMax));
}

// Adj(L, a) = min(a, 31) * L / 31 rounded down, for alphas of 0..255 in
// 16-bit or 32-bit lanes, with l33 = 33 L in every lane: x / 31 is
// (33 x + 31) >> 10 for every product x up to 31 * 31 (the kernel tests
// compare this with the table for every level and alpha).
template <class O>
SPRBANK_STEP typename O::V adj16(typename O::V a, typename O::V l33) {
    return O::template srli16<10>(O::add16(O::mullo16(O::min16(a, O::set16(31)), l33), O::set16(31)));
}
template <class O>
SPRBANK_STEP typename O::V adj32(typename O::V a, typename O::V l33) {
    return O::template srli32<10>(O::add32(O::mullo16(clamp32<O>(a), l33), O::set32(31)));
}

// The graded rows' arithmetic: Att(P) + Att(D) by the factors fp and fd, and
// blend32. Compact traits call one copy per vector width rather than inline
// it into every step: inlined, the graded rows alone would add some 70 KB to
// a module whose size counts.
template <class O, Layout16 L>
SPRBANK_STEP typename O::V attMix16Inline(typename O::V p, typename O::V fp, typename O::V d, typename O::V fd) {
    return O::add16(att16<O, L>(p, fp), att16<O, L>(d, fd));
}
template <class O, Layout16 L>
__attribute__((noinline)) typename O::V attMix16Call(typename O::V p, typename O::V fp, typename O::V d,
                                                     typename O::V fd) {
    return attMix16Inline<O, L>(p, fp, d, fd);
}
template <class O, Layout16 L>
SPRBANK_STEP typename O::V attMix16(typename O::V p, typename O::V fp, typename O::V d, typename O::V fd) {
    if constexpr (compactRows<O>()) return attMix16Call<O, L>(p, fp, d, fd);
    else return attMix16Inline<O, L>(p, fp, d, fd);
}
template <class O>
__attribute__((noinline)) typename O::V blend32Call(typename O::V d, typename O::V p, typename O::V a) {
    return O::blend32(d, p, a);
}
template <class O>
SPRBANK_STEP typename O::V blend32Of(typename O::V d, typename O::V p, typename O::V a) {
    if constexpr (compactRows<O>()) return blend32Call<O>(d, p, a);
    else return O::blend32(d, p, a);
}

// Copies `bytes` bytes, at least one vector's worth. Up to four vectors'
// worth takes four moves at offsets that overlap as much as the size needs,
// with no branch on the size within that range: run lengths are too random to
// predict. Longer copies loop, with a last move overlapping the one before.
template <class O>
inline void copyBytes(uint8_t *d, const uint8_t *s, size_t bytes) {
    constexpr size_t kStep = O::kBytes;
    if (bytes <= 4 * kStep) {
        const size_t a = bytes < 2 * kStep ? bytes - kStep : kStep;
        const size_t b = bytes > 2 * kStep ? bytes - 2 * kStep : 0;
        const auto v0 = O::load(s), v1 = O::load(s + a), v2 = O::load(s + b), v3 = O::load(s + bytes - kStep);
        O::store(d, v0);
        O::store(d + a, v1);
        O::store(d + b, v2);
        O::store(d + bytes - kStep, v3);
        return;
    }
    size_t i = 0;
    for (; i + kStep <= bytes; i += kStep) O::store(d + i, O::load(s + i));
    if (i < bytes) O::store(d + bytes - kStep, O::load(s + bytes - kStep));
}

// Every row of the table for the widths W. The copy and blend rows come in
// two directions: kReversed reads the run from its last pixel backwards, for
// runs drawn mirrored (destination pixel k takes the data of run pixel
// n - 1 - k). A backward step over destination pixels k .. k + lanes - 1
// reads run pixels n - k - lanes .. n - k - 1 as a forward step would and
// turns its lanes round.
template <class W>
struct Rows {
    static constexpr W kWidths{};
    using Widest = typename WidestOf<W>::Type;
    // Whether rows of 16-bit lookups in entries of kEntryBytes spare steps
    // (stepRowSparing): not where the widest trait looks such colours up in
    // about the time of a load (kCheapLookups16, by permutes over the
    // palette), so that overlapping steps cost less than the branches.
    template <uint32_t kEntryBytes>
    static constexpr bool sparesLookups16() {
        if constexpr (requires { Widest::template kCheapLookups16<kEntryBytes>; })
            return !Widest::template kCheapLookups16<kEntryBytes>;
        else return true;
    }

    static constexpr uint32_t kLanes16 = Widest::kBytes / 2, kLanes32 = Widest::kBytes / 4;
    // Where a step over destination pixel k on reads its run data, in pixels.
    template <class O, class Pixel, bool kReversed>
    SPRBANK_STEP static size_t from(uint32_t n, uint32_t k) {
        return kReversed ? size_t{n} - k - O::kBytes / sizeof(Pixel) : size_t{k};
    }
    // A forward step's lanes, turned round for a backward one.
    template <class O, class Pixel, bool kReversed>
    SPRBANK_STEP static typename O::V turned(typename O::V v) {
        if constexpr (!kReversed) return v;
        else if constexpr (sizeof(Pixel) == 2) return O::reverse16(v);
        else return O::reverse32(v);
    }

    // The data of a step, one pixel per lane of Pixel's size: stored colours,
    // palette colours of indices or of (alpha, index) pairs, and alphas of
    // alpha bytes or of pairs (the pairs' low bytes read as lanes).
    template <class O, class Pixel, bool kReversed>
    SPRBANK_STEP static typename O::V storedAt(const uint8_t *colour, uint32_t n, uint32_t k) {
        return turned<O, Pixel, kReversed>(O::load(colour + sizeof(Pixel) * from<O, Pixel, kReversed>(n, k)));
    }
    template <class O, class Pixel, uint32_t kEntryBytes, bool kReversed>
    SPRBANK_STEP static typename O::V indexedAt(const uint8_t *palette, const uint8_t *index, uint32_t n, uint32_t k) {
        const uint8_t *p = index + from<O, Pixel, kReversed>(n, k);
        if constexpr (sizeof(Pixel) == 2) return lookup16<O, kEntryBytes, kReversed>(palette, p);
        else return lookup32<O, kReversed>(palette, p);
    }
    template <class O, class Pixel, uint32_t kEntryBytes, bool kReversed>
    SPRBANK_STEP static typename O::V pairColoursAt(const uint8_t *palette, const uint8_t *pairs, uint32_t n, uint32_t k) {
        const uint8_t *p = pairs + 2 * from<O, Pixel, kReversed>(n, k);
        if constexpr (sizeof(Pixel) == 2) return lookupPairs16<O, kEntryBytes, kReversed>(palette, p);
        else return lookupPairs32<O, kReversed>(palette, p);
    }
    template <class O, class Pixel, bool kReversed>
    SPRBANK_STEP static typename O::V alphasAt(const uint8_t *alpha, uint32_t n, uint32_t k) {
        const uint8_t *p = alpha + from<O, Pixel, kReversed>(n, k);
        if constexpr (sizeof(Pixel) == 2) {
            if constexpr (kReversed && requires { O::widenReversed8to16(p); }) return O::widenReversed8to16(p);
            else return turned<O, Pixel, kReversed>(O::widen8to16(p));
        } else {
            if constexpr (kReversed && requires { O::widenReversed8to32(p); }) return O::widenReversed8to32(p);
            else return turned<O, Pixel, kReversed>(O::widen8to32(p));
        }
    }
    // The pairs are turned before their indices are masked off, so that a
    // trait whose lookups turn the same pairs (Avx512) turns them once.
    template <class O, class Pixel, bool kReversed>
    SPRBANK_STEP static typename O::V pairAlphasAt(const uint8_t *pairs, uint32_t n, uint32_t k) {
        const uint8_t *p = pairs + 2 * from<O, Pixel, kReversed>(n, k);
        if constexpr (sizeof(Pixel) == 2) return O::and_(turned<O, Pixel, kReversed>(O::load(p)), O::set16(0xFF));
        else return O::and_(turned<O, Pixel, kReversed>(O::widenPairs32(p)), O::set32(0xFF));
    }

    // A copy step's colours: stored colours (kEntryBytes 0) or the palette
    // colours of indices into entries of kEntryBytes.
    template <class O, class Pixel, uint32_t kEntryBytes, bool kReversed>
    SPRBANK_STEP static typename O::V copyColoursAt(const uint8_t *colour, const uint8_t *palette, uint32_t n,
                                                    uint32_t k) {
        if constexpr (kEntryBytes == 0) return storedAt<O, Pixel, kReversed>(colour, n, k);
        else return indexedAt<O, Pixel, kEntryBytes, kReversed>(palette, colour, n, k);
    }
    // A blend step's alphas and colours: alpha bytes and stored colours
    // (kEntryBytes 0), or (alpha, index) pairs.
    template <class O>
    struct BlendData {
        typename O::V alpha, colour;
    };
    template <class O, class Pixel, uint32_t kEntryBytes, bool kReversed>
    SPRBANK_STEP static BlendData<O> blendDataAt(const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                                                 uint32_t n, uint32_t k) {
        if constexpr (kEntryBytes == 0)
            return {alphasAt<O, Pixel, kReversed>(alpha, n, k), storedAt<O, Pixel, kReversed>(colour, n, k)};
        else
            return {pairAlphasAt<O, Pixel, kReversed>(alpha, n, k),
                    pairColoursAt<O, Pixel, kEntryBytes, kReversed>(palette, alpha, n, k)};
    }

    // Short runs of colours take the short copy of every table, longer ones
    // the widest vectors; runs read backwards turn each vector round, by the
    // widest trait's own backward copy where it has one.
    SPRBANK_STEP static void copyDirect(uint8_t *d, const uint8_t *s, size_t bytes) { copyColours(d, s, bytes, copyBytes<Widest>); }
    template <class Pixel, bool kReversed>
    static void copyDirectRow(Pixel *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                              uint32_t n) {
        if constexpr (!kReversed) {
            copyDirect(reinterpret_cast<uint8_t *>(dst), colour, sizeof(Pixel) * static_cast<size_t>(n));
        } else if constexpr (requires { Widest::copyReversed(dst, colour, n); }) {
            Widest::copyReversed(dst, colour, n);
        } else {
            auto step = [&]<class O>(uint32_t k, typename O::V) SPRBANK_ALWAYS_INLINE { return storedAt<O, Pixel, true>(colour, n, k); };
            auto shortRow = [&] {
                if constexpr (sizeof(Pixel) == 2) scalar::copy16Direct<true>(dst, alpha, colour, palette, n);
                else scalar::copy32Direct<true>(dst, alpha, colour, palette, n);
            };
            walkRow<false>(kWidths, dst, n, step, shortRow);
        }
    }

    template <uint32_t kEntryBytes, bool kReversed>
    static void copy16Index(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                            uint32_t n) {
        if constexpr (kReversed && kEntryBytes == 2 && requires { Widest::copyReversedIndex2(dst, colour, palette, n); })
            return Widest::copyReversedIndex2(dst, colour, palette, n);
        auto step = [&]<class O>(uint32_t k, typename O::V) SPRBANK_ALWAYS_INLINE {
            return indexedAt<O, uint16_t, kEntryBytes, kReversed>(palette, colour, n, k);
        };
        auto shortRow = [&] {
            if constexpr (kEntryBytes == 2) scalar::copy16Index2<kReversed>(dst, alpha, colour, palette, n);
            else scalar::copy16Index4<kReversed>(dst, alpha, colour, palette, n);
        };
        if constexpr (!kReversed && requires { Widest::template firstIndices16<kEntryBytes>(palette, colour, n); }) {
            if (n < kLanes16) return Widest::storeFirst(dst, Widest::template firstIndices16<kEntryBytes>(palette, colour, n), n);
        }
        walkRow<false, sparesLookups16<kEntryBytes>()>(kWidths, dst, n, step, shortRow);
    }

    template <bool kReversed>
    static void copy32Index4(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                             uint32_t n) {
        auto step = [&]<class O>(uint32_t k, typename O::V) SPRBANK_ALWAYS_INLINE {
            return indexedAt<O, uint32_t, 4, kReversed>(palette, colour, n, k);
        };
        auto shortRow = [&] { scalar::copy32Index4<kReversed>(dst, alpha, colour, palette, n); };
        if constexpr (!kReversed && requires { Widest::firstIndices32(palette, colour, n); }) {
            if (n < kLanes32) return Widest::storeFirst(dst, Widest::firstIndices32(palette, colour, n), n);
        }
        walkRow<false, true>(kWidths, dst, n, step, shortRow);
    }

    template <Layout16 L, bool kReversed>
    static void blend16Direct(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                              uint32_t n) {
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const auto f = factorOf<O>(alphasAt<O, uint16_t, kReversed>(alpha, n, k));
            return O::add16(storedAt<O, uint16_t, kReversed>(colour, n, k), att16<O, L>(d, f));
        };
        auto shortRow = [&] { scalar::blend16Direct<kReversed>(dst, alpha, colour, palette, n); };
        walkRow<true>(kWidths, dst, n, step, shortRow);
    }

    template <Layout16 L, uint32_t kEntryBytes, bool kReversed>
    static void blend16Index(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                             uint32_t n) {
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const auto f = factorOf<O>(pairAlphasAt<O, uint16_t, kReversed>(alpha, n, k));
            return O::add16(pairColoursAt<O, uint16_t, kEntryBytes, kReversed>(palette, alpha, n, k), att16<O, L>(d, f));
        };
        auto shortRow = [&] {
            if constexpr (kEntryBytes == 2) scalar::blend16Index2<kReversed>(dst, alpha, colour, palette, n);
            else scalar::blend16Index4<kReversed>(dst, alpha, colour, palette, n);
        };
        if constexpr (!kReversed && requires { Widest::template firstPairs16<kEntryBytes>(palette, alpha, n); }) {
            if (n < kLanes16) {
                const auto [a, p] = Widest::template firstPairs16<kEntryBytes>(palette, alpha, n);
                const auto d = Widest::loadFirst(dst, n);
                return Widest::storeFirst(dst, Widest::add16(p, att16<Widest, L>(d, factorOf<Widest>(a))), n);
            }
        }
        walkRow<true, sparesLookups16<kEntryBytes>()>(kWidths, dst, n, step, shortRow);
    }

    template <Layout16 L>
    static void shade16(uint16_t *dst, uint32_t level, uint32_t n) {
        const int f = 31 - static_cast<int>(level > 31 ? 31 : level);
        auto step = [&]<class O>(uint32_t, typename O::V d) SPRBANK_ALWAYS_INLINE { return att16<O, L>(d, O::set16(f)); };
        auto shortRow = [&] { scalar::shade16(dst, level, n); };
        walkRow<true>(kWidths, dst, n, step, shortRow);
    }

    static void half16(uint16_t *dst, uint32_t mask, uint32_t n) {
        auto step = [&]<class O>(uint32_t, typename O::V d) SPRBANK_ALWAYS_INLINE {
            return O::template srli16<1>(O::and_(d, O::set16(static_cast<int>(mask))));
        };
        auto shortRow = [&] { scalar::half16(dst, mask, n); };
        walkRow<true>(kWidths, dst, n, step, shortRow);
    }

    // Blend rows read alphas above 31 as 31; mix rows take 32 as well (and
    // run forwards only).
    template <int kMaxAlpha, bool kReversed>
    static void blend32Direct(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                              uint32_t n) {
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            return O::blend32(d, storedAt<O, uint32_t, kReversed>(colour, n, k),
                              clamp32<O, kMaxAlpha>(alphasAt<O, uint32_t, kReversed>(alpha, n, k)));
        };
        auto shortRow = [&] {
            if constexpr (kMaxAlpha == 31) scalar::blend32Direct<kReversed>(dst, alpha, colour, palette, n);
            else scalar::mix32Direct(dst, alpha, colour, palette, n);
        };
        if constexpr (!kReversed && requires { Widest::firstDirect32(alpha, colour, n); }) {
            if (n < kLanes32) {
                const auto [a, p] = Widest::firstDirect32(alpha, colour, n);
                const auto d = Widest::loadFirst(dst, n);
                return Widest::storeFirst(dst, Widest::blend32(d, p, clamp32<Widest, kMaxAlpha>(a)), n);
            }
        }
        walkRow<true>(kWidths, dst, n, step, shortRow);
    }

    template <int kMaxAlpha, bool kReversed>
    static void blend32Index4(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                              uint32_t n) {
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const auto a = clamp32<O, kMaxAlpha>(pairAlphasAt<O, uint32_t, kReversed>(alpha, n, k));
            return O::blend32(d, pairColoursAt<O, uint32_t, 4, kReversed>(palette, alpha, n, k), a);
        };
        auto shortRow = [&] {
            if constexpr (kMaxAlpha == 31) scalar::blend32Index4<kReversed>(dst, alpha, colour, palette, n);
            else scalar::mix32Index4(dst, alpha, colour, palette, n);
        };
        // Runs shorter than a vector in one partial step, where the widest
        // trait looks their entries up so: run lengths are too random for the
        // narrower steps' branches to be predicted.
        if constexpr (!kReversed && requires { Widest::firstPairs32(palette, alpha, n); }) {
            if (n < kLanes32) {
                const auto [a, p] = Widest::firstPairs32(palette, alpha, n);
                const auto d = Widest::loadFirst(dst, n);
                return Widest::storeFirst(dst, Widest::blend32(d, p, clamp32<Widest, kMaxAlpha>(a)), n);
            }
        }
        walkRow<true, true>(kWidths, dst, n, step, shortRow);
    }

    // Per byte (D * (31 - l)) >> 5.
    static void shade32(uint32_t *dst, uint32_t level, uint32_t n) {
        const int f = 31 - static_cast<int>(level > 31 ? 31 : level);
        auto step = [&]<class O>(uint32_t, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const auto lo = O::template srli16<5>(O::mullo16(O::unpacklo8(d, O::zero()), O::set16(f)));
            const auto hi = O::template srli16<5>(O::mullo16(O::unpackhi8(d, O::zero()), O::set16(f)));
            return O::packus16(lo, hi);
        };
        auto shortRow = [&] { scalar::shade32(dst, level, n); };
        walkRow<true>(kWidths, dst, n, step, shortRow);
    }

    static void half32(uint32_t *dst, uint32_t mask, uint32_t n) {
        auto step = [&]<class O>(uint32_t, typename O::V d) SPRBANK_ALWAYS_INLINE {
            return O::template srli32<1>(O::and_(d, O::set32(static_cast<int>(mask))));
        };
        auto shortRow = [&] { scalar::half32(dst, mask, n); };
        walkRow<true>(kWidths, dst, n, step, shortRow);
    }

    // Half(X) on 16-bit or 32-bit lanes.
    template <class O>
    SPRBANK_STEP static typename O::V halve16(typename O::V x, typename O::V mask) {
        return O::template srli16<1>(O::and_(x, mask));
    }
    template <class O>
    SPRBANK_STEP static typename O::V halve32(typename O::V x, typename O::V mask) {
        return O::template srli32<1>(O::and_(x, mask));
    }

    // Half(P) + Half(D); the colours of stored 16-bit colours (kEntryBytes 0)
    // or of palette indices.
    template <uint32_t kEntryBytes, bool kReversed>
    static void halfCopy16Row(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *arguments,
                              uint32_t n) {
        const uint8_t *palette = halfArguments(arguments).palette;
        const uint32_t mask = halfArguments(arguments).mask;
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const auto m = O::set16(static_cast<int>(mask));
            const auto p = copyColoursAt<O, uint16_t, kEntryBytes, kReversed>(colour, palette, n, k);
            return O::add16(halve16<O>(p, m), halve16<O>(d, m));
        };
        auto shortRow = [&] {
            if constexpr (kEntryBytes == 0) scalar::halfCopy16Direct<kReversed>(dst, alpha, colour, arguments, n);
            else if constexpr (kEntryBytes == 2) scalar::halfCopy16Index2<kReversed>(dst, alpha, colour, arguments, n);
            else scalar::halfCopy16Index4<kReversed>(dst, alpha, colour, arguments, n);
        };
        walkRow<true, kEntryBytes != 0>(kWidths, dst, n, step, shortRow);
    }

    // Half(P) + Att(min(a, 31) >> 1, D).
    template <Layout16 L, uint32_t kEntryBytes, bool kReversed>
    static void halfBlend16Row(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *arguments,
                               uint32_t n) {
        const uint8_t *palette = halfArguments(arguments).palette;
        const uint32_t mask = halfArguments(arguments).mask;
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const auto [a, p] = blendDataAt<O, uint16_t, kEntryBytes, kReversed>(alpha, colour, palette, n, k);
            const auto half = O::template srli16<1>(O::min16(a, O::set16(31)));
            return O::add16(halve16<O>(p, O::set16(static_cast<int>(mask))), att16<O, L>(d, O::sub16(O::set16(31), half)));
        };
        auto shortRow = [&] {
            if constexpr (kEntryBytes == 0) scalar::halfBlend16Direct<kReversed>(dst, alpha, colour, arguments, n);
            else if constexpr (kEntryBytes == 2) scalar::halfBlend16Index2<kReversed>(dst, alpha, colour, arguments, n);
            else scalar::halfBlend16Index4<kReversed>(dst, alpha, colour, arguments, n);
        };
        walkRow<true, kEntryBytes != 0>(kWidths, dst, n, step, shortRow);
    }

    // Half(P) + Half(D) on whole 4-byte values; stored colours (kIndexed
    // false) or palette indices.
    template <bool kIndexed, bool kReversed>
    static void halfCopy32Row(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *arguments,
                              uint32_t n) {
        const uint8_t *palette = halfArguments(arguments).palette;
        const uint32_t mask = halfArguments(arguments).mask;
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const auto m = O::set32(static_cast<int>(mask));
            const auto p = copyColoursAt<O, uint32_t, kIndexed ? 4 : 0, kReversed>(colour, palette, n, k);
            return O::add32(halve32<O>(p, m), halve32<O>(d, m));
        };
        auto shortRow = [&] {
            if constexpr (kIndexed) scalar::halfCopy32Index4<kReversed>(dst, alpha, colour, arguments, n);
            else scalar::halfCopy32Direct<kReversed>(dst, alpha, colour, arguments, n);
        };
        walkRow<true, kIndexed>(kWidths, dst, n, step, shortRow);
    }

    // blend32 with min(a, 31) >> 1.
    template <bool kIndexed, bool kReversed>
    static void halfBlend32Row(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *arguments,
                               uint32_t n) {
        const uint8_t *palette = halfArguments(arguments).palette;
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const auto [a, p] = blendDataAt<O, uint32_t, kIndexed ? 4 : 0, kReversed>(alpha, colour, palette, n, k);
            return O::blend32(d, p, O::template srli32<1>(clamp32<O>(a)));
        };
        auto shortRow = [&] {
            if constexpr (kIndexed) scalar::halfBlend32Index4<kReversed>(dst, alpha, colour, arguments, n);
            else scalar::halfBlend32Direct<kReversed>(dst, alpha, colour, arguments, n);
        };
        walkRow<true, kIndexed>(kWidths, dst, n, step, shortRow);
    }

    // Graded opacity at level L, min(level, 31): Att(31 - L, P) + Att(L, D)
    // for copies, Att(31 - L, P) + Att(Adj(L, a), D) for blends; the colours
    // of stored 16-bit colours (kEntryBytes 0) or of palette indices. kScaled:
    // the palette already holds Att(31 - L, P), added as it stands.
    template <class O, Layout16 L, bool kScaled>
    static SPRBANK_STEP typename O::V gradedMix16(typename O::V p, int l, typename O::V d, typename O::V fd) {
        if constexpr (kScaled) return O::add16(p, att16<O, L>(d, fd));
        else return attMix16<O, L>(p, O::set16(l), d, fd);
    }
    // kPartial: the run data may be read past its end (the gathered rows).
    template <Layout16 L, uint32_t kEntryBytes, bool kReversed, bool kScaled = false, bool kPartial = false>
    static void gradedCopy16Row(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                                uint32_t level, uint32_t n) {
        const int l = static_cast<int>(level > 31 ? 31 : level);
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const auto p = copyColoursAt<O, uint16_t, kEntryBytes, kReversed>(colour, palette, n, k);
            return gradedMix16<O, L, kScaled>(p, l, d, O::set16(31 - l));
        };
        auto shortRow = [&] {
            scalar::gradedCopy16<kEntryBytes, kReversed, kScaled>(dst, alpha, colour, palette, level, n);
        };
        walkRow<true, kEntryBytes != 0, kPartial>(kWidths, dst, n, step, shortRow);
    }
    template <Layout16 L, uint32_t kEntryBytes, bool kReversed, bool kScaled = false, bool kPartial = false>
    static void gradedBlend16Row(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                                 uint32_t level, uint32_t n) {
        const int l = static_cast<int>(level > 31 ? 31 : level);
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const auto [a, p] = blendDataAt<O, uint16_t, kEntryBytes, kReversed>(alpha, colour, palette, n, k);
            return gradedMix16<O, L, kScaled>(p, l, d, O::sub16(O::set16(31), adj16<O>(a, O::set16(33 * l))));
        };
        auto shortRow = [&] {
            scalar::gradedBlend16<kEntryBytes, kReversed, kScaled>(dst, alpha, colour, palette, level, n);
        };
        walkRow<true, kEntryBytes != 0, kPartial>(kWidths, dst, n, step, shortRow);
    }
    // The scaled rows; compact tables, whose drawing never scales a palette,
    // hold the reference's.
    template <Layout16 L>
    static constexpr GradedRow16 scaledCopy16() {
        if constexpr (compactRows<Widest>()) return scalar::gradedCopy16<2, false, true>;
        else return gradedCopy16Row<L, 2, false, true>;
    }
    template <Layout16 L>
    static constexpr GradedRow16 scaledBlend16() {
        if constexpr (compactRows<Widest>()) return scalar::gradedBlend16<2, false, true>;
        else return gradedBlend16Row<L, 2, false, true>;
    }

    // The samples of a step, one per lane of Pixel's size, lane k at 16.16
    // position at + k * step of a run of `length` pixels, picked by the
    // trait: stored colours (kEntryBytes 0) or the 4-byte entries of indices.
    template <class O, class Pixel, uint32_t kEntryBytes>
    SPRBANK_STEP static typename O::V samplesAt(const uint8_t *colour, const uint8_t *palette, uint32_t length,
                                                uint32_t at, uint32_t step) {
        if constexpr (sizeof(Pixel) == 2) return O::samples16(colour, length, at, step);
        else if constexpr (kEntryBytes == 0) return O::samples32(colour, length, at, step);
        else return O::indexedSamples32(colour, palette, length, at, step);
    }
    // Graded copies of samples of a run taken from the run itself, for
    // tables whose widest vector picks samples and takes partial steps (one
    // of them for rows shorter than a vector); the others have none, and
    // drawing gathers the samples, which costs less than picking them one by
    // one.
    template <Layout16 L>
    static void sampledCopy16Row(uint16_t *dst, const uint8_t *colour, const uint8_t *palette, uint32_t length,
                                 uint32_t at, uint32_t step, uint32_t level, uint32_t n) {
        const int l = static_cast<int>(level > 31 ? 31 : level);
        auto sample = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const auto p = samplesAt<O, uint16_t, 0>(colour, palette, length, at + k * step, step);
            return gradedMix16<O, L, false>(p, l, d, O::set16(31 - l));
        };
        auto shortRow = [&] { scalar::sampledCopy16(dst, colour, palette, length, at, step, level, n); };
        walkRow<true, false, true>(Widths<Widest>{}, dst, n, sample, shortRow);
    }
    template <bool kIndexed>
    static void sampledCopy32Row(uint32_t *dst, const uint8_t *colour, const uint8_t *palette, uint32_t length,
                                 uint32_t at, uint32_t step, uint32_t level, uint32_t n) {
        const int l = static_cast<int>(level > 31 ? 31 : level);
        auto sample = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const auto p = samplesAt<O, uint32_t, kIndexed ? 4 : 0>(colour, palette, length, at + k * step, step);
            return blend32Of<O>(d, p, O::set32(l));
        };
        auto shortRow = [&] { scalar::sampledCopy32<kIndexed>(dst, colour, palette, length, at, step, level, n); };
        walkRow<true, false, true>(Widths<Widest>{}, dst, n, sample, shortRow);
    }
    template <Layout16 L>
    static constexpr SampledRow16 sampledCopy16() {
        if constexpr (requires(const uint8_t *c, uint32_t u) { Widest::samples16(c, u, u, u); } &&
                      PartialSteps<Widest, uint16_t>)
            return sampledCopy16Row<L>;
        else return nullptr;
    }
    template <bool kIndexed>
    static constexpr SampledRow32 sampledCopy32() {
        constexpr bool kPicks = kIndexed ? requires(const uint8_t *c, uint32_t u) { Widest::indexedSamples32(c, c, u, u, u); }
                                         : requires(const uint8_t *c, uint32_t u) { Widest::samples32(c, u, u, u); };
        if constexpr (kPicks && PartialSteps<Widest, uint32_t>) return sampledCopy32Row<kIndexed>;
        else return nullptr;
    }

    // The gathered rows: the rows of stored colours over padded data, which
    // differ only where the widest trait has partial steps.
    template <Layout16 L>
    static constexpr GradedRow16 gatheredCopy16() {
        if constexpr (PartialSteps<Widest, uint16_t>) return gradedCopy16Row<L, 0, false, false, true>;
        else return gradedCopy16Row<L, 0, false>;
    }
    template <Layout16 L>
    static constexpr GradedRow16 gatheredBlend16() {
        if constexpr (PartialSteps<Widest, uint16_t>) return gradedBlend16Row<L, 0, false, false, true>;
        else return gradedBlend16Row<L, 0, false>;
    }

    // blend32 with min(level, 31) for copies and Adj(L, a) for blends;
    // stored colours (kIndexed false) or palette indices.
    template <bool kIndexed, bool kReversed>
    static void gradedCopy32Row(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                                uint32_t level, uint32_t n) {
        const int l = static_cast<int>(level > 31 ? 31 : level);
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const auto p = copyColoursAt<O, uint32_t, kIndexed ? 4 : 0, kReversed>(colour, palette, n, k);
            return blend32Of<O>(d, p, O::set32(l));
        };
        auto shortRow = [&] { scalar::gradedCopy32<kIndexed, kReversed>(dst, alpha, colour, palette, level, n); };
        walkRow<true, kIndexed>(kWidths, dst, n, step, shortRow);
    }
    template <bool kIndexed, bool kReversed>
    static void gradedBlend32Row(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                                 uint32_t level, uint32_t n) {
        const int l = static_cast<int>(level > 31 ? 31 : level);
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const auto [a, p] = blendDataAt<O, uint32_t, kIndexed ? 4 : 0, kReversed>(alpha, colour, palette, n, k);
            return blend32Of<O>(d, p, adj32<O>(a, O::set32(33 * l)));
        };
        auto shortRow = [&] { scalar::gradedBlend32<kIndexed, kReversed>(dst, alpha, colour, palette, level, n); };
        walkRow<true, kIndexed>(kWidths, dst, n, step, shortRow);
    }

    // Lightening and shadow. The alphas of a blend step, one per lane, from
    // alpha bytes (kStride 1) or from (alpha, index) pairs (kStride 2).
    template <class O, class Pixel, uint32_t kStride, bool kReversed>
    SPRBANK_STEP static typename O::V lightAlphasAt(const uint8_t *alpha, uint32_t n, uint32_t k) {
        if constexpr (kStride == 1) return alphasAt<O, Pixel, kReversed>(alpha, n, k);
        else return pairAlphasAt<O, Pixel, kReversed>(alpha, n, k);
    }

    // Eff on the 16-bit lanes of x, computed as the lightening (kLighten) or
    // shadow table of layout L holds it, with the amounts r, g, b (0..31) in
    // 16-bit lanes: each channel raised by its amount on its own scale and
    // stopped at its maximum, or scaled by (32 - amount) / 32 rounded down.
    // The 6-bit green of 565 is raised by twice the amount, and scaled by
    // (64 - 2 amount) / 64, which is the same; 555 drops bit 15. The kernel
    // tests compare this with the built tables for every level and pixel.
    template <class O, Layout16 L, bool kLighten>
    SPRBANK_STEP static typename O::V light16(typename O::V x, typename O::V r, typename O::V g, typename O::V b) {
        using V = typename O::V;
        constexpr int kRedShift = L == k565 ? 11 : 10;
        const V c31 = O::set16(31), greenMax = O::set16(L == k565 ? 63 : 31);
        V red = O::template srli16<kRedShift>(x);
        if constexpr (L == k555) red = O::and_(red, c31);
        const V green = O::and_(O::template srli16<5>(x), greenMax);
        const V blue = O::and_(x, c31);
        V r2, g2, b2;
        if constexpr (kLighten) {
            r2 = O::min16(O::add16(red, r), c31);
            g2 = O::min16(O::add16(green, L == k565 ? O::add16(g, g) : g), greenMax);
            b2 = O::min16(O::add16(blue, b), c31);
        } else {
            const V c32 = O::set16(32);
            r2 = O::template srli16<5>(O::mullo16(red, O::sub16(c32, r)));
            g2 = O::template srli16<5>(O::mullo16(green, O::sub16(c32, g)));
            b2 = O::template srli16<5>(O::mullo16(blue, O::sub16(c32, b)));
        }
        return O::or_(O::or_(O::template slli16<kRedShift>(r2), O::template slli16<5>(g2)), b2);
    }

    // Blue, green and red of the 4-byte lanes of d raised (kLighten) or
    // lowered by the bytes of `amounts` with byte saturation; the amounts'
    // fourth bytes are 0, which keeps d's.
    template <class O, bool kLighten>
    SPRBANK_STEP static typename O::V light32(typename O::V d, typename O::V amounts) {
        using V = typename O::V;
        auto move = [](V x, V a) SPRBANK_ALWAYS_INLINE {
            if constexpr (kLighten) return O::min16(O::add16(x, a), O::set16(255));
            else return O::sub16(x, O::min16(x, a));
        };
        return O::packus16(move(O::unpacklo8(d, O::zero()), O::unpacklo8(amounts, O::zero())),
                           move(O::unpackhi8(d, O::zero()), O::unpackhi8(amounts, O::zero())));
    }

    // The three amounts of a packed argument.
    struct Amounts {
        int red, green, blue;
        explicit Amounts(uint32_t packed)
            : red(static_cast<int>(packed & 0xFF)), green(static_cast<int>((packed >> 8) & 0xFF)),
              blue(static_cast<int>((packed >> 16) & 0xFF)) {}
    };

    template <Layout16 L, bool kLighten>
    static void lightCopy16Row(uint16_t *dst, const uint8_t *alpha, const uint32_t *table, uint32_t amounts,
                               uint32_t n) {
        const Amounts m(amounts);
        auto step = [&]<class O>(uint32_t, typename O::V d) SPRBANK_ALWAYS_INLINE {
            return light16<O, L, kLighten>(d, O::set16(m.red), O::set16(m.green), O::set16(m.blue));
        };
        auto shortRow = [&] { scalar::lightCopy16<kLighten>(dst, alpha, table, amounts, n); };
        walkRow<true>(kWidths, dst, n, step, shortRow);
    }
    template <Layout16 L, bool kLighten, uint32_t kStride, bool kReversed>
    static void lightBlend16Row(uint16_t *dst, const uint8_t *alpha, const uint32_t *table, uint32_t amounts,
                                uint32_t n) {
        const Amounts m(amounts);
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const auto a = lightAlphasAt<O, uint16_t, kStride, kReversed>(alpha, n, k);
            return light16<O, L, kLighten>(d, adj16<O>(a, O::set16(33 * m.red)), adj16<O>(a, O::set16(33 * m.green)),
                                           adj16<O>(a, O::set16(33 * m.blue)));
        };
        auto shortRow = [&] { scalar::lightBlend16<kLighten, kStride, kReversed>(dst, alpha, table, amounts, n); };
        walkRow<true>(kWidths, dst, n, step, shortRow);
    }
    // The amounts packed as ((red << 16) | (green << 8) | blue) << 3.
    template <bool kLighten>
    static void lightCopy32Row(uint32_t *dst, const uint8_t *alpha, const uint32_t *table, uint32_t amounts,
                               uint32_t n) {
        const Amounts m(amounts);
        const int packed = ((m.red << 16) | (m.green << 8) | m.blue) << 3;
        auto step = [&]<class O>(uint32_t, typename O::V d) SPRBANK_ALWAYS_INLINE {
            return light32<O, kLighten>(d, O::set32(packed));
        };
        auto shortRow = [&] { scalar::lightCopy32<kLighten>(dst, alpha, table, amounts, n); };
        walkRow<true>(kWidths, dst, n, step, shortRow);
    }
    template <bool kLighten, uint32_t kStride, bool kReversed>
    static void lightBlend32Row(uint32_t *dst, const uint8_t *alpha, const uint32_t *table, uint32_t amounts,
                                uint32_t n) {
        const Amounts m(amounts);
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const auto a = lightAlphasAt<O, uint32_t, kStride, kReversed>(alpha, n, k);
            const auto red = O::template slli32<19>(adj32<O>(a, O::set32(33 * m.red)));
            const auto green = O::template slli16<11>(adj32<O>(a, O::set32(33 * m.green)));
            const auto blue = O::template slli16<3>(adj32<O>(a, O::set32(33 * m.blue)));
            return light32<O, kLighten>(d, O::or_(red, O::or_(green, blue)));
        };
        auto shortRow = [&] { scalar::lightBlend32<kLighten, kStride, kReversed>(dst, alpha, table, amounts, n); };
        walkRow<true>(kWidths, dst, n, step, shortRow);
    }
    template <Layout16 L, bool kLighten>
    static constexpr LightRows<LightRow16> kLight16{.copy = lightCopy16Row<L, kLighten>,
                                                    .blendPairs = lightBlend16Row<L, kLighten, 2, false>,
                                                    .blendDirect = lightBlend16Row<L, kLighten, 1, false>,
                                                    .blendPairsReversed = lightBlend16Row<L, kLighten, 2, true>,
                                                    .blendDirectReversed = lightBlend16Row<L, kLighten, 1, true>};
    template <bool kLighten>
    static constexpr LightRows<LightRow32> kLight32{.copy = lightCopy32Row<kLighten>,
                                                    .blendPairs = lightBlend32Row<kLighten, 2, false>,
                                                    .blendDirect = lightBlend32Row<kLighten, 1, false>,
                                                    .blendPairsReversed = lightBlend32Row<kLighten, 2, true>,
                                                    .blendDirectReversed = lightBlend32Row<kLighten, 1, true>};
    // Compact tables draw lightening and shadow with the reference rows: their
    // own would add some 50 KB to a module whose size counts.
    template <Layout16 L, bool kLighten>
    static constexpr LightRows<LightRow16> light16() {
        if constexpr (compactRows<Widest>()) return scalar::kLight16<kLighten>;
        else return kLight16<L, kLighten>;
    }
    template <bool kLighten>
    static constexpr LightRows<LightRow32> light32() {
        if constexpr (compactRows<Widest>()) return scalar::kLight32<kLighten>;
        else return kLight32<kLighten>;
    }

    // The sampling rows: 16 samples at a time from one window of bytes where
    // the widest trait has windowed samples (putSamples) and the step keeps
    // that many within one window, else the reference.
    template <uint32_t kSize>
    static void sample(uint8_t *out, const uint8_t *src, uint32_t at, uint32_t step, uint32_t n) {
        if constexpr (requires { Widest::kSamples; }) {
            constexpr uint32_t kLanes = Widest::kSamples;
            if (Widest::template samplesInWindow<kSize>(step)) {
                const auto offsets = Widest::sampleOffsets(step);
                for (uint32_t k = 0; k < n; k += kLanes, at += kLanes * step)
                    Widest::template putSamples<kSize>(out + size_t{kSize} * k, src, at, step, offsets,
                                                       n - k < kLanes ? n - k : kLanes);
                return;
            }
        }
        scalar::sample<kSize>(out, src, at, step, n);
    }

    // The copy and blend rows of one direction.
    template <bool kReversed>
    struct Direction {
        static constexpr LayoutRows<Row16> copy16{.index2 = copy16Index<2, kReversed>,
                                                   .index4 = copy16Index<4, kReversed>,
                                                   .direct = copyDirectRow<uint16_t, kReversed>};
        template <Layout16 L>
        static constexpr LayoutRows<Row16> blend16{.index2 = blend16Index<L, 2, kReversed>,
                                                    .index4 = blend16Index<L, 4, kReversed>,
                                                    .direct = blend16Direct<L, kReversed>};
        static constexpr LayoutRows<Row32> copy32{.index4 = copy32Index4<kReversed>,
                                                   .direct = copyDirectRow<uint32_t, kReversed>};
        static constexpr LayoutRows<Row32> blend32{.index4 = blend32Index4<31, kReversed>,
                                                    .direct = blend32Direct<31, kReversed>};
        static constexpr LayoutRows<HalfRow16> halfCopy16{.index2 = halfCopy16Row<2, kReversed>,
                                                           .index4 = halfCopy16Row<4, kReversed>,
                                                           .direct = halfCopy16Row<0, kReversed>};
        template <Layout16 L>
        static constexpr LayoutRows<HalfRow16> halfBlend16{.index2 = halfBlend16Row<L, 2, kReversed>,
                                                            .index4 = halfBlend16Row<L, 4, kReversed>,
                                                            .direct = halfBlend16Row<L, 0, kReversed>};
        static constexpr LayoutRows<HalfRow32> halfCopy32{.index4 = halfCopy32Row<true, kReversed>,
                                                           .direct = halfCopy32Row<false, kReversed>};
        static constexpr LayoutRows<Row32> halfBlend32{.index4 = halfBlend32Row<true, kReversed>,
                                                        .direct = halfBlend32Row<false, kReversed>};
        template <Layout16 L>
        static constexpr LayoutRows<GradedRow16> gradedCopy16{.index2 = gradedCopy16Row<L, 2, kReversed>,
                                                               .index4 = gradedCopy16Row<L, 4, kReversed>,
                                                               .direct = gradedCopy16Row<L, 0, kReversed>};
        template <Layout16 L>
        static constexpr LayoutRows<GradedRow16> gradedBlend16{.index2 = gradedBlend16Row<L, 2, kReversed>,
                                                                .index4 = gradedBlend16Row<L, 4, kReversed>,
                                                                .direct = gradedBlend16Row<L, 0, kReversed>};
        static constexpr LayoutRows<GradedRow32> gradedCopy32{.index4 = gradedCopy32Row<true, kReversed>,
                                                               .direct = gradedCopy32Row<false, kReversed>};
        static constexpr LayoutRows<GradedRow32> gradedBlend32{.index4 = gradedBlend32Row<true, kReversed>,
                                                                .direct = gradedBlend32Row<false, kReversed>};
    };
    using Forwards = Direction<false>;
    using Backwards = Direction<true>;

    static constexpr Kernels table(const char *name) {
        return {
            .name = name,
            .copy16 = Forwards::copy16,
            .blend16 = {.rgb565 = Forwards::template blend16<k565>, .rgb555 = Forwards::template blend16<k555>},
            .shade16 = {.rgb565 = shade16<k565>, .rgb555 = shade16<k555>},
            .half16 = half16,
            .copy32 = Forwards::copy32,
            .blend32 = Forwards::blend32,
            .mix32 = {.index4 = blend32Index4<32, false>, .direct = blend32Direct<32, false>},
            .shade32 = shade32,
            .half32 = half32,
            .halfCopy16 = Forwards::halfCopy16,
            .halfBlend16 = {.rgb565 = Forwards::template halfBlend16<k565>, .rgb555 = Forwards::template halfBlend16<k555>},
            .halfCopy32 = Forwards::halfCopy32,
            .halfBlend32 = Forwards::halfBlend32,
            .gradedCopy16 = {.rgb565 = Forwards::template gradedCopy16<k565>,
                             .rgb555 = Forwards::template gradedCopy16<k555>},
            .gradedBlend16 = {.rgb565 = Forwards::template gradedBlend16<k565>,
                              .rgb555 = Forwards::template gradedBlend16<k555>},
            .gradedCopy32 = Forwards::gradedCopy32,
            .gradedBlend32 = Forwards::gradedBlend32,
            .scaledCopy16 = {.rgb565 = scaledCopy16<k565>(), .rgb555 = scaledCopy16<k555>()},
            .scaledBlend16 = {.rgb565 = scaledBlend16<k565>(), .rgb555 = scaledBlend16<k555>()},
            .gatheredCopy16 = {.rgb565 = gatheredCopy16<k565>(), .rgb555 = gatheredCopy16<k555>()},
            .gatheredBlend16 = {.rgb565 = gatheredBlend16<k565>(), .rgb555 = gatheredBlend16<k555>()},
            .sampledCopy16 = {.rgb565 = sampledCopy16<k565>(), .rgb555 = sampledCopy16<k555>()},
            .sampledCopy32 = {.index4 = sampledCopy32<true>(), .direct = sampledCopy32<false>()},
            .lighten16 = {.rgb565 = light16<k565, true>(), .rgb555 = light16<k555, true>()},
            .shadow16 = {.rgb565 = light16<k565, false>(), .rgb555 = light16<k555, false>()},
            .lighten32 = light32<true>(),
            .shadow32 = light32<false>(),
            .copy16Reversed = Backwards::copy16,
            .blend16Reversed = {.rgb565 = Backwards::template blend16<k565>, .rgb555 = Backwards::template blend16<k555>},
            .copy32Reversed = Backwards::copy32,
            .blend32Reversed = Backwards::blend32,
            .halfCopy16Reversed = Backwards::halfCopy16,
            .halfBlend16Reversed = {.rgb565 = Backwards::template halfBlend16<k565>,
                                    .rgb555 = Backwards::template halfBlend16<k555>},
            .halfCopy32Reversed = Backwards::halfCopy32,
            .halfBlend32Reversed = Backwards::halfBlend32,
            .gradedCopy16Reversed = {.rgb565 = Backwards::template gradedCopy16<k565>,
                                     .rgb555 = Backwards::template gradedCopy16<k555>},
            .gradedBlend16Reversed = {.rgb565 = Backwards::template gradedBlend16<k565>,
                                      .rgb555 = Backwards::template gradedBlend16<k555>},
            .gradedCopy32Reversed = Backwards::gradedCopy32,
            .gradedBlend32Reversed = Backwards::gradedBlend32,
            .sample = {.bytes1 = sample<1>, .bytes2 = sample<2>, .bytes4 = sample<4>},
            .narrowsPalettes16 = !sparesLookups16<2>() && sparesLookups16<4>(),
        };
    }
};

}  // namespace
}  // namespace sprbank
