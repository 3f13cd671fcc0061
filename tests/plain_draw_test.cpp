// AFF_SPR and AFF_SPW: result codes, the stored-position rule, clipping edges
// and the mended faults, on small hand-described banks.
#include "support/library.h"
#include "support/sprites.h"

#include <sprbank.h>
#include <sprbank/bank_writer.h>

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace sprbank;

namespace {

// A width x height sprite of one copy run per line, every pixel colour `c`.
SpriteDesc solid(uint16_t width, uint16_t height, uint32_t c, int16_t hotX = 0, int16_t hotY = 0) {
    return sprtest::copySprite(width, height, hotX, hotY, [c](uint32_t, uint32_t) { return c; });
}

BankDesc colourBank(PixelFormat format, std::vector<std::optional<SpriteDesc>> sprites) {
    BankDesc d;
    d.format = format;
    d.palette = PaletteKind::None;
    d.encoding = LineEncoding::Simple;
    d.sprites = std::move(sprites);
    return d;
}

struct Frame16 {
    std::vector<uint16_t> px = std::vector<uint16_t>(16 * 16, 0x1111);
    SprSurface s{px.data(), 16, 0, 16, 0, 16};
    uint16_t at(int x, int y) const { return px[static_cast<size_t>(y * 16 + x)]; }
    int touched() const {
        int n = 0;
        for (uint16_t p : px) n += p != 0x1111;
        return n;
    }
};

TEST(PlainDraw, AffSprResults) {
    ASSERT_EQ(sprtest::initMode(0), 0);
    const auto bank = buildBank(colourBank(PixelFormat::Color16, {solid(2, 2, 0xABCD), std::nullopt}));
    BankDesc spwDesc;
    spwDesc.format = PixelFormat::Color16;
    spwDesc.palette = PaletteKind::None;
    spwDesc.spw = true;
    spwDesc.groups = {{solid(2, 2, 0xABCD)}};
    const auto spw = buildBank(spwDesc);
    const auto empty = buildBank(colourBank(PixelFormat::Color16, {}));
    const auto wide = buildBank(colourBank(PixelFormat::Color32, {solid(2, 2, 0xFFFFFFFF)}));
    Frame16 f;
    EXPECT_EQ(AFF_SPR(bank.data(), &f.s, 0, 0, 2), 2);        // number == count
    EXPECT_EQ(AFF_SPR(bank.data(), &f.s, 0, 0, 0xFFFFFFFFu), -1);  // returned as it came
    EXPECT_EQ(AFF_SPR(empty.data(), &f.s, 0, 0, 0), 0);       // count 0, number 0
    EXPECT_EQ(AFF_SPR(bank.data(), &f.s, 0, 0, 1), 1);        // empty slot
    EXPECT_EQ(AFF_SPR(spw.data(), &f.s, 0, 0, 0), 0);         // SPW bank
    EXPECT_EQ(AFF_SPR(wide.data(), &f.s, 0, 0, 0), 1);        // no worker in mode 0
    EXPECT_EQ(f.touched(), 0);
    EXPECT_EQ(AFF_SPR(bank.data(), &f.s, 100, 100, 0), 1);    // nothing visible
    EXPECT_EQ(f.touched(), 0);
    EXPECT_EQ(AFF_SPR(bank.data(), &f.s, 3, 4, 0), 1);
    EXPECT_EQ(f.at(3, 4), 0xABCD);
    EXPECT_EQ(f.at(4, 5), 0xABCD);
    EXPECT_EQ(f.touched(), 4);
}

TEST(PlainDraw, AffSpwResults) {
    ASSERT_EQ(sprtest::initMode(0), 0);
    BankDesc d;
    d.format = PixelFormat::Color16;
    d.palette = PaletteKind::None;
    d.spw = true;
    d.groups = {{std::nullopt, solid(2, 1, 0x1234, -5, -6)}, {}};
    auto spw = buildBank(d);
    const auto plain = buildBank(colourBank(PixelFormat::Color16, {solid(2, 2, 1)}));
    BankDesc wd = d;
    wd.format = PixelFormat::Color32;
    wd.groups = {{solid(2, 1, 0xFFFFFFFF)}};
    const auto wideSpw = buildBank(wd);
    Frame16 f;
    EXPECT_EQ(AFF_SPW(spw.data(), &f.s, 2, 0), 2);
    EXPECT_EQ(AFF_SPW(plain.data(), &f.s, 0, 0), 0);   // not an SPW bank: group itself
    EXPECT_EQ(AFF_SPW(plain.data(), &f.s, 7, 0), 7);
    EXPECT_EQ(AFF_SPW(spw.data(), &f.s, 0, 0), 0);     // empty member
    EXPECT_EQ(AFF_SPW(wideSpw.data(), &f.s, 0, 0), 0); // no worker in mode 0
    EXPECT_EQ(f.touched(), 0);
    EXPECT_EQ(AFF_SPW(spw.data(), &f.s, 0, 1), 1);     // drawn at (0,0) - hot spot
    EXPECT_EQ(f.at(5, 6), 0x1234);
    EXPECT_EQ(f.at(6, 6), 0x1234);
    EXPECT_EQ(f.touched(), 2);
    // A group whose first-level slot is 0 holds no table: nothing is read or drawn.
    const size_t slots = 8;
    spw[slots] = spw[slots + 1] = spw[slots + 2] = spw[slots + 3] = 0;
    EXPECT_EQ(AFF_SPW(spw.data(), &f.s, 0, 1), 0);
}

TEST(PlainDraw, StoredPositionRule) {
    ASSERT_EQ(sprtest::initMode(0), 0);
    SpriteDesc s = solid(1, 1, 0x7777, 1, 2);
    s.storedX = 5;
    s.storedY = 9;
    BankDesc d = colourBank(PixelFormat::Color16, {s});
    d.storedPositions = true;
    const auto stored = buildBank(d);
    Frame16 f;
    EXPECT_EQ(AFF_SPR(stored.data(), &f.s, INT32_MIN, 12345, 0), 1);  // y is not looked at
    EXPECT_EQ(f.at(4, 7), 0x7777);
    EXPECT_EQ(AFF_SPR(stored.data(), &f.s, 3, 3, 0), 1);
    EXPECT_EQ(f.at(2, 1), 0x7777);
    EXPECT_EQ(f.touched(), 2);
    // Without flag 0x0800 the same x is just a position far off the surface.
    const auto plain = buildBank(colourBank(PixelFormat::Color16, {s}));
    Frame16 g;
    EXPECT_EQ(AFF_SPR(plain.data(), &g.s, INT32_MIN, 3, 0), 1);
    EXPECT_EQ(g.touched(), 0);
}

// Sprite rows and columns against the clip edges: {x, y, pixels drawn}.
TEST(PlainDraw, ClipEdges) {
    ASSERT_EQ(sprtest::initMode(0), 0);
    const auto bank = buildBank(colourBank(PixelFormat::Color16, {solid(4, 3, 0xF00F)}));
    struct Case { int32_t x, y; int drawn; } cases[] = {
        {4, -2, 0},  {4, -1, 4},  {4, 15, 0}, {4, 14, 4},  // bottom row ends at clipTop; one past
        {-3, 4, 0},  {-2, 4, 3},  {15, 4, 0}, {14, 4, 3},  // right edge at clipLeft; left edge on clipRight
        {2, 2, 12},  {-1, -1, 2}, {13, 13, 4},
        {INT32_MAX, 4, 0}, {INT32_MIN + 1, 4, 0}, {4, INT32_MAX, 0}, {4, INT32_MIN + 1, 0},
    };
    for (const Case &c : cases) {
        Frame16 f;
        f.s.clipTop = 1;
        f.s.clipBottom = 15;
        f.s.clipLeft = 1;
        f.s.clipRight = 15;
        EXPECT_EQ(AFF_SPR(bank.data(), &f.s, c.x, c.y, 0), 1);
        EXPECT_EQ(f.touched(), c.drawn) << c.x << "," << c.y;
    }
}

// A record with width or height 0 draws nothing.
TEST(PlainDraw, ZeroSizedRecordDrawsNothing) {
    ASSERT_EQ(sprtest::initMode(0), 0);
    for (size_t field : {12u, 14u}) {  // width, height of the one record
        auto bank = buildBank(colourBank(PixelFormat::Color16, {solid(2, 1, 0x5555)}));
        bank[field] = bank[field + 1] = 0;
        Frame16 f;
        EXPECT_EQ(AFF_SPR(bank.data(), &f.s, 4, 4, 0), 1);
        EXPECT_EQ(f.touched(), 0);
    }
}

}  // namespace
