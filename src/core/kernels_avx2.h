// The AVX2 vector trait: 32-byte vectors (16 pixels of 16 bits, 8 of 32).
// Shared by the AVX2 table and the tables built on it; include this only from
// kernels_<isa>.cpp files compiled with -mavx2 or more.
#pragma once

#include "core/kernels_x86.h"

#include <immintrin.h>

namespace sprbank {
namespace {

SPRBANK_STEP __m256i join(__m128i lo, __m128i hi) { return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1); }

// Four 4-byte palette colours, of index bytes kFirst .. kFirst + 3 (in
// reverse order when kReversed), by inserts (SSE4.1 is part of AVX2).
template <int kFirst, bool kReversed, class Index>
SPRBANK_STEP __m128i insertColours32(const uint8_t *palette, const Index &index) {
    auto entry = [&](int k) SPRBANK_ALWAYS_INLINE {
        return static_cast<int>(read32(palette + 4 * index[kFirst + (kReversed ? 3 - k : k)]));
    };
    __m128i v = _mm_cvtsi32_si128(entry(0));
    v = _mm_insert_epi32(v, entry(1), 1);
    v = _mm_insert_epi32(v, entry(2), 2);
    v = _mm_insert_epi32(v, entry(3), 3);
    return v;
}

// The SSE widths of the AVX2 table: SSE2's, with the blend of the AVX2 width
// below (SSSE3's byte-pair multiply is part of AVX2): two multiplies for what
// takes SSE2 four.
SPRBANK_STEP __m128i pairedBlend32(__m128i d, __m128i p, __m128i a) {
    const __m128i w = _mm_or_si128(_mm_slli_epi32(a, 8), _mm_sub_epi32(_mm_set1_epi32(32), a));
    const __m128i w2 = _mm_or_si128(w, _mm_slli_epi32(w, 16));
    const __m128i lo = _mm_maddubs_epi16(_mm_unpacklo_epi8(d, p), _mm_unpacklo_epi32(w2, w2));
    const __m128i hi = _mm_maddubs_epi16(_mm_unpackhi_epi8(d, p), _mm_unpackhi_epi32(w2, w2));
    return _mm_packus_epi16(_mm_srli_epi16(lo, 5), _mm_srli_epi16(hi, 5));
}
// SSSE3's byte shuffle (part of AVX2 too) turns lanes round in one step,
// and widens bytes into turned lanes in the same step: the mask puts the
// last byte in lane 0 and a zero (-1, bit 7 set) above each byte. Its
// rounding multiply scales the high green bits of Att in one step.
struct Sse2Paired : Sse2 {
    SPRBANK_STEP static V blend32(V d, V p, V a) { return pairedBlend32(d, p, a); }
    static V mulhrs16(V a, V b) { return _mm_mulhrs_epi16(a, b); }
    static V reverse16(V v) { return _mm_shuffle_epi8(v, _mm_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1)); }
    static V widenReversed8to16(const uint8_t *p) {
        return _mm_shuffle_epi8(_mm_loadl_epi64(reinterpret_cast<const V *>(p)),
                                _mm_setr_epi8(7, -1, 6, -1, 5, -1, 4, -1, 3, -1, 2, -1, 1, -1, 0, -1));
    }
    static V widenReversed8to32(const uint8_t *p) {
        return _mm_shuffle_epi8(low32(read32(p)), _mm_setr_epi8(3, -1, -1, -1, 2, -1, -1, -1, 1, -1, -1, -1, 0, -1, -1, -1));
    }
};
struct Sse2HalfPaired : Sse2Half {
    SPRBANK_STEP static V blend32(V d, V p, V a) { return pairedBlend32(d, p, a); }
    static V mulhrs16(V a, V b) { return _mm_mulhrs_epi16(a, b); }
    static V widenReversed8to16(const uint8_t *p) {
        return _mm_shuffle_epi8(low32(read32(p)), _mm_setr_epi8(3, -1, 2, -1, 1, -1, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    }
    static V widenReversed8to32(const uint8_t *p) {
        return _mm_shuffle_epi8(low32(read16(p)), _mm_setr_epi8(1, -1, -1, -1, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    }
};

struct Avx2 {
    using V = __m256i;
    static constexpr uint32_t kBytes = 32;
    static V load(const void *p) { return _mm256_loadu_si256(static_cast<const V *>(p)); }
    static void store(void *p, V v) { _mm256_storeu_si256(static_cast<V *>(p), v); }
    static V zero() { return _mm256_setzero_si256(); }
    static V set16(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    static V set32(int v) { return _mm256_set1_epi32(v); }
    static V and_(V a, V b) { return _mm256_and_si256(a, b); }
    static V or_(V a, V b) { return _mm256_or_si256(a, b); }
    static V add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V add32(V a, V b) { return _mm256_add_epi32(a, b); }
    static V sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V min16(V a, V b) { return _mm256_min_epi16(a, b); }
    static V mullo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    static V mulhiu16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
    static V mulhrs16(V a, V b) { return _mm256_mulhrs_epi16(a, b); }
    template <int k>
    static V srli16(V a) { return _mm256_srli_epi16(a, k); }
    template <int k>
    static V slli16(V a) { return _mm256_slli_epi16(a, k); }
    template <int k>
    static V srli32(V a) { return _mm256_srli_epi32(a, k); }
    template <int k>
    static V slli32(V a) { return _mm256_slli_epi32(a, k); }
    // Unpacks and packs work within each 128-bit half; used in pairs they
    // give the bytes back in order.
    static V unpacklo8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
    static V unpackhi8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
    static V packus16(V a, V b) { return _mm256_packus_epi16(a, b); }
    static V widen8to16(const uint8_t *p) { return _mm256_cvtepu8_epi16(Sse2::load(p)); }
    static V widen8to32(const uint8_t *p) { return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p))); }
    static V widenPairs32(const uint8_t *p) { return _mm256_cvtepu16_epi32(Sse2::load(p)); }
    // Two halves of colours; read backwards, the second half's come first.
    template <bool kReversed>
    SPRBANK_STEP static V halves(__m128i first, __m128i second) {
        return kReversed ? join(second, first) : join(first, second);
    }
    template <uint32_t kEntryBytes, bool kReversed>
    SPRBANK_STEP static V lookup16(const uint8_t *palette, const uint8_t *index) {
        return halves<kReversed>(sprbank::lookup16<Sse2, kEntryBytes, kReversed>(palette, index),
                                 sprbank::lookup16<Sse2, kEntryBytes, kReversed>(palette, index + 8));
    }
    template <uint32_t kEntryBytes, bool kReversed>
    SPRBANK_STEP static V lookupPairs16(const uint8_t *palette, const uint8_t *pairs) {
        return halves<kReversed>(sprbank::lookupPairs16<Sse2, kEntryBytes, kReversed>(palette, pairs),
                                 sprbank::lookupPairs16<Sse2, kEntryBytes, kReversed>(palette, pairs + 16));
    }
    template <bool kReversed>
    SPRBANK_STEP static V lookup32(const uint8_t *palette, const uint8_t *index) {
        const IndexBytes<8, 1, 0> i(index);
        return halves<kReversed>(insertColours32<0, kReversed>(palette, i), insertColours32<4, kReversed>(palette, i));
    }
    template <bool kReversed>
    SPRBANK_STEP static V lookupPairs32(const uint8_t *palette, const uint8_t *pairs) {
        const IndexBytes<8, 2, 1> i(pairs);
        return halves<kReversed>(insertColours32<0, kReversed>(palette, i), insertColours32<4, kReversed>(palette, i));
    }
    // Per byte (D * (32 - a) + P * a) >> 5 for eight pixels, a (0..32) in 32-bit
    // lanes. Each pixel's bytes are paired with the source's and multiplied by
    // the byte pair (32 - a, a); sums stay below 8161, so nothing saturates.
    SPRBANK_STEP static V blend32(V d, V p, V a) {
        const V w = _mm256_or_si256(_mm256_slli_epi32(a, 8), _mm256_sub_epi32(_mm256_set1_epi32(32), a));
        const V w2 = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
        const V lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(d, p), _mm256_unpacklo_epi32(w2, w2));
        const V hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(d, p), _mm256_unpackhi_epi32(w2, w2));
        return _mm256_packus_epi16(_mm256_srli_epi16(lo, 5), _mm256_srli_epi16(hi, 5));
    }
    // Turned round within each 16-byte half, then the halves swapped.
    static V reverse16(V v) {
        const V turn = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1,  //
                                        14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
        return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, turn), 0x4E);
    }
    static V reverse32(V v) { return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0)); }
    // Bytes widened into turned lanes: the bytes loaded into both halves at
    // once (a broadcast load, no shuffle), then one byte shuffle within each
    // half puts the second half's bytes, last first, into the low lanes and
    // the first half's into the high ones.
    static V widenReversed8to16(const uint8_t *p) {
        const V both = _mm256_broadcastsi128_si256(Sse2::load(p));
        return _mm256_shuffle_epi8(both, _mm256_setr_epi8(15, -1, 14, -1, 13, -1, 12, -1, 11, -1, 10, -1, 9, -1, 8, -1,  //
                                                          7, -1, 6, -1, 5, -1, 4, -1, 3, -1, 2, -1, 1, -1, 0, -1));
    }
    static V widenReversed8to32(const uint8_t *p) {
        const V both = _mm256_set1_epi64x(static_cast<long long>(read64(p)));
        return _mm256_shuffle_epi8(both, _mm256_setr_epi8(7, -1, -1, -1, 6, -1, -1, -1, 5, -1, -1, -1, 4, -1, -1, -1,  //
                                                          3, -1, -1, -1, 2, -1, -1, -1, 1, -1, -1, -1, 0, -1, -1, -1));
    }
};

}  // namespace
}  // namespace sprbank
