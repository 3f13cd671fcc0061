// Single pixels of each run kind over known destinations: the values the
// plain arithmetic must give in every mode.
#include "support/library.h"
#include "support/sprites.h"
#include "support/test_surface.h"

#include <sprbank.h>
#include <sprbank/bank_writer.h>

#include <gtest/gtest.h>

#include <vector>

using namespace sprbank;

namespace {

// A 1x1 sprite holding one run of `kind`, in a bank of direct colours.
std::vector<uint8_t> onePixel(PixelFormat format, LineEncoding encoding, RunKind kind, uint32_t colour,
                              uint8_t alpha, uint8_t level) {
    return buildBank(sprtest::onePixelBank(format, encoding, kind, colour, alpha, level));
}

// Patches the alpha or level byte of a one-pixel bank of 16-bit colours: it
// lies in the control stream right after the first control byte.
void patchControlData(std::vector<uint8_t> &bank, uint8_t value) { bank[bank.size() - 2] = value; }

uint32_t drawOver(const std::vector<uint8_t> &bank, int mode, uint32_t destination) {
    EXPECT_EQ(sprtest::initMode(mode), SPR_INIT_OK);
    return sprtest::drawOnOnePixel(mode < 2 ? 2 : 4, destination, [&](SprSurface &s) {
        EXPECT_EQ(AFF_SPR(bank.data(), &s, 0, 0, 0), SPR_RESULT_DONE);
    });
}

struct Case {
    int mode;
    LineEncoding encoding;
    RunKind kind;
    uint32_t colour;
    uint8_t alpha, level;
    uint32_t destination, expected;
};

TEST(PlainValues, RunKindsOverKnownDestinations) {
    using E = LineEncoding;
    using K = RunKind;
    const Case cases[] = {
        {0, E::Alpha, K::Blend, 0x1234, 31, 0, 0xFFFF, 0x1234},      // alpha 31 writes P
        {0, E::Alpha, K::Blend, 0x0000, 0, 0, 0xFFFF, 0xF79E},       // alpha 0 keeps 31/32
        {0, E::Alpha, K::Blend, 0xFFFF, 0, 0, 0xFFFF, 0xF79D},       // channels spill, no clamping
        {0, E::Alpha, K::Blend, 0x0000, 16, 0, 0xFFFF, 0x73AE},      // colour 0 blends like a shade
        {0, E::Alpha, K::Shade, 0, 0, 16, 0xFFFF, 0x73AE},
        {0, E::Alpha, K::Shade, 0, 0, 0, 0xFFFF, 0xF79E},
        {0, E::Alpha, K::Shade, 0, 0, 31, 0xFFFF, 0x0000},
        {0, E::Halving, K::Shade, 0, 0, 0, 0xFFFF, 0x7BEF},
        {1, E::Alpha, K::Shade, 0, 0, 0, 0x7FFF, 0x7BBE},
        {1, E::Halving, K::Shade, 0, 0, 0, 0x7FFF, 0x3DEF},
        {1, E::Simple, K::Copy, 0x7C1F, 0, 0, 0x0000, 0x7C1F},
        {2, E::Simple, K::Copy, 0x00FF8040, 0, 0, 0x12345678, 0x00FF8040},
        {2, E::Alpha, K::Blend, 0x00FFFFFF, 31, 0, 0x00000000, 0x00F7F7F7},
        {3, E::Alpha, K::Blend, 0x00FFFFFF, 31, 0, 0xFFFFFFFF, 0x07FFFFFF},  // only the fourth byte moves
        {2, E::Halving, K::Blend, 0x00FFFFFF, 0, 0, 0x89ABCDEF, 0x89ABCDEF},
        {2, E::Alpha, K::Blend, 0x00000000, 5, 0, 0xFFFFFFFF, 0xD7D7D7D7},   // (255 * 27) >> 5
        {3, E::Alpha, K::Shade, 0, 0, 5, 0xFFFFFFFF, 0xCFCFCFCF},            // (255 * 26) >> 5
        {2, E::Alpha, K::Shade, 0, 0, 0, 0xFFFFFFFF, 0xF7F7F7F7},
        {2, E::Alpha, K::Shade, 0, 0, 31, 0xFFFFFFFF, 0x00000000},
        {2, E::Halving, K::Shade, 0, 0, 0, 0xFFFFFFFF, 0x007F7F7F},
        {3, E::Halving, K::Shade, 0, 0, 0, 0x00FEFEFE, 0x007F7F7F},
    };
    for (const Case &c : cases) {
        const PixelFormat format = c.mode < 2 ? PixelFormat::Color16 : PixelFormat::Color32;
        const auto bank = onePixel(format, c.encoding, c.kind, c.colour, c.alpha, c.level);
        EXPECT_EQ(drawOver(bank, c.mode, c.destination), c.expected)
            << "mode " << c.mode << " kind " << int(c.kind) << " destination " << std::hex << c.destination;
    }
}

// Alpha and level bytes above 31 read as 31, on both depths.
TEST(PlainValues, OversizedAlphaAndLevelBytesReadAs31) {
    for (int mode : {0, 2}) {
        const PixelFormat format = mode < 2 ? PixelFormat::Color16 : PixelFormat::Color32;
        for (int value : {32, 33, 200, 255}) {
            const auto byte = static_cast<uint8_t>(value);
            auto blend = onePixel(format, LineEncoding::Alpha, RunKind::Blend, 0x1234, 31, 0);
            auto shade = onePixel(format, LineEncoding::Alpha, RunKind::Shade, 0, 0, 31);
            const uint32_t blendWant = drawOver(blend, mode, 0xFFFF);
            const uint32_t shadeWant = drawOver(shade, mode, 0xFFFF);
            patchControlData(blend, byte);
            patchControlData(shade, byte);
            EXPECT_EQ(drawOver(blend, mode, 0xFFFF), blendWant) << int(byte);
            EXPECT_EQ(drawOver(shade, mode, 0xFFFF), shadeWant) << int(byte);
        }
    }
}

}  // namespace
