// The 16-bit reading forms over the mixing tables (Att, Adj) and the blend
// pixel built on them, beside the formulas that read no table. Writers call
// these and never re-derive a formula.
#pragma once

#include "core/pixel_formulas.h"
#include "core/state.h"

#include <cstdint>

namespace sprbank {

// Att(v, X): X with every channel scaled by (31 - v) / 32. row is v << 8.
inline uint16_t att(uint32_t row, uint32_t x) {
    return static_cast<uint16_t>(gState.TabTrsLo[row | (x & 0xFF)] + gState.TabTrsHi[row | ((x >> 8) & 0xFF)]);
}

// A blend pixel on a 16-bit target: P + Att(a, D), P unscaled, channels
// spilling into their neighbours rather than saturating.
inline uint16_t blend16(uint32_t d, uint32_t p, uint32_t a) { return static_cast<uint16_t>(p + att(a << 8, d)); }

// Adj(L, a) as stored: pre-shifted by 8 in the 16-bit modes, plain otherwise.
inline uint32_t adj(uint32_t level, uint32_t a) { return gState.TabAjust[(level << 8) | (a & 0xFF)]; }

}  // namespace sprbank
