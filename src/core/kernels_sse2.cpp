// SSE2 rows, the x86-64 baseline: 8 pixels of a 16-bit row or 4 of a 4-byte
// row per step. Like the AVX2 rows, this file uses no inline code from other
// library headers.
#include "core/kernels.h"
#include "core/kernels_x86.h"

#include <emmintrin.h>

namespace sprbank {
namespace {

using V = __m128i;

inline V load64(const void *p) { return _mm_loadl_epi64(static_cast<const V *>(p)); }

// 31 - min(a, 31) in 16-bit lanes from eight alpha bytes in the low half.
inline V factorOfBytes(V alpha8) {
    const V a = _mm_unpacklo_epi8(_mm_min_epu8(alpha8, _mm_set1_epi8(31)), _mm_setzero_si128());
    return _mm_sub_epi16(_mm_set1_epi16(31), a);
}

// ---- copies -----------------------------------------------------------------

void copy16Direct(uint16_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *, uint32_t n) {
    copyBytes<Sse2>(reinterpret_cast<uint8_t *>(dst), colour, 2 * static_cast<size_t>(n));
}
void copy32Direct(uint32_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *, uint32_t n) {
    copyBytes<Sse2>(reinterpret_cast<uint8_t *>(dst), colour, 4 * static_cast<size_t>(n));
}

template <uint32_t kEntryBytes>
void copy16Index(uint16_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    copy16Indexed<kEntryBytes>(dst, colour, palette, n);
}

void copy32Index4(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    if (n < 4) {
        scalar::copy32Index4(dst, alpha, colour, palette, n);
        return;
    }
    uint32_t i = 0;
    const auto indices = [&](uint32_t k) { return static_cast<uint32_t>(read32(colour + k)); };
    for (; i + 4 <= n; i += 4) Sse2::store(dst + i, lookup32x4(palette, indices(i), 8));
    if (i < n) Sse2::store(dst + n - 4, lookup32x4(palette, indices(n - 4), 8));
}

// ---- 16-bit blends and shades -------------------------------------------------

template <Layout16 L>
void blend16Direct(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    rmwRow<Sse2>(
        dst, n,
        [&](uint32_t k, V d) {
            const V f = factorOfBytes(load64(alpha + k));
            return _mm_add_epi16(Sse2::load(colour + 2 * static_cast<size_t>(k)), att16<Sse2, L>(d, f));
        },
        [&] { scalar::blend16Direct(dst, alpha, colour, palette, n); });
}

template <Layout16 L, uint32_t kEntryBytes>
void blend16Indexed(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    rmwRow<Sse2>(
        dst, n,
        [&](uint32_t k, V d) {
            const uint8_t *pairs = alpha + 2 * static_cast<size_t>(k);
            // Alpha bytes are the low bytes of the pairs.
            const V a = _mm_and_si128(Sse2::load(pairs), _mm_set1_epi16(0xFF));
            const V f = _mm_sub_epi16(_mm_set1_epi16(31), _mm_min_epi16(a, _mm_set1_epi16(31)));
            return _mm_add_epi16(lookupPairs16x8<kEntryBytes>(palette, pairs), att16<Sse2, L>(d, f));
        },
        [&] {
            if constexpr (kEntryBytes == 2) scalar::blend16Index2(dst, alpha, colour, palette, n);
            else scalar::blend16Index4(dst, alpha, colour, palette, n);
        });
}

template <Layout16 L>
void shade16(uint16_t *dst, uint32_t level, uint32_t n) {
    const V f = _mm_set1_epi16(static_cast<short>(31 - (level > 31 ? 31 : level)));
    rmwRow<Sse2>(
        dst, n, [&](uint32_t, V d) { return att16<Sse2, L>(d, f); }, [&] { scalar::shade16(dst, level, n); });
}

void half16(uint16_t *dst, uint32_t mask, uint32_t n) {
    const V m = _mm_set1_epi16(static_cast<short>(mask));
    rmwRow<Sse2>(
        dst, n, [&](uint32_t, V d) { return _mm_srli_epi16(_mm_and_si128(d, m), 1); },
        [&] { scalar::half16(dst, mask, n); });
}

// ---- 4-byte blends and shades -------------------------------------------------

// Per byte (D * (32 - a) + P * a) >> 5 for four pixels, a (0..31) in 32-bit
// lanes; the sums stay below 8161, so 16-bit lanes hold them.
inline V blend32x4(V d, V p, V a32) {
    const V zero = _mm_setzero_si128();
    const V a2 = _mm_or_si128(a32, _mm_slli_epi32(a32, 16));
    const V keep2 = _mm_sub_epi16(_mm_set1_epi16(32), a2);
    const V aLo = _mm_unpacklo_epi32(a2, a2), aHi = _mm_unpackhi_epi32(a2, a2);
    const V kLo = _mm_unpacklo_epi32(keep2, keep2), kHi = _mm_unpackhi_epi32(keep2, keep2);
    const V lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), kLo),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), aLo));
    const V hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), kHi),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), aHi));
    return _mm_packus_epi16(_mm_srli_epi16(lo, 5), _mm_srli_epi16(hi, 5));
}

void blend32Direct(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    rmwRow<Sse2>(
        dst, n,
        [&](uint32_t k, V d) {
            int a4 = read32(alpha + k);
            const V zero = _mm_setzero_si128();
            const V a = _mm_min_epu8(_mm_cvtsi32_si128(a4), _mm_set1_epi8(31));
            return blend32x4(d, Sse2::load(colour + 4 * static_cast<size_t>(k)),
                             _mm_unpacklo_epi16(_mm_unpacklo_epi8(a, zero), zero));
        },
        [&] { scalar::blend32Direct(dst, alpha, colour, palette, n); });
}

void blend32Index4(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    rmwRow<Sse2>(
        dst, n,
        [&](uint32_t k, V d) {
            const uint8_t *pairs = alpha + 2 * static_cast<size_t>(k);
            const V a = _mm_min_epi16(_mm_and_si128(load64(pairs), _mm_set1_epi16(0xFF)), _mm_set1_epi16(31));
            return blend32x4(d, lookup32x4(palette, read64(pairs) >> 8, 16), _mm_unpacklo_epi16(a, _mm_setzero_si128()));
        },
        [&] { scalar::blend32Index4(dst, alpha, colour, palette, n); });
}

void shade32(uint32_t *dst, uint32_t level, uint32_t n) {
    const V f = _mm_set1_epi16(static_cast<short>(31 - (level > 31 ? 31 : level)));
    const V zero = _mm_setzero_si128();
    rmwRow<Sse2>(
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
    rmwRow<Sse2>(
        dst, n, [&](uint32_t, V d) { return _mm_srli_epi32(_mm_and_si128(d, m), 1); },
        [&] { scalar::half32(dst, mask, n); });
}

constexpr Kernels kSse2{
    "sse2",
    {copy16Index<2>, copy16Index<4>, copy16Direct},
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

const Kernels *sse2Kernels() { return __builtin_cpu_supports("sse2") ? &kSse2 : nullptr; }

}  // namespace sprbank
