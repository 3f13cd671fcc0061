// The calls with options on small hand-made banks: which options are
// refused, the results and the order they are tested in, where a mirrored
// and scaled sprite lands, mirroring against sprites turned round by the
// bank writer, the fixed families' pixels wherever those draw the bank, and
// SprHit and SprGetZone against the pixels SprDraw writes.
#include "support/draw_compare.h"
#include "support/draw_options.h"
#include "support/family_calls.h"
#include "support/library.h"
#include "support/sprites.h"

#include "core/load.h"

#include <sprbank.h>
#include <sprbank/bank_writer.h>

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

using namespace sprtest;
using sprbank::LineEncoding;
using sprbank::PaletteKind;
using sprbank::PixelFormat;

namespace {

constexpr int32_t D = SPR_DRAWN, E = SPR_EMPTY, M = SPR_MISS, B = SPR_BAD_OPTIONS, R = SPR_OUT_OF_RANGE,
                  C = SPR_CANNOT_DRAW, T = SPR_NO_TABLE;

constexpr Layout I4A{PixelFormat::Index8, PaletteKind::FourByte, LineEncoding::Alpha};
constexpr Layout I2A{PixelFormat::Index8, PaletteKind::TwoByte, LineEncoding::Alpha};
constexpr Layout I4S{PixelFormat::Index8, PaletteKind::FourByte, LineEncoding::Simple};
constexpr Layout C16A{PixelFormat::Color16, PaletteKind::None, LineEncoding::Alpha};
constexpr Layout C32A{PixelFormat::Color32, PaletteKind::None, LineEncoding::Alpha};

// Slot 0 holds the sprite, slots 1 and 2 are empty; extraFlags are ORed into
// the flags word after the bank is built.
std::vector<uint8_t> ordinaryBank(const Layout &l, uint32_t extraFlags = 0, size_t slots = 3) {
    Slots sprites(slots);
    if (slots > 0) sprites[0] = smallSprite(l.format, l.encoding);
    std::vector<uint8_t> bank = sprbank::buildBank(bankOf(l, sprites, 0x5A));
    sprbank::store32(bank.data(), 0, sprbank::load32(bank.data()) | extraFlags);
    return bank;
}

// Groups 0 and 2 hold the sprite as member 0 and an empty member 1, group 1
// one empty member, and group 3's slot is 0 (no table at all).
std::vector<uint8_t> spwBank(const Layout &l) {
    const sprbank::SpriteDesc s = smallSprite(l.format, l.encoding);
    std::vector<uint8_t> bank = sprbank::buildBank(spwBankOf(l, {{s, std::nullopt}, {std::nullopt}, {s, std::nullopt}, {}}, 0x5A));
    sprbank::store32(bank.data(), 8 + paletteSize(l.palette) + 4 * 3, 0);
    return bank;
}

void *SPRBANK_CALL refuseBlocks(uint32_t) { return nullptr; }

// Every call once, through callFamily, on a fresh 4x4 surface of the mode;
// the zone SprGetZone writes is checked to be all zeros unless it answers
// SPR_DRAWN.
struct Outcome {
    int32_t result;
    bool drew;
};
Outcome callOnce(Family f, int mode, const std::vector<uint8_t> &bank, Call call) {
    const SurfaceShape shape = wholeShape(4, 4, mode < 2 ? 2 : 4);
    const TestSurface before(shape, 5);
    TestSurface after = before;
    SprSurface s = after.view();
    call.zone = {-7, -7, -7, -7};
    const int32_t result = callFamily(Library{}, f, bank.data(), &s, call);
    if (f == Family::Zone && result != SPR_DRAWN) {
        EXPECT_TRUE(call.zone.left == 0 && call.zone.top == 0 && call.zone.width == 0 && call.zone.height == 0)
            << "SprGetZone left a zone behind its refusal";
    }
    return {result, !sameContents(before, after)};
}

// The options a 32-byte record can hold, refused or not: every effect and
// mirror value from 0 to 7 (a small domain, taken whole), and sizes on
// either side of each limit, through every call, with a number out of range
// so that valid options answer SPR_OUT_OF_RANGE.
TEST(Options, RefusedOptionsAnswerFirst) {
    ASSERT_EQ(initMode(0), SPR_INIT_OK);
    const std::vector<uint8_t> ordinary = ordinaryBank(I4A), spw = spwBank(I4A);
    struct Size {
        uint32_t width, height;
        bool valid;
    };
    const Size sizes[] = {{0, 0, true},           {1, 1, true},         {65535, 65535, true}, {0, 1, false},
                          {1, 0, false},          {65536, 1, false},    {1, 65536, false},    {65536, 65536, false},
                          {UINT32_MAX, 1, false}, {2, UINT32_MAX, false}};
    for (uint32_t effect = 0; effect < 8; ++effect)
        for (uint32_t mirror = 0; mirror < 8; ++mirror)
            for (const Size &size : sizes) {
                const bool valid = effect <= 5 && mirror <= 3 && size.valid;
                for (const Family f : kOptionFamilies) {
                    Call call;
                    call.number = 99;
                    call.options = {effect, 40, 1, 2, 3, mirror, size.width, size.height};
                    const auto &bank = f == Family::DrawMember ? spw : ordinary;
                    EXPECT_EQ(callOnce(f, 0, bank, call).result, valid ? R : B)
                        << familyName(f) << " effect " << effect << " mirror " << mirror << " size " << size.width
                        << "x" << size.height;
                }
            }
    // A null pointer is plain drawing at the sprite's own size.
    TestSurface surface = TestSurface::filledWith(wholeShape(4, 4, 2), 0);
    const SprSurface s = surface.view();
    EXPECT_EQ(SprDraw(ordinary.data(), &s, 1, 1, 0, nullptr), D);
    EXPECT_EQ(SprDrawMember(spw.data(), &s, 2, 0, nullptr), D);
    const SprPoint point{1, 1};
    EXPECT_EQ(SprHit(ordinary.data(), &point, 1, 1, 0, nullptr), D);
    SprZone zone{};
    EXPECT_EQ(SprGetZone(ordinary.data(), &s, 1, 1, 0, nullptr, &zone), D);
    EXPECT_TRUE(zone.left == 1 && zone.top == 1 && zone.width == 2 && zone.height == 2);
}

// SprDraw, SprDrawMember, SprHit and SprGetZone, in this order.
using Codes = std::array<int32_t, std::size(kOptionFamilies)>;

struct Case {
    const char *what;
    std::vector<uint8_t> bank;
    uint32_t number, member;  // the number is the group of SprDrawMember
    int32_t x;                // the hot spot's column (its row is 1); the point is (1, 1), or (0, 0) for members
    SprDrawOptions options;
    bool failingTables;  // the host allocator refuses the lightening and shadow tables
    Codes on16, on32;
};

constexpr SprDrawOptions kPlain{};
constexpr SprDrawOptions kMirroredSized{SPR_EFFECT_TRS, 20, 0, 0, 0, SPR_MIRROR_X | SPR_MIRROR_Y, 3, 3};
constexpr SprDrawOptions kAlpha{SPR_EFFECT_ALPHA, 0, 0, 0, 0, 0, 0, 0};
constexpr SprDrawOptions kLighten{SPR_EFFECT_ECL, 0, 9, 9, 9, 0, 0, 0};
constexpr SprDrawOptions kShadowSized{SPR_EFFECT_OMB, 0, 9, 9, 9, SPR_MIRROR_X, 5, 1};
constexpr SprDrawOptions kBadEffect{6, 0, 0, 0, 0, 0, 0, 0};

std::vector<Case> cases() {
    // clang-format off
    return {
        {"drawn", ordinaryBank(I4A), 0, 0, 1, kPlain, false, {D, C, D, D}, {D, C, D, D}},
        {"drawn mirrored and scaled", ordinaryBank(I4A), 0, 0, 1, kMirroredSized, false, {D, C, D, D}, {D, C, D, D}},
        {"drawn, nothing visible", ordinaryBank(I4A), 0, 0, 1000, kPlain, false, {D, C, M, D}, {D, C, M, D}},
        {"empty slot", ordinaryBank(I4A), 2, 0, 1, kPlain, false, {E, C, E, E}, {E, C, E, E}},
        {"number equal to the count", ordinaryBank(I4A), 3, 0, 1, kPlain, false, {R, R, R, R}, {R, R, R, R}},
        {"number 1 out of range", ordinaryBank(I4A, 0, 1), 1, 0, 1, kPlain, false, {R, R, R, R}, {R, R, R, R}},
        {"number far out", ordinaryBank(I4A), 0xFFFFFFFFu, 0, 1, kPlain, false, {R, R, R, R}, {R, R, R, R}},
        {"count 0, number 0", ordinaryBank(I4A, 0, 0), 0, 0, 1, kPlain, false, {R, R, R, R}, {R, R, R, R}},
        {"options before the number", ordinaryBank(I4A), 3, 0, 1, kBadEffect, false, {B, B, B, B}, {B, B, B, B}},
        {"2-byte palette", ordinaryBank(I2A), 0, 0, 1, kPlain, false, {D, C, D, D}, {C, C, C, C}},
        {"2-byte palette: the format before the slot", ordinaryBank(I2A), 2, 0, 1, kPlain, false,
         {E, C, E, E}, {C, C, C, C}},
        {"16-bit colours", ordinaryBank(C16A), 0, 0, 1, kAlpha, false, {D, C, D, D}, {C, C, C, C}},
        {"32-bit colours", ordinaryBank(C32A), 0, 0, 1, kLighten, false, {C, C, C, C}, {D, C, D, D}},
        {"skip and copy runs, any effect", ordinaryBank(I4S), 0, 0, 1, kShadowSized, false, {D, C, D, D}, {D, C, D, D}},
        {"indices flagged as 16-bit colours too (0x00F8), plainly", ordinaryBank(I4A, SPR_FLAG_COLOR16), 0, 0, 1,
         kPlain, false, {C, C, C, C}, {C, C, C, C}},
        {"the same with the alpha effect, read as AFF_SPRALPHA reads it", ordinaryBank(I4A, SPR_FLAG_COLOR16), 0, 0, 1,
         kAlpha, false, {D, C, D, D}, {D, C, D, D}},
        {"no table", ordinaryBank(I4A), 0, 0, 1, kLighten, true, {T, C, D, D}, {D, C, D, D}},
        {"no table, sized shadow", ordinaryBank(I4A), 0, 0, 1, kShadowSized, true, {T, C, D, D}, {D, C, D, D}},
        {"no table: the slot before the table", ordinaryBank(I4A), 2, 0, 1, kLighten, true, {E, C, E, E}, {E, C, E, E}},
        {"no table, plain drawing needs none", ordinaryBank(I4A), 0, 0, 1, kPlain, true, {D, C, D, D}, {D, C, D, D}},
        // SPW banks: members drawn at (0, 0); group 2's member 0 is the sprite.
        {"SPW bank, member drawn", spwBank(I4A), 2, 0, 1, kMirroredSized, false, {C, D, C, C}, {C, D, C, C}},
        {"SPW bank, empty member", spwBank(I4A), 2, 1, 1, kPlain, false, {C, E, C, C}, {C, E, C, C}},
        {"SPW bank, group whose slot is 0", spwBank(I4A), 3, 0, 1, kPlain, false, {C, E, C, C}, {C, E, C, C}},
        {"SPW bank, group equal to the count", spwBank(I4A), 4, 0, 1, kPlain, false, {R, R, R, R}, {R, R, R, R}},
        {"SPW bank of 32-bit colours", spwBank(C32A), 2, 0, 1, kPlain, false, {C, C, C, C}, {C, D, C, C}},
        {"SPW bank, no table", spwBank(I4A), 2, 0, 1, kLighten, true, {C, T, C, C}, {C, D, C, C}},
    };
    // clang-format on
}

// Every case in every mode: the result, and that nothing is drawn unless
// the result is SPR_DRAWN.
TEST(Options, ResultsInTheirOrderInEveryMode) {
    for (const Case &c : cases()) {
        for (int mode = 0; mode < 4; ++mode) {
            SprDll_Free();
            ASSERT_EQ(initMode(mode, c.failingTables ? &refuseBlocks : nullptr), SPR_INIT_OK);
            for (size_t f = 0; f < std::size(kOptionFamilies); ++f) {
                const Family family = kOptionFamilies[f];
                SCOPED_TRACE(std::string(c.what) + ", " + familyName(family) + ", mode " + std::to_string(mode));
                Call call;
                call.x = c.x;
                call.y = 1;
                call.number = c.number;
                call.member = c.member;
                call.options = c.options;
                call.point = takesMember(family) ? SprPoint{0, 0} : SprPoint{1, 1};
                const Outcome o = callOnce(family, mode, c.bank, call);
                EXPECT_EQ(o.result, (mode < 2 ? c.on16 : c.on32)[f]);
                if (o.result != D) {
                    EXPECT_FALSE(o.drew) << "a refused call drew";
                }
                // The table is still missing: the refusal is kept.
                if (c.failingTables && family == Family::Draw && mode < 2) {
                    EXPECT_EQ(callOnce(family, mode, c.bank, call).result, o.result);
                }
            }
        }
    }
    SprDll_Free();
    ASSERT_EQ(initMode(0), SPR_INIT_OK);
}

// A 3x2 sprite of 16-bit colours 0x0100 + 16 * row + column, its hot spot at
// (hotX, hotY), drawn on a 24x16 surface of zeros with these options: the
// surface positions each source pixel lands on.
struct Landing {
    int32_t row, column;
    uint32_t sourceRow, sourceColumn;
};
std::vector<Landing> landings(int16_t hotX, int16_t hotY, int32_t x, int32_t y, const SprDrawOptions &o) {
    const sprbank::SpriteDesc sprite =
        copySprite(3, 2, hotX, hotY, [](uint32_t r, uint32_t c) { return 0x0100 + 16 * r + c; });
    const auto bank = sprbank::buildBank(bankOf(PixelFormat::Color16, PaletteKind::None, LineEncoding::Simple, {sprite}));
    TestSurface f = TestSurface::filledWith(wholeShape(24, 16, 2), 0);
    SprSurface s = f.view();
    EXPECT_EQ(SprDraw(bank.data(), &s, x, y, 0, &o), D);
    std::vector<Landing> out;
    for (uint32_t r = 0; r < 16; ++r)
        for (uint32_t c = 0; c < 24; ++c)
            if (const uint32_t p = f.pixel(r, c); p != 0)
                out.push_back({static_cast<int32_t>(r), static_cast<int32_t>(c), (p - 0x0100) / 16, (p - 0x0100) % 16});
    return out;
}

// Mirroring turns the image round its (scaled) hot spot: column i lands at
// x + hotX - i, row j at y + hotY - j; sizes scale the hot spot first.
TEST(Options, MirroredAndScaledSpritesStandOnTheirHotSpot) {
    ASSERT_EQ(initMode(0), SPR_INIT_OK);
    struct Expect {
        const char *what;
        int16_t hotX, hotY;
        int32_t x, y;
        SprDrawOptions options;
        int32_t left, top;      // where the image's top-left target pixel lands
        uint32_t width, height;  // the drawn size
    };
    // clang-format off
    const Expect expects[] = {
        {"plain", 1, 0, 10, 5, {0, 0, 0, 0, 0, 0, 0, 0}, 9, 5, 3, 2},
        {"mirrored left-right", 1, 0, 10, 5, {0, 0, 0, 0, 0, SPR_MIRROR_X, 0, 0}, 9, 5, 3, 2},
        {"mirrored left-right, hot spot on the first column", 0, 0, 10, 5, {0, 0, 0, 0, 0, SPR_MIRROR_X, 0, 0}, 8, 5, 3, 2},
        {"mirrored top-bottom", 0, 1, 10, 5, {0, 0, 0, 0, 0, SPR_MIRROR_Y, 0, 0}, 10, 5, 3, 2},
        {"mirrored both ways, hot spot outside", -2, 3, 10, 8, {0, 0, 0, 0, 0, 3, 0, 0}, 6, 10, 3, 2},
        {"doubled", 1, 1, 10, 5, {0, 0, 0, 0, 0, 0, 6, 4}, 8, 3, 6, 4},
        {"doubled, mirrored left-right", 1, 1, 10, 5, {0, 0, 0, 0, 0, SPR_MIRROR_X, 6, 4}, 7, 3, 6, 4},
        {"own size given, mirrored both ways", 2, 1, 10, 5, {0, 0, 0, 0, 0, 3, 3, 2}, 10, 5, 3, 2},
    };
    // clang-format on
    for (const Expect &e : expects) {
        SCOPED_TRACE(e.what);
        const bool mx = (e.options.mirror & SPR_MIRROR_X) != 0, my = (e.options.mirror & SPR_MIRROR_Y) != 0;
        const std::vector<Landing> got = landings(e.hotX, e.hotY, e.x, e.y, e.options);
        ASSERT_EQ(got.size(), size_t{e.width} * e.height);
        for (const Landing &l : got) {
            const uint32_t i = static_cast<uint32_t>(l.column - e.left), j = static_cast<uint32_t>(l.row - e.top);
            ASSERT_LT(i, e.width);
            ASSERT_LT(j, e.height);
            // Image column i (counted from the hot spot's side when mirrored) shows source column i * 3 / width.
            const uint32_t imageColumn = mx ? e.width - 1 - i : i, imageRow = my ? e.height - 1 - j : j;
            EXPECT_EQ(l.sourceColumn, imageColumn * 3 / e.width) << "at " << l.column << "," << l.row;
            EXPECT_EQ(l.sourceRow, imageRow * 2 / e.height) << "at " << l.column << "," << l.row;
        }
    }
}

// Drawing mirrored at the sprite's own size gives, pixel for pixel, what
// drawing a copy of the sprite turned round by the bank writer gives, with
// every effect, in every mode and every format, clipped or not.
TEST(Options, MirroringMatchesSpritesTurnedRoundByTheWriter) {
    for (int mode = 0; mode < 4; ++mode) {
        SprDll_Free();
        ASSERT_EQ(initMode(mode), SPR_INIT_OK);
        SeededRandom rng(8000u + static_cast<uint64_t>(mode));
        for (const FormatCombo &combo : plainWorkerCombos()) {
            if (mode < 2 ? !combo.on16Bit : !combo.onFourByte) continue;
            for (int b = 0; b < 6; ++b) {
                RandomBankOptions options;
                options.storedPositions = b % 2 == 0;
                const TestBank bank = makeBank(rng, combo.format, combo.palette, combo.encoding, options);
                for (uint32_t mirror = 1; mirror <= 3; ++mirror) {
                    sprbank::BankDesc turned = bank.desc;
                    for (auto &sprite : turned.sprites)
                        if (sprite) sprite = mirroredSprite(*sprite, (mirror & 1) != 0, (mirror & 2) != 0);
                    const auto turnedBytes = sprbank::buildBank(turned);
                    for (int d = 0; d < 20; ++d) {
                        const SurfaceShape shape = randomShape(rng, mode < 2 ? 2 : 4);
                        const SlotPick slot = randomSlot(rng, bank.desc);
                        SprDrawOptions o = randomOptions(rng, nullptr);
                        Placement at;
                        if (slot.sprite) at = randomPlacement(rng, *slot.sprite, o, shape, options.storedPositions);
                        SprDrawOptions unmirrored = o;
                        o.mirror = mirror;
                        unmirrored.mirror = 0;
                        const auto same = drawsLikeModel(shape, rng.bits(), [&](SprSurface &s, bool copy) {
                            return copy ? SprDraw(turnedBytes.data(), &s, at.x, at.y, slot.number, &unmirrored)
                                        : SprDraw(bank.bytes.data(), &s, at.x, at.y, slot.number, &o);
                        });
                        ASSERT_TRUE(same) << comboName(combo) << " mode " << mode << " bank " << b << " draw " << d
                                          << " sprite " << slot.number << " at " << at.x << "," << at.y << " "
                                          << describe(o);
                    }
                }
            }
        }
    }
}

// The fixed family of each effect, and whether it serves the bank's format
// in the mode (when it does, SprDraw at the sprite's own size, unmirrored,
// gives its pixels).
Family fixedFamilyOf(uint32_t effect) {
    const Family families[] = {Family::Spr, Family::Trs50, Family::Trs, Family::Alpha, Family::Ecl, Family::Omb};
    return families[effect];
}

// Wherever an effect's own call draws a bank, SprDraw at the sprite's own
// size without mirroring draws the same pixels; wherever AFF_SPRZOOM draws
// one, plain SprDraw at a size does; members as AFF_SPW draws them. Random
// banks of every format, in every mode.
TEST(Options, OwnSizeUnmirroredGivesTheFixedFamiliesPixels) {
    for (int mode = 0; mode < 4; ++mode) {
        SprDll_Free();
        ASSERT_EQ(initMode(mode), SPR_INIT_OK);
        SeededRandom rng(8100u + static_cast<uint64_t>(mode));
        for (const FormatCombo &combo : plainWorkerCombos())
            for (int b = 0; b < 6; ++b) {
                RandomBankOptions options;
                options.storedPositions = b % 3 == 0;
                options.spw = b == 5;
                TestBank bank = makeBank(rng, combo.format, combo.palette, combo.encoding, options);
                if (b % 2 == 1) inflateLevelBytes(rng, bank);
                for (int d = 0; d < 30; ++d) {
                    const SurfaceShape shape = randomShape(rng, mode < 2 ? 2 : 4);
                    Call call;
                    const uint32_t effect = rng.between(0u, 5u);
                    Family fixed = fixedFamilyOf(effect);
                    call.args = {randomArgument(rng), randomArgument(rng), randomArgument(rng), randomArgument(rng)};
                    call.options = {effect, call.args.level, call.args.red, call.args.green, call.args.blue, 0, 0, 0};
                    const sprbank::SpriteDesc *sprite = nullptr;
                    if (options.spw) {
                        const MemberPick pick = randomMember(rng, bank.desc);
                        call.number = pick.group;
                        call.member = pick.member;
                        sprite = pick.sprite;
                        fixed = Family::Spw;
                        call.options.effect = SPR_EFFECT_PLAIN;
                    } else {
                        const SlotPick slot = randomSlot(rng, bank.desc);
                        call.number = slot.number;
                        sprite = slot.sprite;
                        if (sprite) {
                            const Placement at = randomPlacement(rng, *sprite, shape, options.storedPositions);
                            call.x = at.x;
                            call.y = at.y;
                        }
                        if (sprite && effect == SPR_EFFECT_PLAIN && rng.oneIn(2)) {
                            const ZoomSize zoom = randomZoomSize(rng, *sprite);
                            if (zoom.width >= 1 && zoom.width <= 65535 && zoom.height >= 1 && zoom.height <= 65535) {
                                fixed = Family::Zoom;
                                call.zoomWidth = zoom.width;
                                call.zoomHeight = zoom.height;
                                call.options.width = static_cast<uint32_t>(zoom.width);
                                call.options.height = static_cast<uint32_t>(zoom.height);
                            }
                        }
                    }
                    if (sprite == nullptr) continue;
                    const Family withOptions = options.spw ? Family::DrawMember : Family::Draw;
                    // Served: the fixed call draws. The effects' calls and AFF_SPW report it; AFF_SPR and
                    // AFF_SPRZOOM answer 1 either way, so their formats are taken from the tables (in 4-byte
                    // modes AFF_SPRZOOM draws only indices into 4-byte palettes).
                    TestSurface probe(shape, 1);
                    SprSurface p = probe.view();
                    const int32_t fixedResult = callFamily(Library{}, fixed, bank.bytes.data(), &p, call);
                    const bool drawsInMode = mode < 2 ? combo.on16Bit : combo.onFourByte;
                    const bool served = fixed == Family::Zoom ? drawsInMode && (mode < 2 || combo.palette == PaletteKind::FourByte)
                                        : fixed == Family::Spr ? drawsInMode
                                                               : fixedResult == SPR_RESULT_DONE;
                    if (!served) continue;
                    const auto same = drawsLikeModel(shape, rng.bits(), [&](SprSurface &s, bool useFixed) {
                        const int32_t r = callFamily(Library{}, useFixed ? fixed : withOptions, bank.bytes.data(), &s, call);
                        return useFixed ? SPR_DRAWN : r;  // SprDraw must answer SPR_DRAWN where the fixed call draws
                    });
                    ASSERT_TRUE(same) << familyName(fixed) << " " << comboName(combo) << " mode " << mode << " bank "
                                      << b << " draw " << d << " " << describe(call.options);
                }
            }
    }
}

// SprHit answers for the pixels SprDraw shows: drawn with the alpha effect
// onto a white surface, every copy or blend pixel changes, every skip pixel
// stays; so on a copy of the sprite whose shade runs are skips, the pixels
// that change are exactly those SprHit finds solid on the sprite itself.
// SprGetZone covers every changed pixel and nothing outside the clip
// rectangle. Every mode, every format, mirrored and scaled.
TEST(Options, HitAndZoneAgreeWithThePixelsDrawn) {
    for (int mode = 0; mode < 4; ++mode) {
        ASSERT_EQ(initMode(mode), SPR_INIT_OK);
        SeededRandom rng(8200u + static_cast<uint64_t>(mode));
        const uint32_t pixelSize = mode < 2 ? 2 : 4, white = mode < 2 ? 0xFFFF : 0xFFFFFFFF;
        for (const FormatCombo &combo : plainWorkerCombos()) {
            if (mode < 2 ? !combo.on16Bit : !combo.onFourByte) continue;
            for (int b = 0; b < 4; ++b) {
                const TestBank bank = makeBank(rng, combo.format, combo.palette, combo.encoding);
                sprbank::BankDesc shapeOnly = bank.desc;
                for (auto &sprite : shapeOnly.sprites)
                    if (sprite)
                        for (auto &line : sprite->lines)
                            for (auto &run : line)
                                if (run.kind == sprbank::RunKind::Shade) run.kind = sprbank::RunKind::Skip;
                const auto shapeBytes = sprbank::buildBank(shapeOnly);
                for (int d = 0; d < 15; ++d) {
                    const SlotPick slot = randomSlot(rng, bank.desc);
                    if (slot.sprite == nullptr) continue;
                    SprDrawOptions o = randomOptions(rng, slot.sprite);
                    if (o.width > 200 || o.height > 200) o.width = o.height = 0;
                    o.effect = SPR_EFFECT_ALPHA;
                    // The whole image inside the surface, whose clip is the surface: so every pixel SprHit
                    // finds solid is drawn.
                    const uint32_t w = o.width != 0 ? o.width : slot.sprite->width;
                    const uint32_t h = o.height != 0 ? o.height : slot.sprite->height;
                    const SurfaceShape whole = wholeShape(w + 8, h + 8, pixelSize);
                    SurfaceShape inner = whole;
                    inner.clipLeft = inner.clipTop = 4;
                    inner.clipRight = static_cast<int32_t>(w + 4);
                    inner.clipBottom = static_cast<int32_t>(h + 4);
                    const Placement at = randomPlacement(rng, *slot.sprite, o, inner, false);
                    TestSurface surface = TestSurface::filledWith(whole, white);
                    SprSurface s = surface.view();
                    ASSERT_EQ(SprDraw(shapeBytes.data(), &s, at.x, at.y, slot.number, &o), SPR_DRAWN);
                    SprZone zone{};
                    ASSERT_EQ(SprGetZone(bank.bytes.data(), &s, at.x, at.y, slot.number, &o, &zone), SPR_DRAWN);
                    for (uint32_t r = 0; r < whole.bufHeight; ++r)
                        for (uint32_t c = 0; c < whole.bufWidth; ++c) {
                            const bool changed = surface.pixel(r, c) != white;
                            const SprPoint point{static_cast<int32_t>(c), static_cast<int32_t>(r)};
                            const int32_t hit = SprHit(bank.bytes.data(), &point, at.x, at.y, slot.number, &o);
                            ASSERT_EQ(hit, changed ? SPR_DRAWN : SPR_MISS)
                                << comboName(combo) << " mode " << mode << " at " << c << "," << r << " "
                                << describe(o);
                            const bool inZone = int64_t{c} >= zone.left && int64_t{c} < int64_t{zone.left} + zone.width &&
                                                int64_t{r} >= zone.top && int64_t{r} < int64_t{zone.top} + zone.height;
                            if (changed) {
                                ASSERT_TRUE(inZone) << "drawn outside the zone at " << c << "," << r;
                            }
                        }
                    EXPECT_GE(zone.left, s.clipLeft);
                    EXPECT_GE(zone.top, s.clipTop);
                    EXPECT_LE(int64_t{zone.left} + zone.width, s.clipRight);
                    EXPECT_LE(int64_t{zone.top} + zone.height, s.clipBottom);
                }
            }
        }
    }
}

}  // namespace
