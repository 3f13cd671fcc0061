// AFF_SPRZOOM against the reference model on random banks, zoom sizes,
// positions and clip rectangles, in every mode and every bank format; and at
// the sprite's own size against AFF_SPR.
#include "support/draw_compare.h"

#include <gtest/gtest.h>

using namespace sprtest;

namespace {

bool zoomsIn(const FormatCombo &combo, int mode) {
    return mode < 2 ? combo.on16Bit : combo.palette == sprbank::PaletteKind::FourByte;
}

using ZoomCompare = ModeCompare;

// Formats without a zoom worker in the mode are included: the model draws
// nothing for them and answers 1.
TEST_P(ZoomCompare, MatchesModel) {
    SeededRandom rng = modeRng(3000u);
    for (const FormatCombo &combo : plainWorkerCombos()) {
        const int banks = zoomsIn(combo, mode()) ? 25 : 4;
        for (int b = 0; b < banks; ++b) {
            const TestBank bank = seriesBank(rng, combo, b);
            for (int d = 0; d < 120; ++d) {
                const SurfaceShape shape = randomShape(rng, pixelSize(), d % 8 == 0 ? 160 : 48);
                const SlotPick slot = randomSlot(rng, bank.desc);
                ZoomSize zoom;
                Placement at;
                if (slot.sprite) {
                    zoom = randomZoomSize(rng, *slot.sprite);
                    at = randomZoomPlacement(rng, *slot.sprite, zoom, shape, bank.desc.storedPositions);
                }
                const auto result = drawsLikeModel(shape, rng.bits(), [&](SprSurface &s, bool useModel) {
                    return useModel
                               ? model.AFF_SPRZOOM(bank.bytes.data(), &s, at.x, at.y, zoom.width, zoom.height, slot.number)
                               : AFF_SPRZOOM(bank.bytes.data(), &s, at.x, at.y, zoom.width, zoom.height, slot.number);
                });
                ASSERT_TRUE(result) << comboName(combo) << " bank " << b << " draw " << d << " sprite " << slot.number
                                    << " zoomed to " << zoom.width << "x" << zoom.height << " at " << at.x << ","
                                    << at.y;
            }
        }
    }
}

// At the sprite's own size every step is 1.0: the zoom workers draw exactly
// what the plain workers draw, clipped or not.
TEST_P(ZoomCompare, OwnSizeMatchesPlainDrawing) {
    SeededRandom rng = modeRng(4000u);
    for (const FormatCombo &combo : plainWorkerCombos()) {
        if (!zoomsIn(combo, mode())) continue;
        for (int b = 0; b < 15; ++b) {
            RandomBankOptions options;
            options.storedPositions = b % 3 == 0;
            const TestBank bank = makeBank(rng, combo.format, combo.palette, combo.encoding, options);
            for (int d = 0; d < 40; ++d) {
                const SurfaceShape shape = randomShape(rng, pixelSize());
                const SlotPick slot = randomSlot(rng, bank.desc);
                Placement at;
                int32_t width = 1, height = 1;
                if (slot.sprite) {
                    at = randomPlacement(rng, *slot.sprite, shape, options.storedPositions);
                    width = slot.sprite->width;
                    height = slot.sprite->height;
                }
                const auto result = drawsLikeModel(shape, rng.bits(), [&](SprSurface &s, bool plain) {
                    return plain ? AFF_SPR(bank.bytes.data(), &s, at.x, at.y, slot.number)
                                 : AFF_SPRZOOM(bank.bytes.data(), &s, at.x, at.y, width, height, slot.number);
                });
                ASSERT_TRUE(result) << comboName(combo) << " bank " << b << " draw " << d << " sprite " << slot.number
                                    << " at " << at.x << "," << at.y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ZoomCompare, ::testing::Values(0, 1, 2, 3));

}  // namespace
