// AFF_SPR and AFF_SPW against the reference model on random banks, positions
// and clip rectangles, in every mode and every bank format.
#include "support/draw_compare.h"

#include <gtest/gtest.h>

using namespace sprtest;

namespace {

using PlainCompare = ModeCompare;

// Runs 30 banks of 40 draws for each format combination. Each draw picks a surface, then a slot,
// then a position that depends on both, and passes one callback that can call either
// implementation.
TEST_P(PlainCompare, AffSprMatchesModel) {
    SeededRandom rng = modeRng(1000u);
    for (const FormatCombo &combo : plainWorkerCombos()) {
        for (int b = 0; b < 30; ++b) {
            RandomBankOptions options;
            // Every third bank, ten of the 30, stores positions. The same option goes to
            // randomPlacement below, so bank and placement must agree on it.
            options.storedPositions = b % 3 == 0;
            const TestBank bank = makeBank(rng, combo.format, combo.palette, combo.encoding, options);
            for (int d = 0; d < 40; ++d) {
                const SurfaceShape shape = randomShape(rng, pixelSize());
                const SlotPick slot = randomSlot(rng, bank.desc);
                const Placement at = randomPlacement(rng, slot, shape, options.storedPositions);
                // Both branches must receive identical arguments. Only the surface passed in and
                // the useModel switch may differ between the two runs.
                const auto result = drawsLikeModel(shape, rng.bits(), [&](SprSurface &s, bool useModel) {
                    return useModel ? model.AFF_SPR(bank.bytes.data(), &s, at.x, at.y, slot.number)
                                    : AFF_SPR(bank.bytes.data(), &s, at.x, at.y, slot.number);
                });
                ASSERT_TRUE(result) << comboName(combo) << " bank " << b << " draw " << d << " sprite "
                                    << slot.number << " at " << at.x << "," << at.y;
            }
        }
    }
}

// Follows the same scheme with fewer banks. AFF_SPW takes a group and a member but no position, so
// only the surface shape can vary where the clip edges cut a member.
TEST_P(PlainCompare, AffSpwMatchesModel) {
    SeededRandom rng = modeRng(2000u);
    for (const FormatCombo &combo : plainWorkerCombos()) {
        for (int b = 0; b < 10; ++b) {
            RandomBankOptions options;
            // Makes the bank one of groups and members, which randomMember needs to pick from.
            options.spw = true;
            const TestBank bank = makeBank(rng, combo.format, combo.palette, combo.encoding, options);
            for (int d = 0; d < 40; ++d) {
                // Members are drawn at (0, 0): shift the clip rectangle around them instead.
                SurfaceShape shape = randomShape(rng, pixelSize());
                const MemberPick pick = randomMember(rng, bank.desc);
                const auto result = drawsLikeModel(shape, rng.bits(), [&](SprSurface &s, bool useModel) {
                    return useModel ? model.AFF_SPW(bank.bytes.data(), &s, pick.group, pick.member)
                                    : AFF_SPW(bank.bytes.data(), &s, pick.group, pick.member);
                });
                ASSERT_TRUE(result) << comboName(combo) << " bank " << b << " group " << pick.group << " member "
                                    << pick.member;
            }
        }
    }
}

// Large sprites from 4-byte palettes, which 16-bit drawing may take from a
// copy of the entries' working colours: AFF_SPR, and SprDraw plainly and
// mirrored, on surfaces that show most of each sprite.
TEST_P(PlainCompare, LargeSpritesFromFourBytePalettesMatchModel) {
    SeededRandom rng = modeRng(3000u);
    for (const FormatCombo &combo : plainWorkerCombos()) {
        // Combinations with another palette kind are skipped, so this test adds draws only where
        // entries are four bytes wide.
        if (combo.palette != sprbank::PaletteKind::FourByte) continue;
        for (int b = 0; b < 6; ++b) {
            RandomBankOptions options;
            options.maxHeight = 64;
            const TestBank bank = makeBank(rng, combo.format, combo.palette, combo.encoding, options);
            for (int d = 0; d < 24; ++d) {
                const SurfaceShape shape = randomShape(rng, pixelSize(), 320);
                const SlotPick slot = randomSlot(rng, bank.desc);
                const Placement at = randomPlacement(rng, slot, shape, false);
                // Value initialisation zeroes every option, so mirror is the only one that varies.
                SprDrawOptions o{};
                o.mirror = static_cast<uint32_t>(d % 4);
                // Two draws in three go through SprDraw. Since 3 and 4 share no factor, the 24
                // draws give each mirror value, including 0, four SprDraw calls and leave eight
                // for AFF_SPR.
                const bool withOptions = d % 3 != 0;
                const auto result = drawsLikeModel(shape, rng.bits(), [&](SprSurface &s, bool useModel) {
                    const uint8_t *data = bank.bytes.data();
                    if (withOptions)
                        return useModel ? model.SprDraw(data, &s, at.x, at.y, slot.number, &o)
                                        : SprDraw(data, &s, at.x, at.y, slot.number, &o);
                    return useModel ? model.AFF_SPR(data, &s, at.x, at.y, slot.number)
                                    : AFF_SPR(data, &s, at.x, at.y, slot.number);
                });
                // The mirror value is printed for AFF_SPR as well, although that call does not use
                // it. The name before it tells which function was drawn with.
                ASSERT_TRUE(result) << comboName(combo) << " bank " << b << " draw " << d << " sprite " << slot.number
                                    << " at " << at.x << "," << at.y << (withOptions ? " SprDraw mirror " : " AFF_SPR ")
                                    << o.mirror;
            }
        }
    }
}

// Each test above runs once per mode, so a new mode has to be added to this list to be compared at
// all.
INSTANTIATE_TEST_SUITE_P(Modes, PlainCompare, ::testing::Values(0, 1, 2, 3));

}  // namespace
