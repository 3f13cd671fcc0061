// Little-endian loads and stores of bank fields: banks are byte images with no
// alignment guarantee, so every multi-byte field goes through these. On
// little-endian hosts a load is a memcpy, which compilers make one load
// instruction (and can vectorise); elsewhere the bytes are assembled.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace sprbank {

inline uint16_t load16(const uint8_t *p, size_t offset = 0) {
    if constexpr (std::endian::native == std::endian::little) {
        uint16_t v;
        std::memcpy(&v, p + offset, 2);
        return v;
    }
    return static_cast<uint16_t>(p[offset] | (p[offset + 1] << 8));
}

inline int16_t loadS16(const uint8_t *p, size_t offset = 0) {
    return static_cast<int16_t>(load16(p, offset));
}

inline uint32_t load32(const uint8_t *p, size_t offset = 0) {
    if constexpr (std::endian::native == std::endian::little) {
        uint32_t v;
        std::memcpy(&v, p + offset, 4);
        return v;
    }
    return static_cast<uint32_t>(p[offset]) | (static_cast<uint32_t>(p[offset + 1]) << 8) |
           (static_cast<uint32_t>(p[offset + 2]) << 16) | (static_cast<uint32_t>(p[offset + 3]) << 24);
}

inline uint64_t load64(const uint8_t *p, size_t offset = 0) {
    return static_cast<uint64_t>(load32(p, offset)) | (static_cast<uint64_t>(load32(p, offset + 4)) << 32);
}

inline void store16(uint8_t *p, size_t offset, uint16_t v) {
    p[offset] = static_cast<uint8_t>(v);
    p[offset + 1] = static_cast<uint8_t>(v >> 8);
}

inline void store32(uint8_t *p, size_t offset, uint32_t v) {
    p[offset] = static_cast<uint8_t>(v);
    p[offset + 1] = static_cast<uint8_t>(v >> 8);
    p[offset + 2] = static_cast<uint8_t>(v >> 16);
    p[offset + 3] = static_cast<uint8_t>(v >> 24);
}

inline void store64(uint8_t *p, size_t offset, uint64_t v) {
    store32(p, offset, static_cast<uint32_t>(v));
    store32(p, offset + 4, static_cast<uint32_t>(v >> 32));
}

}  // namespace sprbank
