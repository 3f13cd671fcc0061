// The library's one piece of mutable state: display configuration, host
// allocator and the mixing tables built from them.
#pragma once

#include "core/kernels.h"

#include <sprbank.h>

#include <atomic>
#include <cstdint>

namespace sprbank {

inline constexpr uint32_t kTableRows = 32;
inline constexpr uint32_t kTableSize = kTableRows * 256;  // elements of a 32 x 256 table
// A lightening or shadow table: three planes (red, green, blue) of 32 x 256.
inline constexpr uint32_t kEffectTableBytes = 3 * kTableSize * sizeof(uint32_t);

// A lightening or shadow table, allocated and built on first use in a 16-bit
// mode. `ready` is stored (release) only after the table is built, so a
// drawing call needs one acquire load to use it; building is serialised by
// LibraryState::effectTablesLock.
struct EffectTable {
    std::atomic<const uint32_t *> ready{nullptr};
    void *heapBlock = nullptr;  // the block when it came from the C heap; host blocks are never released
    // Whether the table was built for the 16-bit layout `layout` (565 in
    // mode 0, 555 in mode 1), so that its Eff may be computed; set before
    // `ready`.
    bool computable = false;
    Layout16 layout = k565;
};

// Serialises building the effect tables. A spin lock rather than std::mutex:
// it is held only while a table is allocated and built, once per table, and
// it needs no thread library (some Windows toolchains have none).
class SpinLock {
public:
    void lock() noexcept {
        while (flag_.test_and_set(std::memory_order_acquire))
            while (flag_.test(std::memory_order_relaxed)) {
            }
    }
    void unlock() noexcept { flag_.clear(std::memory_order_release); }

private:
    std::atomic_flag flag_;  // starts clear
};

// Holds a SpinLock for one scope.
class SpinGuard {
public:
    explicit SpinGuard(SpinLock &lock) noexcept : lock_(lock) { lock_.lock(); }
    ~SpinGuard() { lock_.unlock(); }
    SpinGuard(const SpinGuard &) = delete;
    SpinGuard &operator=(const SpinGuard &) = delete;

private:
    SpinLock &lock_;
};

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

    // Built once from the configuration current at the first 16-bit lightening
    // or shadow call; SprDll_Init leaves them alone, SprDll_Free forgets them.
    EffectTable TabEcl, TabOmb;
    SpinLock effectTablesLock;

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
