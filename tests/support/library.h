// Helpers for initialising the library in a given display mode.
#pragma once

#include <sprbank.h>

#include <cstdint>

namespace sprtest {

// The channel layout that matches each mode (565 for mode 0, 555 otherwise).
inline SprDisplayConfig configFor(int mode) {
    if (mode == 0) return {0, 11, 3, 5, 2, 0, 3};
    return {static_cast<uint8_t>(mode), 10, 3, 5, 3, 0, 3};
}

// Initialises the library for `mode`; returns SprDll_Init's result.
inline int32_t initMode(int mode, AllocFn alloc = nullptr) {
    const SprDisplayConfig cfg = configFor(mode);
    return SprDll_Init("PentiumII", &cfg, alloc);
}

}  // namespace sprtest
