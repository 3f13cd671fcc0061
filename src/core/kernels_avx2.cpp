// AVX2 rows: 16 pixels of a 16-bit row or 8 of a 4-byte row per step. Compiled
// with -mavx2 and reached only through the table, after the processor has been
// checked. Nothing here is inline code from shared headers, so no AVX2 copy of
// a shared function can leak into the rest of the library.
#include "core/kernels.h"

#include <immintrin.h>

#include <cstring>

namespace sprbank {
namespace {

using V = __m256i;

inline V load(const void *p) { return _mm256_loadu_si256(static_cast<const V *>(p)); }
inline void store(void *p, V v) { _mm256_storeu_si256(static_cast<V *>(p), v); }
inline __m128i load128(const void *p) { return _mm_loadu_si128(static_cast<const __m128i *>(p)); }
inline __m128i load64(const void *p) { return _mm_loadl_epi64(static_cast<const __m128i *>(p)); }

// Lanes at or after `first` (0..lanes) are taken from `fresh`, the others kept:
// a last step that overlaps pixels already written rewrites them unchanged.
inline V tailMask16(uint32_t first) {
    const V lane = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm256_cmpgt_epi16(lane, _mm256_set1_epi16(static_cast<short>(first - 1)));
}
inline V tailMask32(uint32_t first) {
    const V lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_cmpgt_epi32(lane, _mm256_set1_epi32(static_cast<int>(first - 1)));
}

// Att(v, X) on 16 pixels, f = 31 - v per lane. The tables' own channel rules:
// red, blue and the low three green bits rounded down, the green bits of the
// high byte rounded to nearest; the sum of the two green parts never carries.
template <Layout16 L>
inline V att16(V x, V f) {
    constexpr int kRedShift = L == k565 ? 11 : 10;
    constexpr short kGreenHigh = L == k565 ? 0x38 : 0x18;
    const V c31 = _mm256_set1_epi16(31);
    const V red = _mm256_and_si256(_mm256_srli_epi16(x, kRedShift), c31);
    const V x5 = _mm256_srli_epi16(x, 5);
    const V greenHigh = _mm256_and_si256(x5, _mm256_set1_epi16(kGreenHigh));
    const V greenLow = _mm256_and_si256(x5, _mm256_set1_epi16(7));
    const V blue = _mm256_and_si256(x, c31);
    const V r = _mm256_srli_epi16(_mm256_mullo_epi16(red, f), 5);
    const V gh = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(greenHigh, f), _mm256_set1_epi16(16)), 5);
    const V gl = _mm256_srli_epi16(_mm256_mullo_epi16(greenLow, f), 5);
    const V b = _mm256_srli_epi16(_mm256_mullo_epi16(blue, f), 5);
    const V green = _mm256_slli_epi16(_mm256_add_epi16(gh, gl), 5);
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(r, kRedShift), green), b);
}

// 31 - min(a, 31) from alphas in 16-bit lanes.
inline V factorOf(V alpha16) {
    const V c31 = _mm256_set1_epi16(31);
    return _mm256_sub_epi16(c31, _mm256_min_epu16(alpha16, c31));
}

// The low 16 bits of two vectors of eight 32-bit values, in order.
inline V narrow(V lo, V hi) {
    const V m = _mm256_set1_epi32(0xFFFF);
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(_mm256_and_si256(lo, m), _mm256_and_si256(hi, m)), 0xD8);
}

// Palette entries (as 32-bit reads, the low half used on 16-bit rows) of
// eight indices held in 32-bit lanes. A 2-byte entry read as 4 bytes runs at
// most 2 bytes past the palette, into the bank's count field.
template <uint32_t kEntryBytes>
inline V gatherEntries(const uint8_t *palette, V index32) {
    return _mm256_i32gather_epi32(reinterpret_cast<const int *>(palette), index32, kEntryBytes);
}

// Sixteen 16-bit colours from sixteen index bytes.
template <uint32_t kEntryBytes>
inline V lookup16(const uint8_t *palette, __m128i index8) {
    const V lo = gatherEntries<kEntryBytes>(palette, _mm256_cvtepu8_epi32(index8));
    const V hi = gatherEntries<kEntryBytes>(palette, _mm256_cvtepu8_epi32(_mm_srli_si128(index8, 8)));
    return narrow(lo, hi);
}

// Sixteen 16-bit colours from the indices of sixteen (alpha, index) pairs held
// as 16-bit lanes (index in the high byte).
template <uint32_t kEntryBytes>
inline V lookupPairs16(const uint8_t *palette, V pairs) {
    const V index16 = _mm256_srli_epi16(pairs, 8);
    const V lo = gatherEntries<kEntryBytes>(palette, _mm256_cvtepu16_epi32(_mm256_castsi256_si128(index16)));
    const V hi = gatherEntries<kEntryBytes>(palette, _mm256_cvtepu16_epi32(_mm256_extracti128_si256(index16, 1)));
    return narrow(lo, hi);
}

// ---- copies -----------------------------------------------------------------

// Copies `bytes` (even, at least 2) bytes with unaligned moves; the last move
// of each size overlaps the one before instead of looping on a remainder.
inline void copyBytes(uint8_t *d, const uint8_t *s, size_t bytes) {
    if (bytes >= 32) {
        size_t i = 0;
        for (; i + 32 <= bytes; i += 32) store(d + i, load(s + i));
        if (i < bytes) store(d + bytes - 32, load(s + bytes - 32));
    } else if (bytes >= 16) {
        const __m128i a = load128(s), b = load128(s + bytes - 16);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d), a);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + bytes - 16), b);
    } else if (bytes >= 8) {
        uint64_t a, b;
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + bytes - 8, 8);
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

void copy16Direct(uint16_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *, uint32_t n) {
    copyBytes(reinterpret_cast<uint8_t *>(dst), colour, 2 * static_cast<size_t>(n));
}
void copy32Direct(uint32_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *, uint32_t n) {
    copyBytes(reinterpret_cast<uint8_t *>(dst), colour, 4 * static_cast<size_t>(n));
}

template <uint32_t kEntryBytes>
void copy16Indexed(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    if (n < 16) {
        if constexpr (kEntryBytes == 2) scalar::copy16Index2(dst, alpha, colour, palette, n);
        else scalar::copy16Index4(dst, alpha, colour, palette, n);
        return;
    }
    uint32_t i = 0;
    for (; i + 16 <= n; i += 16) store(dst + i, lookup16<kEntryBytes>(palette, load128(colour + i)));
    // The last step overlaps: copies may write a pixel twice.
    if (i < n) store(dst + n - 16, lookup16<kEntryBytes>(palette, load128(colour + n - 16)));
}

void copy32Index4(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    if (n < 8) {
        scalar::copy32Index4(dst, alpha, colour, palette, n);
        return;
    }
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) store(dst + i, gatherEntries<4>(palette, _mm256_cvtepu8_epi32(load64(colour + i))));
    if (i < n) store(dst + n - 8, gatherEntries<4>(palette, _mm256_cvtepu8_epi32(load64(colour + n - 8))));
}

// ---- 16-bit blends and shades -------------------------------------------------

// Runs a 16-pixel step over a read-modify-write row; the step gets the lane
// offset k and the destination vector and returns the new one. Rows shorter
// than a step go to the scalar row.
template <class Step, class Short>
inline void rmw16(uint16_t *dst, uint32_t n, Step step, Short shortRow) {
    if (n < 16) {
        shortRow();
        return;
    }
    uint32_t i = 0;
    for (; i + 16 <= n; i += 16) store(dst + i, step(i, load(dst + i)));
    if (i < n) {
        const uint32_t k = n - 16;
        const V d = load(dst + k);
        store(dst + k, _mm256_blendv_epi8(d, step(k, d), tailMask16(i - k)));
    }
}

template <Layout16 L>
void blend16Direct(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    rmw16(
        dst, n,
        [&](uint32_t k, V d) {
            const V f = factorOf(_mm256_cvtepu8_epi16(load128(alpha + k)));
            return _mm256_add_epi16(load(colour + 2 * static_cast<size_t>(k)), att16<L>(d, f));
        },
        [&] { scalar::blend16Direct(dst, alpha, colour, palette, n); });
}

template <Layout16 L, uint32_t kEntryBytes>
void blend16Indexed(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    rmw16(
        dst, n,
        [&](uint32_t k, V d) {
            const V pairs = load(alpha + 2 * static_cast<size_t>(k));
            const V f = factorOf(_mm256_and_si256(pairs, _mm256_set1_epi16(0xFF)));
            return _mm256_add_epi16(lookupPairs16<kEntryBytes>(palette, pairs), att16<L>(d, f));
        },
        [&] {
            if constexpr (kEntryBytes == 2) scalar::blend16Index2(dst, alpha, colour, palette, n);
            else scalar::blend16Index4(dst, alpha, colour, palette, n);
        });
}

template <Layout16 L>
void shade16(uint16_t *dst, uint32_t level, uint32_t n) {
    const V f = _mm256_set1_epi16(static_cast<short>(31 - (level > 31 ? 31 : level)));
    rmw16(
        dst, n, [&](uint32_t, V d) { return att16<L>(d, f); }, [&] { scalar::shade16(dst, level, n); });
}

void half16(uint16_t *dst, uint32_t mask, uint32_t n) {
    const V m = _mm256_set1_epi16(static_cast<short>(mask));
    rmw16(
        dst, n, [&](uint32_t, V d) { return _mm256_srli_epi16(_mm256_and_si256(d, m), 1); },
        [&] { scalar::half16(dst, mask, n); });
}

// ---- 4-byte blends and shades -------------------------------------------------

template <class Step, class Short>
inline void rmw32(uint32_t *dst, uint32_t n, Step step, Short shortRow) {
    if (n < 8) {
        shortRow();
        return;
    }
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) store(dst + i, step(i, load(dst + i)));
    if (i < n) {
        const uint32_t k = n - 8;
        const V d = load(dst + k);
        store(dst + k, _mm256_blendv_epi8(d, step(k, d), tailMask32(i - k)));
    }
}

// Per byte (D * (32 - a) + P * a) >> 5 for eight pixels, a in 32-bit lanes.
// Each pixel's bytes are paired with the source's and multiplied by the byte
// pair (32 - a, a); sums stay below 8161, so nothing saturates.
inline V blend32x8(V d, V p, V alpha32) {
    const V a = _mm256_min_epu32(alpha32, _mm256_set1_epi32(31));
    const V w = _mm256_or_si256(_mm256_slli_epi32(a, 8), _mm256_sub_epi32(_mm256_set1_epi32(32), a));
    const V w2 = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
    const V lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(d, p), _mm256_unpacklo_epi32(w2, w2));
    const V hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(d, p), _mm256_unpackhi_epi32(w2, w2));
    return _mm256_packus_epi16(_mm256_srli_epi16(lo, 5), _mm256_srli_epi16(hi, 5));
}

void blend32Direct(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    rmw32(
        dst, n,
        [&](uint32_t k, V d) {
            return blend32x8(d, load(colour + 4 * static_cast<size_t>(k)), _mm256_cvtepu8_epi32(load64(alpha + k)));
        },
        [&] { scalar::blend32Direct(dst, alpha, colour, palette, n); });
}

void blend32Index4(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    rmw32(
        dst, n,
        [&](uint32_t k, V d) {
            const V pairs = _mm256_cvtepu16_epi32(load128(alpha + 2 * static_cast<size_t>(k)));
            const V p = gatherEntries<4>(palette, _mm256_srli_epi32(pairs, 8));
            return blend32x8(d, p, _mm256_and_si256(pairs, _mm256_set1_epi32(0xFF)));
        },
        [&] { scalar::blend32Index4(dst, alpha, colour, palette, n); });
}

void shade32(uint32_t *dst, uint32_t level, uint32_t n) {
    const V f = _mm256_set1_epi16(static_cast<short>(31 - (level > 31 ? 31 : level)));
    const V zero = _mm256_setzero_si256();
    rmw32(
        dst, n,
        [&](uint32_t, V d) {
            const V lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), f), 5);
            const V hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), f), 5);
            return _mm256_packus_epi16(lo, hi);
        },
        [&] { scalar::shade32(dst, level, n); });
}

void half32(uint32_t *dst, uint32_t mask, uint32_t n) {
    const V m = _mm256_set1_epi32(static_cast<int>(mask));
    rmw32(
        dst, n, [&](uint32_t, V d) { return _mm256_srli_epi32(_mm256_and_si256(d, m), 1); },
        [&] { scalar::half32(dst, mask, n); });
}

constexpr Kernels kAvx2{
    "avx2",
    {copy16Indexed<2>, copy16Indexed<4>, copy16Direct},
    {{blend16Indexed<k565, 2>, blend16Indexed<k565, 4>, blend16Direct<k565>},
     {blend16Indexed<k555, 2>, blend16Indexed<k555, 4>, blend16Direct<k555>}},
    {shade16<k565>, shade16<k555>},
    half16,
    {nullptr, copy32Index4, copy32Direct},
    {nullptr, blend32Index4, blend32Direct},
    shade32,
    half32,
};

}  // namespace

const Kernels *avx2Kernels() { return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr; }

}  // namespace sprbank
