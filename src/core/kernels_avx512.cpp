// The AVX-512 table: the AVX2 table's 32-byte rows, with the lookups of
// 2-byte palettes done by word permutes over the whole palette instead of one
// load and insert per pixel, masked moves for rows shorter than a vector, and
// samples of a run picked by word permutes. Compiled with -mavx2 -mavx512f -mavx512bw
// -mavx512vl and reached only through the table, once the processor (and the
// system, which must save the mask and 64-byte registers) has been checked.

// GCC 12 takes the undefined upper lanes its own headers use in the casts
// between 32-byte and 64-byte registers for uninitialised values.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "core/kernels.h"
#include "core/kernels_avx2.h"

namespace sprbank {
namespace {

struct Avx512 : Avx2 {
    // The first n (0..15) 16-bit lanes, by masked moves: no byte beyond them
    // is read or written.
    static V loadFirst(const uint16_t *p, uint32_t n) { return _mm256_maskz_loadu_epi16(firstLanes(n), p); }
    static void storeFirst(uint16_t *p, V v, uint32_t n) { _mm256_mask_storeu_epi16(p, firstLanes(n), v); }
    static __mmask16 firstLanes(uint32_t n) { return static_cast<__mmask16>((1u << n) - 1); }
    // Sixteen samples at most two pixels apart lie within 32 pixels of the
    // first: a word permute of those 32 pixels (the run's only, by a masked
    // load) picks them.
    SPRBANK_STEP static V samples16(const uint8_t *colour, uint32_t length, uint32_t at, uint32_t step) {
        const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const __m512i positions = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(at & 0xFFFF)),
                                                   _mm512_mullo_epi32(lanes, _mm512_set1_epi32(static_cast<int>(step))));
        const __m256i pick = _mm512_cvtepi32_epi16(_mm512_srli_epi32(positions, 16));
        const uint32_t first = at >> 16, left = length - first;
        const __mmask32 inRun = left >= 32 ? ~__mmask32{0} : static_cast<__mmask32>((1u << left) - 1);
        const __m512i window = _mm512_maskz_loadu_epi16(inRun, colour + 2 * size_t{first});
        return _mm512_castsi512_si256(_mm512_permutexvar_epi16(_mm512_castsi256_si512(pick), window));
    }
    // The entries looked up by permutes: 4-byte ones would take twice the
    // permutes over twice the bytes, which the loads and inserts beat.
    template <uint32_t kEntryBytes>
    static constexpr bool kCheapLookups16 = kEntryBytes == 2;
    // The colours of 16 indices (0..255, one per 16-bit lane) into the 256
    // 2-byte entries of a palette: a permute of two 64-byte registers picks
    // from 64 entries by the index's low six bits, and its bits 6 and 7 pick
    // among the four permutes.
    SPRBANK_STEP static V permuteColours16(const uint8_t *palette, V index) {
        const __m512i i = _mm512_castsi256_si512(index);
        auto quarter = [&](int q) SPRBANK_ALWAYS_INLINE {
            const __m512i low = _mm512_loadu_si512(palette + 128 * q), high = _mm512_loadu_si512(palette + 128 * q + 64);
            return _mm512_castsi512_si256(_mm512_permutex2var_epi16(low, i, high));
        };
        const __mmask16 bit6 = _mm256_test_epi16_mask(index, _mm256_set1_epi16(64));
        const __mmask16 bit7 = _mm256_test_epi16_mask(index, _mm256_set1_epi16(128));
        const V first = _mm256_mask_mov_epi16(quarter(0), bit6, quarter(1));
        const V second = _mm256_mask_mov_epi16(quarter(2), bit6, quarter(3));
        return _mm256_mask_mov_epi16(first, bit7, second);
    }
    template <bool kReversed>
    SPRBANK_STEP static V inOrder16(V v) {
        return kReversed ? reverse16(v) : v;
    }
    template <uint32_t kEntryBytes, bool kReversed>
    SPRBANK_STEP static V lookup16(const uint8_t *palette, const uint8_t *index) {
        if constexpr (kCheapLookups16<kEntryBytes>)
            return inOrder16<kReversed>(permuteColours16(palette, _mm256_cvtepu8_epi16(Sse2::load(index))));
        else
            return Avx2::lookup16<kEntryBytes, kReversed>(palette, index);
    }
    template <uint32_t kEntryBytes, bool kReversed>
    SPRBANK_STEP static V lookupPairs16(const uint8_t *palette, const uint8_t *pairs) {
        // (alpha, index) pairs: the index is each 16-bit lane's high byte.
        if constexpr (kCheapLookups16<kEntryBytes>)
            return inOrder16<kReversed>(permuteColours16(palette, _mm256_srli_epi16(load(pairs), 8)));
        else
            return Avx2::lookupPairs16<kEntryBytes, kReversed>(palette, pairs);
    }
};

}  // namespace

// Declared extern in core/kernels.h, so this constant has external linkage.
constexpr Kernels kAvx512Kernels = Rows<Widths<Avx512, Sse2Paired, Sse2HalfPaired>>::table("avx512");

}  // namespace sprbank
