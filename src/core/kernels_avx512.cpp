// The AVX-512 table: the AVX2 table's rows, with the lookups of 2-byte
// palettes done by word permutes over the whole palette instead of one load
// and insert per pixel, at every vector width. Compiled with -mavx2
// -mavx512f -mavx512bw -mavx512vl and reached only through the table, once
// the processor (and the system, which must save the mask and 64-byte
// registers) has been checked.

// GCC 12 takes the undefined upper lanes its own headers use in the casts
// between 32-byte and 64-byte registers for uninitialised values.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "core/kernels.h"
#include "core/kernels_avx2.h"

namespace sprbank {
namespace {

// The 16-bit lanes of 32-byte and 16-byte vectors in a 64-byte register and
// back (the upper lanes undefined), and the lane-wise choices between two
// vectors that the permutes need, at the vector's own width.
SPRBANK_STEP __m512i wide(__m256i v) { return _mm512_castsi256_si512(v); }
SPRBANK_STEP __m512i wide(__m128i v) { return _mm512_castsi128_si512(v); }
template <class V>
SPRBANK_STEP V narrow(__m512i v) {
    if constexpr (sizeof(V) == 32) return _mm512_castsi512_si256(v);
    else return _mm512_castsi512_si128(v);
}
// Lane k of b where lane k of index has bit `bit`, of a elsewhere.
template <int kBit>
SPRBANK_STEP __m256i pick16(__m256i index, __m256i a, __m256i b) {
    return _mm256_mask_mov_epi16(a, _mm256_test_epi16_mask(index, _mm256_set1_epi16(kBit)), b);
}
template <int kBit>
SPRBANK_STEP __m128i pick16(__m128i index, __m128i a, __m128i b) {
    return _mm_mask_mov_epi16(a, _mm_test_epi16_mask(index, _mm_set1_epi16(kBit)), b);
}

// The trait B with its 16-bit lookups in 2-byte palettes done by permutes.
template <class B>
struct Permuting : B {
    using V = typename B::V;
    // The entries looked up by permutes: 4-byte ones would take twice the
    // permutes over twice the bytes, which the loads and inserts beat.
    template <uint32_t kEntryBytes>
    static constexpr bool kCheapLookups16 = kEntryBytes == 2;
    // The colours of the indices (0..255, one per 16-bit lane) into the 256
    // 2-byte entries of a palette: a permute of two 64-byte registers picks
    // from 64 entries by the index's low six bits, and its bits 6 and 7 pick
    // among the four permutes.
    SPRBANK_STEP static V permuteColours16(const uint8_t *palette, V index) {
        const __m512i i = wide(index);
        auto quarter = [&](int q) SPRBANK_ALWAYS_INLINE {
            const __m512i low = _mm512_loadu_si512(palette + 128 * q), high = _mm512_loadu_si512(palette + 128 * q + 64);
            return narrow<V>(_mm512_permutex2var_epi16(low, i, high));
        };
        const V first = pick16<64>(index, quarter(0), quarter(1));
        const V second = pick16<64>(index, quarter(2), quarter(3));
        return pick16<128>(index, first, second);
    }
    template <bool kReversed>
    SPRBANK_STEP static V inOrder16(V v) {
        return kReversed ? B::reverse16(v) : v;
    }
    template <uint32_t kEntryBytes, bool kReversed>
    SPRBANK_STEP static V lookup16(const uint8_t *palette, const uint8_t *index) {
        if constexpr (kCheapLookups16<kEntryBytes>)
            return inOrder16<kReversed>(permuteColours16(palette, B::widen8to16(index)));
        else
            return sprbank::lookup16<B, kEntryBytes, kReversed>(palette, index);
    }
    template <uint32_t kEntryBytes, bool kReversed>
    SPRBANK_STEP static V lookupPairs16(const uint8_t *palette, const uint8_t *pairs) {
        // (alpha, index) pairs: the index is each 16-bit lane's high byte.
        if constexpr (kCheapLookups16<kEntryBytes>)
            return inOrder16<kReversed>(permuteColours16(palette, B::template srli16<8>(B::load(pairs))));
        else
            return sprbank::lookupPairs16<B, kEntryBytes, kReversed>(palette, pairs);
    }
};

}  // namespace

// Declared extern in core/kernels.h, so this constant has external linkage.
constexpr Kernels kAvx512Kernels =
    Rows<Widths<Permuting<Avx2>, Permuting<Sse2Paired>, Sse2HalfPaired>>::table("avx512");

}  // namespace sprbank
