// Reading a bank's header: format keys, palette area, count and slots.
#include "bank/bank_view.h"
#include "support/reference.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sprbank;

namespace {

TEST(BankView, FormatKeyForEveryLowTenBitValue) {
    for (uint32_t flags = 0; flags < 0x400; ++flags) {
        ASSERT_EQ(kFormatKeys[flags >> 1], ref::formatKey(flags)) << std::hex << flags;
        ASSERT_EQ(formatKeyOf(flags | 0x0C00), formatKeyOf(flags));  // 0x0400 and 0x0800 change no key
    }
    struct Case { uint32_t flags, key; } cases[] = {
        {0x0074, 38}, {0x0078, 39}, {0x0274, 50}, {0x0064, 26}, {0x0068, 27}, {0x00A0, 28},
        {0x0120, 32}, {0x00B0, 40}, {0x0130, 44}, {0x02B0, 52}, {0x0330, 56}, {0x0C78, 39},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> bank(8 + paletteBytesOf(c.flags), 0);  // the count lies after the palette
        store32(bank.data(), 0, c.flags);
        EXPECT_EQ(BankView(bank.data()).formatKey(), c.key) << std::hex << c.flags;
    }
}

TEST(BankView, PaletteAreaCountAndSlots) {
    struct Case { uint32_t flags, palette; } cases[] = {{0x0080, 0}, {0x0074, 512}, {0x0078, 1024}, {0x007C, 1024}, {0x0002, 0}};
    for (const Case &c : cases) {
        std::vector<uint8_t> bank(8 + c.palette + 8, 0);
        store32(bank.data(), 0, c.flags);
        store32(bank.data(), 4 + c.palette, 1);
        store32(bank.data(), 8 + c.palette, 0x1234);
        const BankView v(bank.data());
        EXPECT_EQ(v.palette(), bank.data() + 4);
        EXPECT_EQ(v.count(), 1u) << c.flags;
        EXPECT_EQ(v.slots(), bank.data() + 8 + c.palette);
        EXPECT_EQ(v.slotOffset(0), 0x1234u);
    }
}

}  // namespace
