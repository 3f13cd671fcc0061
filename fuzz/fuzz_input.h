// The layout of a fuzz input: a small head (the seed of the call arguments
// and the member counts of an SPW bank), then the bank's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sprfuzz {

struct FuzzInput {
    uint32_t seed = 0;
    std::vector<uint32_t> memberCounts;  // one per group, each 0..255
    const uint8_t *bank = nullptr;
    size_t size = 0;
};

// Head: the seed (4 bytes, little-endian), a count n (1 byte), then n member
// counts of 1 byte each. A head cut short leaves an empty bank.
inline FuzzInput parseFuzzInput(const uint8_t *data, size_t size) {
    FuzzInput in;
    if (size < 5) return in;
    in.seed = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
              static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
    const size_t groups = data[4];
    if (size < 5 + groups) return in;
    in.memberCounts.assign(data + 5, data + 5 + groups);
    in.bank = data + 5 + groups;
    in.size = size - 5 - groups;
    return in;
}

inline std::vector<uint8_t> makeFuzzInput(uint32_t seed, const std::vector<uint32_t> &memberCounts,
                                          const std::vector<uint8_t> &bank) {
    std::vector<uint8_t> out = {static_cast<uint8_t>(seed), static_cast<uint8_t>(seed >> 8),
                                static_cast<uint8_t>(seed >> 16), static_cast<uint8_t>(seed >> 24),
                                static_cast<uint8_t>(memberCounts.size())};
    for (uint32_t count : memberCounts) out.push_back(static_cast<uint8_t>(count));
    out.insert(out.end(), bank.begin(), bank.end());
    return out;
}

}  // namespace sprfuzz
