// AVX2 rows: 16 pixels of a 16-bit row or 8 of a 4-byte row per step. Compiled
// with -mavx2 and reached only through the table, after the processor has been
// checked; it uses no inline code from other library headers, so no AVX2 copy
// of a shared function can leak into the rest of the library.
#include "core/kernels.h"
#include "core/kernels_x86.h"

#include <immintrin.h>

namespace sprbank {
namespace {

struct Avx2 {
    using V = __m256i;
    static constexpr uint32_t kBytes = 32;
    static V load(const void *p) { return _mm256_loadu_si256(static_cast<const V *>(p)); }
    static void store(void *p, V v) { _mm256_storeu_si256(static_cast<V *>(p), v); }
    static V set16(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    static V and_(V a, V b) { return _mm256_and_si256(a, b); }
    static V or_(V a, V b) { return _mm256_or_si256(a, b); }
    static V add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V mullo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    template <int k>
    static V srli16(V a) { return _mm256_srli_epi16(a, k); }
    template <int k>
    static V slli16(V a) { return _mm256_slli_epi16(a, k); }
    static V select(V mask, V fresh, V kept) { return _mm256_blendv_epi8(kept, fresh, mask); }
    template <uint32_t kPixelBytes>
    static V lanesFrom(uint32_t first) {
        if constexpr (kPixelBytes == 2)
            return _mm256_cmpgt_epi16(_mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                      _mm256_set1_epi16(static_cast<short>(first - 1)));
        else
            return _mm256_cmpgt_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(static_cast<int>(first - 1)));
    }
};

using V = __m256i;

inline V join(__m128i lo, __m128i hi) { return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1); }
inline __m128i load64(const void *p) { return _mm_loadl_epi64(static_cast<const __m128i *>(p)); }

// 31 - min(a, 31) from alphas in 16-bit lanes.
inline V factorOf(V alpha16) {
    const V c31 = _mm256_set1_epi16(31);
    return _mm256_sub_epi16(c31, _mm256_min_epu16(alpha16, c31));
}

// ---- copies -----------------------------------------------------------------

void copy16Direct(uint16_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *, uint32_t n) {
    copyBytes<Avx2>(reinterpret_cast<uint8_t *>(dst), colour, 2 * static_cast<size_t>(n));
}
void copy32Direct(uint32_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *, uint32_t n) {
    copyBytes<Avx2>(reinterpret_cast<uint8_t *>(dst), colour, 4 * static_cast<size_t>(n));
}

template <uint32_t kEntryBytes>
void copy16Index(uint16_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    copy16Indexed<kEntryBytes>(dst, colour, palette, n);
}

// Eight 4-byte palette colours of eight index bytes.
inline V lookup32x8(const uint8_t *palette, const uint8_t *index) {
    const uint64_t i = read64(index);
    const auto e = [&](int k) { return read32(palette + 4 * ((i >> (8 * k)) & 0xFF)); };
    __m128i lo = _mm_cvtsi32_si128(e(0)), hi = _mm_cvtsi32_si128(e(4));
    lo = _mm_insert_epi32(lo, e(1), 1);
    hi = _mm_insert_epi32(hi, e(5), 1);
    lo = _mm_insert_epi32(lo, e(2), 2);
    hi = _mm_insert_epi32(hi, e(6), 2);
    lo = _mm_insert_epi32(lo, e(3), 3);
    hi = _mm_insert_epi32(hi, e(7), 3);
    return join(lo, hi);
}

// The same for the index bytes of eight (alpha, index) pairs.
inline V lookupPairs32x8(const uint8_t *palette, const uint8_t *pairs) {
    return join(lookup32x4(palette, read64(pairs) >> 8, 16), lookup32x4(palette, read64(pairs + 8) >> 8, 16));
}

void copy32Index4(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    if (n < 8) {
        scalar::copy32Index4(dst, alpha, colour, palette, n);
        return;
    }
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) Avx2::store(dst + i, lookup32x8(palette, colour + i));
    if (i < n) Avx2::store(dst + n - 8, lookup32x8(palette, colour + n - 8));
}

// ---- 16-bit blends and shades -------------------------------------------------

template <Layout16 L>
void blend16Direct(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    rmwRow<Avx2>(
        dst, n,
        [&](uint32_t k, V d) {
            const V f = factorOf(_mm256_cvtepu8_epi16(Sse2::load(alpha + k)));
            return _mm256_add_epi16(Avx2::load(colour + 2 * static_cast<size_t>(k)), att16<Avx2, L>(d, f));
        },
        [&] { scalar::blend16Direct(dst, alpha, colour, palette, n); });
}

template <Layout16 L, uint32_t kEntryBytes>
void blend16Indexed(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    rmwRow<Avx2>(
        dst, n,
        [&](uint32_t k, V d) {
            const uint8_t *pairs = alpha + 2 * static_cast<size_t>(k);
            const V f = factorOf(_mm256_and_si256(Avx2::load(pairs), _mm256_set1_epi16(0xFF)));
            const V p = join(lookupPairs16x8<kEntryBytes>(palette, pairs), lookupPairs16x8<kEntryBytes>(palette, pairs + 16));
            return _mm256_add_epi16(p, att16<Avx2, L>(d, f));
        },
        [&] {
            if constexpr (kEntryBytes == 2) scalar::blend16Index2(dst, alpha, colour, palette, n);
            else scalar::blend16Index4(dst, alpha, colour, palette, n);
        });
}

template <Layout16 L>
void shade16(uint16_t *dst, uint32_t level, uint32_t n) {
    const V f = _mm256_set1_epi16(static_cast<short>(31 - (level > 31 ? 31 : level)));
    rmwRow<Avx2>(
        dst, n, [&](uint32_t, V d) { return att16<Avx2, L>(d, f); }, [&] { scalar::shade16(dst, level, n); });
}

void half16(uint16_t *dst, uint32_t mask, uint32_t n) {
    const V m = _mm256_set1_epi16(static_cast<short>(mask));
    rmwRow<Avx2>(
        dst, n, [&](uint32_t, V d) { return _mm256_srli_epi16(_mm256_and_si256(d, m), 1); },
        [&] { scalar::half16(dst, mask, n); });
}

// ---- 4-byte blends and shades -------------------------------------------------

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
    rmwRow<Avx2>(
        dst, n,
        [&](uint32_t k, V d) {
            return blend32x8(d, Avx2::load(colour + 4 * static_cast<size_t>(k)), _mm256_cvtepu8_epi32(load64(alpha + k)));
        },
        [&] { scalar::blend32Direct(dst, alpha, colour, palette, n); });
}

void blend32Index4(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    rmwRow<Avx2>(
        dst, n,
        [&](uint32_t k, V d) {
            const uint8_t *pairs = alpha + 2 * static_cast<size_t>(k);
            const V a = _mm256_and_si256(_mm256_cvtepu16_epi32(Sse2::load(pairs)), _mm256_set1_epi32(0xFF));
            return blend32x8(d, lookupPairs32x8(palette, pairs), a);
        },
        [&] { scalar::blend32Index4(dst, alpha, colour, palette, n); });
}

void shade32(uint32_t *dst, uint32_t level, uint32_t n) {
    const V f = _mm256_set1_epi16(static_cast<short>(31 - (level > 31 ? 31 : level)));
    const V zero = _mm256_setzero_si256();
    rmwRow<Avx2>(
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
    rmwRow<Avx2>(
        dst, n, [&](uint32_t, V d) { return _mm256_srli_epi32(_mm256_and_si256(d, m), 1); },
        [&] { scalar::half32(dst, mask, n); });
}

constexpr Kernels kAvx2{
    "avx2",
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

const Kernels *avx2Kernels() { return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr; }

}  // namespace sprbank
