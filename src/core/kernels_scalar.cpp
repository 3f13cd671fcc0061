// The scalar reference rows: one pixel at a time through the reading forms and
// lane formulas of core/pixel.h. Every SIMD row must match these to the bit.
#include "core/kernels.h"

#include "core/copy_bytes.h"
#include "core/effect_pixel.h"
#include "core/load.h"
#include "core/pixel.h"

#include <bit>
#include <cstring>

namespace sprbank {
namespace scalar {

namespace {

inline uint16_t entry16(const uint8_t *palette, uint32_t index, uint32_t entryBytes) {
    return load16(palette, static_cast<size_t>(index) * entryBytes);
}

template <uint32_t kEntryBytes>
void copy16Indexed(uint16_t *dst, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) dst[k] = entry16(palette, colour[k], kEntryBytes);
}

// Colours stored in the line as they are drawn: bytes on little-endian hosts.
template <class Pixel>
void copyDirect(Pixel *dst, const uint8_t *colour, uint32_t n) {
    if constexpr (std::endian::native == std::endian::little) {
        copyColours(reinterpret_cast<uint8_t *>(dst), colour, sizeof(Pixel) * static_cast<size_t>(n),
                    [](uint8_t *d, const uint8_t *s, size_t bytes) { std::memcpy(d, s, bytes); });
    } else {
        for (uint32_t k = 0; k < n; ++k)
            dst[k] = sizeof(Pixel) == 2 ? load16(colour, 2 * static_cast<size_t>(k)) : load32(colour, 4 * static_cast<size_t>(k));
    }
}

template <uint32_t kEntryBytes>
void blend16Indexed(uint16_t *dst, const uint8_t *pairs, const uint8_t *palette, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k, pairs += 2)
        dst[k] = blend16(dst[k], entry16(palette, pairs[1], kEntryBytes), clampLevel(pairs[0]));
}

template <uint32_t kEntryBytes>
void halfCopy16Indexed(uint16_t *dst, const uint8_t *colour, const uint8_t *palette, uint32_t mask, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) dst[k] = halfMix16(entry16(palette, colour[k], kEntryBytes), dst[k], mask);
}

template <uint32_t kEntryBytes>
void halfBlend16Indexed(uint16_t *dst, const uint8_t *pairs, const uint8_t *palette, uint32_t mask, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k, pairs += 2)
        dst[k] = halfAttMix16(entry16(palette, pairs[1], kEntryBytes), mask, (clampLevel(pairs[0]) >> 1) << 8, dst[k]);
}

}  // namespace

void copy16Index2(uint16_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    copy16Indexed<2>(dst, colour, palette, n);
}
void copy16Index4(uint16_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    copy16Indexed<4>(dst, colour, palette, n);
}
void copy16Direct(uint16_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *, uint32_t n) {
    copyDirect(dst, colour, n);
}

void blend16Index2(uint16_t *dst, const uint8_t *alpha, const uint8_t *, const uint8_t *palette, uint32_t n) {
    blend16Indexed<2>(dst, alpha, palette, n);
}
void blend16Index4(uint16_t *dst, const uint8_t *alpha, const uint8_t *, const uint8_t *palette, uint32_t n) {
    blend16Indexed<4>(dst, alpha, palette, n);
}
void blend16Direct(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k)
        dst[k] = blend16(dst[k], load16(colour, 2 * static_cast<size_t>(k)), clampLevel(alpha[k]));
}

void shade16(uint16_t *dst, uint32_t level, uint32_t n) {
    const uint32_t row = clampLevel(level) << 8;
    for (uint32_t k = 0; k < n; ++k) dst[k] = att(row, dst[k]);
}
void half16(uint16_t *dst, uint32_t mask, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) dst[k] = sprbank::half16(dst[k], mask);
}

void copy32Index4(uint32_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) dst[k] = load32(palette, 4 * static_cast<size_t>(colour[k]));
}
void copy32Direct(uint32_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *, uint32_t n) {
    copyDirect(dst, colour, n);
}

void blend32Index4(uint32_t *dst, const uint8_t *alpha, const uint8_t *, const uint8_t *palette, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k, alpha += 2)
        dst[k] = blend32(dst[k], load32(palette, 4 * static_cast<size_t>(alpha[1])), clampLevel(alpha[0]));
}
void blend32Direct(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k)
        dst[k] = blend32(dst[k], load32(colour, 4 * static_cast<size_t>(k)), clampLevel(alpha[k]));
}

void shade32(uint32_t *dst, uint32_t level, uint32_t n) {
    const uint32_t l = clampLevel(level);
    for (uint32_t k = 0; k < n; ++k) dst[k] = sprbank::shade32(dst[k], l);
}
void half32(uint32_t *dst, uint32_t mask, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) dst[k] = sprbank::half32(dst[k], mask);
}

void halfCopy16Index2(uint16_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *palette, uint32_t mask,
                      uint32_t n) {
    halfCopy16Indexed<2>(dst, colour, palette, mask, n);
}
void halfCopy16Index4(uint16_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *palette, uint32_t mask,
                      uint32_t n) {
    halfCopy16Indexed<4>(dst, colour, palette, mask, n);
}
void halfBlend16Index2(uint16_t *dst, const uint8_t *alpha, const uint8_t *, const uint8_t *palette, uint32_t mask,
                       uint32_t n) {
    halfBlend16Indexed<2>(dst, alpha, palette, mask, n);
}
void halfBlend16Index4(uint16_t *dst, const uint8_t *alpha, const uint8_t *, const uint8_t *palette, uint32_t mask,
                       uint32_t n) {
    halfBlend16Indexed<4>(dst, alpha, palette, mask, n);
}
void halfCopy32Index4(uint32_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *palette, uint32_t mask,
                      uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) dst[k] = halfMix32(load32(palette, 4 * static_cast<size_t>(colour[k])), dst[k], mask);
}
void halfBlend32Index4(uint32_t *dst, const uint8_t *alpha, const uint8_t *, const uint8_t *palette, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k, alpha += 2)
        dst[k] = blend32(dst[k], load32(palette, 4 * static_cast<size_t>(alpha[1])), clampLevel(alpha[0]) >> 1);
}

}  // namespace scalar

// Declared extern in the header, so this constant has external linkage.
constexpr Kernels kScalarKernels{
    .name = "scalar",
    .copy16 = {.index2 = scalar::copy16Index2, .index4 = scalar::copy16Index4, .direct = scalar::copy16Direct},
    .blend16 = {.rgb565 = {.index2 = scalar::blend16Index2, .index4 = scalar::blend16Index4,
                           .direct = scalar::blend16Direct},
                .rgb555 = {.index2 = scalar::blend16Index2, .index4 = scalar::blend16Index4,
                           .direct = scalar::blend16Direct}},
    .shade16 = {.rgb565 = scalar::shade16, .rgb555 = scalar::shade16},
    .half16 = scalar::half16,
    .copy32 = {.index4 = scalar::copy32Index4, .direct = scalar::copy32Direct},
    .blend32 = {.index4 = scalar::blend32Index4, .direct = scalar::blend32Direct},
    .shade32 = scalar::shade32,
    .half32 = scalar::half32,
    .halfCopy16 = {.index2 = scalar::halfCopy16Index2, .index4 = scalar::halfCopy16Index4},
    .halfBlend16 = {.rgb565 = {.index2 = scalar::halfBlend16Index2, .index4 = scalar::halfBlend16Index4},
                    .rgb555 = {.index2 = scalar::halfBlend16Index2, .index4 = scalar::halfBlend16Index4}},
    .halfCopy32 = {.index4 = scalar::halfCopy32Index4},
    .halfBlend32 = {.index4 = scalar::halfBlend32Index4},
};

}  // namespace sprbank
