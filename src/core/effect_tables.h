// The lightening and shadow tables: their builders and the lazy, race-safe
// allocation on first use.
#pragma once

#include "core/state.h"

#include <cstdint>

namespace sprbank {

enum class EffectKind : uint8_t { Lighten, Shadow };

// Fill a block of kEffectTableBytes from the channel bytes of the current
// configuration. Plane p, level L, column b is element p * kTableSize + (L << 8 | b).
void Init_Tabecl(uint32_t *block);  // each channel raised by L on its own scale, saturating
void Init_Tabomb(uint32_t *block);  // each channel scaled by (32 - L) / 32 on its own scale

// The table of `kind`, allocated (through the host allocator when one was
// given, else the C heap) and built on the first call; null when the
// allocation fails, in which case a later call tries again. Safe to call from
// several threads at once: exactly one of them allocates and builds.
const uint32_t *effectTable(EffectKind kind);

// Whether `table`, as effectTable gave it, was built for a 16-bit layout
// whose Eff the SIMD rows compute, and which: the configuration then
// described 565 in mode 0 or 555 in mode 1. False for any other table.
bool computableLayout(const uint32_t *table, Layout16 &layout);

}  // namespace sprbank
