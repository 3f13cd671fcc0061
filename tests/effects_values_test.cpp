// The effect calls on single pixels over known destinations, and each
// family's result codes for the banks and sprite numbers it meets.
#include "support/draw_compare.h"
#include "support/effect_calls.h"
#include "support/library.h"

#include <sprbank.h>
#include <sprbank/bank_writer.h>

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

using namespace sprbank;
using sprtest::EffectArgs;
using sprtest::EffectFamily;
using sprtest::Library;

namespace {

// Initialises `mode` with lightening and shadow tables built afresh for it.
void initFresh(int mode) {
    SprDll_Free();
    ASSERT_EQ(sprtest::initMode(mode), 0);
}

// A 1x1 sprite of one run of `kind` in a palette-indexed bank (4-byte
// palette, served by every family on both depths): its index 0 names the
// entry holding `colour`.
std::vector<uint8_t> onePixel(LineEncoding encoding, RunKind kind, uint32_t colour, uint8_t alpha, uint8_t level) {
    Run run{kind, 1, level, {}, {}};
    if (kind == RunKind::Copy || kind == RunKind::Blend) run.pixels = {0};
    if (kind == RunKind::Blend) run.alphas = {alpha};
    SpriteDesc s;
    s.width = s.height = 1;
    s.lines = {{run}};
    BankDesc d;
    d.format = PixelFormat::Index8;
    d.palette = PaletteKind::FourByte;
    d.encoding = encoding;
    d.paletteBytes.assign(1024, 0);
    for (int k = 0; k < 4; ++k) d.paletteBytes[static_cast<size_t>(k)] = static_cast<uint8_t>(colour >> (8 * k));
    d.sprites = {s};
    return buildBank(d);
}

struct ValueCase {
    EffectFamily family;
    int mode;
    LineEncoding encoding;
    RunKind kind;
    uint32_t colour;
    uint8_t alpha, level;
    EffectArgs args;
    uint32_t destination, expected;
};

TEST(EffectValues, RunKindsOverKnownDestinations) {
    using E = LineEncoding;
    using K = RunKind;
    using F = EffectFamily;
    const ValueCase cases[] = {
        // Half transparency.
        {F::Trs50, 0, E::Alpha, K::Copy, 0xFFFF, 0, 0, {}, 0xFFFF, 0xF7DE},
        {F::Trs50, 1, E::Alpha, K::Copy, 0x7FFF, 0, 0, {}, 0x7FFF, 0x7BDE},
        {F::Trs50, 2, E::Alpha, K::Copy, 0x00FFFFFF, 0, 0, {}, 0xFFFFFFFF, 0x00FEFEFE},
        {F::Trs50, 0, E::Alpha, K::Blend, 0x0000, 0, 0, {}, 0xFFFF, 0xF79E},   // alpha 0 and 1: both row 0
        {F::Trs50, 0, E::Alpha, K::Blend, 0x0000, 1, 0, {}, 0xFFFF, 0xF79E},
        {F::Trs50, 0, E::Alpha, K::Blend, 0x0000, 31, 0, {}, 0xFFFF, 0x7BEF},  // Att(15, D), not Att(31, D)
        {F::Trs50, 3, E::Alpha, K::Blend, 0x00FFFFFF, 31, 0, {}, 0, 0x00777777},  // (255 * 15) >> 5
        {F::Trs50, 0, E::Alpha, K::Shade, 0, 0, 16, {}, 0xFFFF, 0x73AE},       // shade runs as plain drawing
        {F::Trs50, 2, E::Halving, K::Shade, 0, 0, 0, {}, 0xFFFFFFFF, 0x007F7F7F},
        // Graded transparency: level 31 and 0 at both depths, then the level's low byte.
        {F::Trs, 2, E::Alpha, K::Blend, 0x00FFFFFF, 31, 0, {31}, 0, 0x00F7F7F7},  // as plain drawing
        {F::Trs, 2, E::Alpha, K::Copy, 0x00FFFFFF, 0, 0, {31}, 0, 0x00F7F7F7},    // (D + 31 P) >> 5, not P
        {F::Trs, 2, E::Alpha, K::Copy, 0, 0, 0, {31}, 0xFFFFFFFF, 0x07070707},
        {F::Trs, 2, E::Alpha, K::Copy, 0x00FFFFFF, 0, 0, {0}, 0x89ABCDEF, 0x89ABCDEF},
        {F::Trs, 2, E::Alpha, K::Blend, 0x00FFFFFF, 31, 0, {0}, 0x89ABCDEF, 0x89ABCDEF},
        {F::Trs, 2, E::Alpha, K::Shade, 0, 0, 31, {0}, 0xFFFFFFFF, 0xF7F7F7F7},   // shades still write at level 0
        {F::Trs, 3, E::Halving, K::Shade, 0, 0, 0, {0}, 0xFFFFFFFF, 0xF7F7F7F7},
        {F::Trs, 2, E::Halving, K::Shade, 0, 0, 0, {31}, 0xFFFFFFFF, 0x7F7F7F7F},  // fourth byte too, not Half
        {F::Trs, 0, E::Alpha, K::Copy, 0xFFFF, 0, 0, {0}, 0xFFFF, 0xF79E},         // Att(0, D) under every kind
        {F::Trs, 0, E::Alpha, K::Blend, 0xFFFF, 20, 0, {0}, 0xFFFF, 0xF79E},
        {F::Trs, 0, E::Alpha, K::Shade, 0, 0, 31, {0}, 0xFFFF, 0xF79E},
        {F::Trs, 0, E::Alpha, K::Copy, 0xFFFF, 0, 0, {31}, 0x1234, 0xF79E},        // Att(0, P)
        {F::Trs, 0, E::Alpha, K::Shade, 0, 0, 16, {31}, 0xFFFF, 0x73AE},           // as plain drawing
        {F::Trs, 0, E::Halving, K::Shade, 0, 0, 0, {16}, 0xFFFF, 0xBDF7},          // Att(Adj(16, 15) = 7, D)
        {F::Trs, 2, E::Alpha, K::Copy, 0x00FFFFFF, 0, 0, {0x120}, 0, 0x00F7F7F7},  // 32 reads as 31
        {F::Trs, 2, E::Alpha, K::Copy, 0x00FFFFFF, 0, 0, {0xFFFFFF1F}, 0, 0x00F7F7F7},
        {F::Trs, 2, E::Alpha, K::Copy, 0x00FFFFFF, 0, 0, {0x1FFFFF00}, 0x89ABCDEF, 0x89ABCDEF},
        // The sprite's alpha alone.
        {F::Alpha, 0, E::Alpha, K::Copy, 0x1234, 0, 0, {}, 0xFFFF, 0},
        {F::Alpha, 2, E::Halving, K::Copy, 0x1234, 0, 0, {}, 0xFFFFFFFF, 0},
        {F::Alpha, 0, E::Alpha, K::Blend, 0xFFFF, 31, 0, {}, 0xFFFF, 0},
        {F::Alpha, 0, E::Alpha, K::Blend, 0xFFFF, 0, 0, {}, 0xFFFF, 0xF79E},
        {F::Alpha, 3, E::Alpha, K::Blend, 0xFFFF, 0, 0, {}, 0xFFFFFFFF, 0xF7F7F7F7},
        {F::Alpha, 1, E::Alpha, K::Shade, 0, 0, 16, {}, 0x7FFF, 0x39CE},
        {F::Alpha, 0, E::Halving, K::Shade, 0, 0, 0, {}, 0xFFFF, 0x7BEF},
        {F::Alpha, 2, E::Halving, K::Shade, 0, 0, 0, {}, 0xFFFFFFFF, 0x007F7F7F},
        // Lightening.
        {F::Ecl, 0, E::Alpha, K::Copy, 0, 0, 0, {0, 31, 31, 31}, 0x0000, 0xFFDF},  // green stops at 62
        {F::Ecl, 1, E::Alpha, K::Copy, 0, 0, 0, {0, 31, 31, 31}, 0x0000, 0x7FFF},
        {F::Ecl, 2, E::Alpha, K::Copy, 0, 0, 0, {0, 31, 31, 31}, 0x00000000, 0x00F8F8F8},
        {F::Ecl, 3, E::Alpha, K::Copy, 0, 0, 0, {0, 31, 31, 31}, 0xAB102030, 0xABFFFFFF},  // fourth byte kept
        {F::Ecl, 0, E::Alpha, K::Copy, 0, 0, 0, {0, 31, 31, 31}, 0xFFFF, 0xFFFF},
        {F::Ecl, 0, E::Alpha, K::Copy, 0, 0, 0, {0, 1, 2, 3}, 0x0000, 0x0883},
        {F::Ecl, 2, E::Alpha, K::Copy, 0, 0, 0, {0, 1, 2, 3}, 0x00000000, 0x00081018},
        {F::Ecl, 0, E::Alpha, K::Copy, 0, 0, 0, {0, 0, 0, 0}, 0x1234, 0x1234},
        {F::Ecl, 0, E::Alpha, K::Blend, 0, 0, 0, {0, 31, 31, 31}, 0x1234, 0x1234},
        {F::Ecl, 0, E::Alpha, K::Blend, 0, 31, 0, {0, 31, 31, 31}, 0x0000, 0xFFDF},
        {F::Ecl, 0, E::Alpha, K::Blend, 0, 16, 0, {0, 31, 31, 31}, 0x0000, 0x8410},
        {F::Ecl, 2, E::Alpha, K::Blend, 0, 16, 0, {0, 31, 31, 31}, 0x00000000, 0x00808080},
        {F::Ecl, 0, E::Alpha, K::Shade, 0, 0, 16, {0, 31, 31, 31}, 0x1234, 0x1234},  // shade runs untouched
        {F::Ecl, 2, E::Halving, K::Shade, 0, 0, 0, {0, 31, 31, 31}, 0x12345678, 0x12345678},
        {F::Ecl, 0, E::Alpha, K::Copy, 0, 0, 0, {0, 0x120, 0xFFFFFF1F, 200}, 0x0000, 0xFFDF},
        {F::Ecl, 2, E::Alpha, K::Copy, 0, 0, 0, {0, 0x101, 0x8002, 0x7FFFFF03}, 0x00000000, 0x00081018},
        // Shadow.
        {F::Omb, 0, E::Alpha, K::Copy, 0, 0, 0, {0, 31, 31, 31}, 0xFFFF, 0x0020},  // green keeps 1
        {F::Omb, 1, E::Alpha, K::Copy, 0, 0, 0, {0, 31, 31, 31}, 0x7FFF, 0x0000},
        {F::Omb, 2, E::Alpha, K::Copy, 0, 0, 0, {0, 31, 31, 31}, 0x00FFFFFF, 0x00070707},
        {F::Omb, 0, E::Alpha, K::Copy, 0, 0, 0, {0, 16, 16, 16}, 0xFFFF, 0x7BEF},
        {F::Omb, 1, E::Alpha, K::Copy, 0, 0, 0, {0, 16, 16, 16}, 0x7FFF, 0x3DEF},
        {F::Omb, 3, E::Alpha, K::Copy, 0, 0, 0, {0, 16, 16, 16}, 0xFFFFFFFF, 0xFF7F7F7F},
        {F::Omb, 0, E::Alpha, K::Copy, 0, 0, 0, {0, 31, 31, 31}, 0x0000, 0x0000},
        {F::Omb, 0, E::Alpha, K::Blend, 0, 0, 0, {0, 31, 31, 31}, 0xFFFF, 0xFFFF},
        {F::Omb, 0, E::Alpha, K::Blend, 0, 31, 0, {0, 31, 31, 31}, 0xFFFF, 0x0020},
        {F::Omb, 0, E::Halving, K::Shade, 0, 0, 0, {0, 31, 31, 31}, 0xFFFF, 0xFFFF},
        {F::Omb, 2, E::Alpha, K::Copy, 0, 0, 0, {0, 0x3FF, 0x1FF, 0xFF}, 0x00FFFFFF, 0x00070707},
    };
    for (const ValueCase &c : cases) {
        initFresh(c.mode);
        const auto bank = onePixel(c.encoding, c.kind, c.colour, c.alpha, c.level);
        uint32_t px32 = c.destination;
        auto px16 = static_cast<uint16_t>(c.destination);
        const SprSurface s{c.mode < 2 ? static_cast<void *>(&px16) : static_cast<void *>(&px32), 1, 0, 1, 0, 1};
        EXPECT_EQ(callEffect(Library{}, c.family, bank.data(), &s, 0, 0, 0, c.args), 1);
        EXPECT_EQ(c.mode < 2 ? uint32_t{px16} : px32, c.expected)
            << "family " << int(c.family) << " mode " << c.mode << " kind " << int(c.kind) << " destination 0x"
            << std::hex << c.destination;
    }
}

// After a lightening call a shadow call in the same 16-bit mode darkens, and
// lightening after it lightens again: each call uses its own table.
TEST(EffectValues, LighteningAndShadowAlternate) {
    initFresh(0);
    const auto bank = onePixel(LineEncoding::Alpha, RunKind::Copy, 0, 0, 0);
    uint16_t px = 0x0000;
    const SprSurface s{&px, 1, 0, 1, 0, 1};
    EXPECT_EQ(AFF_SPRECL(bank.data(), &s, 0, 0, 0, 31, 31, 31), 1);
    EXPECT_EQ(px, 0xFFDF);
    EXPECT_EQ(AFF_SPROMB(bank.data(), &s, 0, 0, 0, 16, 16, 16), 1);
    EXPECT_EQ(px, 0x7BEF);
    EXPECT_EQ(AFF_SPRECL(bank.data(), &s, 0, 0, 0, 1, 1, 1), 1);
    EXPECT_EQ(px, 0x8430);
}

// ---- Result codes -------------------------------------------------------------

// A 2x2 sprite of a copy and a blend pixel per line (two copy pixels in
// lines of skip and copy runs only).
SpriteDesc smallSprite(PixelFormat format, LineEncoding encoding) {
    const uint32_t colour = format == PixelFormat::Index8 ? 7 : format == PixelFormat::Color16 ? 0x1234 : 0x00123456;
    const Run second = encoding == LineEncoding::Simple ? Run{RunKind::Copy, 1, 0, {colour}, {}}
                                                        : Run{RunKind::Blend, 1, 0, {colour}, {20}};
    SpriteDesc s;
    s.width = s.height = 2;
    for (int r = 0; r < 2; ++r) s.lines.push_back({{RunKind::Copy, 1, 0, {colour}, {}}, second});
    return s;
}

// A bank of two slots, the sprite in slot 0 and slot 1 empty (or, for SPW
// banks, three groups of one member).
std::vector<uint8_t> resultBank(PixelFormat format, PaletteKind palette, LineEncoding encoding, uint32_t extraFlags = 0,
                                bool spw = false) {
    BankDesc d;
    d.format = format;
    d.palette = palette;
    d.encoding = encoding;
    d.extraFlags = extraFlags;
    d.paletteBytes.assign(palette == PaletteKind::TwoByte ? 512 : palette == PaletteKind::FourByte ? 1024 : 0, 0x5A);
    d.spw = spw;
    const SpriteDesc sprite = smallSprite(format, encoding);
    if (spw) d.groups = {{sprite}, {sprite}, {sprite}};
    else d.sprites = {sprite, std::nullopt};
    return buildBank(d);
}

struct ResultCase {
    const char *bank;
    uint32_t number;
    int32_t x;
    int32_t on16[5], on32[5];  // Trs50, Trs, Alpha, Ecl, Omb
};

class EffectResults : public ::testing::TestWithParam<EffectFamily> {};

TEST_P(EffectResults, ResultTable) {
    using P = PixelFormat;
    using K = PaletteKind;
    using E = LineEncoding;
    std::map<std::string, std::vector<uint8_t>> banks = {
        {"0x0078", resultBank(P::Index8, K::FourByte, E::Alpha)},
        {"0x0074", resultBank(P::Index8, K::TwoByte, E::Alpha)},
        {"0x0278", resultBank(P::Index8, K::FourByte, E::Halving)},
        {"0x0274", resultBank(P::Index8, K::TwoByte, E::Halving)},
        {"0x0068", resultBank(P::Index8, K::FourByte, E::Simple)},
        {"0x00B0", resultBank(P::Color16, K::None, E::Alpha)},
        {"0x0130", resultBank(P::Color32, K::None, E::Alpha)},
        {"0x0478", resultBank(P::Index8, K::FourByte, E::Alpha, 0x0400)},
        {"0x007A", resultBank(P::Index8, K::FourByte, E::Alpha, 0x0002)},
        {"0x0079", resultBank(P::Index8, K::FourByte, E::Alpha, 0, true)},
    };
    // Palette indices with a colour flag as well: the single-flag families draw indices.
    banks["0x00F8"] = banks["0x0078"];
    banks["0x00F8"][0] |= 0x80;
    banks["0x0178"] = banks["0x0078"];
    banks["0x0178"][1] |= 0x01;

    const ResultCase cases[] = {
        {"0x0078", 0, 0, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}},
        {"0x0078", 0, 1000, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}},  // nothing visible
        {"0x0078", 1, 0, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}},     // empty slot
        {"0x0078", 2, 0, {2, 2, 2, 2, 2}, {2, 2, 2, 2, 2}},     // number == count
        {"0x0078", 0xFFFFFFFF, 0, {-1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}},
        {"0x0074", 0, 0, {1, 1, 1, 1, 1}, {0, 0, 1, 1, 1}},
        {"0x0278", 0, 0, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}},
        {"0x0274", 0, 0, {1, 1, 1, 1, 1}, {0, 0, 1, 1, 1}},
        {"0x0068", 0, 0, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},  // no alpha-carrying lines
        {"0x0068", 1, 0, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}},
        {"0x00B0", 0, 0, {0, 0, 1, 1, 1}, {0, 0, 0, 0, 0}},
        {"0x0130", 0, 0, {0, 0, 0, 0, 0}, {0, 0, 1, 1, 1}},
        {"0x0478", 0, 0, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}},
        {"0x007A", 0, 0, {0, 0, 1, 1, 1}, {0, 0, 1, 1, 1}},
        {"0x00F8", 0, 0, {0, 0, 1, 1, 1}, {0, 0, 1, 1, 1}},
        {"0x0178", 0, 0, {0, 0, 1, 1, 1}, {0, 0, 1, 1, 1}},
        {"0x0079", 2, 0, {0, 0, 2, 2, 2}, {0, 0, 2, 2, 2}},  // SPW bank
        {"0x0079", 3, 0, {3, 3, 3, 3, 3}, {3, 3, 3, 3, 3}},
    };
    const EffectFamily family = GetParam();
    const auto column = static_cast<size_t>(family);
    const EffectArgs args{16, 16, 16, 16};
    for (int mode : {0, 2}) {
        initFresh(mode);
        const ref::Model model(sprtest::refConfig(mode));
        sprtest::SurfaceShape shape;
        shape.pixelSize = mode < 2 ? 2 : 4;
        shape.bufWidth = shape.bufHeight = 4;
        shape.clipBottom = shape.clipRight = 4;
        for (const ResultCase &c : cases) {
            const void *bank = banks.at(c.bank).data();
            const int32_t want = (mode < 2 ? c.on16 : c.on32)[column];
            int32_t got = 0;
            // The model draws (or refuses) alike, so the whole surface is compared too.
            const auto same = sprtest::drawsLikeModel(shape, 11, [&](SprSurface &s, bool useModel) {
                if (useModel) return callEffect(model, family, bank, &s, c.x, 1, c.number, args);
                return got = callEffect(Library{}, family, bank, &s, c.x, 1, c.number, args);
            });
            EXPECT_EQ(got, want) << "bank " << c.bank << " number " << c.number << " mode " << mode;
            EXPECT_TRUE(same) << "bank " << c.bank << " number " << c.number << " mode " << mode;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, EffectResults,
                         ::testing::ValuesIn(sprtest::kEffectFamilies),
                         [](const ::testing::TestParamInfo<EffectFamily> &p) { return sprtest::effectName(p.param); });

}  // namespace
