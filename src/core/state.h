// The library's one piece of mutable state: display configuration, host
// allocator and the mixing tables built from them.
#pragma once

#include "core/kernels.h"

#include <sprbank.h>

#include <cstdint>

namespace sprbank {

inline constexpr uint32_t kTableRows = 32;
inline constexpr uint32_t kTableSize = kTableRows * 256;  // elements of a 32 x 256 table

struct LibraryState {
    // Display configuration as given to SprDll_Init.
    uint8_t mode = 0;
    uint8_t redShift = 0, redLoss = 0, greenShift = 0, greenLoss = 0, blueShift = 0, blueLoss = 0;
    AllocFn alloc = nullptr;

    // Attenuation of the low and high byte of a 16-bit pixel, row = level.
    uint32_t TabTrsLo[kTableSize] = {};
    uint32_t TabTrsHi[kTableSize] = {};
    uint32_t MaskHalf = 0;
    // floor(L * (a & 31) / 31), pre-shifted by 8 in the 16-bit modes.
    uint32_t TabAjust[kTableSize] = {};

    // Run kernels, chosen by SprDll_Init for this processor; the scalar
    // reference until then.
    const Kernels *kernels = &kScalarKernels;
};

extern LibraryState gState;

// Builders, run by SprDll_Init after the configuration is stored.
void Init_Tabtrs();
void Init_Tabajust();

// Bit 1 of the mode selects 4-byte pixels; modes 2 and 3 are never told apart.
inline bool isWideMode(uint8_t mode) { return (mode & 2) != 0; }

}  // namespace sprbank
