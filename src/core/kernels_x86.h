// Pieces shared by the SSE2 and AVX2 rows, written once over a vector-width
// trait. Everything here has internal linkage: each SIMD file compiles its own
// copy with its own instruction-set flags, and no copy reaches other files.
// Include only from the kernels_<isa>.cpp files.
#pragma once

#include "core/kernels.h"

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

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

// 128-bit operations; the AVX2 file has a 256-bit twin with the same names.
struct Sse2 {
    using V = __m128i;
    static constexpr uint32_t kBytes = 16;
    static V load(const void *p) { return _mm_loadu_si128(static_cast<const V *>(p)); }
    static void store(void *p, V v) { _mm_storeu_si128(static_cast<V *>(p), v); }
    static V set16(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
    static V and_(V a, V b) { return _mm_and_si128(a, b); }
    static V or_(V a, V b) { return _mm_or_si128(a, b); }
    static V add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V mullo16(V a, V b) { return _mm_mullo_epi16(a, b); }
    template <int k>
    static V srli16(V a) { return _mm_srli_epi16(a, k); }
    template <int k>
    static V slli16(V a) { return _mm_slli_epi16(a, k); }
    static V select(V mask, V fresh, V kept) { return _mm_or_si128(_mm_and_si128(mask, fresh), _mm_andnot_si128(mask, kept)); }
    // All-ones in the lanes of `bytes`-wide pixels at or after lane `first`.
    template <uint32_t kPixelBytes>
    static V lanesFrom(uint32_t first) {
        if constexpr (kPixelBytes == 2)
            return _mm_cmpgt_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), _mm_set1_epi16(static_cast<short>(first - 1)));
        else
            return _mm_cmpgt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(static_cast<int>(first - 1)));
    }
};

// Att(v, X) on the 16-bit lanes of x, with f = 31 - v per lane, by the rules the
// tables are built with: red, blue and the low three green bits rounded down,
// the green bits of the high byte rounded to nearest; the two green parts add
// up without a carry. The kernel tests compare this with the tables for every
// level and pixel.
template <class O, Layout16 L>
inline typename O::V att16(typename O::V x, typename O::V f) {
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

// A read-modify-write row: `step(k, d)` turns the vector of pixels from k on
// into its new value. The last step overlaps the one before it; its lanes that
// were already written are stored back unchanged. Rows shorter than a vector
// go to `shortRow`.
template <class O, class Pixel, class Step, class Short>
inline void rmwRow(Pixel *dst, uint32_t n, Step step, Short shortRow) {
    using V = typename O::V;
    constexpr uint32_t kLanes = O::kBytes / sizeof(Pixel);
    if (n < kLanes) {
        shortRow();
        return;
    }
    uint32_t i = 0;
    for (; i + kLanes <= n; i += kLanes) O::store(dst + i, step(i, O::load(dst + i)));
    if (i < n) {
        const uint32_t k = n - kLanes;
        const V d = O::load(dst + k);
        O::store(dst + k, O::select(O::template lanesFrom<sizeof(Pixel)>(i - k), step(k, d), d));
    }
}

// Copies `bytes` (even, at least 2) bytes: whole vectors, then one last vector
// that overlaps the one before; short copies by two overlapping moves.
template <class O>
inline void copyBytes(uint8_t *d, const uint8_t *s, size_t bytes) {
    if (bytes >= O::kBytes) {
        size_t i = 0;
        for (; i + O::kBytes <= bytes; i += O::kBytes) O::store(d + i, O::load(s + i));
        if (i < bytes) O::store(d + bytes - O::kBytes, O::load(s + bytes - O::kBytes));
    } else if (bytes >= 16) {
        const __m128i a = Sse2::load(s), b = Sse2::load(s + bytes - 16);
        Sse2::store(d, a);
        Sse2::store(d + bytes - 16, b);
    } else if (bytes >= 8) {
        const uint64_t a = read64(s), b = read64(s + bytes - 8);
        std::memcpy(d, &a, 8);
        std::memcpy(d + bytes - 8, &b, 8);
    } else if (bytes >= 4) {
        uint32_t a, b;
        std::memcpy(&a, s, 4);
        std::memcpy(&b, s + bytes - 4, 4);
        std::memcpy(d, &a, 4);
        std::memcpy(d + bytes - 4, &b, 4);
    } else {
        std::memcpy(d, s, 2);
    }
}

// Palette colours. Gathers are slow on many processors; eight indices read in
// one 64-bit load and eight inserts are faster. `shift` picks the index bytes:
// 8 for consecutive indices, 16 for the index bytes of (alpha, index) pairs.
template <uint32_t kEntryBytes>
inline short entry16(const uint8_t *palette, uint64_t bytes, int shift) {
    return static_cast<short>(read16(palette + kEntryBytes * ((bytes >> shift) & 0xFF)));
}

// Eight 16-bit colours of eight consecutive index bytes.
template <uint32_t kEntryBytes>
inline __m128i lookup16x8(const uint8_t *palette, const uint8_t *index) {
    const uint64_t i = read64(index);
    __m128i v = _mm_cvtsi32_si128(static_cast<uint16_t>(entry16<kEntryBytes>(palette, i, 0)));
    v = _mm_insert_epi16(v, entry16<kEntryBytes>(palette, i, 8), 1);
    v = _mm_insert_epi16(v, entry16<kEntryBytes>(palette, i, 16), 2);
    v = _mm_insert_epi16(v, entry16<kEntryBytes>(palette, i, 24), 3);
    v = _mm_insert_epi16(v, entry16<kEntryBytes>(palette, i, 32), 4);
    v = _mm_insert_epi16(v, entry16<kEntryBytes>(palette, i, 40), 5);
    v = _mm_insert_epi16(v, entry16<kEntryBytes>(palette, i, 48), 6);
    v = _mm_insert_epi16(v, entry16<kEntryBytes>(palette, i, 56), 7);
    return v;
}

// Eight 16-bit colours of the indices of eight (alpha, index) pairs.
template <uint32_t kEntryBytes>
inline __m128i lookupPairs16x8(const uint8_t *palette, const uint8_t *pairs) {
    const uint64_t a = read64(pairs), b = read64(pairs + 8);
    __m128i v = _mm_cvtsi32_si128(static_cast<uint16_t>(entry16<kEntryBytes>(palette, a, 8)));
    v = _mm_insert_epi16(v, entry16<kEntryBytes>(palette, a, 24), 1);
    v = _mm_insert_epi16(v, entry16<kEntryBytes>(palette, a, 40), 2);
    v = _mm_insert_epi16(v, entry16<kEntryBytes>(palette, a, 56), 3);
    v = _mm_insert_epi16(v, entry16<kEntryBytes>(palette, b, 8), 4);
    v = _mm_insert_epi16(v, entry16<kEntryBytes>(palette, b, 24), 5);
    v = _mm_insert_epi16(v, entry16<kEntryBytes>(palette, b, 40), 6);
    v = _mm_insert_epi16(v, entry16<kEntryBytes>(palette, b, 56), 7);
    return v;
}

// Four 4-byte colours of four index bytes spaced `shift` / 8 bytes apart in `bytes`.
inline __m128i lookup32x4(const uint8_t *palette, uint64_t bytes, int shift) {
    const auto e = [&](int k) { return read32(palette + 4 * ((bytes >> (k * shift)) & 0xFF)); };
    return _mm_setr_epi32(e(0), e(1), e(2), e(3));
}

// The 16-bit copy row from a palette: eight pixels a step, the last step
// overlapping (a copy may write a pixel twice).
template <uint32_t kEntryBytes>
inline void copy16Indexed(uint16_t *dst, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    if (n < 8) {
        for (uint32_t k = 0; k < n; ++k) dst[k] = read16(palette + kEntryBytes * colour[k]);
        return;
    }
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) Sse2::store(dst + i, lookup16x8<kEntryBytes>(palette, colour + i));
    if (i < n) Sse2::store(dst + n - 8, lookup16x8<kEntryBytes>(palette, colour + n - 8));
}

}  // namespace
}  // namespace sprbank
