// Reversing the order of a run's data (indices, alpha-and-index pairs,
// alpha bytes, colours) so that a mirrored run can be drawn forwards by the
// same rows. Eight bytes at a time, whatever the host's byte order: the
// element order is turned round, the bytes inside an element kept.
#pragma once

#include <cstdint>
#include <cstring>

namespace sprbank {

// Eight bytes holding 8 / kSize elements, the elements in reverse order.
template <uint32_t kSize>
constexpr uint64_t reverseWord(uint64_t x) {
    static_assert(kSize == 1 || kSize == 2 || kSize == 4);
    if constexpr (kSize == 1) {
        x = ((x >> 8) & 0x00FF00FF00FF00FFu) | ((x & 0x00FF00FF00FF00FFu) << 8);
    }
    if constexpr (kSize <= 2) {
        x = ((x >> 16) & 0x0000FFFF0000FFFFu) | ((x & 0x0000FFFF0000FFFFu) << 16);
    }
    return (x >> 32) | (x << 32);
}

// Element k of dst (n elements of kSize bytes) is element n - 1 - k of src.
template <uint32_t kSize>
inline void reverseElements(uint8_t *dst, const uint8_t *src, uint32_t n) {
    size_t bytes = size_t{n} * kSize;
    // dst from the front, src from the back.
    while (bytes >= 8) {
        uint64_t w;
        std::memcpy(&w, src + bytes - 8, 8);
        w = reverseWord<kSize>(w);
        std::memcpy(dst, &w, 8);
        dst += 8;
        bytes -= 8;
    }
    for (; bytes >= kSize; bytes -= kSize, dst += kSize) std::memcpy(dst, src + bytes - kSize, kSize);
}

}  // namespace sprbank
