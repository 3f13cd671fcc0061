// Known values of zoomed drawing: which source pixels the target pixels
// show, where the scaled hot spot lands, sizes that draw nothing.
#include "support/library.h"
#include "support/random.h"
#include "support/sprites.h"
#include "support/test_surface.h"

#include <sprbank.h>
#include <sprbank/bank_writer.h>

#include <gtest/gtest.h>

#include "zoom/zoom_walker.h"

#include <climits>
#include <vector>

using namespace sprbank;

namespace {

// A width x height sprite of 16-bit colours, pixel (r, c) coloured
// 0x100 * (r + 1) + c + 1, so that a drawn pixel names its source.
std::vector<uint8_t> numberedSprite(uint16_t width, uint16_t height, int16_t hotX, int16_t hotY) {
    BankDesc d;
    d.format = PixelFormat::Color16;
    d.palette = PaletteKind::None;
    d.sprites = {sprtest::copySprite(width, height, hotX, hotY,
                                     [](uint32_t r, uint32_t c) { return 0x100 * (r + 1) + c + 1; })};
    return buildBank(d);
}

// A w x h surface of 16-bit pixels, all 0, clipped to the whole buffer.
sprtest::TestSurface surface16(uint32_t w, uint32_t h) {
    return sprtest::TestSurface::filledWith(sprtest::wholeShape(w, h, 2), 0);
}

TEST(ZoomValues, TargetPixelsShowTheirSourcePixels) {
    struct Case {
        uint16_t size;
        int32_t zoom;
        std::vector<uint32_t> shown;  // source column (and row) of each target column (and row)
    };
    const Case cases[] = {
        {2, 3, {0, 0, 1}}, {2, 4, {0, 0, 1, 1}}, {3, 2, {0, 1}},       {4, 2, {0, 2}},
        {7, 1, {0}},       {3, 3, {0, 1, 2}},    {1, 4, {0, 0, 0, 0}}, {5, 3, {0, 1, 3}},
    };
    ASSERT_EQ(sprtest::initMode(0), SPR_INIT_OK);
    for (const Case &c : cases) {
        const auto bank = numberedSprite(c.size, c.size, 0, 0);
        const auto zoom = static_cast<uint32_t>(c.zoom);
        sprtest::TestSurface surface = surface16(zoom + 2, zoom + 2);
        SprSurface view = surface.view();
        ASSERT_EQ(AFF_SPRZOOM(bank.data(), &view, 1, 1, c.zoom, c.zoom, 0), SPR_RESULT_DONE);
        for (uint32_t i = 0; i < zoom + 2; ++i)
            for (uint32_t j = 0; j < zoom + 2; ++j) {
                const bool inside = i >= 1 && i <= zoom && j >= 1 && j <= zoom;
                const uint32_t want = inside ? 0x100 * (c.shown[i - 1] + 1) + c.shown[j - 1] + 1 : 0;
                EXPECT_EQ(surface.pixel(i, j), want) << c.size << " to " << c.zoom << " at row " << i << " column " << j;
            }
    }
}

// The scaled hot spot is floor(hot * sx / 65536), taken in 64 bits: the left
// edge lands at x - that, also where a 32-bit product would wrap.
TEST(ZoomValues, ScaledHotSpot) {
    struct Case {
        int16_t hot;
        uint16_t size;
        int32_t zoom;
        int64_t scaled;
    };
    const Case cases[] = {
        {5, 4, 6, 7},   {-5, 4, 6, -8},  {0, 4, 6, 0}, {3, 3, 3, 3}, {-1, 2, 1, -1},
        {32767, 1, 65535, int64_t{32767} * 65535}, {-32768, 1, 65535, int64_t{-32768} * 65535},
    };
    ASSERT_EQ(sprtest::initMode(0), SPR_INIT_OK);
    for (const Case &c : cases) {
        for (bool vertical : {false, true}) {
            const auto bank = vertical ? numberedSprite(1, c.size, 0, c.hot) : numberedSprite(c.size, 1, c.hot, 0);
            sprtest::TestSurface surface = surface16(vertical ? 1 : 12, vertical ? 12 : 1);
            SprSurface view = surface.view();
            // Put the scaled sprite's near edge on pixel 3.
            const auto at = static_cast<int32_t>(c.scaled + 3);
            const int32_t result = vertical ? AFF_SPRZOOM(bank.data(), &view, 0, at, 1, c.zoom, 0)
                                            : AFF_SPRZOOM(bank.data(), &view, at, 0, c.zoom, 1, 0);
            ASSERT_EQ(result, SPR_RESULT_DONE);
            const auto pixel = [&](uint32_t k) { return vertical ? surface.pixel(k, 0) : surface.pixel(0, k); };
            EXPECT_EQ(pixel(2), 0u) << c.hot << " " << c.size << " to " << c.zoom << (vertical ? " rows" : " columns");
            EXPECT_EQ(pixel(3), 0x101u) << c.hot << " " << c.size << " to " << c.zoom << (vertical ? " rows" : " columns");
        }
    }
}

// Sizes outside 1..65535 draw nothing and still answer SPR_RESULT_DONE; 65535 draws.
TEST(ZoomValues, SizesOutOfRangeDrawNothing) {
    ASSERT_EQ(sprtest::initMode(0), SPR_INIT_OK);
    const auto bank = numberedSprite(3, 2, 0, 0);
    for (int32_t bad : {0, -1, -3, 65536, 131072, INT32_MAX, INT32_MIN}) {
        for (bool width : {false, true}) {
            sprtest::TestSurface surface = surface16(8, 8);
            SprSurface view = surface.view();
            EXPECT_EQ(AFF_SPRZOOM(bank.data(), &view, 0, 0, width ? bad : 4, width ? 4 : bad, 0), SPR_RESULT_DONE);
            EXPECT_EQ(surface.countOtherThan(0), 0u) << bad << (width ? " wide" : " high");
        }
    }
    sprtest::TestSurface surface = surface16(8, 8);
    SprSurface view = surface.view();
    EXPECT_EQ(AFF_SPRZOOM(bank.data(), &view, 0, 0, 65535, 65535, 0), SPR_RESULT_DONE);
    EXPECT_EQ(surface.pixel(7, 7), 0x101u);
}

// The walker counts the samples of a run by dividing by the column step; on
// reductions by a multiplication. Its quotients against the division, for
// divisors and dividends at the edges (powers of two and their neighbours,
// the largest values) and at random.
TEST(ZoomValues, FixedDivisorDividesExactly) {
    std::vector<uint32_t> divisors = {2, 3, 7, 0xFFFF, 0x10000, 0x10001, 0x18000, 0x1FFFF, 0x20000, 0x7FFFFFFF,
                                      0x80000000u, 0x80000001u, 0xFFFFFFFEu, 0xFFFFFFFFu};
    sprtest::Random rng(0x5eed0d17u);
    for (int i = 0; i < 40; ++i) divisors.push_back(rng.between(2u, 0xFFFFFFFFu));
    for (const uint32_t d : divisors) {
        const FixedDivisor divisor(d);
        std::vector<uint32_t> dividends = {0, 1, d - 1, d, d + 1, 2 * d - 1, 0x7FFFFFFF, 0xFFFFFFFEu, 0xFFFFFFFFu};
        for (uint32_t q : {3u, 1000u, 0xFFFFFFFFu / d}) {
            dividends.push_back(q * d - 1);  // wraps harmlessly where q * d does
            dividends.push_back(q * d);
        }
        for (int i = 0; i < 200; ++i) dividends.push_back(rng.bits());
        for (const uint32_t x : dividends)
            ASSERT_EQ(divisor.divide(x), x / d) << x << " / " << d << ", seed " << rng.seed();
    }
}

}  // namespace
