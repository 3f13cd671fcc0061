// Replacements of the global operator new and delete that put a small header
// with the block's size in front of each block, and the counter reading them.
#include "support/allocation_counter.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Room for the size and the counter it was counted by (0: none), keeping
// malloc's alignment.
constexpr size_t kHeader = 16;
struct Header {
    size_t bytes;
    uint64_t counter;
};
static_assert(sizeof(Header) <= kHeader);

std::atomic<uint64_t> counter{0}, opened{0};  // the open counter (0: none), and how many have opened
std::atomic<size_t> watched{0};
std::atomic<int64_t> live{0}, peak{0};
std::atomic<size_t> blockCount{0}, watchedCount{0};

void *allocate(size_t bytes) noexcept {
    if (bytes > SIZE_MAX - kHeader) return nullptr;
    auto *base = static_cast<unsigned char *>(std::malloc(bytes + kHeader));
    if (!base) return nullptr;
    const Header h{bytes, counter.load(std::memory_order_relaxed)};
    std::memcpy(base, &h, sizeof h);
    if (h.counter != 0) {
        const int64_t now = live.fetch_add(static_cast<int64_t>(bytes)) + static_cast<int64_t>(bytes);
        for (int64_t was = peak.load(); now > was && !peak.compare_exchange_weak(was, now);) {
        }
        blockCount.fetch_add(1);
        if (bytes == watched.load()) watchedCount.fetch_add(1);
    }
    return base + kHeader;
}

void release(void *p) noexcept {
    if (!p) return;
    auto *base = static_cast<unsigned char *>(p) - kHeader;
    Header h;
    std::memcpy(&h, base, sizeof h);
    if (h.counter != 0 && h.counter == counter.load(std::memory_order_relaxed))
        live.fetch_sub(static_cast<int64_t>(h.bytes));
    std::free(base);
}

void *allocateOrThrow(size_t bytes) {
    if (void *p = allocate(bytes)) return p;
    throw std::bad_alloc();
}

}  // namespace

void *operator new(size_t bytes) { return allocateOrThrow(bytes); }
void *operator new[](size_t bytes) { return allocateOrThrow(bytes); }
void *operator new(size_t bytes, const std::nothrow_t &) noexcept { return allocate(bytes); }
void *operator new[](size_t bytes, const std::nothrow_t &) noexcept { return allocate(bytes); }
void operator delete(void *p) noexcept { release(p); }
void operator delete[](void *p) noexcept { release(p); }
void operator delete(void *p, size_t) noexcept { release(p); }
void operator delete[](void *p, size_t) noexcept { release(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { release(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { release(p); }

namespace sprtest {

AllocationCounter::AllocationCounter(size_t watchBytes) {
    live = 0;
    peak = 0;
    blockCount = 0;
    watchedCount = 0;
    watched = watchBytes;
    counter = ++opened;
}

AllocationCounter::~AllocationCounter() { counter = 0; }

size_t AllocationCounter::peakBytes() const { return static_cast<size_t>(peak.load()); }
size_t AllocationCounter::blocks() const { return blockCount.load(); }
size_t AllocationCounter::watchedBlocks() const { return watchedCount.load(); }

}  // namespace sprtest
