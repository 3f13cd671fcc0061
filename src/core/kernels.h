// Run kernels: the pixel loops of whole runs (copy, blend, shade) for every
// data layout and target depth, gathered in a table of row functions. Each has
// a scalar reference and may have SIMD versions; one table is chosen at
// initialisation and every table gives the same pixels to the bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sprbank {

// How the colours of a run are stored, which fixes every stride:
// - kIndex2 / kIndex4: index bytes into 2-byte / 4-byte palette entries. A copy
//   run's indices are consecutive; a blend run's are (alpha, index) pairs, so
//   its alphas and indices both step by 2 and `colour` is `alpha` + 1.
// - kDirect: colours in their own stream (2 bytes on 16-bit rows, 4 bytes on
//   4-byte rows); a blend run's alphas are consecutive bytes.
// 16-bit rows read the first two bytes of a 4-byte entry.
enum ColourLayout : uint8_t { kIndex2, kIndex4, kDirect };

// n pixels from dst on. alpha: the first alpha byte (blend rows only);
// colour: the first index or colour; palette: the bank's palette area.
using Row16 = void (*)(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                       uint32_t n);
using Row32 = void (*)(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                       uint32_t n);
// Shade rows: `arg` is the level (Att with one level on 16-bit rows, the
// per-byte level shade on 4-byte rows) or the halving mask.
using Shade16 = void (*)(uint16_t *dst, uint32_t arg, uint32_t n);
using Shade32 = void (*)(uint32_t *dst, uint32_t arg, uint32_t n);
// Half-opacity rows: as Row16 / Row32, their palette argument pointing at
// the palette and the halving mask together, so that a drawing at half
// opacity puts its runs straight through them.
struct HalfArguments {
    const uint8_t *palette = nullptr;
    uint32_t mask = 0;
};
inline const uint8_t *argumentsOf(const HalfArguments &a) {
    return static_cast<const uint8_t *>(static_cast<const void *>(&a));
}
inline const HalfArguments &halfArguments(const uint8_t *arguments) {
    return *static_cast<const HalfArguments *>(static_cast<const void *>(arguments));
}
using HalfRow16 = Row16;
using HalfRow32 = Row32;
// Graded-opacity rows: as Row16 / Row32, with the level (above 31 read as 31).
using GradedRow16 = void (*)(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                             uint32_t level, uint32_t n);
using GradedRow32 = void (*)(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette,
                             uint32_t level, uint32_t n);

// Sampling rows of drawing at a size: n elements of kSize bytes (1, 2 or 4)
// into out, element k the one of src at the 16.16 position at + k * step
// (whole part in elements; every position below 2^32). They read no byte
// outside the elements from the first sampled one to the last.
using SampleRow = void (*)(uint8_t *out, const uint8_t *src, uint32_t at, uint32_t step, uint32_t n);
struct SampleRows {
    SampleRow bytes1 = nullptr, bytes2 = nullptr, bytes4 = nullptr;
    constexpr SampleRow operator[](uint32_t size) const { return size == 1 ? bytes1 : size == 2 ? bytes2 : bytes4; }
};
// The bytes past a run's end that rows over gathered data (gatheredCopy16,
// gatheredBlend16) may read: at least the widest vector of any table.
inline constexpr uint32_t kGatherPadding = 64;

// Graded copies of samples of a copy run drawn at a size: dst[k] as the
// graded copy rows give it for P the colour of pixel (at + k * step) >> 16 of
// the run (16.16 positions, every sample inside the run's `length` pixels,
// step at most kMaxSampledStep). 16-bit rows read stored colours, 4-byte rows
// stored colours or indices into `palette`. Nothing outside the run is read.
using SampledRow16 = void (*)(uint16_t *dst, const uint8_t *colour, const uint8_t *palette, uint32_t length,
                              uint32_t at, uint32_t step, uint32_t level, uint32_t n);
using SampledRow32 = void (*)(uint32_t *dst, const uint8_t *colour, const uint8_t *palette, uint32_t length,
                              uint32_t at, uint32_t step, uint32_t level, uint32_t n);
inline constexpr uint32_t kMaxSampledStep = 2u << 16;

// 16-bit layouts whose attenuation may be computed rather than read from the
// tables: rows for the other layout would differ.
enum Layout16 : uint8_t { k565, k555 };

// Lightening and shadow rows: the destination's red, green and blue moved by
// three amounts 0..31, packed as red | green << 8 | blue << 16; blend rows
// move them by Adj(amount, a) for each pixel's alpha a (above 31 read as 31),
// reading alphas one byte apart (direct) or the first byte of each
// (alpha, index) pair. 16-bit rows compute Eff through `table`, a lightening
// or shadow table; the SIMD rows of a layout compute it as the table of that
// layout holds it and leave `table` unread. 4-byte rows raise or lower blue,
// green and red by eight times the amounts with byte saturation, keeping the
// fourth byte, and read no table.
using LightRow16 = void (*)(uint16_t *dst, const uint8_t *alpha, const uint32_t *table, uint32_t amounts, uint32_t n);
using LightRow32 = void (*)(uint32_t *dst, const uint8_t *alpha, const uint32_t *table, uint32_t amounts, uint32_t n);

// The rows of lightening or of shadow on one depth: copy runs, which read
// neither alphas nor colours, and blend runs of each alpha layout in both
// directions.
template <class Row>
struct LightRows {
    Row copy = nullptr;
    Row blendPairs = nullptr, blendDirect = nullptr;
    Row blendPairsReversed = nullptr, blendDirectReversed = nullptr;
};

// The rows of one operation, one per colour layout; a layout the operation
// does not serve stays null. Named members, so that a table's initialiser
// names every row it sets.
template <class Row>
struct LayoutRows {
    Row index2 = nullptr, index4 = nullptr, direct = nullptr;
    constexpr Row operator[](ColourLayout l) const { return l == kIndex2 ? index2 : l == kIndex4 ? index4 : direct; }
};

// The rows of one operation, one per 16-bit layout.
template <class Row>
struct Layout16Rows {
    Row rgb565 = nullptr, rgb555 = nullptr;
    constexpr const Row &operator[](Layout16 l) const { return l == k565 ? rgb565 : rgb555; }
};

struct Kernels {
    const char *name = nullptr;
    // 16-bit targets. copy16: P. blend16: P + Att(a, D), alphas above 31 read
    // as 31. shade16: Att(l, D). half16: Half(D).
    LayoutRows<Row16> copy16;
    Layout16Rows<LayoutRows<Row16>> blend16;
    Layout16Rows<Shade16> shade16;
    Shade16 half16 = nullptr;
    // 4-byte targets (no index2 rows). copy32: P. blend32: per byte
    // (D * (32 - a) + P * a) >> 5. shade32: per byte (D * (31 - l)) >> 5.
    // half32: Half(D) on the whole value.
    LayoutRows<Row32> copy32;
    LayoutRows<Row32> blend32;
    // mix32: blend32 over alphas of 0..32, where 32 writes P: a copy run and
    // the blend runs beside it drawn as one run. Alphas above 32 read as 32.
    LayoutRows<Row32> mix32;
    Shade32 shade32 = nullptr;
    Shade32 half32 = nullptr;
    // Half opacity (no index2 rows on 4-byte targets). halfCopy: Half(P) +
    // Half(D), on the whole value on 4-byte targets. halfBlend16: Half(P) +
    // Att(min(a, 31) >> 1, D); halfBlend32: blend32 with min(a, 31) >> 1.
    LayoutRows<HalfRow16> halfCopy16;
    Layout16Rows<LayoutRows<HalfRow16>> halfBlend16;
    LayoutRows<HalfRow32> halfCopy32;
    LayoutRows<Row32> halfBlend32;
    // Graded opacity at level L (no index2 rows on 4-byte targets), with
    // Adj(L, a) = min(a, 31) * L / 31 rounded down. gradedCopy16:
    // Att(31 - L, P) + Att(L, D); gradedBlend16: Att(31 - L, P) +
    // Att(Adj(L, a), D). gradedCopy32 and gradedBlend32: blend32 with L and
    // with Adj(L, a).
    Layout16Rows<LayoutRows<GradedRow16>> gradedCopy16;
    Layout16Rows<LayoutRows<GradedRow16>> gradedBlend16;
    LayoutRows<GradedRow32> gradedCopy32;
    LayoutRows<GradedRow32> gradedBlend32;
    // The two graded 16-bit rows over a palette already scaled by L, 2-byte
    // entries holding Att(31 - L, P), indices as the index2 rows read them:
    // P + Att(L, D) and P + Att(Adj(L, a), D).
    Layout16Rows<GradedRow16> scaledCopy16, scaledBlend16;
    // The graded 16-bit rows of stored colours again, for colours and alphas
    // gathered into buffers that may be read kGatherPadding bytes past the
    // run's end (drawing at a size gathers its samples so): where a table can
    // write part of a vector, runs shorter than a vector take one step.
    Layout16Rows<GradedRow16> gatheredCopy16, gatheredBlend16;
    // Graded copies sampled from the run itself, with no gathering: stored
    // 16-bit colours, and on 4-byte targets indices into 4-byte entries or
    // stored colours. Null in tables whose vectors cannot pick samples, whose
    // drawing gathers them instead; the scalar table holds the reference.
    Layout16Rows<SampledRow16> sampledCopy16;
    LayoutRows<SampledRow32> sampledCopy32;
    // Lightening and shadow. The 16-bit rows of each layout serve tables
    // built for that layout (the scalar rows read any table).
    Layout16Rows<LightRows<LightRow16>> lighten16, shadow16;
    LightRows<LightRow32> lighten32, shadow32;
    // Mirrored runs: the copy and blend rows again, reading the run from its
    // last pixel backwards (dst[k] gets the colour, alpha and index of pixel
    // n - 1 - k). The shade rows need no such twins.
    LayoutRows<Row16> copy16Reversed;
    Layout16Rows<LayoutRows<Row16>> blend16Reversed;
    LayoutRows<Row32> copy32Reversed;
    LayoutRows<Row32> blend32Reversed;
    LayoutRows<HalfRow16> halfCopy16Reversed;
    Layout16Rows<LayoutRows<HalfRow16>> halfBlend16Reversed;
    LayoutRows<HalfRow32> halfCopy32Reversed;
    LayoutRows<Row32> halfBlend32Reversed;
    Layout16Rows<LayoutRows<GradedRow16>> gradedCopy16Reversed;
    Layout16Rows<LayoutRows<GradedRow16>> gradedBlend16Reversed;
    LayoutRows<GradedRow32> gradedCopy32Reversed;
    LayoutRows<GradedRow32> gradedBlend32Reversed;
    // The sampled pixels' data of runs drawn at a size.
    SampleRows sample;
    // Whether the 16-bit rows look colours up in 2-byte entries much faster
    // than in 4-byte ones: drawing a large sprite at its own size (plainly,
    // at half or graded transparency) then copies the working colours of a
    // 4-byte palette into 2-byte entries once and draws with the index2 rows.
    bool narrowsPalettes16 = false;
};

// The scalar reference, built on every platform.
extern const Kernels kScalarKernels;
inline const Kernels &scalarKernels() { return kScalarKernels; }
// The SIMD tables, each defined in its kernels_<isa>.cpp where the build has
// that file (SPRBANK_HAVE_<ISA>). Their files hold nothing else with external
// linkage: no code built for an instruction set runs before supportedKernels
// has found that the processor has it.
extern const Kernels kSse2Kernels, kAvx2Kernels, kAvx512Kernels, kNeonKernels, kSimd128Kernels;

// The tables this build has and this processor runs, best first, the scalar
// reference last.
struct KernelList {
    static constexpr uint32_t kMax = 5;  // four SIMD tables at most, and the reference
    const Kernels *tables[kMax] = {};
    uint32_t count = 0;
    const Kernels *const *begin() const { return tables; }
    const Kernels *const *end() const { return tables + count; }
};
KernelList supportedKernels();

// The first supported table whose name is not in `disabled`, a
// comma-separated list of names such as "avx512,avx2" (null for none). The
// scalar reference is never disabled.
const Kernels &pickKernels(const char *disabled);

// The table drawing uses, picked once: pickKernels of SPRBANK_DISABLE in the
// environment, or the scalar reference when SPRBANK_FORCE_SCALAR=1 is set (so
// a whole test run can exercise one table, or the reference).
const Kernels &chooseKernels();

namespace scalar {
// The reference rows, also used by the SIMD rows for their last few pixels.
// kReversed: the run read from its last pixel backwards (dst[k] from pixel
// n - 1 - k), for runs drawn mirrored.
template <bool kReversed = false>
void copy16Index2(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n);
template <bool kReversed = false>
void copy16Index4(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n);
template <bool kReversed = false>
void copy16Direct(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n);
template <bool kReversed = false>
void blend16Index2(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n);
template <bool kReversed = false>
void blend16Index4(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n);
template <bool kReversed = false>
void blend16Direct(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n);
void shade16(uint16_t *dst, uint32_t level, uint32_t n);
void half16(uint16_t *dst, uint32_t mask, uint32_t n);
template <bool kReversed = false>
void copy32Index4(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n);
template <bool kReversed = false>
void copy32Direct(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n);
template <bool kReversed = false>
void blend32Index4(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n);
template <bool kReversed = false>
void blend32Direct(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n);
void mix32Index4(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n);
void mix32Direct(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n);
// The sampling row's loop, also inlined by callers for a few samples, which
// cost less than a call.
template <uint32_t kSize>
inline void sampleInline(uint8_t *out, const uint8_t *src, uint32_t at, uint32_t step, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k, at += step) std::memcpy(out + size_t{kSize} * k, src + size_t{kSize} * (at >> 16), kSize);
}
template <uint32_t kSize>
void sample(uint8_t *out, const uint8_t *src, uint32_t at, uint32_t step, uint32_t n);
void shade32(uint32_t *dst, uint32_t level, uint32_t n);
void half32(uint32_t *dst, uint32_t mask, uint32_t n);
template <bool kReversed = false>
void halfCopy16Index2(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *arguments, uint32_t n);
template <bool kReversed = false>
void halfCopy16Index4(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *arguments, uint32_t n);
template <bool kReversed = false>
void halfCopy16Direct(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *arguments, uint32_t n);
template <bool kReversed = false>
void halfBlend16Index2(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *arguments,
                       uint32_t n);
template <bool kReversed = false>
void halfBlend16Index4(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *arguments,
                       uint32_t n);
template <bool kReversed = false>
void halfBlend16Direct(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *arguments,
                       uint32_t n);
template <bool kReversed = false>
void halfCopy32Index4(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *arguments, uint32_t n);
template <bool kReversed = false>
void halfCopy32Direct(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *arguments, uint32_t n);
template <bool kReversed = false>
void halfBlend32Index4(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *arguments,
                       uint32_t n);
template <bool kReversed = false>
void halfBlend32Direct(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *arguments,
                       uint32_t n);
// The graded rows of stored colours (kEntryBytes 0) or of indices into
// entries of kEntryBytes; on 4-byte rows of stored colours or of indices
// (kIndexed). kScaled: the entries already hold Att(31 - L, P), taken as they
// stand.
template <uint32_t kEntryBytes, bool kReversed, bool kScaled = false>
void gradedCopy16(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t level,
                  uint32_t n);
void sampledCopy16(uint16_t *dst, const uint8_t *colour, const uint8_t *palette, uint32_t length, uint32_t at,
                   uint32_t step, uint32_t level, uint32_t n);
template <bool kIndexed>
void sampledCopy32(uint32_t *dst, const uint8_t *colour, const uint8_t *palette, uint32_t length, uint32_t at,
                   uint32_t step, uint32_t level, uint32_t n);
template <uint32_t kEntryBytes, bool kReversed, bool kScaled = false>
void gradedBlend16(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t level,
                   uint32_t n);
template <bool kIndexed, bool kReversed>
void gradedCopy32(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t level,
                  uint32_t n);
template <bool kIndexed, bool kReversed>
void gradedBlend32(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t level,
                   uint32_t n);
// Lightening (kLighten) and shadow rows; blend rows read alphas kStride
// bytes apart.
template <bool kLighten>
void lightCopy16(uint16_t *dst, const uint8_t *alpha, const uint32_t *table, uint32_t amounts, uint32_t n);
template <bool kLighten, uint32_t kStride, bool kReversed>
void lightBlend16(uint16_t *dst, const uint8_t *alpha, const uint32_t *table, uint32_t amounts, uint32_t n);
template <bool kLighten>
void lightCopy32(uint32_t *dst, const uint8_t *alpha, const uint32_t *table, uint32_t amounts, uint32_t n);
template <bool kLighten, uint32_t kStride, bool kReversed>
void lightBlend32(uint32_t *dst, const uint8_t *alpha, const uint32_t *table, uint32_t amounts, uint32_t n);
// The reference rows of lightening or shadow on each depth; the 16-bit ones
// read whatever table they are given, so one set serves both layouts.
template <bool kLighten>
inline constexpr LightRows<LightRow16> kLight16{.copy = lightCopy16<kLighten>,
                                                .blendPairs = lightBlend16<kLighten, 2, false>,
                                                .blendDirect = lightBlend16<kLighten, 1, false>,
                                                .blendPairsReversed = lightBlend16<kLighten, 2, true>,
                                                .blendDirectReversed = lightBlend16<kLighten, 1, true>};
template <bool kLighten>
inline constexpr LightRows<LightRow32> kLight32{.copy = lightCopy32<kLighten>,
                                                .blendPairs = lightBlend32<kLighten, 2, false>,
                                                .blendDirect = lightBlend32<kLighten, 1, false>,
                                                .blendPairsReversed = lightBlend32<kLighten, 2, true>,
                                                .blendDirectReversed = lightBlend32<kLighten, 1, true>};
}  // namespace scalar

}  // namespace sprbank
