// Bank queries: slot count, size and offset, the offset changed in place, and
// visible zones, the last checked against the pixels drawing writes.
#include "support/draw_compare.h"
#include "support/library.h"
#include "support/sprites.h"

#include "core/load.h"

#include <sprbank.h>
#include <sprbank/bank_writer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <vector>

using namespace sprtest;
using sprbank::BankDesc;
using sprbank::LineEncoding;
using sprbank::PaletteKind;
using sprbank::PixelFormat;
using sprbank::RunKind;
using sprbank::SpriteDesc;

namespace {

// Preset for output fields, so that a test can tell a field the call left alone from one it wrote.
// It lies far outside 16 bits, so no coordinate expected here equals it.
constexpr int32_t kUntouched = 0x5A5A5A5A;

// A sprite of copy runs, every pixel colour 0x1234.
SpriteDesc marked(uint16_t width, uint16_t height, int16_t hotX, int16_t hotY) {
    return solidSprite(width, height, 0x1234, hotX, hotY);
}

// With storedPositions set, 4 more bytes stand ahead of a sprite's record, so several tests run
// with both values to catch a record read from the wrong place.
BankDesc colour16Bank(Slots sprites, bool storedPositions = false) {
    BankDesc d = bankOf(PixelFormat::Color16, PaletteKind::None, LineEncoding::Simple, std::move(sprites));
    d.storedPositions = storedPositions;
    return d;
}

BankDesc spwBank(std::vector<Slots> groups) {
    return spwBankOf(PixelFormat::Color16, PaletteKind::None, LineEncoding::Simple, std::move(groups));
}

SprZone untouchedZone() { return {kUntouched, kUntouched, kUntouched, kUntouched}; }

// Puts the slot count directly behind the flags and the palette, at 4 + palette bytes: 0x0064 has
// 512 bytes of palette and its count at 516, 0x0068 has 1024 and its count at 1028.
TEST(Queries, SlotCountFollowsThePaletteArea) {
    struct Case {
        uint32_t flags;
        size_t countAt;
    };
    // Flag 0x0002 reserves no palette bytes; 0x0004 and 0x0008 together make a 4-byte palette.
    const Case cases[] = {{0x00A0, 4}, {0x0064, 516}, {0x0068, 1028}, {0x006C, 1028}, {0x00A1, 4},
                          {0x0002, 4}, {0x0066, 516}, {0x006A, 1028}};
    for (const Case &c : cases) {
        // The block ends with the count, and the 0xEE filler makes a read at a wrong offset give
        // some other number than 123456.
        std::vector<uint8_t> bank(c.countAt + 4, 0xEE);
        sprbank::store32(bank.data(), 0, c.flags);
        sprbank::store32(bank.data(), c.countAt, 123456);
        EXPECT_EQ(GET_NBSPR(bank.data()), 123456u) << std::hex << c.flags;
    }
}

// Slots 0 and 2 hold sprites, slot 1 is empty, and 3 equals the slot count. The two queries treat
// a missing sprite differently: GET_SPRT writes a size of 0 x 0, GET_SPROFF leaves the caller's
// values as they were.
TEST(Queries, SizeAndOffset) {
    for (bool stored : {false, true}) {
        const auto bank = sprbank::buildBank(
            colour16Bank({marked(5, 3, -2, 7), std::nullopt, marked(300, 2, 1000, -30000)}, stored));
        SprSize size{9, 9};
        GET_SPRT(bank.data(), 0, &size);
        EXPECT_EQ(size.width, 5u);
        EXPECT_EQ(size.height, 3u);
        GET_SPRT(bank.data(), 2, &size);
        EXPECT_EQ(size.width, 300u);
        EXPECT_EQ(size.height, 2u);
        for (uint32_t missing : {1u, 3u, 0xFFFFFFFFu}) {
            // Reset on each pass, since the zeros of the pass before would hide a call that writes
            // nothing.
            size = {9, 9};
            GET_SPRT(bank.data(), missing, &size);
            EXPECT_EQ(size.width, 0u);
            EXPECT_EQ(size.height, 0u);
        }

        SprOffset offset{};
        GET_SPROFF(bank.data(), 0, &offset);
        EXPECT_EQ(offset.hotX, -2);
        EXPECT_EQ(offset.hotY, 7);
        GET_SPROFF(bank.data(), 2, &offset);
        EXPECT_EQ(offset.hotX, 1000);
        EXPECT_EQ(offset.hotY, -30000);
        for (uint32_t missing : {1u, 3u}) {
            offset = {kUntouched, kUntouched};
            GET_SPROFF(bank.data(), missing, &offset);
            EXPECT_EQ(offset.hotX, kUntouched);
            EXPECT_EQ(offset.hotY, kUntouched);
        }
    }
}

// MOD_SPROFF takes 32-bit offsets but the record holds signed 16-bit fields, so the value read
// back is the low half with its sign: 70000 - 65536 = 4464, and -40000 + 65536 = 25536. The whole
// bank is compared as well, to show that no neighbouring byte moved.
TEST(Queries, ModSproffStoresLow16Bits) {
    struct Case {
        int32_t given, readBack;
    };
    const Case cases[] = {{70000, 4464}, {-1, -1}, {32768, -32768}, {-40000, 25536}, {12, 12}};
    for (bool stored : {false, true}) {
        for (const Case &c : cases) {
            auto bank = sprbank::buildBank(colour16Bank({std::nullopt, marked(2, 2, 0, 0)}, stored));
            auto expected = bank;
            MOD_SPROFF(bank.data(), c.given, -c.given, 1);
            SprOffset offset{};
            GET_SPROFF(bank.data(), 1, &offset);
            EXPECT_EQ(offset.hotX, c.readBack);
            EXPECT_EQ(offset.hotY, static_cast<int16_t>(-c.given));
            // Only the two fields changed.
            const size_t record = 8 + 8 + (stored ? 4 : 0);
            // The record starts behind 8 bytes of flags and count and two 4-byte slots, plus 4
            // bytes when positions are stored. Width and height take its first 4 bytes, so the two
            // halves of the offset lie at +4 and +6.
            sprbank::store16(expected.data(), record + 4, static_cast<uint16_t>(c.given));
            sprbank::store16(expected.data(), record + 6, static_cast<uint16_t>(-c.given));
            EXPECT_EQ(bank, expected) << c.given;
        }
    }
    // Later drawing takes the new offset.
    ASSERT_EQ(initMode(0), SPR_INIT_OK);
    auto bank = sprbank::buildBank(colour16Bank({marked(2, 2, 0, 0)}));
    // Hot spot (-3, 1) drawn at (0, 2) puts the top left pixel at column 0 + 3 = 3 and row 2 - 1 =
    // 1. The 2 x 2 sprite therefore covers rows 1 and 2 from column 3.
    MOD_SPROFF(bank.data(), -3, 1, 0);
    TestSurface px = TestSurface::filledWith(wholeShape(8, 8, 2), 0);
    const SprSurface s = px.view();
    ASSERT_EQ(AFF_SPR(bank.data(), &s, 0, 2, 0), SPR_RESULT_DONE);
    EXPECT_EQ(px.pixel(1, 3), 0x1234u);
    EXPECT_EQ(px.pixel(2, 3), 0x1234u);
    EXPECT_EQ(px.countOtherThan(0), 4u);
}

// For a number without a sprite record of its own the call must write nothing: in a bank of groups
// a slot leads to a group's table, and storing an offset there would damage the group.
TEST(Queries, ModSproffLeavesOtherBanksAlone) {
    struct Case {
        std::vector<uint8_t> bank;
        uint32_t number;
    };
    const Case cases[] = {
        {sprbank::buildBank(colour16Bank({std::nullopt, marked(2, 2, 0, 0)})), 0},  // empty slot
        {sprbank::buildBank(colour16Bank({std::nullopt, marked(2, 2, 0, 0)})), 2},  // number == count
        {sprbank::buildBank(spwBank({{marked(2, 2, 0, 0)}})), 0},                    // slots lead to groups
    };
    for (const Case &c : cases) {
        auto bank = c.bank;
        MOD_SPROFF(bank.data(), 77, 88, c.number);
        EXPECT_EQ(bank, c.bank) << c.number;
    }
}

TEST(Queries, ZoneEdges) {
    // A 10 x 6 sprite with its hot spot at (2, 1); clip rectangle columns 0..59, rows 0..49.
    const auto bank = sprbank::buildBank(colour16Bank({marked(10, 6, 2, 1), std::nullopt}));
    struct Case {
        const char *what;
        int32_t x, y;
        SprZone want;
        // A case that names no clipLeft uses 0. The last one lowers it to -30000, or column -25536
        // would count as wholly left of the clip.
        int32_t clipLeft = 0;
    };
    // The left edge is x - 2 and the top y - 1. Columns come before rows, and the first direction
    // that lies wholly outside ends the work: wholly left writes neither edge, wholly right still
    // writes left, wholly above keeps left and width but writes no top. Example: x = -1 gives left
    // -3, so 3 columns go and 7 remain from column 0. In the last case 40002 - 2 = 40000 becomes
    // 40000 - 65536 = -25536.
    const Case cases[] = {
        {"inside", 20, 10, {18, 9, 10, 6}},
        {"3 columns past clipLeft", -1, 10, {0, 9, 7, 6}},
        {"wholly left", -20, 10, {kUntouched, kUntouched, 0, 0}},
        {"right edge on clipRight", 52, 10, {50, 9, 10, 6}},
        {"1 column past clipRight", 53, 10, {51, 9, 9, 6}},
        {"left edge on clipRight", 62, 10, {60, 9, 0, 6}},
        {"wholly right", 63, 10, {61, kUntouched, 0, 0}},
        {"3 rows above clipTop", 20, -2, {18, 0, 10, 3}},
        {"wholly above", 20, -6, {18, kUntouched, 10, 0}},
        {"bottom on clipBottom", 20, 45, {18, 44, 10, 6}},
        {"2 rows past clipBottom", 20, 47, {18, 46, 10, 4}},
        {"edge taken in 16 bits", 40002, 10, {-25536, 9, 10, 6}, -30000},
    };
    for (const Case &c : cases) {
        // No pixel buffer is given: the zone has to come from the clip rectangle and the record
        // alone.
        const SprSurface s{nullptr, 60, 0, 50, c.clipLeft, 60};
        SprZone zone = untouchedZone();
        GET_SPRZ(bank.data(), &s, c.x, c.y, 0, &zone);
        EXPECT_EQ(zone.left, c.want.left) << c.what;
        EXPECT_EQ(zone.top, c.want.top) << c.what;
        EXPECT_EQ(zone.width, c.want.width) << c.what;
        EXPECT_EQ(zone.height, c.want.height) << c.what;
    }
    // No sprite: width and height 0, nothing else written.
    const SprSurface s{nullptr, 60, 0, 50, 0, 60};
    for (uint32_t missing : {1u, 2u}) {
        SprZone zone = untouchedZone();
        GET_SPRZ(bank.data(), &s, 20, 10, missing, &zone);
        EXPECT_EQ(zone.left, kUntouched);
        EXPECT_EQ(zone.top, kUntouched);
        EXPECT_EQ(zone.width, 0);
        EXPECT_EQ(zone.height, 0);
    }
}

// An x of INT32_MIN selects the stored position (30, 20) and the passed y of 7 is ignored: 30 - 1
// = 29, 20 - 2 = 18. With an ordinary x the same bank uses the caller's point: 10 - 1 = 9, 7 - 2 =
// 5.
TEST(Queries, ZoneAtStoredPosition) {
    SpriteDesc sprite = marked(4, 4, 1, 2);
    sprite.storedX = 30;
    sprite.storedY = 20;
    const auto bank = sprbank::buildBank(colour16Bank({sprite}, true));
    const SprSurface s{nullptr, 60, 0, 50, 0, 60};
    SprZone zone{};
    GET_SPRZ(bank.data(), &s, INT32_MIN, 7, 0, &zone);
    EXPECT_EQ(zone.left, 29);
    EXPECT_EQ(zone.top, 18);
    GET_SPRZ(bank.data(), &s, 10, 7, 0, &zone);
    EXPECT_EQ(zone.left, 9);
    EXPECT_EQ(zone.top, 5);
}

// Group members take no position and sit at (0, 0), so a hot spot of (-1, -1) puts the zone's
// corner at (1, 1). Missing ones must give an empty zone.
TEST(Queries, SpwZoneOfMissingMembers) {
    auto bank = sprbank::buildBank(spwBank({{marked(3, 3, -1, -1)}, {std::nullopt, marked(3, 3, 0, 0)}}));
    const SprSurface s{nullptr, 60, 0, 50, 0, 60};
    SprZone zone = untouchedZone();
    GET_SPWZ(bank.data(), &s, 0, 0, &zone);
    EXPECT_EQ(zone.left, 1);
    EXPECT_EQ(zone.top, 1);
    EXPECT_EQ(zone.width, 3);
    EXPECT_EQ(zone.height, 3);
    // An empty member, a group past the end, and a group whose first-level slot is 0.
    sprbank::store32(bank.data(), 12, 0);
    for (uint32_t group : {1u, 2u}) {
        for (uint32_t member : {0u, 1u}) {
            zone = untouchedZone();
            GET_SPWZ(bank.data(), &s, group, member, &zone);
            EXPECT_EQ(zone.width, 0) << group << "/" << member;
            EXPECT_EQ(zone.height, 0) << group << "/" << member;
        }
    }
}

// A one-level bank has records behind its slots, not group tables: GET_SPWZ
// reads no member entry there, whatever the group and member. The bank lies in
// a block of exactly its size, so a read past it shows under ASan.
TEST(Queries, SpwZoneOfAOneLevelBankIsEmpty) {
    const std::vector<uint8_t> banks[] = {
        sprbank::buildBank(colour16Bank({marked(3, 3, -1, -1), std::nullopt})),
        sprbank::buildBank(colour16Bank({marked(5, 2, 0, 0)}, true)),
    };
    const SprSurface s{nullptr, 60, 0, 50, 0, 60};
    for (const std::vector<uint8_t> &bytes : banks) {
        const auto block = std::make_unique<uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), block.get());
        // As an index into 4-byte entries, this member would lie at about the end of the bank,
        // where an unchecked read leaves the block. The largest members below give byte offsets
        // that no longer fit in 32 bits.
        const uint32_t quarter = static_cast<uint32_t>(bytes.size() / 4);
        for (uint32_t group : {0u, 1u, 2u, 0xFFFFFFFFu})
            for (uint32_t member : {0u, 1u, 2u, quarter, quarter + 1, 0x3FFFFFFFu, 0xFFFFFFFFu}) {
                SprZone zone = untouchedZone();
                GET_SPWZ(block.get(), &s, group, member, &zone);
                EXPECT_EQ(zone.width, 0) << group << "/" << member;
                EXPECT_EQ(zone.height, 0) << group << "/" << member;
                EXPECT_EQ(zone.left, kUntouched);
                EXPECT_EQ(zone.top, kUntouched);
            }
    }
}

// ---- Zones against drawn pixels ---------------------------------------------------

constexpr uint16_t kInk = 0x5555;

// A random bank whose sprites are opaque over their whole rectangle.
TestBank opaqueBank(sprtest::Random &rng, const RandomBankOptions &options) {
    TestBank bank;
    bank.desc = randomBank(rng, PixelFormat::Color16, PaletteKind::None, LineEncoding::Simple, options);
    const auto fill = [](std::optional<SpriteDesc> &s) {
        if (!s) return;
        for (auto &line : s->lines) line = {sprbank::Run{RunKind::Copy, s->width, 0, std::vector<uint32_t>(s->width, kInk), {}}};
    };
    for (auto &s : bank.desc.sprites) fill(s);
    for (auto &group : bank.desc.groups)
        for (auto &s : group) fill(s);
    // Built after the lines are replaced, so that bytes and description agree: the tests choose
    // slots from the description and draw from the bytes.
    bank.bytes = sprbank::buildBank(bank.desc);
    return bank;
}

// The bounding box of the inked pixels, and whether every pixel inside is inked.
struct InkBox {
    SprZone zone{0, 0, 0, 0};
    bool solid = true;
};

// Scans the whole buffer rather than the clip rectangle, so ink outside the clip widens the box
// and shows up as a mismatch. The first pass finds the box, the second looks for holes in it.
InkBox inkBox(const TestSurface &t) {
    const SurfaceShape &shape = t.shape();
    int64_t left = INT64_MAX, top = INT64_MAX, right = -1, bottom = -1;
    for (uint32_t r = 0; r < shape.bufHeight; ++r)
        for (uint32_t c = 0; c < shape.bufWidth; ++c)
            if (t.pixel(r, c) == kInk) {
                left = std::min<int64_t>(left, c);
                top = std::min<int64_t>(top, r);
                right = std::max<int64_t>(right, c);
                bottom = std::max<int64_t>(bottom, r);
            }
    InkBox box;
    if (right < 0) return box;
    box.zone = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left + 1),
                static_cast<int32_t>(bottom - top + 1)};
    for (int64_t r = top; r <= bottom; ++r)
        for (int64_t c = left; c <= right; ++c)
            box.solid = box.solid && t.pixel(static_cast<uint32_t>(r), static_cast<uint32_t>(c)) == kInk;
    return box;
}

::testing::AssertionResult zoneIsInk(const SprZone &zone, const TestSurface &t) {
    const InkBox box = inkBox(t);
    // One zero side makes the zone empty, whatever the other fields hold: the query may leave
    // width 10 beside height 0. Then drawing must have left no ink.
    if (zone.width == 0 || zone.height == 0) {
        if (box.zone.width == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "empty zone, but drawing wrote " << box.zone.width << "x"
                                             << box.zone.height << " at " << box.zone.left << "," << box.zone.top;
    }
    // Equal edges are not enough, since a box with gaps inside would have the same edges as a
    // filled one.
    if (!box.solid || box.zone.left != zone.left || box.zone.top != zone.top || box.zone.width != zone.width ||
        box.zone.height != zone.height)
        return ::testing::AssertionFailure() << "zone " << zone.width << "x" << zone.height << " at " << zone.left
                                             << "," << zone.top << ", drawn " << box.zone.width << "x"
                                             << box.zone.height << " at " << box.zone.left << "," << box.zone.top
                                             << (box.solid ? "" : " with holes");
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameZone(const SprZone &want, const SprZone &got) {
    if (want.left == got.left && want.top == got.top && want.width == got.width && want.height == got.height)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "zone " << got.left << "," << got.top << " " << got.width << "x"
                                         << got.height << ", model says " << want.left << "," << want.top << " "
                                         << want.width << "x" << want.height;
}

bool fits16(int64_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

TEST(Queries, ZoneIsWhatAffSprWrites) {
    ASSERT_EQ(initMode(0), SPR_INIT_OK);
    const ref::Model model(refConfig(0));
    sprtest::SeededRandom rng(31);
    int compared = 0;
    for (int b = 0; b < 200; ++b) {
        RandomBankOptions options;
        options.storedPositions = b % 2 == 1;
        const TestBank bank = opaqueBank(rng, options);
        for (int d = 0; d < 30; ++d) {
            const SurfaceShape shape = randomShape(rng, 2);
            const SlotPick slot = randomSlot(rng, bank.desc);
            const Placement at = randomPlacement(rng, slot, shape, options.storedPositions);
            TestSurface t(shape, rng.bits());
            t.fill(0);
            SprSurface s = t.view();
            SprZone zone = untouchedZone(), want = untouchedZone();
            GET_SPRZ(bank.bytes.data(), &s, at.x, at.y, slot.number, &zone);
            model.GET_SPRZ(bank.bytes.data(), &s, at.x, at.y, slot.number, &want);
            ASSERT_TRUE(sameZone(want, zone)) << "bank " << b << " draw " << d;
            AFF_SPR(bank.bytes.data(), &s, at.x, at.y, slot.number);
            // Without a sprite there is no edge to compute below, so the check ends with the empty
            // width.
            if (!slot.sprite) {
                ASSERT_EQ(zone.width, 0);
                continue;
            }
            // Repeats the placement rule for stored positions. 64 bits keep the subtraction of the
            // hot spot from overflowing at the ends of the 32-bit range.
            const bool storedAt = options.storedPositions && at.x == INT32_MIN;
            const int64_t left = int64_t{storedAt ? slot.sprite->storedX : at.x} - slot.sprite->hotX;
            const int64_t top = int64_t{storedAt ? slot.sprite->storedY : at.y} - slot.sprite->hotY;
            // Zone edges are taken in 16 bits, so beyond that range they no longer name the place
            // where the sprite is drawn: an edge of 40000 is reported as -25536. Such draws are
            // compared with the model but not with the pixels.
            if (!fits16(left) || !fits16(top)) continue;
            ++compared;
            ASSERT_TRUE(zoneIsInk(zone, t)) << "bank " << b << " draw " << d << " sprite " << slot.number << " at "
                                            << at.x << "," << at.y;
        }
    }
    // Of the 6000 draws more than half must reach the pixel check, or the skips above would leave
    // the test saying little.
    EXPECT_GT(compared, 3000);
}

// The group form of the test before. Missing members need no special path, as an empty zone asks
// for a surface without ink.
TEST(Queries, ZoneIsWhatAffSpwWrites) {
    ASSERT_EQ(initMode(0), SPR_INIT_OK);
    const ref::Model model(refConfig(0));
    sprtest::SeededRandom rng(32);
    for (int b = 0; b < 100; ++b) {
        RandomBankOptions options;
        options.spw = true;
        const TestBank bank = opaqueBank(rng, options);
        for (int d = 0; d < 30; ++d) {
            // Members sit at (0, 0): move the buffer's clip rectangle across them instead.
            SurfaceShape shape = randomShape(rng, 2);
            const MemberPick pick = randomMember(rng, bank.desc);
            TestSurface t(shape, rng.bits());
            t.fill(0);
            SprSurface s = t.view();
            SprZone zone = untouchedZone(), want = untouchedZone();
            GET_SPWZ(bank.bytes.data(), &s, pick.group, pick.member, &zone);
            model.GET_SPWZ(bank.bytes.data(), &s, pick.group, pick.member, &want);
            ASSERT_TRUE(sameZone(want, zone)) << "bank " << b << " draw " << d;
            AFF_SPW(bank.bytes.data(), &s, pick.group, pick.member);
            ASSERT_TRUE(zoneIsInk(zone, t)) << "bank " << b << " group " << pick.group << " member " << pick.member;
        }
    }
}

}  // namespace
