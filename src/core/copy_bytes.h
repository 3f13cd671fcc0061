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

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#endif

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
    else copyBelow16(d, s, bytes);
}

// Moves of kSize bytes of 16-bit colours (kSize 2, 4, 8 or 16) with their
// order turned round, the bytes within each colour kept, on little-endian
// hosts (the one writer that turns colours in place checks).
template <size_t kSize>
inline void turnedMove16(uint8_t *d, const uint8_t *s) {
    if constexpr (kSize == 16) {
#if defined(__SSE2__)
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d),
                         _mm_shuffle_epi32(_mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0x1B), 0x1B), 0x4E));
#elif defined(__ARM_NEON)
        const uint16x8_t v = vrev64q_u16(vreinterpretq_u16_u8(vld1q_u8(s)));
        vst1q_u8(d, vreinterpretq_u8_u16(vextq_u16(v, v, 4)));
#else
        uint8_t b[8];
        turnedMove16<8>(b, s);
        turnedMove16<8>(d, s + 8);
        std::memcpy(d + 8, b, 8);
#endif
    } else if constexpr (kSize == 8) {
        uint64_t x;
        std::memcpy(&x, s, 8);
        x = ((x >> 16) & 0x0000FFFF0000FFFFu) | ((x & 0x0000FFFF0000FFFFu) << 16);
        x = (x >> 32) | (x << 32);
        std::memcpy(d, &x, 8);
    } else if constexpr (kSize == 4) {
        uint32_t x;
        std::memcpy(&x, s, 4);
        x = (x >> 16) | (x << 16);
        std::memcpy(d, &x, 4);
    } else {
        std::memcpy(d, s, 2);
    }
}

// copyTwo with the colours turned round: the first kSize bytes of d from the
// last of s, and the last of d from the first of s.
template <size_t kSize>
inline void copyTwoTurned16(uint8_t *d, const uint8_t *s, size_t bytes) {
    uint8_t a[kSize], b[kSize];
    turnedMove16<kSize>(a, s + bytes - kSize);
    turnedMove16<kSize>(b, s);
    std::memcpy(d, a, kSize);
    std::memcpy(d + bytes - kSize, b, kSize);
}

// copyShort with the order of the 16-bit colours turned round (colour k of
// d is colour n - 1 - k of s): each move at offset o of d takes the 16 (8,
// 4) bytes that end bytes - o into s, turned round.
inline void copyShortTurned16(uint8_t *d, const uint8_t *s, size_t bytes) {
    if (bytes > 32) {
        uint8_t a[16], b[16], c[16], e[16];
        turnedMove16<16>(a, s + bytes - 16);
        turnedMove16<16>(b, s + bytes - 32);
        turnedMove16<16>(c, s + 16);
        turnedMove16<16>(e, s);
        std::memcpy(d, a, 16);
        std::memcpy(d + 16, b, 16);
        std::memcpy(d + bytes - 32, c, 16);
        std::memcpy(d + bytes - 16, e, 16);
    } else if (bytes >= 16) {
        copyTwoTurned16<16>(d, s, bytes);
    } else if (bytes >= 8) {
        copyTwoTurned16<8>(d, s, bytes);
    } else if (bytes >= 4) {
        copyTwoTurned16<4>(d, s, bytes);
    } else if (bytes != 0) {
        std::memcpy(d, s, 2);
    }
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
