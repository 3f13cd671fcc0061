// The x86 rows, written once over vector-width traits: each kernels_<isa>.cpp
// names its widest vector and gets the whole table. A row takes as many steps
// of the widest vector as fit, then one last step that overlaps the one
// before; rows shorter than a vector take the next narrower one (down to 8
// bytes), and only the last few pixels go to the scalar reference. Copies of
// stored colours up to 64 bytes take the short copy every table shares.
//
// Everything here has internal linkage: each SIMD file compiles its own copy
// with its own instruction-set flags, and no copy reaches other files. Include
// only from the kernels_<isa>.cpp files, and nothing from other library
// headers but core/kernels.h and core/copy_bytes.h.
#pragma once

#include "core/copy_bytes.h"
#include "core/kernels.h"

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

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
inline int read32(const uint8_t *p) {
    int v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint64_t read64(const uint8_t *p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}



// ---- palette colours ------------------------------------------------------------
// Gathers are slow on many processors; indices read in one 64-bit load and one
// insert per colour are faster. `shift` picks the index bytes: 8 for
// consecutive indices, 16 for the index bytes of (alpha, index) pairs (after
// the first alpha byte has been shifted out).

template <uint32_t kEntryBytes>
SPRBANK_STEP short entry16(const uint8_t *palette, uint64_t bytes, int k, int shift) {
    return static_cast<short>(read16(palette + kEntryBytes * ((bytes >> (k * shift)) & 0xFF)));
}

// Which index of a group of four lane k takes: index k, or, for a run read
// backwards (kReversed), index 3 - k.
template <bool kReversed>
constexpr int slot(int k) {
    return kReversed ? 3 - k : k;
}

// Four 16-bit colours in the low half; eight with a second group of indices
// (which come first in a run read backwards).
template <uint32_t kEntryBytes, bool kReversed = false>
SPRBANK_STEP __m128i colours16(const uint8_t *palette, uint64_t a, int shift) {
    __m128i v = _mm_cvtsi32_si128(static_cast<uint16_t>(entry16<kEntryBytes>(palette, a, slot<kReversed>(0), shift)));
    v = _mm_insert_epi16(v, entry16<kEntryBytes>(palette, a, slot<kReversed>(1), shift), 1);
    v = _mm_insert_epi16(v, entry16<kEntryBytes>(palette, a, slot<kReversed>(2), shift), 2);
    v = _mm_insert_epi16(v, entry16<kEntryBytes>(palette, a, slot<kReversed>(3), shift), 3);
    return v;
}
template <uint32_t kEntryBytes, bool kReversed = false>
SPRBANK_STEP __m128i colours16(const uint8_t *palette, uint64_t a, uint64_t b, int shift) {
    const uint64_t first = kReversed ? b : a, second = kReversed ? a : b;
    __m128i v = colours16<kEntryBytes, kReversed>(palette, first, shift);
    v = _mm_insert_epi16(v, entry16<kEntryBytes>(palette, second, slot<kReversed>(0), shift), 4);
    v = _mm_insert_epi16(v, entry16<kEntryBytes>(palette, second, slot<kReversed>(1), shift), 5);
    v = _mm_insert_epi16(v, entry16<kEntryBytes>(palette, second, slot<kReversed>(2), shift), 6);
    v = _mm_insert_epi16(v, entry16<kEntryBytes>(palette, second, slot<kReversed>(3), shift), 7);
    return v;
}

SPRBANK_STEP int entry32(const uint8_t *palette, uint64_t bytes, int k, int shift) {
    return read32(palette + 4 * ((bytes >> (k * shift)) & 0xFF));
}

// ---- vector widths ----------------------------------------------------------------

// 16 bytes: 8 pixels of 16 bits, 4 of 32 bits.
struct Sse2 {
    using V = __m128i;
    static constexpr uint32_t kBytes = 16;
    static V load(const void *p) { return _mm_loadu_si128(static_cast<const V *>(p)); }
    static void store(void *p, V v) { _mm_storeu_si128(static_cast<V *>(p), v); }
    static V zero() { return _mm_setzero_si128(); }
    static V set16(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
    static V set32(int v) { return _mm_set1_epi32(v); }
    static V and_(V a, V b) { return _mm_and_si128(a, b); }
    static V or_(V a, V b) { return _mm_or_si128(a, b); }
    static V add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V add32(V a, V b) { return _mm_add_epi32(a, b); }
    static V sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V min16(V a, V b) { return _mm_min_epi16(a, b); }
    static V mullo16(V a, V b) { return _mm_mullo_epi16(a, b); }
    template <int k>
    static V srli16(V a) { return _mm_srli_epi16(a, k); }
    template <int k>
    static V slli16(V a) { return _mm_slli_epi16(a, k); }
    template <int k>
    static V srli32(V a) { return _mm_srli_epi32(a, k); }
    static V unpacklo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
    static V unpackhi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
    static V packus16(V a, V b) { return _mm_packus_epi16(a, b); }
    // Byte values widened to one 16-bit or 32-bit lane each (as many bytes as lanes).
    static V widen8to16(const uint8_t *p) { return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const V *>(p)), zero()); }
    static V widen8to32(const uint8_t *p) {
        return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(read32(p)), zero()), zero());
    }
    // (alpha, index) pairs widened to one 32-bit lane each.
    static V widenPairs32(const uint8_t *p) { return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const V *>(p)), zero()); }
    // kReversed: the indices in reverse order (lane 0 takes the last one).
    template <uint32_t kEntryBytes, bool kReversed = false>
    SPRBANK_STEP static V lookup16(const uint8_t *palette, const uint8_t *index) {
        const uint64_t i = read64(index);
        return colours16<kEntryBytes, kReversed>(palette, i, i >> 32, 8);
    }
    template <uint32_t kEntryBytes, bool kReversed = false>
    SPRBANK_STEP static V lookupPairs16(const uint8_t *palette, const uint8_t *pairs) {
        return colours16<kEntryBytes, kReversed>(palette, read64(pairs) >> 8, read64(pairs + 8) >> 8, 16);
    }
    template <bool kReversed = false>
    SPRBANK_STEP static V lookup32(const uint8_t *palette, const uint8_t *index) {
        return colours32<kReversed>(palette, static_cast<uint32_t>(read32(index)), 8);
    }
    template <bool kReversed = false>
    SPRBANK_STEP static V lookupPairs32(const uint8_t *palette, const uint8_t *pairs) {
        return colours32<kReversed>(palette, read64(pairs) >> 8, 16);
    }
    // Four 4-byte colours.
    template <bool kReversed>
    SPRBANK_STEP static V colours32(const uint8_t *palette, uint64_t i, int shift) {
        return _mm_setr_epi32(entry32(palette, i, slot<kReversed>(0), shift), entry32(palette, i, slot<kReversed>(1), shift),
                              entry32(palette, i, slot<kReversed>(2), shift), entry32(palette, i, slot<kReversed>(3), shift));
    }
    // Per byte (D * (32 - a) + P * a) >> 5, a (0..31) in 32-bit lanes; the sums
    // stay below 8161, so 16-bit lanes hold them.
    SPRBANK_STEP static V blend32(V d, V p, V a32) {
        const V a2 = _mm_or_si128(a32, _mm_slli_epi32(a32, 16));
        const V keep2 = _mm_sub_epi16(_mm_set1_epi16(32), a2);
        const V aLo = _mm_unpacklo_epi32(a2, a2), aHi = _mm_unpackhi_epi32(a2, a2);
        const V kLo = _mm_unpacklo_epi32(keep2, keep2), kHi = _mm_unpackhi_epi32(keep2, keep2);
        const V lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero()), kLo),
                                   _mm_mullo_epi16(_mm_unpacklo_epi8(p, zero()), aLo));
        const V hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero()), kHi),
                                   _mm_mullo_epi16(_mm_unpackhi_epi8(p, zero()), aHi));
        return _mm_packus_epi16(_mm_srli_epi16(lo, 5), _mm_srli_epi16(hi, 5));
    }
    // The vector's elements of kSize bytes in reverse order, the bytes inside
    // each kept.
    template <uint32_t kSize>
    SPRBANK_STEP static V reverse(V v) {
        if constexpr (kSize == 4) return _mm_shuffle_epi32(v, 0x1B);
        const V words = _mm_shuffle_epi32(_mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0x1B), 0x1B), 0x4E);
        if constexpr (kSize == 2) return words;
        else return _mm_or_si128(_mm_slli_epi16(words, 8), _mm_srli_epi16(words, 8));
    }
    // Loads and widenings of data read backwards: the elements in reverse
    // order. Widths with faster ways shadow these.
    template <uint32_t kSize>
    SPRBANK_STEP static V loadReversed(const void *p) { return reverse<kSize>(load(p)); }
    SPRBANK_STEP static V widen8to16Reversed(const uint8_t *p) { return reverse<2>(widen8to16(p)); }
    SPRBANK_STEP static V widen8to32Reversed(const uint8_t *p) { return reverse<4>(widen8to32(p)); }
    SPRBANK_STEP static V widenPairs32Reversed(const uint8_t *p) { return reverse<4>(widenPairs32(p)); }
};

// 8 bytes in the low half of a 16-byte vector: 4 pixels of 16 bits, 2 of 32.
// The upper half holds whatever the arithmetic leaves there and is never stored.
struct Sse2Half : Sse2 {
    static constexpr uint32_t kBytes = 8;
    static V load(const void *p) { return _mm_loadl_epi64(static_cast<const V *>(p)); }
    static void store(void *p, V v) { _mm_storel_epi64(static_cast<V *>(p), v); }
    static V widen8to16(const uint8_t *p) { return _mm_unpacklo_epi8(_mm_cvtsi32_si128(read32(p)), zero()); }
    static V widen8to32(const uint8_t *p) {
        return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(read16(p)), zero()), zero());
    }
    static V widenPairs32(const uint8_t *p) { return _mm_unpacklo_epi16(_mm_cvtsi32_si128(read32(p)), zero()); }
    template <uint32_t kEntryBytes, bool kReversed = false>
    SPRBANK_STEP static V lookup16(const uint8_t *palette, const uint8_t *index) {
        return colours16<kEntryBytes, kReversed>(palette, static_cast<uint32_t>(read32(index)), 8);
    }
    template <uint32_t kEntryBytes, bool kReversed = false>
    SPRBANK_STEP static V lookupPairs16(const uint8_t *palette, const uint8_t *pairs) {
        return colours16<kEntryBytes, kReversed>(palette, read64(pairs) >> 8, 16);
    }
    template <bool kReversed = false>
    SPRBANK_STEP static V lookup32(const uint8_t *palette, const uint8_t *index) {
        return colours32<kReversed>(palette, read16(index), 8);
    }
    template <bool kReversed = false>
    SPRBANK_STEP static V lookupPairs32(const uint8_t *palette, const uint8_t *pairs) {
        return colours32<kReversed>(palette, static_cast<uint32_t>(read32(pairs)) >> 8, 16);
    }
    // Two 4-byte colours.
    template <bool kReversed>
    SPRBANK_STEP static V colours32(const uint8_t *palette, uint64_t i, int shift) {
        const int first = kReversed ? 1 : 0;
        return _mm_setr_epi32(entry32(palette, i, first, shift), entry32(palette, i, 1 - first, shift), 0, 0);
    }
    template <uint32_t kSize>
    SPRBANK_STEP static V reverse(V v) {
        if constexpr (kSize == 4) return _mm_shuffle_epi32(v, 0xE1);
        const V words = _mm_shufflelo_epi16(v, 0x1B);
        if constexpr (kSize == 2) return words;
        else return _mm_or_si128(_mm_slli_epi16(words, 8), _mm_srli_epi16(words, 8));
    }
    template <uint32_t kSize>
    SPRBANK_STEP static V loadReversed(const void *p) { return reverse<kSize>(load(p)); }
    SPRBANK_STEP static V widen8to16Reversed(const uint8_t *p) { return reverse<2>(widen8to16(p)); }
    SPRBANK_STEP static V widen8to32Reversed(const uint8_t *p) { return reverse<4>(widen8to32(p)); }
    SPRBANK_STEP static V widenPairs32Reversed(const uint8_t *p) { return reverse<4>(widenPairs32(p)); }
};

// ---- walking a row ----------------------------------------------------------------

// The vector widths of a table, widest first.
template <class... Os>
struct Widths {};

// Steps of O over [0, n), n at least one vector. Up to four vectors' worth is
// covered by two or four steps at overlapping offsets, without a loop whose
// trip count the processor would have to guess; longer rows loop, with a
// last step overlapping the one before. Every step of a read-modify-write row
// reads pixels no step has written yet: each pixel's result depends on its
// own value only, so overlapped lanes store equal values, and no load waits
// on a store it half overlaps.
template <class O, bool kRmw, class Pixel, class Step>
SPRBANK_STEP void stepRow(Pixel *dst, uint32_t n, Step &step) {
    using V = typename O::V;
    constexpr uint32_t kLanes = O::kBytes / sizeof(Pixel);
    auto at = [&](uint32_t k) SPRBANK_ALWAYS_INLINE { return step.template operator()<O>(k, kRmw ? O::load(dst + k) : V{}); };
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
    const uint32_t k = n - kLanes;
    const bool overlap = n % kLanes != 0;
    V last{};
    if (overlap) last = at(k);
    for (uint32_t i = 0; i + kLanes <= n; i += kLanes) O::store(dst + i, at(i));
    if (overlap) O::store(dst + k, last);
}

// The widest vector that fits the row, or the scalar row.
template <bool kRmw, class Pixel, class Step, class Short, class O, class... Rest>
SPRBANK_STEP void walkRow(Widths<O, Rest...>, Pixel *dst, uint32_t n, Step &step, Short &shortRow) {
    if (n >= O::kBytes / sizeof(Pixel)) {
        stepRow<O, kRmw>(dst, n, step);
    } else if constexpr (sizeof...(Rest) > 0) {
        walkRow<kRmw>(Widths<Rest...>{}, dst, n, step, shortRow);
    } else {
        shortRow();
    }
}

// Elements of kSize bytes from the back of src to the front of dst, a vector
// of O at a time (bytes at least one vector), the last step overlapping the
// one before.
template <class O, uint32_t kSize>
SPRBANK_STEP void reverseSteps(uint8_t *dst, const uint8_t *src, size_t bytes) {
    size_t i = 0;
    for (; i + O::kBytes <= bytes; i += O::kBytes)
        O::store(dst + i, O::template loadReversed<kSize>(src + bytes - i - O::kBytes));
    if (i < bytes) O::store(dst + bytes - O::kBytes, O::template loadReversed<kSize>(src));
}

// The widest vector that fits, or the scalar row.
template <uint32_t kSize, class Short, class O, class... Rest>
SPRBANK_STEP void reverseRow(Widths<O, Rest...>, uint8_t *dst, const uint8_t *src, size_t bytes, Short &shortRow) {
    if (bytes >= O::kBytes) {
        reverseSteps<O, kSize>(dst, src, bytes);
    } else if constexpr (sizeof...(Rest) > 0) {
        reverseRow<kSize>(Widths<Rest...>{}, dst, src, bytes, shortRow);
    } else {
        shortRow();
    }
}

// ---- the rows -----------------------------------------------------------------------

// Att(v, X) on the 16-bit lanes of x, with f = 31 - v per lane, by the rules the
// tables are built with: red, blue and the low three green bits rounded down,
// the green bits of the high byte rounded to nearest; the two green parts add
// up without a carry. The kernel tests compare this with the tables for every
// level and pixel.
template <class O, Layout16 L>
SPRBANK_STEP typename O::V att16(typename O::V x, typename O::V f) {
    using V = typename O::V;
    constexpr int kRedShift = L == k565 ? 11 : 10;
    const V c31 = O::set16(31);
    const V red = O::and_(O::template srli16<kRedShift>(x), c31);
    const V x5 = O::template srli16<5>(x);
    const V greenHigh = O::and_(x5, O::set16(L == k565 ? 0x38 : 0x18));
    const V greenLow = O::and_(x5, O::set16(7));
    const V blue = O::and_(x, c31);
    const V r = O::template srli16<5>(O::mullo16(red, f));
    const V gh = O::template srli16<5>(O::add16(O::mullo16(greenHigh, f), O::set16(16)));
    const V gl = O::template srli16<5>(O::mullo16(greenLow, f));
    const V b = O::template srli16<5>(O::mullo16(blue, f));
    const V green = O::template slli16<5>(O::add16(gh, gl));
    return O::or_(O::or_(O::template slli16<kRedShift>(r), green), b);
}

// 31 - min(a, 31) for alphas of 0..255 in 16-bit lanes.
template <class O>
SPRBANK_STEP typename O::V factorOf(typename O::V a) {
    return O::sub16(O::set16(31), O::min16(a, O::set16(31)));
}

// min(a, 31) for values of 0..255 in 32-bit lanes (their upper halves are 0,
// so a 16-bit minimum does).
template <class O>
SPRBANK_STEP typename O::V clamp32(typename O::V a) {
    return O::min16(a, O::set32(31));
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

template <class W>
struct WidestOf;
template <class O, class... Rest>
struct WidestOf<Widths<O, Rest...>> {
    using Type = O;
};

// Every row of the table for the widths W.
template <class W>
struct Rows {
    static constexpr W kWidths{};
    using Widest = typename WidestOf<W>::Type;

    // Short runs of colours take the short copy of every table, longer ones
    // the widest vectors.
    static void copyDirect(uint8_t *d, const uint8_t *s, size_t bytes) { copyColours(d, s, bytes, copyBytes<Widest>); }
    static void copy16Direct(uint16_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *, uint32_t n) {
        copyDirect(reinterpret_cast<uint8_t *>(dst), colour, 2 * static_cast<size_t>(n));
    }
    static void copy32Direct(uint32_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *, uint32_t n) {
        copyDirect(reinterpret_cast<uint8_t *>(dst), colour, 4 * static_cast<size_t>(n));
    }

    // The data of a step's pixels, kStride bytes each: from pixel k on, or,
    // reading the run backwards (kReversed), from pixel n - k - lanes on,
    // whose elements the step then takes in reverse order.
    template <class O, class Pixel, bool kReversed, size_t kStride>
    SPRBANK_STEP static const uint8_t *dataAt(const uint8_t *data, uint32_t n, uint32_t k) {
        constexpr uint32_t kLanes = O::kBytes / sizeof(Pixel);
        return data + kStride * static_cast<size_t>(kReversed ? n - k - kLanes : k);
    }

    // Stored colours turned round straight into the destination, a vector at
    // a time from the back of the run to the front of the destination.
    template <class Pixel>
    static void copyDirectReversed(Pixel *dst, const uint8_t *, const uint8_t *colour, const uint8_t *palette,
                                   uint32_t n) {
        auto shortRow = [&] {
            if constexpr (sizeof(Pixel) == 2) scalar::copy16Direct<true>(dst, nullptr, colour, palette, n);
            else scalar::copy32Direct<true>(dst, nullptr, colour, palette, n);
        };
        reverseRow<sizeof(Pixel)>(kWidths, reinterpret_cast<uint8_t *>(dst), colour, sizeof(Pixel) * size_t{n}, shortRow);
    }

    template <uint32_t kEntryBytes, bool kReversed = false>
    static void copy16Index(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                            uint32_t n) {
        auto step = [&]<class O>(uint32_t k, typename O::V) SPRBANK_ALWAYS_INLINE {
            return O::template lookup16<kEntryBytes, kReversed>(palette, dataAt<O, uint16_t, kReversed, 1>(colour, n, k));
        };
        auto shortRow = [&] {
            if constexpr (kEntryBytes == 2) scalar::copy16Index2<kReversed>(dst, alpha, colour, palette, n);
            else scalar::copy16Index4<kReversed>(dst, alpha, colour, palette, n);
        };
        walkRow<false>(kWidths, dst, n, step, shortRow);
    }

    template <bool kReversed = false>
    static void copy32Index4(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                             uint32_t n) {
        auto step = [&]<class O>(uint32_t k, typename O::V) SPRBANK_ALWAYS_INLINE {
            return O::template lookup32<kReversed>(palette, dataAt<O, uint32_t, kReversed, 1>(colour, n, k));
        };
        auto shortRow = [&] { scalar::copy32Index4<kReversed>(dst, alpha, colour, palette, n); };
        walkRow<false>(kWidths, dst, n, step, shortRow);
    }

    // The alphas of a step of a run with consecutive alpha bytes, one per
    // 16-bit or 32-bit lane; and those of a run of (alpha, index) pairs, which
    // are the low bytes of the pairs read as 16-bit or 32-bit lanes.
    template <class O, class Pixel, bool kReversed>
    SPRBANK_STEP static typename O::V alphas16At(const uint8_t *alpha, uint32_t n, uint32_t k) {
        const uint8_t *p = dataAt<O, Pixel, kReversed, 1>(alpha, n, k);
        if constexpr (kReversed) return O::widen8to16Reversed(p);
        else return O::widen8to16(p);
    }
    template <class O, class Pixel, bool kReversed>
    SPRBANK_STEP static typename O::V alphas32At(const uint8_t *alpha, uint32_t n, uint32_t k) {
        const uint8_t *p = dataAt<O, Pixel, kReversed, 1>(alpha, n, k);
        if constexpr (kReversed) return O::widen8to32Reversed(p);
        else return O::widen8to32(p);
    }
    template <class O, bool kReversed>
    SPRBANK_STEP static typename O::V pairAlphas16(const uint8_t *pairs) {
        const auto v = kReversed ? O::template loadReversed<2>(pairs) : O::load(pairs);
        return O::and_(v, O::set16(0xFF));
    }
    template <class O, bool kReversed>
    SPRBANK_STEP static typename O::V pairAlphas32(const uint8_t *pairs) {
        const auto v = kReversed ? O::widenPairs32Reversed(pairs) : O::widenPairs32(pairs);
        return O::and_(v, O::set32(0xFF));
    }

    template <Layout16 L, bool kReversed = false>
    static void blend16Direct(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                              uint32_t n) {
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const auto f = factorOf<O>(alphas16At<O, uint16_t, kReversed>(alpha, n, k));
            return O::add16(coloursAt<O, uint16_t, kReversed, 2>(colour, n, k), att16<O, L>(d, f));
        };
        auto shortRow = [&] { scalar::blend16Direct<kReversed>(dst, alpha, colour, palette, n); };
        walkRow<true>(kWidths, dst, n, step, shortRow);
    }

    template <Layout16 L, uint32_t kEntryBytes, bool kReversed = false>
    static void blend16Index(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                             uint32_t n) {
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const uint8_t *pairs = dataAt<O, uint16_t, kReversed, 2>(alpha, n, k);
            const auto f = factorOf<O>(pairAlphas16<O, kReversed>(pairs));
            return O::add16(O::template lookupPairs16<kEntryBytes, kReversed>(palette, pairs), att16<O, L>(d, f));
        };
        auto shortRow = [&] {
            if constexpr (kEntryBytes == 2) scalar::blend16Index2<kReversed>(dst, alpha, colour, palette, n);
            else scalar::blend16Index4<kReversed>(dst, alpha, colour, palette, n);
        };
        walkRow<true>(kWidths, dst, n, step, shortRow);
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

    template <bool kReversed = false>
    static void blend32Direct(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                              uint32_t n) {
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            return O::blend32(d, coloursAt<O, uint32_t, kReversed, 4>(colour, n, k),
                              clamp32<O>(alphas32At<O, uint32_t, kReversed>(alpha, n, k)));
        };
        auto shortRow = [&] { scalar::blend32Direct<kReversed>(dst, alpha, colour, palette, n); };
        walkRow<true>(kWidths, dst, n, step, shortRow);
    }

    template <bool kReversed = false>
    static void blend32Index4(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                              uint32_t n) {
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const uint8_t *pairs = dataAt<O, uint32_t, kReversed, 2>(alpha, n, k);
            const auto a = clamp32<O>(pairAlphas32<O, kReversed>(pairs));
            return O::blend32(d, O::template lookupPairs32<kReversed>(palette, pairs), a);
        };
        auto shortRow = [&] { scalar::blend32Index4<kReversed>(dst, alpha, colour, palette, n); };
        walkRow<true>(kWidths, dst, n, step, shortRow);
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

    template <uint32_t kEntryBytes, bool kReversed = false>
    static void halfCopy16Index(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                                uint32_t mask, uint32_t n) {
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const auto m = O::set16(static_cast<int>(mask));
            const auto p = O::template lookup16<kEntryBytes, kReversed>(palette, dataAt<O, uint16_t, kReversed, 1>(colour, n, k));
            return O::add16(halve16<O>(p, m), halve16<O>(d, m));
        };
        auto shortRow = [&] {
            if constexpr (kEntryBytes == 2) scalar::halfCopy16Index2<kReversed>(dst, alpha, colour, palette, mask, n);
            else scalar::halfCopy16Index4<kReversed>(dst, alpha, colour, palette, mask, n);
        };
        walkRow<true>(kWidths, dst, n, step, shortRow);
    }

    template <Layout16 L, uint32_t kEntryBytes, bool kReversed = false>
    static void halfBlend16Index(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                                 uint32_t mask, uint32_t n) {
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const uint8_t *pairs = dataAt<O, uint16_t, kReversed, 2>(alpha, n, k);
            const auto a = O::template srli16<1>(O::min16(pairAlphas16<O, kReversed>(pairs), O::set16(31)));
            const auto p = halve16<O>(O::template lookupPairs16<kEntryBytes, kReversed>(palette, pairs),
                                      O::set16(static_cast<int>(mask)));
            return O::add16(p, att16<O, L>(d, O::sub16(O::set16(31), a)));
        };
        auto shortRow = [&] {
            if constexpr (kEntryBytes == 2) scalar::halfBlend16Index2<kReversed>(dst, alpha, colour, palette, mask, n);
            else scalar::halfBlend16Index4<kReversed>(dst, alpha, colour, palette, mask, n);
        };
        walkRow<true>(kWidths, dst, n, step, shortRow);
    }

    template <bool kReversed = false>
    static void halfCopy32Index4(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                                 uint32_t mask, uint32_t n) {
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const auto m = O::set32(static_cast<int>(mask));
            const auto p = O::template lookup32<kReversed>(palette, dataAt<O, uint32_t, kReversed, 1>(colour, n, k));
            return O::add32(halve32<O>(p, m), halve32<O>(d, m));
        };
        auto shortRow = [&] { scalar::halfCopy32Index4<kReversed>(dst, alpha, colour, palette, mask, n); };
        walkRow<true>(kWidths, dst, n, step, shortRow);
    }

    template <bool kReversed = false>
    static void halfBlend32Index4(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                                  uint32_t n) {
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const uint8_t *pairs = dataAt<O, uint32_t, kReversed, 2>(alpha, n, k);
            const auto a = O::template srli32<1>(clamp32<O>(pairAlphas32<O, kReversed>(pairs)));
            return O::blend32(d, O::template lookupPairs32<kReversed>(palette, pairs), a);
        };
        auto shortRow = [&] { scalar::halfBlend32Index4<kReversed>(dst, alpha, colour, palette, n); };
        walkRow<true>(kWidths, dst, n, step, shortRow);
    }

    // Stored colours of a step: kSize bytes each, turned round when kReversed.
    template <class O, class Pixel, bool kReversed, size_t kSize>
    SPRBANK_STEP static typename O::V coloursAt(const uint8_t *colour, uint32_t n, uint32_t k) {
        const uint8_t *p = dataAt<O, Pixel, kReversed, kSize>(colour, n, k);
        if constexpr (kReversed) return O::template loadReversed<kSize>(p);
        else return O::load(p);
    }

    template <bool kReversed = false>
    static void halfCopy16Direct(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                                 uint32_t mask, uint32_t n) {
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const auto m = O::set16(static_cast<int>(mask));
            return O::add16(halve16<O>(coloursAt<O, uint16_t, kReversed, 2>(colour, n, k), m), halve16<O>(d, m));
        };
        auto shortRow = [&] { scalar::halfCopy16Direct<kReversed>(dst, alpha, colour, palette, mask, n); };
        walkRow<true>(kWidths, dst, n, step, shortRow);
    }

    template <Layout16 L, bool kReversed = false>
    static void halfBlend16Direct(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                                  uint32_t mask, uint32_t n) {
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const auto a = O::template srli16<1>(O::min16(alphas16At<O, uint16_t, kReversed>(alpha, n, k), O::set16(31)));
            const auto p = halve16<O>(coloursAt<O, uint16_t, kReversed, 2>(colour, n, k), O::set16(static_cast<int>(mask)));
            return O::add16(p, att16<O, L>(d, O::sub16(O::set16(31), a)));
        };
        auto shortRow = [&] { scalar::halfBlend16Direct<kReversed>(dst, alpha, colour, palette, mask, n); };
        walkRow<true>(kWidths, dst, n, step, shortRow);
    }

    template <bool kReversed = false>
    static void halfCopy32Direct(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                                 uint32_t mask, uint32_t n) {
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const auto m = O::set32(static_cast<int>(mask));
            return O::add32(halve32<O>(coloursAt<O, uint32_t, kReversed, 4>(colour, n, k), m), halve32<O>(d, m));
        };
        auto shortRow = [&] { scalar::halfCopy32Direct<kReversed>(dst, alpha, colour, palette, mask, n); };
        walkRow<true>(kWidths, dst, n, step, shortRow);
    }

    template <bool kReversed = false>
    static void halfBlend32Direct(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                                  uint32_t n) {
        auto step = [&]<class O>(uint32_t k, typename O::V d) SPRBANK_ALWAYS_INLINE {
            const auto a = O::template srli32<1>(clamp32<O>(alphas32At<O, uint32_t, kReversed>(alpha, n, k)));
            return O::blend32(d, coloursAt<O, uint32_t, kReversed, 4>(colour, n, k), a);
        };
        auto shortRow = [&] { scalar::halfBlend32Direct<kReversed>(dst, alpha, colour, palette, n); };
        walkRow<true>(kWidths, dst, n, step, shortRow);
    }

    static constexpr Kernels table(const char *name) {
        return {
            .name = name,
            .copy16 = {.index2 = copy16Index<2>, .index4 = copy16Index<4>, .direct = copy16Direct},
            .blend16 = {.rgb565 = {.index2 = blend16Index<k565, 2>, .index4 = blend16Index<k565, 4>,
                                   .direct = blend16Direct<k565>},
                        .rgb555 = {.index2 = blend16Index<k555, 2>, .index4 = blend16Index<k555, 4>,
                                   .direct = blend16Direct<k555>}},
            .shade16 = {.rgb565 = shade16<k565>, .rgb555 = shade16<k555>},
            .half16 = half16,
            .copy32 = {.index4 = copy32Index4<>, .direct = copy32Direct},
            .blend32 = {.index4 = blend32Index4<>, .direct = blend32Direct<>},
            .shade32 = shade32,
            .half32 = half32,
            .halfCopy16 = {.index2 = halfCopy16Index<2>, .index4 = halfCopy16Index<4>, .direct = halfCopy16Direct<>},
            .halfBlend16 = {.rgb565 = {.index2 = halfBlend16Index<k565, 2>, .index4 = halfBlend16Index<k565, 4>,
                                       .direct = halfBlend16Direct<k565>},
                            .rgb555 = {.index2 = halfBlend16Index<k555, 2>, .index4 = halfBlend16Index<k555, 4>,
                                       .direct = halfBlend16Direct<k555>}},
            .halfCopy32 = {.index4 = halfCopy32Index4<>, .direct = halfCopy32Direct<>},
            .halfBlend32 = {.index4 = halfBlend32Index4<>, .direct = halfBlend32Direct<>},
            .copy16Reversed = {.index2 = copy16Index<2, true>, .index4 = copy16Index<4, true>,
                               .direct = copyDirectReversed<uint16_t>},
            .blend16Reversed = {.rgb565 = {.index2 = blend16Index<k565, 2, true>, .index4 = blend16Index<k565, 4, true>,
                                           .direct = blend16Direct<k565, true>},
                                .rgb555 = {.index2 = blend16Index<k555, 2, true>, .index4 = blend16Index<k555, 4, true>,
                                           .direct = blend16Direct<k555, true>}},
            .copy32Reversed = {.index4 = copy32Index4<true>, .direct = copyDirectReversed<uint32_t>},
            .blend32Reversed = {.index4 = blend32Index4<true>, .direct = blend32Direct<true>},
            .halfCopy16Reversed = {.index2 = halfCopy16Index<2, true>, .index4 = halfCopy16Index<4, true>,
                                   .direct = halfCopy16Direct<true>},
            .halfBlend16Reversed = {.rgb565 = {.index2 = halfBlend16Index<k565, 2, true>,
                                               .index4 = halfBlend16Index<k565, 4, true>,
                                               .direct = halfBlend16Direct<k565, true>},
                                    .rgb555 = {.index2 = halfBlend16Index<k555, 2, true>,
                                               .index4 = halfBlend16Index<k555, 4, true>,
                                               .direct = halfBlend16Direct<k555, true>}},
            .halfCopy32Reversed = {.index4 = halfCopy32Index4<true>, .direct = halfCopy32Direct<true>},
            .halfBlend32Reversed = {.index4 = halfBlend32Index4<true>, .direct = halfBlend32Direct<true>},
        };
    }
};

}  // namespace
}  // namespace sprbank
