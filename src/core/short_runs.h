// Short runs of stored colours copied in place by the writers, without a call
// into the run kernels. Plain C++ (fixed-size copies become vector moves on
// any target), so the per-instruction-set kernel files never include it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace sprbank {

// Colours stored as they are drawn can be copied byte for byte on
// little-endian hosts only.
inline constexpr bool kBytesAreColours = std::endian::native == std::endian::little;

// Runs of up to this many bytes are copied in place.
inline constexpr uint32_t kShortCopyBytes = 64;

// Copies `bytes` (even, 2 to kShortCopyBytes) bytes by overlapping moves of
// 16 bytes or less, all loads before the stores.
inline void copyShort(uint8_t *d, const uint8_t *s, uint32_t bytes) {
    auto moves = [&]<uint32_t kSize>() {
        uint8_t a[kSize], b[kSize];
        std::memcpy(a, s, kSize);
        std::memcpy(b, s + bytes - kSize, kSize);
        std::memcpy(d, a, kSize);
        std::memcpy(d + bytes - kSize, b, kSize);
    };
    if (bytes > 32) {
        // Four 16-byte moves at 0, 16, bytes - 32 and bytes - 16.
        uint8_t a[16], b[16], c[16], e[16];
        std::memcpy(a, s, 16);
        std::memcpy(b, s + 16, 16);
        std::memcpy(c, s + bytes - 32, 16);
        std::memcpy(e, s + bytes - 16, 16);
        std::memcpy(d, a, 16);
        std::memcpy(d + 16, b, 16);
        std::memcpy(d + bytes - 32, c, 16);
        std::memcpy(d + bytes - 16, e, 16);
    } else if (bytes >= 16) {
        moves.template operator()<16>();
    } else if (bytes >= 8) {
        moves.template operator()<8>();
    } else if (bytes >= 4) {
        moves.template operator()<4>();
    } else {
        std::memcpy(d, s, 2);
    }
}

}  // namespace sprbank
