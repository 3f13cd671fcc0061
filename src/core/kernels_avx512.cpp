// The AVX-512 table: the AVX2 table's 32-byte rows, with the lookups of
// 2-byte palettes done by word permutes over the whole palette instead of one
// load and insert per pixel, the samples of a run picked by permutes, and
// masked moves for rows shorter than a vector. Compiled with -mavx2 -mavx512f
// -mavx512bw -mavx512vl and reached only through the table, once the processor
// (and the system, which must save the mask and 64-byte registers) has been
// checked.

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
    // The first n lanes (below the lane count), by masked moves: no byte
    // beyond them is read or written.
    static V loadFirst(const uint16_t *p, uint32_t n) { return _mm256_maskz_loadu_epi16(mask16(n), p); }
    static void storeFirst(uint16_t *p, V v, uint32_t n) { _mm256_mask_storeu_epi16(p, mask16(n), v); }
    static V loadFirst(const uint32_t *p, uint32_t n) { return _mm256_maskz_loadu_epi32(mask8(n), p); }
    static void storeFirst(uint32_t *p, V v, uint32_t n) { _mm256_mask_storeu_epi32(p, mask8(n), v); }
    static uint32_t firstLanes(uint32_t n) { return n >= 32 ? ~0u : (1u << n) - 1; }
    static __mmask16 mask16(uint32_t n) { return static_cast<__mmask16>(firstLanes(n)); }
    static __mmask8 mask8(uint32_t n) { return static_cast<__mmask8>(firstLanes(n)); }

    // Samples at most two pixels apart: 16 lie within 32 pixels of the
    // first, 8 within 16. Their pixels' places in that window (the run's part
    // of it read by a masked load), one per 32-bit lane: lane k at
    // at + k * step. A permute of the window picks them.
    SPRBANK_STEP static __m512i windowPlaces(uint32_t at, uint32_t step) {
        const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const __m512i steps = _mm512_mullo_epi32(lanes, _mm512_set1_epi32(static_cast<int>(step)));
        return _mm512_srli_epi32(_mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(at & 0xFFFF)), steps), 16);
    }
    // How many of the window's pixels lie in the run.
    SPRBANK_STEP static uint32_t inRun(uint32_t length, uint32_t at) { return length - (at >> 16); }
    SPRBANK_STEP static V samples16(const uint8_t *colour, uint32_t length, uint32_t at, uint32_t step) {
        const __m512i window = _mm512_maskz_loadu_epi16(firstLanes(inRun(length, at)), colour + 2 * size_t{at >> 16});
        const __m512i pick = _mm512_castsi256_si512(_mm512_cvtepi32_epi16(windowPlaces(at, step)));
        return _mm512_castsi512_si256(_mm512_permutexvar_epi16(pick, window));
    }
    SPRBANK_STEP static V samples32(const uint8_t *colour, uint32_t length, uint32_t at, uint32_t step) {
        const __m512i window = _mm512_maskz_loadu_epi32(mask16(inRun(length, at)), colour + 4 * size_t{at >> 16});
        return _mm512_castsi512_si256(_mm512_permutexvar_epi32(windowPlaces(at, step), window));
    }
    // The indices picked as 4-byte colours are, then looked up one by one.
    SPRBANK_STEP static V indexedSamples32(const uint8_t *colour, const uint8_t *palette, uint32_t length, uint32_t at,
                                           uint32_t step) {
        const __m128i bytes = _mm_maskz_loadu_epi8(mask16(inRun(length, at)), colour + (at >> 16));
        const __m512i indices = _mm512_permutexvar_epi32(windowPlaces(at, step), _mm512_cvtepu8_epi32(bytes));
        const __m128i picked = _mm512_cvtepi32_epi8(indices);
        const PickedIndices i{static_cast<uint32_t>(_mm_cvtsi128_si32(picked)),
                              static_cast<uint32_t>(_mm_extract_epi32(picked, 1))};
        return join(insertColours32<0, false>(palette, i), insertColours32<4, false>(palette, i));
    }
    // Eight index bytes held in two 32-bit words (32-bit x86 has no 64-bit
    // moves out of vectors), read as IndexBytes reads them.
    struct PickedIndices {
        uint32_t low, high;
        SPRBANK_STEP size_t operator[](int k) const {
            return static_cast<size_t>(((k < 4 ? low : high) >> (8 * (k % 4))) & 0xFF);
        }
    };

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
        // Bits 6 and 7 moved up to each lane's sign bit, which picks.
        const __mmask16 bit6 = _mm256_movepi16_mask(_mm256_slli_epi16(index, 9));
        const __mmask16 bit7 = _mm256_movepi16_mask(_mm256_slli_epi16(index, 8));
        const V first = _mm256_mask_mov_epi16(quarter(0), bit6, quarter(1));
        const V second = _mm256_mask_mov_epi16(quarter(2), bit6, quarter(3));
        return _mm256_mask_mov_epi16(first, bit7, second);
    }
    // Rows read backwards 64 bytes a step (Zen 5 and later run 64-byte
    // vectors at the speed of 32-byte ones): colours(from, lanes, order)
    // gives the colours of the step's pixels from `from` on, the first
    // kLanes of them read or, for a run shorter than a step, only those in
    // the mask `lanes`; lane k takes pixel order[k] of them. Each step is
    // turned round by its order, the last overlapping the one before; a
    // short run takes one masked step, which writes only the run's pixels.
    template <class Pixel, class Colours>
    SPRBANK_STEP static void stepsReversed(Pixel *dst, uint32_t n, Colours colours) {
        constexpr bool kWords = sizeof(Pixel) == 2;
        constexpr uint32_t kLanes = 64 / sizeof(Pixel);
        const __m512i turn = kWords ? _mm512_set_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                                                       19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31)
                                    : _mm512_set_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        constexpr uint32_t kAll = kWords ? ~0u : 0xFFFFu;
        if (n < kLanes) {
            // Lane k takes pixel n - 1 - k: the turned order moved down by the
            // lanes the run lacks.
            const int missing = static_cast<int>(kLanes - n);
            const uint32_t lanes = (1u << n) - 1;
            if constexpr (kWords) {
                const __m512i order = _mm512_sub_epi16(turn, _mm512_set1_epi16(static_cast<short>(missing)));
                _mm512_mask_storeu_epi16(dst, lanes, colours(0u, lanes, order));
            } else {
                const __m512i order = _mm512_sub_epi32(turn, _mm512_set1_epi32(missing));
                _mm512_mask_storeu_epi32(dst, static_cast<__mmask16>(lanes), colours(0u, lanes, order));
            }
            return;
        }
        const __m512i last = colours(0u, kAll, turn);
        for (uint32_t k = 0; k + kLanes <= n; k += kLanes) _mm512_storeu_si512(dst + k, colours(n - k - kLanes, kAll, turn));
        _mm512_storeu_si512(dst + n - kLanes, last);
    }
    // Stored colours, the words or dwords of a step permuted.
    template <class Pixel>
    static void copyReversed(Pixel *dst, const uint8_t *colour, uint32_t n) {
        stepsReversed(dst, n, [colour](uint32_t from, uint32_t lanes, __m512i order) SPRBANK_ALWAYS_INLINE {
            const uint8_t *p = colour + sizeof(Pixel) * size_t{from};
            if constexpr (sizeof(Pixel) == 2) return _mm512_permutexvar_epi16(order, _mm512_maskz_loadu_epi16(lanes, p));
            else return _mm512_permutexvar_epi32(order, _mm512_maskz_loadu_epi32(static_cast<__mmask16>(lanes), p));
        });
    }
    // Indices into 2-byte entries: 32 of them widened, turned and looked up
    // by permutes over the whole palette, as permuteColours16 does for 16.
    static void copyReversedIndex2(uint16_t *dst, const uint8_t *index, const uint8_t *palette, uint32_t n) {
        stepsReversed(dst, n, [index, palette](uint32_t from, uint32_t lanes, __m512i order) SPRBANK_ALWAYS_INLINE {
            const __m512i i = _mm512_permutexvar_epi16(order, _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(lanes, index + from)));
            auto quarter = [&](int q) SPRBANK_ALWAYS_INLINE {
                return _mm512_permutex2var_epi16(_mm512_loadu_si512(palette + 128 * q), i, _mm512_loadu_si512(palette + 128 * q + 64));
            };
            const __mmask32 bit6 = _mm512_test_epi16_mask(i, _mm512_set1_epi16(64));
            const __mmask32 bit7 = _mm512_test_epi16_mask(i, _mm512_set1_epi16(128));
            const __m512i first = _mm512_mask_mov_epi16(quarter(0), bit6, quarter(1));
            const __m512i second = _mm512_mask_mov_epi16(quarter(2), bit6, quarter(3));
            return _mm512_mask_mov_epi16(first, bit7, second);
        });
    }

    // The entries of the first n (below 8) indices or pairs of a run, by a
    // masked load of them: the lanes from n on look up index 0.
    SPRBANK_STEP static V firstIndices32(const uint8_t *palette, const uint8_t *index, uint32_t n) {
        const __m128i bytes = _mm_maskz_loadu_epi8(mask16(n), index);
        const PickedIndices i{static_cast<uint32_t>(_mm_cvtsi128_si32(bytes)),
                              static_cast<uint32_t>(_mm_extract_epi32(bytes, 1))};
        return join(insertColours32<0, false>(palette, i), insertColours32<4, false>(palette, i));
    }
    // A short step's alphas and colours, in 32-bit or 16-bit lanes.
    struct BlendData32 {
        V alpha, colour;
    };
    SPRBANK_STEP static BlendData32 firstPairs32(const uint8_t *palette, const uint8_t *pairs, uint32_t n) {
        const __m128i v = _mm_maskz_loadu_epi16(mask8(n), pairs);
        const __m128i indices = _mm_srli_epi16(v, 8);
        const __m128i packed = _mm_packus_epi16(indices, indices);
        const PickedIndices i{static_cast<uint32_t>(_mm_cvtsi128_si32(packed)),
                              static_cast<uint32_t>(_mm_extract_epi32(packed, 1))};
        return {_mm256_and_si256(_mm256_cvtepu16_epi32(v), set32(0xFF)),
                join(insertColours32<0, false>(palette, i), insertColours32<4, false>(palette, i))};
    }

    // The 2-byte entries of the first n (below 16) indices or pairs, by a
    // masked load and the permutes.
    template <uint32_t kEntryBytes>
        requires(kCheapLookups16<kEntryBytes>)
    SPRBANK_STEP static V firstIndices16(const uint8_t *palette, const uint8_t *index, uint32_t n) {
        return permuteColours16(palette, _mm256_cvtepu8_epi16(_mm_maskz_loadu_epi8(mask16(n), index)));
    }
    template <uint32_t kEntryBytes>
        requires(kCheapLookups16<kEntryBytes>)
    SPRBANK_STEP static BlendData32 firstPairs16(const uint8_t *palette, const uint8_t *pairs, uint32_t n) {
        const V v = _mm256_maskz_loadu_epi16(mask16(n), pairs);
        return {_mm256_and_si256(v, set16(0xFF)), permuteColours16(palette, _mm256_srli_epi16(v, 8))};
    }

    // The alphas and stored colours of the first n pixels of a blend run
    // shorter than a vector, by masked loads. (On 16-bit targets the mix
    // rows of joined runs draw more of the short runs of stored colours, and
    // such a step costs them more than it saves the rest.)
    SPRBANK_STEP static BlendData32 firstDirect32(const uint8_t *alpha, const uint8_t *colour, uint32_t n) {
        return {_mm256_cvtepu8_epi32(_mm_maskz_loadu_epi8(mask16(n), alpha)), _mm256_maskz_loadu_epi32(mask8(n), colour)};
    }

    // One word permute turns 16 words round, where AVX2 takes two shuffles.
    static V reverse16(V v) {
        return _mm256_permutexvar_epi16(_mm256_setr_epi16(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0), v);
    }
    // Read backwards, the indices are turned round before the permutes
    // rather than the colours after them: indices widen into turned lanes in
    // one shuffle, and a blend step's pairs are turned once for both its
    // alphas and its indices.
    template <uint32_t kEntryBytes, bool kReversed>
    SPRBANK_STEP static V lookup16(const uint8_t *palette, const uint8_t *index) {
        if constexpr (kCheapLookups16<kEntryBytes>)
            return permuteColours16(palette, kReversed ? widenReversed8to16(index) : widen8to16(index));
        else
            return Avx2::lookup16<kEntryBytes, kReversed>(palette, index);
    }
    template <uint32_t kEntryBytes, bool kReversed>
    SPRBANK_STEP static V lookupPairs16(const uint8_t *palette, const uint8_t *pairs) {
        // (alpha, index) pairs: the index is each 16-bit lane's high byte.
        if constexpr (kCheapLookups16<kEntryBytes>)
            return permuteColours16(palette, _mm256_srli_epi16(kReversed ? reverse16(load(pairs)) : load(pairs), 8));
        else
            return Avx2::lookupPairs16<kEntryBytes, kReversed>(palette, pairs);
    }

    // Samples of runs drawn at a size, 16 at a time: the 64 bytes from the
    // first sample's element on hold all 16 when the step is short enough,
    // and permutes pick them out (bytes by their word, shifted down when they
    // are its high byte). The load is masked to the bytes up to the last
    // sample's element: nothing beyond it is read.
    static constexpr uint32_t kSamples = 16;
    template <uint32_t kSize>
    static bool samplesInWindow(uint32_t step) {
        return (0xFFFF + uint64_t{kSamples - 1} * step) >> 16 < 64 / kSize;
    }
    static __m512i sampleOffsets(uint32_t step) {
        const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        return _mm512_mullo_epi32(lanes, _mm512_set1_epi32(static_cast<int>(step)));
    }
    template <uint32_t kSize>
    SPRBANK_STEP static void putSamples(uint8_t *out, const uint8_t *src, uint32_t at, uint32_t step, __m512i offsets,
                                        uint32_t m) {
        const uint32_t fraction = at & 0xFFFF;
        const __m512i element = _mm512_srli_epi32(_mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(fraction)), offsets), 16);
        const uint32_t bytes = ((fraction + (m - 1) * step) >> 16) * kSize + kSize;
        const __m512i window = _mm512_maskz_loadu_epi8(bytes >= 64 ? ~__mmask64{0} : (__mmask64{1} << bytes) - 1,
                                                       src + size_t{kSize} * (at >> 16));
        const auto lanes = static_cast<__mmask16>((1u << m) - 1);
        if constexpr (kSize == 4) {
            _mm512_mask_storeu_epi32(out, lanes, _mm512_permutexvar_epi32(element, window));
        } else if constexpr (kSize == 2) {
            const __m512i words = _mm512_zextsi256_si512(_mm512_cvtepi32_epi16(element));
            _mm256_mask_storeu_epi16(out, lanes, _mm512_castsi512_si256(_mm512_permutexvar_epi16(words, window)));
        } else {
            const __m256i byte = _mm512_cvtepi32_epi16(element);
            const __m512i words = _mm512_zextsi256_si512(_mm256_srli_epi16(byte, 1));
            const __m256i picked = _mm512_castsi512_si256(_mm512_permutexvar_epi16(words, window));
            const __m256i shifted = _mm256_srlv_epi16(picked, _mm256_slli_epi16(_mm256_and_si256(byte, _mm256_set1_epi16(1)), 3));
            _mm_mask_storeu_epi8(out, lanes, _mm256_cvtepi16_epi8(shifted));
        }
    }
};

}  // namespace

// Declared extern in core/kernels.h, so this constant has external linkage.
constexpr Kernels kAvx512Kernels = Rows<Widths<Avx512, Sse2Paired, Sse2HalfPaired>>::table("avx512");

}  // namespace sprbank
