// AFF_SPR and AFF_SPW on small hand-described banks: where a member lands,
// the stored-position rule, clipping edges and records of size 0.
#include "support/library.h"
#include "support/sprites.h"
#include "support/test_surface.h"

#include <sprbank.h>
#include <sprbank/bank_writer.h>

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace sprtest;
using sprbank::LineEncoding;
using sprbank::PaletteKind;
using sprbank::PixelFormat;

namespace {

constexpr uint32_t kBackground = 0x1111;

sprbank::BankDesc colour16Bank(Slots sprites) {
    return bankOf(PixelFormat::Color16, PaletteKind::None, LineEncoding::Simple, std::move(sprites));
}

// A 16 x 16 surface of 16-bit pixels, all kBackground.
TestSurface frame() { return TestSurface::filledWith(wholeShape(16, 16, 2), kBackground); }

// An SPW member is drawn with its hot spot at (0, 0); a group whose
// first-level slot is 0 holds no table, so nothing is read or drawn.
TEST(PlainDraw, SpwMemberSitsAtTheOrigin) {
    ASSERT_EQ(initMode(0), SPR_INIT_OK);
    auto spw = sprbank::buildBank(
        spwBankOf(PixelFormat::Color16, PaletteKind::None, LineEncoding::Simple, {{std::nullopt, solidSprite(2, 1, 0x1234, -5, -6)}}));
    TestSurface f = frame();
    SprSurface s = f.view();
    EXPECT_EQ(AFF_SPW(spw.data(), &s, 0, 1), SPR_RESULT_DONE);
    EXPECT_EQ(f.pixel(6, 5), 0x1234u);
    EXPECT_EQ(f.pixel(6, 6), 0x1234u);
    EXPECT_EQ(f.countOtherThan(kBackground), 2u);
    const size_t slots = 8;
    spw[slots] = spw[slots + 1] = spw[slots + 2] = spw[slots + 3] = 0;
    TestSurface g = frame();
    s = g.view();
    EXPECT_EQ(AFF_SPW(spw.data(), &s, 0, 1), SPR_RESULT_NOT_SERVED);
    EXPECT_EQ(g.countOtherThan(kBackground), 0u);
}

TEST(PlainDraw, StoredPositionRule) {
    ASSERT_EQ(initMode(0), SPR_INIT_OK);
    sprbank::SpriteDesc sprite = solidSprite(1, 1, 0x7777, 1, 2);
    sprite.storedX = 5;
    sprite.storedY = 9;
    sprbank::BankDesc d = colour16Bank({sprite});
    d.storedPositions = true;
    const auto stored = sprbank::buildBank(d);
    TestSurface f = frame();
    SprSurface s = f.view();
    EXPECT_EQ(AFF_SPR(stored.data(), &s, INT32_MIN, 12345, 0), SPR_RESULT_DONE);  // y is not looked at
    EXPECT_EQ(f.pixel(7, 4), 0x7777u);
    EXPECT_EQ(AFF_SPR(stored.data(), &s, 3, 3, 0), SPR_RESULT_DONE);
    EXPECT_EQ(f.pixel(1, 2), 0x7777u);
    EXPECT_EQ(f.countOtherThan(kBackground), 2u);
    // Without flag 0x0800 the same x is just a position far off the surface.
    const auto plain = sprbank::buildBank(colour16Bank({sprite}));
    TestSurface g = frame();
    s = g.view();
    EXPECT_EQ(AFF_SPR(plain.data(), &s, INT32_MIN, 3, 0), SPR_RESULT_DONE);
    EXPECT_EQ(g.countOtherThan(kBackground), 0u);
}

// Sprite rows and columns against the clip edges: {x, y, pixels drawn}.
TEST(PlainDraw, ClipEdges) {
    ASSERT_EQ(initMode(0), SPR_INIT_OK);
    const auto bank = sprbank::buildBank(colour16Bank({solidSprite(4, 3, 0xF00F)}));
    struct Case { int32_t x, y; size_t drawn; } cases[] = {
        {4, -2, 0},  {4, -1, 4},  {4, 15, 0}, {4, 14, 4},  // bottom row ends at clipTop; one past
        {-3, 4, 0},  {-2, 4, 3},  {15, 4, 0}, {14, 4, 3},  // right edge at clipLeft; left edge on clipRight
        {2, 2, 12},  {-1, -1, 2}, {13, 13, 4},
        {INT32_MAX, 4, 0}, {INT32_MIN + 1, 4, 0}, {4, INT32_MAX, 0}, {4, INT32_MIN + 1, 0},
    };
    for (const Case &c : cases) {
        SurfaceShape shape = wholeShape(16, 16, 2);
        shape.clipTop = shape.clipLeft = 1;
        shape.clipBottom = shape.clipRight = 15;
        TestSurface f = TestSurface::filledWith(shape, kBackground);
        SprSurface s = f.view();
        EXPECT_EQ(AFF_SPR(bank.data(), &s, c.x, c.y, 0), SPR_RESULT_DONE);
        EXPECT_EQ(f.countOtherThan(kBackground), c.drawn) << c.x << "," << c.y;
    }
}

// A record with width or height 0 draws nothing.
TEST(PlainDraw, ZeroSizedRecordDrawsNothing) {
    ASSERT_EQ(initMode(0), SPR_INIT_OK);
    for (size_t field : {12u, 14u}) {  // width, height of the one record
        auto bank = sprbank::buildBank(colour16Bank({solidSprite(2, 1, 0x5555)}));
        bank[field] = bank[field + 1] = 0;
        TestSurface f = frame();
        SprSurface s = f.view();
        EXPECT_EQ(AFF_SPR(bank.data(), &s, 4, 4, 0), SPR_RESULT_DONE);
        EXPECT_EQ(f.countOtherThan(kBackground), 0u);
    }
}

}  // namespace
