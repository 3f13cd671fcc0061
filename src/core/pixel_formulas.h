// Pixel formulas that read no table and no library state: the halving of
// both depths and the 4-byte lane formulas. Code that only models the drawing
// arithmetic (the authoring side) includes this alone.
#pragma once

#include <cstdint>

namespace sprbank {

// Alpha and level values index 32-row tables; anything above 31 is read as 31.
constexpr uint32_t clampLevel(uint32_t v) { return v > 31 ? 31 : v; }

// clampLevel on each of the four bytes of w, for code without byte-wise SIMD:
// a byte is above 31 when one of its bits 5-7 is set. Those bits, moved down
// one place and added to 0x70, set the byte's top bit exactly then, without a
// carry into the next byte; the top bits become whole-byte masks.
constexpr uint32_t clampLevels4(uint32_t w) {
    const uint32_t above = (((w >> 1) & 0x70707070u) + 0x70707070u) & 0x80808080u;
    const uint32_t mask = (above - (above >> 7)) | above;
    return (w & ~mask) | (0x1F1F1F1Fu & mask);
}

// Half(X): every channel halved, rounded down, no bit crossing channels.
constexpr uint16_t half16(uint32_t x, uint32_t mask) { return static_cast<uint16_t>((x & mask) >> 1); }
constexpr uint32_t half32(uint32_t x, uint32_t mask) { return (x & mask) >> 1; }

// 4-byte pixels: the four bytes are four lanes. Blend and shade results never
// exceed 8160 per lane, so two lanes share a 32-bit word without carrying.
inline constexpr uint32_t kEvenLanes = 0x00FF00FFu;

// Per byte (D * (32 - a) + P * a) >> 5, a in 0..31.
constexpr uint32_t blend32(uint32_t d, uint32_t p, uint32_t a) {
    const uint32_t keep = 32 - a;
    const uint32_t even = (((d & kEvenLanes) * keep + (p & kEvenLanes) * a) >> 5) & kEvenLanes;
    const uint32_t odd = ((((d >> 8) & kEvenLanes) * keep + ((p >> 8) & kEvenLanes) * a) >> 5) & kEvenLanes;
    return even | (odd << 8);
}

// Per byte (D * (31 - l)) >> 5, l in 0..31.
constexpr uint32_t shade32(uint32_t d, uint32_t l) {
    const uint32_t keep = l ^ 31;
    const uint32_t even = (((d & kEvenLanes) * keep) >> 5) & kEvenLanes;
    const uint32_t odd = ((((d >> 8) & kEvenLanes) * keep) >> 5) & kEvenLanes;
    return even | (odd << 8);
}

}  // namespace sprbank
