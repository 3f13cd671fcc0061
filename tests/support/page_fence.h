// Memory between two inaccessible pages: a read or a write just past either
// end faults at once, with or without a sanitizer (the Windows builds run
// under Wine without one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#if defined(_WIN32)
#    ifndef NOMINMAX
#        define NOMINMAX
#    endif
#    ifndef WIN32_LEAN_AND_MEAN
#        define WIN32_LEAN_AND_MEAN
#    endif
#    include <windows.h>
#else
#    include <sys/mman.h>
#    include <unistd.h>
#endif

namespace sprtest {

class PageFence {
public:
    // At least `bytes` usable bytes, a whole number of pages.
    explicit PageFence(size_t bytes) {
        const size_t page = pageSize();
        size_ = (bytes + page - 1) / page * page;
        total_ = size_ + 2 * page;
#if defined(_WIN32)
        base_ = static_cast<uint8_t *>(VirtualAlloc(nullptr, total_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (base_ == nullptr) throw std::bad_alloc();
        DWORD old = 0;
        const bool fenced = VirtualProtect(base_, page, PAGE_NOACCESS, &old) &&
                            VirtualProtect(base_ + page + size_, page, PAGE_NOACCESS, &old);
#else
        void *p = mmap(nullptr, total_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        base_ = static_cast<uint8_t *>(p);
        const bool fenced = mprotect(base_, page, PROT_NONE) == 0 && mprotect(base_ + page + size_, page, PROT_NONE) == 0;
#endif
        if (!fenced) {
            release();
            throw std::bad_alloc();
        }
        begin_ = base_ + page;
    }
    ~PageFence() { release(); }
    PageFence(const PageFence &) = delete;
    PageFence &operator=(const PageFence &) = delete;

    uint8_t *begin() const { return begin_; }
    uint8_t *end() const { return begin_ + size_; }
    size_t size() const { return size_; }

    static size_t pageSize() {
#if defined(_WIN32)
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return info.dwPageSize;
#else
        return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
    }

private:
    void release() {
#if defined(_WIN32)
        VirtualFree(base_, 0, MEM_RELEASE);
#else
        munmap(base_, total_);
#endif
    }

    uint8_t *base_ = nullptr, *begin_ = nullptr;
    size_t size_ = 0, total_ = 0;
};

}  // namespace sprtest
