// The x86 vector traits the SSE2 and AVX2 tables share: 16-byte vectors and
// 8-byte ones in the low half of a 16-byte register. The rows themselves are
// in core/kernels_rows.h; include this only from the kernels_<isa>.cpp files.
#pragma once

#include "core/kernels_rows.h"

#include <emmintrin.h>

#include <cstdint>

namespace sprbank {
namespace {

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
    static V mulhiu16(V a, V b) { return _mm_mulhi_epu16(a, b); }
    template <int k>
    static V srli16(V a) { return _mm_srli_epi16(a, k); }
    template <int k>
    static V slli16(V a) { return _mm_slli_epi16(a, k); }
    template <int k>
    static V srli32(V a) { return _mm_srli_epi32(a, k); }
    template <int k>
    static V slli32(V a) { return _mm_slli_epi32(a, k); }
    static V unpacklo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
    static V unpackhi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
    static V packus16(V a, V b) { return _mm_packus_epi16(a, b); }
    // A 32-bit value in the low lane.
    static V low32(uint32_t v) { return _mm_cvtsi32_si128(static_cast<int>(v)); }
    static V widen8to16(const uint8_t *p) { return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const V *>(p)), zero()); }
    static V widen8to32(const uint8_t *p) { return _mm_unpacklo_epi16(_mm_unpacklo_epi8(low32(read32(p)), zero()), zero()); }
    static V widenPairs32(const uint8_t *p) { return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const V *>(p)), zero()); }
    static V first16(uint16_t x) { return low32(x); }
    template <int k>
    static V lane16(V v, uint16_t x) { return _mm_insert_epi16(v, static_cast<short>(x), k); }
    static V make32(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        return _mm_setr_epi32(static_cast<int>(a), static_cast<int>(b), static_cast<int>(c), static_cast<int>(d));
    }
    // The sums stay below 8161, so 16-bit lanes hold them.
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
    static V reverse16(V v) { return _mm_shuffle_epi32(_mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0x1B), 0x1B), 0x4E); }
    static V reverse32(V v) { return _mm_shuffle_epi32(v, 0x1B); }
};

// 8 bytes in the low half of a 16-byte vector: 4 pixels of 16 bits, 2 of 32.
// The upper half holds whatever the arithmetic leaves there and is never stored.
struct Sse2Half : Sse2 {
    static constexpr uint32_t kBytes = 8;
    static V load(const void *p) { return _mm_loadl_epi64(static_cast<const V *>(p)); }
    static void store(void *p, V v) { _mm_storel_epi64(static_cast<V *>(p), v); }
    static V widen8to16(const uint8_t *p) { return _mm_unpacklo_epi8(low32(read32(p)), zero()); }
    static V widen8to32(const uint8_t *p) { return _mm_unpacklo_epi16(_mm_unpacklo_epi8(low32(read16(p)), zero()), zero()); }
    static V widenPairs32(const uint8_t *p) { return _mm_unpacklo_epi16(low32(read32(p)), zero()); }
    static V reverse16(V v) { return _mm_shufflelo_epi16(v, 0x1B); }
    static V reverse32(V v) { return _mm_shuffle_epi32(v, 0xE1); }
};

}  // namespace
}  // namespace sprbank
