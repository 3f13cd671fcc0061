// Replacements of the global operators new and delete, every form, that put
// a small header with the block's size in front of each block, and the
// counter reading them.
#include "support/allocation_counter.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Just before each block: where malloc's block begins, the size asked for,
// and the counter it was counted by (0: none).
struct Header {
    void *raw;
    size_t bytes;
    uint64_t counter;
};
// Room for the header in front of a block, keeping malloc's alignment.
constexpr size_t kRoom = 32;
static_assert(sizeof(Header) <= kRoom);

std::atomic<uint64_t> counter{0}, opened{0};  // the open counter (0: none), and how many have opened
std::atomic<size_t> watched{0};
std::atomic<int64_t> live{0}, peak{0};
std::atomic<size_t> blockCount{0}, watchedCount{0};

void count(size_t bytes) {
    const int64_t now = live.fetch_add(static_cast<int64_t>(bytes)) + static_cast<int64_t>(bytes);
    for (int64_t was = peak.load(); now > was && !peak.compare_exchange_weak(was, now);) {
    }
    blockCount.fetch_add(1);
    if (bytes == watched.load()) watchedCount.fetch_add(1);
}

// A block of `bytes` at a multiple of `alignment` (at least malloc's).
void *allocate(size_t bytes, size_t alignment = 0) noexcept {
    if (bytes > SIZE_MAX - kRoom - alignment) return nullptr;
    auto *raw = static_cast<unsigned char *>(std::malloc(bytes + kRoom + alignment));
    if (!raw) return nullptr;
    uintptr_t at = reinterpret_cast<uintptr_t>(raw) + kRoom;
    if (alignment > 1) at = (at + alignment - 1) & ~uintptr_t{alignment - 1};
    auto *block = reinterpret_cast<unsigned char *>(at);
    const Header h{raw, bytes, counter.load(std::memory_order_relaxed)};
    std::memcpy(block - sizeof h, &h, sizeof h);
    if (h.counter != 0) count(bytes);
    return block;
}

void release(void *p) noexcept {
    if (!p) return;
    Header h;
    std::memcpy(&h, static_cast<unsigned char *>(p) - sizeof h, sizeof h);
    if (h.counter != 0 && h.counter == counter.load(std::memory_order_relaxed))
        live.fetch_sub(static_cast<int64_t>(h.bytes));
    std::free(h.raw);
}

void *allocateOrThrow(size_t bytes, size_t alignment = 0) {
    if (void *p = allocate(bytes, alignment)) return p;
    throw std::bad_alloc();
}

size_t alignmentOf(std::align_val_t a) { return static_cast<size_t>(a); }

}  // namespace

void *operator new(size_t n) { return allocateOrThrow(n); }
void *operator new[](size_t n) { return allocateOrThrow(n); }
void *operator new(size_t n, const std::nothrow_t &) noexcept { return allocate(n); }
void *operator new[](size_t n, const std::nothrow_t &) noexcept { return allocate(n); }
void *operator new(size_t n, std::align_val_t a) { return allocateOrThrow(n, alignmentOf(a)); }
void *operator new[](size_t n, std::align_val_t a) { return allocateOrThrow(n, alignmentOf(a)); }
void *operator new(size_t n, std::align_val_t a, const std::nothrow_t &) noexcept { return allocate(n, alignmentOf(a)); }
void *operator new[](size_t n, std::align_val_t a, const std::nothrow_t &) noexcept {
    return allocate(n, alignmentOf(a));
}
void operator delete(void *p) noexcept { release(p); }
void operator delete[](void *p) noexcept { release(p); }
void operator delete(void *p, size_t) noexcept { release(p); }
void operator delete[](void *p, size_t) noexcept { release(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { release(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { release(p); }
void operator delete(void *p, std::align_val_t) noexcept { release(p); }
void operator delete[](void *p, std::align_val_t) noexcept { release(p); }
void operator delete(void *p, size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void *p, size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept { release(p); }
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept { release(p); }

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
