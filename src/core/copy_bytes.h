// Byte copies of stored colours for the direct-copy rows of every kernel
// table, and for the short copies the plain writer does in place. Copies of a
// short run are a few overlapping fixed-size moves, each one load and one
// store on any target, with no loop and no library call.
//
// Internal linkage: each kernel file compiles its own copy with its own
// instruction-set flags, and no copy reaches other files; the files of the
// writers compile theirs with the flags of the rest of the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sprbank {
namespace {

// Copies of up to this many bytes take copyShort.
inline constexpr size_t kShortCopyBytes = 64;

// Moves of kSize bytes at 0 and at bytes - kSize (kSize <= bytes <= 2 * kSize),
// both loads before the stores.
template <size_t kSize>
inline void copyTwo(uint8_t *d, const uint8_t *s, size_t bytes) {
    uint8_t a[kSize], b[kSize];
    std::memcpy(a, s, kSize);
    std::memcpy(b, s + bytes - kSize, kSize);
    std::memcpy(d, a, kSize);
    std::memcpy(d + bytes - kSize, b, kSize);
}

// Copies `bytes` (even, 0 to 14) bytes by two overlapping moves of 8 or 4
// bytes, or one of 2.
inline void copyBelow16(uint8_t *d, const uint8_t *s, size_t bytes) {
    if (bytes >= 8) copyTwo<8>(d, s, bytes);
    else if (bytes >= 4) copyTwo<4>(d, s, bytes);
    else if (bytes != 0) std::memcpy(d, s, 2);
}

// Four 16-byte moves at 0, 16, bytes - 32 and bytes - 16 (32 < bytes <= 64).
inline void copyFour16(uint8_t *d, const uint8_t *s, size_t bytes) {
    uint8_t a[16], b[16], c[16], e[16];
    std::memcpy(a, s, 16);
    std::memcpy(b, s + 16, 16);
    std::memcpy(c, s + bytes - 32, 16);
    std::memcpy(e, s + bytes - 16, 16);
    std::memcpy(d, a, 16);
    std::memcpy(d + 16, b, 16);
    std::memcpy(d + bytes - 32, c, 16);
    std::memcpy(d + bytes - 16, e, 16);
}

// Eight 16-byte moves, the first four at 0 and the last four ending at
// `bytes` (64 < bytes <= 128): what the writers copy in place after
// copyShort's sizes, where the moves still cost less than a row call.
inline void copyEight16(uint8_t *d, const uint8_t *s, size_t bytes) {
    copyFour16(d, s, 64);
    copyFour16(d + bytes - 64, s + bytes - 64, 64);
}

// Copies `bytes` (even, 0 to kShortCopyBytes) bytes by overlapping moves of
// 16 bytes or less, the longest sizes tested for first. The writers copy in
// place through this; one flat chain of tests keeps their loops as short as
// they are.
inline void copyShort(uint8_t *d, const uint8_t *s, size_t bytes) {
    if (bytes > 32) copyFour16(d, s, bytes);
    else if (bytes >= 16) copyTwo<16>(d, s, bytes);
    else if (bytes >= 8) copyTwo<8>(d, s, bytes);
    else if (bytes >= 4) copyTwo<4>(d, s, bytes);
    else if (bytes != 0) std::memcpy(d, s, 2);
}

// Copies `bytes` (even) bytes of colours: short runs by the moves of
// copyShort, which cost less than a call or a loop; longer ones by
// copyLong(d, s, bytes). Below that the shortest sizes are tested for first:
// the rows of every kernel table copy through this, and for runs of a few
// pixels a branch is a good part of the cost.
template <class CopyLong>
inline void copyColours(uint8_t *d, const uint8_t *s, size_t bytes, CopyLong copyLong) {
    if (bytes > kShortCopyBytes) copyLong(d, s, bytes);
    else if (bytes < 16) copyBelow16(d, s, bytes);
    else if (bytes <= 32) copyTwo<16>(d, s, bytes);
    else copyFour16(d, s, bytes);
}

}  // namespace
}  // namespace sprbank
