// The format key a bank's flags give, for every value of the low ten bits,
// against its three parts listed as tables.
#include "bank/bank_view.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sprbank;

namespace {

// The key is the sum of three parts, each decided by its own flag bits:
// the encoding by 0x0200, 0x0020, 0x0010; the pixels by 0x0100, 0x0080; the
// palette by 0x0008, 0x0004, 0x0002. Bits 0x0001 and 0x0040 (and the bits
// above the low ten) take no part.
constexpr uint32_t kEncodingPart[8] = {0, 12, 24, 36, 48, 48, 48, 48};  // [0x0200? 4 : 0 | (flags >> 4) & 3]
constexpr uint32_t kPixelPart[4] = {0, 4, 8, 8};                      // [(flags >> 7) & 3]
constexpr uint32_t kPalettePart[8] = {0, 1, 2, 2, 3, 3, 3, 3};        // [(flags >> 1) & 7]

uint32_t keyOf(uint32_t flags) {
    const bool halving = (flags & 0x0200) != 0;
    return kEncodingPart[(halving ? 4 : 0) | ((flags >> 4) & 3)] + kPixelPart[(flags >> 7) & 3] +
           kPalettePart[(flags >> 1) & 7];
}

uint32_t viewKey(uint32_t flags) {
    std::vector<uint8_t> bank(8 + 1024, 0);
    store32(bank.data(), 0, flags);
    return BankView(bank.data()).formatKey();
}

TEST(BankView, FormatKeyForEveryLowTenBitValue) {
    for (uint32_t flags = 0; flags < 0x400; ++flags) {
        const uint32_t key = viewKey(flags);
        ASSERT_EQ(key, keyOf(flags)) << std::hex << flags;
        for (uint32_t high : {0x0400u, 0x0800u, 0x0C00u, 0xFFFFF000u}) ASSERT_EQ(viewKey(flags | high), key) << std::hex << flags;
        ASSERT_LT(key, 60u);
    }
    // The keys of the formats that exist.
    struct Case { uint32_t flags, key; } cases[] = {
        {0x0064, 26}, {0x0074, 38}, {0x0274, 50}, {0x0068, 27}, {0x0078, 39}, {0x0278, 51},
        {0x00A0, 28}, {0x00B0, 40}, {0x02B0, 52}, {0x0120, 32}, {0x0130, 44}, {0x0330, 56},
        {0x0C78, 39}, {0x0079, 39},
    };
    for (const Case &c : cases) EXPECT_EQ(viewKey(c.flags), c.key) << std::hex << c.flags;
}

}  // namespace
