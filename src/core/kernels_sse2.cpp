// SSE2 rows, the x86-64 baseline: 8 pixels of a 16-bit row or 4 of a 4-byte
// row per step. SSE2 has no gathers, so palette colours are fetched one by one
// and only the arithmetic is vectorised; plain palette copies stay scalar.
// Like the AVX2 rows, this file uses no inline code from shared headers.
#include "core/kernels.h"

#include <emmintrin.h>

#include <cstring>

namespace sprbank {
namespace {

using V = __m128i;

inline V load(const void *p) { return _mm_loadu_si128(static_cast<const V *>(p)); }
inline void store(void *p, V v) { _mm_storeu_si128(static_cast<V *>(p), v); }
inline V load64(const void *p) { return _mm_loadl_epi64(static_cast<const V *>(p)); }
inline V load32(const void *p) {
    int v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}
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

inline V select(V mask, V fresh, V kept) { return _mm_or_si128(_mm_and_si128(mask, fresh), _mm_andnot_si128(mask, kept)); }
inline V tailMask16(uint32_t first) {
    return _mm_cmpgt_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), _mm_set1_epi16(static_cast<short>(first - 1)));
}
inline V tailMask32(uint32_t first) {
    return _mm_cmpgt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(static_cast<int>(first - 1)));
}

// Att(v, X) on 8 pixels, f = 31 - v per lane; see the AVX2 rows.
template <Layout16 L>
inline V att16(V x, V f) {
    constexpr int kRedShift = L == k565 ? 11 : 10;
    constexpr short kGreenHigh = L == k565 ? 0x38 : 0x18;
    const V c31 = _mm_set1_epi16(31);
    const V red = _mm_and_si128(_mm_srli_epi16(x, kRedShift), c31);
    const V x5 = _mm_srli_epi16(x, 5);
    const V greenHigh = _mm_and_si128(x5, _mm_set1_epi16(kGreenHigh));
    const V greenLow = _mm_and_si128(x5, _mm_set1_epi16(7));
    const V blue = _mm_and_si128(x, c31);
    const V r = _mm_srli_epi16(_mm_mullo_epi16(red, f), 5);
    const V gh = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(greenHigh, f), _mm_set1_epi16(16)), 5);
    const V gl = _mm_srli_epi16(_mm_mullo_epi16(greenLow, f), 5);
    const V b = _mm_srli_epi16(_mm_mullo_epi16(blue, f), 5);
    const V green = _mm_slli_epi16(_mm_add_epi16(gh, gl), 5);
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, kRedShift), green), b);
}

// 31 - min(a, 31) in 16-bit lanes from eight alpha bytes in the low half.
inline V factorOfBytes(V alpha8) {
    const V a = _mm_unpacklo_epi8(_mm_min_epu8(alpha8, _mm_set1_epi8(31)), _mm_setzero_si128());
    return _mm_sub_epi16(_mm_set1_epi16(31), a);
}

template <class Step, class Short>
inline void rmw16(uint16_t *dst, uint32_t n, Step step, Short shortRow) {
    if (n < 8) {
        shortRow();
        return;
    }
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) store(dst + i, step(i, load(dst + i)));
    if (i < n) {
        const uint32_t k = n - 8;
        const V d = load(dst + k);
        store(dst + k, select(tailMask16(i - k), step(k, d), d));
    }
}

template <class Step, class Short>
inline void rmw32(uint32_t *dst, uint32_t n, Step step, Short shortRow) {
    if (n < 4) {
        shortRow();
        return;
    }
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4) store(dst + i, step(i, load(dst + i)));
    if (i < n) {
        const uint32_t k = n - 4;
        const V d = load(dst + k);
        store(dst + k, select(tailMask32(i - k), step(k, d), d));
    }
}

// ---- copies -----------------------------------------------------------------

inline void copyBytes(uint8_t *d, const uint8_t *s, size_t bytes) {
    if (bytes >= 16) {
        size_t i = 0;
        for (; i + 16 <= bytes; i += 16) store(d + i, load(s + i));
        if (i < bytes) store(d + bytes - 16, load(s + bytes - 16));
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

// ---- 16-bit blends and shades -------------------------------------------------

template <Layout16 L>
void blend16Direct(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    rmw16(
        dst, n,
        [&](uint32_t k, V d) {
            return _mm_add_epi16(load(colour + 2 * static_cast<size_t>(k)), att16<L>(d, factorOfBytes(load64(alpha + k))));
        },
        [&] { scalar::blend16Direct(dst, alpha, colour, palette, n); });
}

template <Layout16 L, uint32_t kEntryBytes>
void blend16Indexed(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    rmw16(
        dst, n,
        [&](uint32_t k, V d) {
            const uint8_t *pairs = alpha + 2 * static_cast<size_t>(k);
            const V pair16 = load(pairs);
            // Alpha bytes are the low bytes of the pairs.
            const V a = _mm_and_si128(pair16, _mm_set1_epi16(0xFF));
            const V f = _mm_sub_epi16(_mm_set1_epi16(31), _mm_min_epi16(a, _mm_set1_epi16(31)));
            V p = _mm_setzero_si128();
            p = _mm_insert_epi16(p, read16(palette + kEntryBytes * pairs[1]), 0);
            p = _mm_insert_epi16(p, read16(palette + kEntryBytes * pairs[3]), 1);
            p = _mm_insert_epi16(p, read16(palette + kEntryBytes * pairs[5]), 2);
            p = _mm_insert_epi16(p, read16(palette + kEntryBytes * pairs[7]), 3);
            p = _mm_insert_epi16(p, read16(palette + kEntryBytes * pairs[9]), 4);
            p = _mm_insert_epi16(p, read16(palette + kEntryBytes * pairs[11]), 5);
            p = _mm_insert_epi16(p, read16(palette + kEntryBytes * pairs[13]), 6);
            p = _mm_insert_epi16(p, read16(palette + kEntryBytes * pairs[15]), 7);
            return _mm_add_epi16(p, att16<L>(d, f));
        },
        [&] {
            if constexpr (kEntryBytes == 2) scalar::blend16Index2(dst, alpha, colour, palette, n);
            else scalar::blend16Index4(dst, alpha, colour, palette, n);
        });
}

template <Layout16 L>
void shade16(uint16_t *dst, uint32_t level, uint32_t n) {
    const V f = _mm_set1_epi16(static_cast<short>(31 - (level > 31 ? 31 : level)));
    rmw16(
        dst, n, [&](uint32_t, V d) { return att16<L>(d, f); }, [&] { scalar::shade16(dst, level, n); });
}

void half16(uint16_t *dst, uint32_t mask, uint32_t n) {
    const V m = _mm_set1_epi16(static_cast<short>(mask));
    rmw16(
        dst, n, [&](uint32_t, V d) { return _mm_srli_epi16(_mm_and_si128(d, m), 1); },
        [&] { scalar::half16(dst, mask, n); });
}

// ---- 4-byte blends and shades -------------------------------------------------

// Per byte (D * (32 - a) + P * a) >> 5 for four pixels, a (0..31) in 32-bit lanes.
inline V blend32x4(V d, V p, V a32) {
    const V zero = _mm_setzero_si128();
    const V a2 = _mm_or_si128(a32, _mm_slli_epi32(a32, 16));
    const V keep2 = _mm_sub_epi16(_mm_set1_epi16(32), a2);
    const V aLo = _mm_unpacklo_epi32(a2, a2), aHi = _mm_unpackhi_epi32(a2, a2);
    const V kLo = _mm_unpacklo_epi32(keep2, keep2), kHi = _mm_unpackhi_epi32(keep2, keep2);
    const V lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), kLo), _mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), aLo));
    const V hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), kHi), _mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), aHi));
    return _mm_packus_epi16(_mm_srli_epi16(lo, 5), _mm_srli_epi16(hi, 5));
}

// Four alpha bytes, clamped to 31, in 32-bit lanes.
inline V alpha32Of(V alpha8) {
    const V zero = _mm_setzero_si128();
    const V a = _mm_min_epu8(alpha8, _mm_set1_epi8(31));
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(a, zero), zero);
}

void blend32Direct(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    rmw32(
        dst, n,
        [&](uint32_t k, V d) { return blend32x4(d, load(colour + 4 * static_cast<size_t>(k)), alpha32Of(load32(alpha + k))); },
        [&] { scalar::blend32Direct(dst, alpha, colour, palette, n); });
}

void blend32Index4(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    rmw32(
        dst, n,
        [&](uint32_t k, V d) {
            const uint8_t *pairs = alpha + 2 * static_cast<size_t>(k);
            const V p = _mm_setr_epi32(read32(palette + 4 * pairs[1]), read32(palette + 4 * pairs[3]),
                                       read32(palette + 4 * pairs[5]), read32(palette + 4 * pairs[7]));
            const V a = _mm_min_epi16(_mm_and_si128(load64(pairs), _mm_set1_epi16(0xFF)), _mm_set1_epi16(31));
            return blend32x4(d, p, _mm_unpacklo_epi16(a, _mm_setzero_si128()));
        },
        [&] { scalar::blend32Index4(dst, alpha, colour, palette, n); });
}

void shade32(uint32_t *dst, uint32_t level, uint32_t n) {
    const V f = _mm_set1_epi16(static_cast<short>(31 - (level > 31 ? 31 : level)));
    const V zero = _mm_setzero_si128();
    rmw32(
        dst, n,
        [&](uint32_t, V d) {
            const V lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), f), 5);
            const V hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), f), 5);
            return _mm_packus_epi16(lo, hi);
        },
        [&] { scalar::shade32(dst, level, n); });
}

void half32(uint32_t *dst, uint32_t mask, uint32_t n) {
    const V m = _mm_set1_epi32(static_cast<int>(mask));
    rmw32(
        dst, n, [&](uint32_t, V d) { return _mm_srli_epi32(_mm_and_si128(d, m), 1); },
        [&] { scalar::half32(dst, mask, n); });
}

constexpr Kernels kSse2{
    "sse2",
    {scalar::copy16Index2, scalar::copy16Index4, copy16Direct},
    {{blend16Indexed<k565, 2>, blend16Indexed<k565, 4>, blend16Direct<k565>},
     {blend16Indexed<k555, 2>, blend16Indexed<k555, 4>, blend16Direct<k555>}},
    {shade16<k565>, shade16<k555>},
    half16,
    {nullptr, scalar::copy32Index4, copy32Direct},
    {nullptr, blend32Index4, blend32Direct},
    shade32,
    half32,
};

}  // namespace

const Kernels *sse2Kernels() { return __builtin_cpu_supports("sse2") ? &kSse2 : nullptr; }

}  // namespace sprbank
