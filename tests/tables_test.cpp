// The mixing tables and reading forms against their defining formulas, over
// their whole domains.
#include "core/pixel.h"
#include "support/library.h"

#include <gtest/gtest.h>

using namespace sprbank;

namespace {

// X with each channel scaled by (31 - v) / 32: red and blue rounded down;
// green's high part (the bits in the high byte) rounded to nearest and its low
// three bits rounded down, the two parts added.
uint32_t attExpected(int mode, uint32_t v, uint32_t x) {
    const uint32_t f = 31 - v;
    const uint32_t blue = x & 31;
    const uint32_t greenLow = (x >> 5) & 7;
    if (mode == 0) {
        const uint32_t red = x >> 11, greenHigh = (x >> 8) & 7;
        return (((red * f) >> 5) << 11) + ((((greenHigh << 3) * f + 16) >> 5) << 5) + (((greenLow * f) >> 5) << 5) +
               ((blue * f) >> 5);
    }
    const uint32_t red = (x >> 10) & 31, greenHigh = (x >> 8) & 3;
    return (((red * f) >> 5) << 10) + ((((greenHigh << 3) * f + 16) >> 5) << 5) + (((greenLow * f) >> 5) << 5) +
           ((blue * f) >> 5);
}

TEST(Tables, AttMatchesChannelFormulaForEveryLevelAndPixel) {
    for (int mode : {0, 1}) {
        ASSERT_EQ(sprtest::initMode(mode), SPR_INIT_OK);
        for (uint32_t v = 0; v < 32; ++v)
            for (uint32_t x = 0; x < 65536; ++x)
                if (att(v << 8, x) != attExpected(mode, v, x))
                    FAIL() << "mode " << int(mode) << " v " << v << " x " << x;
    }
}

TEST(Tables, ReadingFormValues) {
    ASSERT_EQ(sprtest::initMode(0), SPR_INIT_OK);
    EXPECT_EQ(att(0 << 8, 0xFFFF), 0xF79E);
    EXPECT_EQ(att(16 << 8, 0xFFFF), 0x73AE);
    EXPECT_EQ(gState.MaskHalf, 0xF7DEu);
    EXPECT_EQ(half16(0xFFFF, gState.MaskHalf), 0x7BEF);
    for (uint32_t x = 0; x < 65536; ++x) ASSERT_EQ(att(31 << 8, x), 0) << x;

    ASSERT_EQ(sprtest::initMode(1), SPR_INIT_OK);
    EXPECT_EQ(att(0 << 8, 0xFFFF), 0x7BBE);
    EXPECT_EQ(att(16 << 8, 0xFFFF), 0x39CE);
    EXPECT_EQ(half16(0x7FFF, gState.MaskHalf), 0x3DEF);

    for (int mode : {2, 3}) {
        ASSERT_EQ(sprtest::initMode(mode), SPR_INIT_OK);
        EXPECT_EQ(gState.MaskHalf, 0x00FEFEFEu);
        EXPECT_EQ(half32(0xFFFFFFFF, gState.MaskHalf), 0x7F7F7Fu);
    }
}

// Adj(L, a) is L scaled by the low five bits of a over 31, rounded down: the
// largest v with 31 v <= L (a AND 31); a row offset (times 256) in the 16-bit
// modes.
TEST(Tables, AdjWholeTableInEveryMode) {
    for (int mode : {0, 1, 2, 3}) {
        ASSERT_EQ(sprtest::initMode(mode), SPR_INIT_OK);
        const uint32_t unit = mode < 2 ? 256 : 1;
        for (uint32_t level = 0; level < 32; ++level)
            for (uint32_t a = 0; a < 256; ++a) {
                const uint32_t element = adj(level, a), v = element / unit;
                const uint32_t scaled = level * (a % 32);
                ASSERT_EQ(element % unit, 0u) << mode << " " << level << " " << a;
                ASSERT_TRUE(31 * v <= scaled && scaled < 31 * (v + 1)) << mode << " " << level << " " << a;
            }
    }
    ASSERT_EQ(sprtest::initMode(0), SPR_INIT_OK);
    EXPECT_EQ(adj(15, 15), 0x700u);
    EXPECT_EQ(adj(1, 30), 0u);
    ASSERT_EQ(sprtest::initMode(2), SPR_INIT_OK);
    EXPECT_EQ(adj(15, 15), 7u);
}

TEST(Tables, WideModesKeepEarlierBlendTables) {
    ASSERT_EQ(sprtest::initMode(1), SPR_INIT_OK);
    const uint32_t before = att(0, 0x7FFF);
    ASSERT_EQ(sprtest::initMode(3), SPR_INIT_OK);
    EXPECT_EQ(att(0, 0x7FFF), before);
}

// The lane formulas over every byte pair and every factor.
TEST(Tables, LaneFormulasForEveryByteAndFactor) {
    for (uint32_t f = 0; f < 32; ++f)
        for (uint32_t d = 0; d < 256; ++d)
            for (uint32_t p = 0; p < 256; ++p) {
                const uint32_t dd = d * 0x01010101u, pp = p * 0x01010101u;
                ASSERT_EQ(blend32(dd, pp, f), ((d * (32 - f) + p * f) >> 5) * 0x01010101u);
                if (p == 0) {
                    ASSERT_EQ(shade32(dd, f), ((d * (31 - f)) >> 5) * 0x01010101u);
                }
            }
    EXPECT_EQ(blend32(0, 0x00FFFFFF, 31), 0x00F7F7F7u);
    EXPECT_EQ(blend32(0xFFFFFFFF, 0x00FFFFFF, 31), 0x07FFFFFFu);
    EXPECT_EQ(shade32(0xFFFFFFFF, 0), 0xF7F7F7F7u);
    EXPECT_EQ(shade32(0xFFFFFFFF, 31), 0u);
}

// Four alphas read as 31 above 31 in one word: every pair of neighbouring
// bytes, each pair in the low and the high half beside every other value.
TEST(Tables, LevelsClampedFourToAWord) {
    auto expected = [](uint32_t w) {
        uint32_t r = 0;
        for (int shift = 0; shift < 32; shift += 8) r |= clampLevel((w >> shift) & 0xFF) << shift;
        return r;
    };
    for (uint32_t pair = 0; pair < 0x10000; ++pair)
        for (const uint32_t w : {pair * 0x00010001u, pair | (pair ^ 0xFFFFu) << 16, pair << 16 | (pair >> 8), pair << 8})
            ASSERT_EQ(clampLevels4(w), expected(w)) << std::hex << w;
}

}  // namespace
