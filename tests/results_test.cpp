// The results of every drawing and collision family, in one table of cases
// (number out of range, empty slot, SPW bank, bank not served, drawn, no
// table ...), in every display mode, from the library and from the reference
// model alike; a call that refuses leaves the surface as it was.
#include "support/draw_compare.h"
#include "support/family_calls.h"
#include "support/library.h"
#include "support/sprites.h"

#include "core/load.h"

#include <sprbank.h>
#include <sprbank/bank_writer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using namespace sprtest;
using sprbank::LineEncoding;
using sprbank::PaletteKind;
using sprbank::PixelFormat;

namespace {

// The result is the number (the group) given to the call.
constexpr int32_t Nr = INT32_MIN;
constexpr int32_t D = SPR_RESULT_DONE, N = SPR_RESULT_NOT_SERVED, T = SPR_RESULT_NO_TABLE, H = SPR_RESULT_HIT,
                  M = SPR_RESULT_NO_HIT;

constexpr Layout I4A{PixelFormat::Index8, PaletteKind::FourByte, LineEncoding::Alpha};   // 0x0078
constexpr Layout I2A{PixelFormat::Index8, PaletteKind::TwoByte, LineEncoding::Alpha};    // 0x0074
constexpr Layout I4H{PixelFormat::Index8, PaletteKind::FourByte, LineEncoding::Halving}; // 0x0278
constexpr Layout I2H{PixelFormat::Index8, PaletteKind::TwoByte, LineEncoding::Halving};  // 0x0274
constexpr Layout I4S{PixelFormat::Index8, PaletteKind::FourByte, LineEncoding::Simple};  // 0x0068
constexpr Layout C16A{PixelFormat::Color16, PaletteKind::None, LineEncoding::Alpha};     // 0x00B0
constexpr Layout C16S{PixelFormat::Color16, PaletteKind::None, LineEncoding::Simple};    // 0x00A0
constexpr Layout C32A{PixelFormat::Color32, PaletteKind::None, LineEncoding::Alpha};     // 0x0130

// Slot 0 holds the sprite, slots 1 and 2 are empty; extraFlags are ORed into
// the flags word after the bank is built.
std::vector<uint8_t> ordinaryBank(const Layout &l, uint32_t extraFlags = 0, size_t slots = 3, bool stored = false) {
    Slots sprites(slots);
    if (slots > 0) sprites[0] = smallSprite(l.format, l.encoding);
    sprbank::BankDesc d = bankOf(l, sprites, 0x5A);
    d.storedPositions = stored;
    std::vector<uint8_t> bank = sprbank::buildBank(d);
    sprbank::store32(bank.data(), 0, sprbank::load32(bank.data()) | extraFlags);
    return bank;
}

// Groups 0 and 2 hold the sprite as member 0 and an empty member 1, group 1
// one empty member, and group 3's slot is 0 (no table at all).
std::vector<uint8_t> spwBank(const Layout &l) {
    const sprbank::SpriteDesc s = smallSprite(l.format, l.encoding);
    std::vector<uint8_t> bank = sprbank::buildBank(
        spwBankOf(l, {{s, std::nullopt}, {std::nullopt}, {s, std::nullopt}, {}}, 0x5A));
    sprbank::store32(bank.data(), 8 + paletteSize(l.palette) + 4 * 3, 0);
    return bank;
}

using Codes = std::array<int32_t, std::size(kFamilies)>;  // in the order of kFamilies

struct Case {
    const char *what;
    std::vector<uint8_t> bank;
    uint32_t number, member;
    int32_t x;              // where the one-level families put the hot spot (y is 1)
    bool failingTables;     // the host allocator refuses the lightening and shadow tables
    Codes on16, on32;       // AFF_SPR, AFF_SPW, TRS50, TRS, ALPHA, ECL, OMB, ZOOM, SPR_COLLISION, SPW_COLLISION
};

std::vector<Case> cases() {
    // clang-format off
    return {
        {"drawn", ordinaryBank(I4A), 0, 0, 1, false,
         {D, Nr, D, D, D, D, D, D, H, Nr}, {D, Nr, D, D, D, D, D, D, H, Nr}},
        {"drawn, nothing visible", ordinaryBank(I4A), 0, 0, 1000, false,
         {D, Nr, D, D, D, D, D, D, M, Nr}, {D, Nr, D, D, D, D, D, D, M, Nr}},
        {"empty slot", ordinaryBank(I4A), 2, 0, 1, false,
         {D, Nr, D, D, D, D, D, D, Nr, Nr}, {D, Nr, D, D, D, D, D, D, Nr, Nr}},
        {"empty slot 1: the collision test answers as for a hit", ordinaryBank(I4A), 1, 0, 1, false,
         {D, Nr, D, D, D, D, D, D, Nr, Nr}, {D, Nr, D, D, D, D, D, D, Nr, Nr}},
        {"number equal to the count", ordinaryBank(I4A), 3, 0, 1, false,
         {Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr}, {Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr}},
        {"number far out", ordinaryBank(I4A), 0xFFFFFFFFu, 0, 1, false,
         {Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr}, {Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr}},
        {"count 0, number 0", ordinaryBank(I4A, 0, 0), 0, 0, 1, false,
         {Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr}, {Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr}},
        {"number 1 out of range answers as a drawn sprite", ordinaryBank(I4A, 0, 1), 1, 0, 1, false,
         {Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr}, {Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr}},
        {"indices, 2-byte palette", ordinaryBank(I2A), 0, 0, 1, false,
         {D, Nr, D, D, D, D, D, D, H, Nr}, {D, Nr, N, N, D, D, D, D, H, Nr}},
        {"halving shades", ordinaryBank(I4H), 0, 0, 1, false,
         {D, Nr, D, D, D, D, D, D, H, N}, {D, Nr, D, D, D, D, D, D, H, N}},
        {"halving shades, 2-byte palette", ordinaryBank(I2H), 0, 0, 1, false,
         {D, Nr, D, D, D, D, D, D, H, N}, {D, Nr, N, N, D, D, D, D, H, N}},
        {"lines of skip and copy runs only", ordinaryBank(I4S), 0, 0, 1, false,
         {D, Nr, N, N, N, N, N, D, H, Nr}, {D, Nr, N, N, N, N, N, D, H, Nr}},
        {"lines of skip and copy runs only, empty slot", ordinaryBank(I4S), 2, 0, 1, false,
         {D, Nr, D, D, D, D, D, D, Nr, Nr}, {D, Nr, D, D, D, D, D, D, Nr, Nr}},
        {"16-bit colours", ordinaryBank(C16A), 0, 0, 1, false,
         {D, Nr, N, N, D, D, D, D, H, Nr}, {D, Nr, N, N, N, N, N, D, H, Nr}},
        {"16-bit colours, skip and copy runs", ordinaryBank(C16S), 0, 0, 1, false,
         {D, Nr, N, N, N, N, N, D, H, Nr}, {D, Nr, N, N, N, N, N, D, H, Nr}},
        {"32-bit colours", ordinaryBank(C32A), 0, 0, 1, false,
         {D, Nr, N, N, N, N, N, D, M, Nr}, {D, Nr, N, N, D, D, D, D, M, Nr}},
        {"converted palette (0x0478)", ordinaryBank(I4A, SPR_FLAG_PAL_CONVERTED), 0, 0, 1, false,
         {D, Nr, D, D, D, D, D, D, H, Nr}, {D, Nr, D, D, D, D, D, D, H, Nr}},
        {"flag 0x0002 too (0x007A)", ordinaryBank(I4A, SPR_FLAG_PALETTE_LOWEST), 0, 0, 1, false,
         {D, Nr, N, N, D, D, D, D, H, Nr}, {D, Nr, N, N, D, D, D, D, H, Nr}},
        {"indices flagged as 16-bit colours too (0x00F8)", ordinaryBank(I4A, SPR_FLAG_COLOR16), 0, 0, 1, false,
         {D, Nr, N, N, D, D, D, D, H, Nr}, {D, Nr, N, N, D, D, D, D, H, Nr}},
        {"indices flagged as 32-bit colours too (0x0178)", ordinaryBank(I4A, SPR_FLAG_COLOR32), 0, 0, 1, false,
         {D, Nr, N, N, D, D, D, D, H, Nr}, {D, Nr, N, N, D, D, D, D, H, Nr}},
        {"stored positions, an ordinary x (0x0C78)", ordinaryBank(I4A, SPR_FLAG_PAL_CONVERTED, 3, true), 0, 0, 1,
         false, {D, Nr, D, D, D, D, D, D, H, Nr}, {D, Nr, D, D, D, D, D, D, H, Nr}},
        {"no lightening or shadow table", ordinaryBank(I4A), 0, 0, 1, true,
         {D, Nr, D, D, D, T, T, D, H, Nr}, {D, Nr, D, D, D, D, D, D, H, Nr}},
        {"no table, tested before the number", ordinaryBank(I4A), 7, 0, 1, true,
         {Nr, Nr, Nr, Nr, Nr, T, T, Nr, Nr, Nr}, {Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr}},
        // SPW banks: the member families draw group 2's member 0 at (0, 0).
        {"SPW bank, member drawn", spwBank(I4A), 2, 0, 1, false,
         {N, D, N, N, Nr, Nr, Nr, N, Nr, H}, {N, D, N, N, Nr, Nr, Nr, N, Nr, H}},
        {"SPW bank, empty member", spwBank(I4A), 2, 1, 1, false,
         {N, N, N, N, Nr, Nr, Nr, N, Nr, M}, {N, N, N, N, Nr, Nr, Nr, N, Nr, M}},
        {"SPW bank, group whose slot is 0", spwBank(I4A), 3, 0, 1, false,
         {D, N, D, D, Nr, Nr, Nr, D, Nr, M}, {D, N, D, D, Nr, Nr, Nr, D, Nr, M}},
        {"SPW bank, group equal to the count", spwBank(I4A), 4, 0, 1, false,
         {Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr}, {Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr}},
        {"SPW bank of 32-bit colours", spwBank(C32A), 2, 0, 1, false,
         {N, N, N, N, Nr, Nr, Nr, N, Nr, M}, {N, D, N, N, Nr, Nr, Nr, N, Nr, M}},
        {"SPW bank, 2-byte palette", spwBank(I2A), 2, 0, 1, false,
         {N, D, N, N, Nr, Nr, Nr, N, Nr, H}, {N, N, N, N, Nr, Nr, Nr, N, Nr, H}},
        {"SPW bank of halving shades", spwBank(I4H), 2, 0, 1, false,
         {N, D, N, N, Nr, Nr, Nr, N, Nr, N}, {N, D, N, N, Nr, Nr, Nr, N, Nr, N}},
        {"SPW bank of halving shades, group past the count", spwBank(I4H), 9, 0, 1, false,
         {Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, N}, {Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, Nr, N}},
    };
    // clang-format on
}

void *SPRBANK_CALL refuseBlocks(uint32_t) { return nullptr; }

TEST(Results, EveryFamilyInEveryMode) {
    const SprPoint onCopy{1, 1};      // the sprite's top-left pixel at (1, 1)
    const SprPoint onMember{0, 0};    // an SPW member's top-left pixel at (0, 0)
    for (const Case &c : cases()) {
        for (int mode = 0; mode < 4; ++mode) {
            SprDll_Free();
            ASSERT_EQ(initMode(mode, c.failingTables ? &refuseBlocks : nullptr), SPR_INIT_OK);
            const ref::Model model(refConfig(mode));
            const SurfaceShape shape = wholeShape(4, 4, mode < 2 ? 2 : 4);
            for (size_t f = 0; f < std::size(kFamilies); ++f) {
                const Family family = kFamilies[f];
                SCOPED_TRACE(std::string(c.what) + ", " + familyName(family) + ", mode " + std::to_string(mode));
                const int32_t code = (mode < 2 ? c.on16 : c.on32)[f];
                const int32_t want = code == Nr ? static_cast<int32_t>(c.number) : code;
                Call call;
                call.x = c.x;
                call.y = 1;
                call.number = c.number;
                call.member = c.member;
                call.args = {16, 16, 16, 16};
                call.zoomWidth = call.zoomHeight = 3;
                call.point = takesMember(family) ? onMember : onCopy;
                const TestSurface before(shape, 5);
                TestSurface mine = before, theirs = before;
                SprSurface a = mine.view(), b = theirs.view();
                EXPECT_EQ(callFamily(Library{}, family, c.bank.data(), &a, call), want);
                // The model knows no allocation failure.
                if (!c.failingTables || (family != Family::Ecl && family != Family::Omb)) {
                    EXPECT_EQ(callFamily(model, family, c.bank.data(), &b, call), want);
                    EXPECT_TRUE(sameContents(theirs, mine));
                }
                if (code != D) {
                    EXPECT_TRUE(sameContents(before, mine)) << "a refused call drew";
                }
            }
        }
    }
    SprDll_Free();
    ASSERT_EQ(initMode(0), SPR_INIT_OK);
}

// A bank of three slots whose slot 2 holds a 2x1 sprite with the given line
// bytes (for SPW flags: group 2, whose member 0 is that sprite); slots 0 and
// 1 are empty, and the palette area is what the flags ask for.
std::vector<uint8_t> lineBank(uint32_t flags, const std::vector<uint8_t> &line) {
    std::vector<uint8_t> b(4 + ref::paletteBytes(flags));
    for (size_t i = 4; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 37);  // palette entries
    sprbank::store32(b.data(), 0, flags);
    const size_t slots = b.size() + 4;
    b.resize(slots + 12, 0);
    sprbank::store32(b.data(), slots - 4, 3);
    sprbank::store32(b.data(), slots + 8, 12);
    if (flags & SPR_FLAG_SPW) {
        b.resize(b.size() + 8, 0);
        sprbank::store32(b.data(), b.size() - 8, 8);  // member 0, right after its two-entry table
    }
    const size_t record = b.size();
    b.resize(record + 12, 0);
    sprbank::store16(b.data(), record, 2);
    sprbank::store16(b.data(), record + 2, 1);
    b.insert(b.end(), line.begin(), line.end());
    return b;
}

// Two lines that draw in one layout and read as an empty line in the other,
// whatever the encoding. Read as one stream, the first starts with 0x02: a
// copy of index 0x10 ending at the next byte (skip and copy runs only), or a
// blend of (0x10, 0) and a shade run, with level 2 or halving (four kinds).
// Read as two streams its control offset 0x1002 points at an end-of-line
// byte. The second starts with 0x08, an end-of-line code in both code tables;
// as two streams its control offset 0x1008 points at the same run codes, with
// the colour 0x88776655 in the pixel stream.
std::vector<uint8_t> oneStreamLine() {
    std::vector<uint8_t> line(0x1003, 0);
    const uint8_t runs[] = {0x02, 0x10, 0x00, 0x00, 0x02, 0x02};
    std::copy(std::begin(runs), std::end(runs), line.begin());
    return line;
}

std::vector<uint8_t> twoStreamLine() {
    std::vector<uint8_t> line(0x1010, 0);
    const uint8_t head[] = {0x08, 0x10, 0x00, 0x00, 0x55, 0x66, 0x77, 0x88};
    const uint8_t control[] = {0x02, 0x10, 0x00, 0x02, 0x02};
    std::copy(std::begin(head), std::end(head), line.begin());
    std::copy(std::begin(control), std::end(control), line.begin() + 0x1008);
    return line;
}

// Which families draw which banks, in which layout, and what the rest
// answer, for every value of the low ten flag bits in every mode; the calls
// with options with every effect too.
TEST(Results, EveryFamilyOnEveryValueOfTheLowTenFlagBits) {
    const std::vector<uint8_t> lines[] = {oneStreamLine(), twoStreamLine()};
    for (int mode = 0; mode < 4; ++mode) {
        SprDll_Free();  // lightening and shadow tables follow the configuration of their first use
        ASSERT_EQ(initMode(mode), SPR_INIT_OK);
        const ref::Model model(refConfig(mode));
        const SurfaceShape shape = wholeShape(8, 4, mode < 2 ? 2 : 4);
        for (uint32_t flags = 0; flags <= 0x03FF; ++flags)
            for (const std::vector<uint8_t> &line : lines) {
                const std::vector<uint8_t> bank = lineBank(flags, line);
                for (const Family family : kFamilies) {
                    Call call;
                    call.x = call.y = 1;
                    call.number = 2;
                    call.args = {9, 9, 9, 9};
                    call.zoomWidth = 4;
                    call.zoomHeight = 2;
                    call.point = takesMember(family) ? SprPoint{0, 0} : SprPoint{1, 1};
                    const TestSurface before(shape, 5);
                    TestSurface mine = before, theirs = before;
                    SprSurface a = mine.view(), b = theirs.view();
                    ASSERT_EQ(callFamily(Library{}, family, bank.data(), &a, call),
                              callFamily(model, family, bank.data(), &b, call))
                        << familyName(family) << " flags 0x" << std::hex << flags << std::dec << " mode " << mode;
                    ASSERT_TRUE(sameContents(theirs, mine))
                        << familyName(family) << " flags 0x" << std::hex << flags << std::dec << " mode " << mode;
                }
                // The calls with options, with every effect, mirrored and at a size too.
                for (uint32_t effect = 0; effect < 6; ++effect)
                    for (const Family family : kOptionFamilies) {
                        Call call;
                        call.x = call.y = 1;
                        call.number = 2;
                        call.options = {effect, 9, 9, 9, 9, effect % 4, effect < 3 ? 0u : 3u, effect < 3 ? 0u : 2u};
                        call.point = takesMember(family) ? SprPoint{0, 0} : SprPoint{1, 1};
                        const TestSurface before(shape, 5);
                        TestSurface mine = before, theirs = before;
                        SprSurface a = mine.view(), b = theirs.view();
                        const int32_t got = callFamily(Library{}, family, bank.data(), &a, call);
                        const SprZone zone = call.zone;
                        ASSERT_EQ(got, callFamily(model, family, bank.data(), &b, call))
                            << familyName(family) << " effect " << effect << " flags 0x" << std::hex << flags
                            << std::dec << " mode " << mode;
                        ASSERT_TRUE(zone.left == call.zone.left && zone.top == call.zone.top &&
                                    zone.width == call.zone.width && zone.height == call.zone.height)
                            << "zone, flags 0x" << std::hex << flags << std::dec << " mode " << mode;
                        ASSERT_TRUE(sameContents(theirs, mine))
                            << familyName(family) << " effect " << effect << " flags 0x" << std::hex << flags
                            << std::dec << " mode " << mode;
                    }
            }
    }
    SprDll_Free();
    ASSERT_EQ(initMode(0), SPR_INIT_OK);
}

}  // namespace
