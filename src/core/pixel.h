// Colour arithmetic shared by every writer: the 16-bit reading forms over the
// mixing tables and the 4-byte lane formulas. Writers call these and never
// re-derive a formula.
#pragma once

#include "core/state.h"

#include <cstdint>

namespace sprbank {

// Alpha and level values index 32-row tables; anything above 31 is read as 31.
inline uint32_t clampLevel(uint32_t v) { return v > 31 ? 31 : v; }

// Att(v, X): X with every channel scaled by (31 - v) / 32. row is v << 8.
inline uint16_t att(uint32_t row, uint32_t x) {
    return static_cast<uint16_t>(gState.TabTrsLo[row | (x & 0xFF)] + gState.TabTrsHi[row | ((x >> 8) & 0xFF)]);
}

// A blend pixel on a 16-bit target: P + Att(a, D), P unscaled, channels
// spilling into their neighbours rather than saturating.
inline uint16_t blend16(uint32_t d, uint32_t p, uint32_t a) { return static_cast<uint16_t>(p + att(a << 8, d)); }

// Half(X): every channel halved, rounded down, no bit crossing channels.
inline uint16_t half16(uint32_t x, uint32_t mask) { return static_cast<uint16_t>((x & mask) >> 1); }
inline uint32_t half32(uint32_t x, uint32_t mask) { return (x & mask) >> 1; }

// Adj(L, a) as stored: pre-shifted by 8 in the 16-bit modes, plain otherwise.
inline uint32_t adj(uint32_t level, uint32_t a) { return gState.TabAjust[(level << 8) | (a & 0xFF)]; }

// 4-byte pixels: the four bytes are four lanes. Blend and shade results never
// exceed 8160 per lane, so two lanes share a 32-bit word without carrying.
inline constexpr uint32_t kEvenLanes = 0x00FF00FFu;

// Per byte (D * (32 - a) + P * a) >> 5, a in 0..31.
inline uint32_t blend32(uint32_t d, uint32_t p, uint32_t a) {
    const uint32_t keep = 32 - a;
    const uint32_t even = (((d & kEvenLanes) * keep + (p & kEvenLanes) * a) >> 5) & kEvenLanes;
    const uint32_t odd = ((((d >> 8) & kEvenLanes) * keep + ((p >> 8) & kEvenLanes) * a) >> 5) & kEvenLanes;
    return even | (odd << 8);
}

// Per byte (D * (31 - l)) >> 5, l in 0..31.
inline uint32_t shade32(uint32_t d, uint32_t l) {
    const uint32_t keep = l ^ 31;
    const uint32_t even = (((d & kEvenLanes) * keep) >> 5) & kEvenLanes;
    const uint32_t odd = ((((d >> 8) & kEvenLanes) * keep) >> 5) & kEvenLanes;
    return even | (odd << 8);
}

}  // namespace sprbank
