// The effect calls on single pixels over known destinations.
#include "support/family_calls.h"
#include "support/library.h"
#include "support/sprites.h"
#include "support/test_surface.h"

#include <sprbank.h>
#include <sprbank/bank_writer.h>

#include <gtest/gtest.h>

#include <vector>

using namespace sprbank;
using sprtest::EffectArgs;
using sprtest::Family;
using sprtest::Library;

namespace {

// Initialises `mode` with lightening and shadow tables built afresh for it.
void initFresh(int mode) {
    SprDll_Free();
    ASSERT_EQ(sprtest::initMode(mode), SPR_INIT_OK);
}

// A 1x1 sprite of one run of `kind` in a palette-indexed bank (4-byte
// palette, served by every family on both depths): its index 0 names the
// entry holding `colour`.
std::vector<uint8_t> onePixel(LineEncoding encoding, RunKind kind, uint32_t colour, uint8_t alpha, uint8_t level) {
    return buildBank(sprtest::onePixelBank(PixelFormat::Index8, encoding, kind, colour, alpha, level));
}

struct ValueCase {
    Family family;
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
    using F = Family;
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
        const uint32_t drawn = sprtest::drawOnOnePixel(c.mode < 2 ? 2 : 4, c.destination, [&](SprSurface &s) {
            EXPECT_EQ(callEffect(Library{}, c.family, bank.data(), &s, 0, 0, 0, c.args), SPR_RESULT_DONE);
        });
        EXPECT_EQ(drawn, c.expected) << sprtest::familyName(c.family) << " mode " << c.mode << " kind "
                                     << int(c.kind) << " destination 0x" << std::hex << c.destination;
    }
}

// After a lightening call a shadow call in the same 16-bit mode darkens, and
// lightening after it lightens again: each call uses its own table.
TEST(EffectValues, LighteningAndShadowAlternate) {
    initFresh(0);
    const auto bank = onePixel(LineEncoding::Alpha, RunKind::Copy, 0, 0, 0);
    sprtest::TestSurface px = sprtest::TestSurface::filledWith(sprtest::wholeShape(1, 1, 2), 0x0000);
    const SprSurface s = px.view();
    EXPECT_EQ(AFF_SPRECL(bank.data(), &s, 0, 0, 0, 31, 31, 31), SPR_RESULT_DONE);
    EXPECT_EQ(px.pixel(0, 0), 0xFFDFu);
    EXPECT_EQ(AFF_SPROMB(bank.data(), &s, 0, 0, 0, 16, 16, 16), SPR_RESULT_DONE);
    EXPECT_EQ(px.pixel(0, 0), 0x7BEFu);
    EXPECT_EQ(AFF_SPRECL(bank.data(), &s, 0, 0, 0, 1, 1, 1), SPR_RESULT_DONE);
    EXPECT_EQ(px.pixel(0, 0), 0x8430u);
}

}  // namespace
