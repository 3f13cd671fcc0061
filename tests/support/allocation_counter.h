// What the C++ heap hands out while a counter is open. The test executable
// replaces operator new and delete (allocation_counter.cpp) so that every
// block carries its size; nothing is counted while no counter is open.
#pragma once

#include <cstddef>

namespace sprtest {

class AllocationCounter {
public:
    // Opens the counter (one at a time); blocks of exactly `watchBytes` bytes
    // are counted apart.
    explicit AllocationCounter(size_t watchBytes = 0);
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter &) = delete;
    AllocationCounter &operator=(const AllocationCounter &) = delete;

    // The most bytes held at once by blocks allocated since the counter opened.
    size_t peakBytes() const;
    // Blocks allocated since it opened, and those of `watchBytes` bytes.
    size_t blocks() const;
    size_t watchedBlocks() const;
};

}  // namespace sprtest
