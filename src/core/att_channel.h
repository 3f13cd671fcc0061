// Per-channel attenuation as the 16-bit blend tables hold it: each channel of
// Att(v, X) scaled by keep / 32 (keep = 31 - v). Shared by the table builder
// and by code that needs Att for a layout whose tables are not built.
#pragma once

#include <cstdint>

namespace sprbank {

// A channel that lies wholly in one byte of the pixel: rounded down.
constexpr uint32_t attFloor(uint32_t c, uint32_t keep) { return (c * keep) >> 5; }

// The high green bits of a 16-bit pixel (weighted by 8, in the high byte) are
// attenuated to nearest.
constexpr uint32_t attRounded(uint32_t c, uint32_t keep) { return (c * keep + 16) >> 5; }

// Green spans both bytes of a 16-bit pixel in either layout: its bits above
// the low three come from the high byte's table, the low three from the low
// byte's, and the two parts are added.
constexpr uint32_t attGreen(uint32_t g, uint32_t keep) { return attRounded(g & ~7u, keep) + attFloor(g & 7u, keep); }

}  // namespace sprbank
