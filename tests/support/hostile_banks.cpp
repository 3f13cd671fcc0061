// The hostile bank generators.
#include "support/hostile_banks.h"

#include <cstddef>

namespace sprtest {
namespace {

constexpr uint32_t kIndexBank = 0x0064;  // indices, 2-byte palette, flag 0x0020 lines
constexpr uint32_t kSpw = 0x0001;

void put32(std::vector<uint8_t> &b, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// Flags, a zero palette and the count, with room reserved for `more` bytes.
std::vector<uint8_t> header(uint32_t flags, uint32_t count, size_t more) {
    std::vector<uint8_t> b;
    b.reserve(4 + 512 + 4 + more);
    put32(b, flags);
    b.insert(b.end(), 512, 0);
    put32(b, count);
    return b;
}

void putRecordHeader(std::vector<uint8_t> &b, uint16_t width, uint16_t height) {
    put32(b, uint32_t{width} | uint32_t{height} << 16);
    put32(b, 0);  // hot spot
}

}  // namespace

std::vector<uint8_t> sharedGroupTableBank(uint32_t groups, uint32_t members) {
    std::vector<uint8_t> b = header(kIndexBank | kSpw, groups, 4 * (size_t{groups} + members) + 15);
    for (uint32_t g = 0; g < groups; ++g) put32(b, 4 * groups);
    for (uint32_t m = 0; m < members; ++m) put32(b, 4 * members);
    putRecordHeader(b, 1, 1);
    put32(b, 0);                                // lineOffset[0]
    for (const int code : {0x02, 0x01, 0x00}) b.push_back(static_cast<uint8_t>(code));  // copy 1 of index 1, end
    return b;
}

std::vector<uint8_t> sharedRecordBank(uint32_t slots, uint16_t width, uint16_t height) {
    std::vector<uint8_t> b = header(kIndexBank, slots, 4 * size_t{slots} + 8 + 5 * size_t{height});
    for (uint32_t s = 0; s < slots; ++s) put32(b, 4 * slots);
    putRecordHeader(b, width, height);
    for (uint32_t i = 0; i < height; ++i) put32(b, i);  // each line a single end-of-line byte
    b.insert(b.end(), height, 0);
    return b;
}

}  // namespace sprtest
