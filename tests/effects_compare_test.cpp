// The effect calls against the reference model on random banks, positions,
// clip rectangles and arguments, in every mode, for the bank formats each
// family serves and those it refuses.
#include "support/draw_compare.h"
#include "support/family_calls.h"

#include <gtest/gtest.h>

using namespace sprtest;

namespace {

uint32_t pick(Random &rng, uint32_t lo, uint32_t hi) { return rng.between(lo, hi); }

// A level or amount argument: mostly 0..31, sometimes above 31, sometimes
// with the unused high bytes of its 32-bit slot set.
uint32_t argument(Random &rng) {
    const uint32_t roll = pick(rng, 0, 9);
    if (roll < 6) return pick(rng, 0, 31);
    if (roll < 8) return pick(rng, 32, 255);
    return (rng.bits() & ~0xFFu) | pick(rng, 0, 255);
}

// Per display mode (the shared fixture's parameter), one test per family.
class EffectsCompare : public ModeCompare {
protected:
    void matchesModel(Family family);
};

void EffectsCompare::matchesModel(Family family) {
    SprDll_Free();  // lightening and shadow tables are built from the configuration current at first use
    SeededRandom rng = modeRng(3000u + 10u * static_cast<uint32_t>(family));
    // Every plain format: the family serves some and refuses the rest.
    for (const FormatCombo &combo : plainWorkerCombos()) {
        for (int b = 0; b < 14; ++b) {
            RandomBankOptions options;
            options.storedPositions = b % 3 == 0;
            options.spw = b == 13;
            TestBank bank = makeBank(rng, combo.format, combo.palette, combo.encoding, options);
            if (b % 2 == 1) inflateLevelBytes(rng, bank);
            // Indices with a colour flag too: the families that test single flags draw them as indices.
            if (combo.format == sprbank::PixelFormat::Index8 && b % 4 == 2) {
                if (b % 8 == 2) bank.bytes[0] |= 0x80;  // flag 0x0080
                else bank.bytes[1] |= 0x01;             // flag 0x0100
            }
            for (int d = 0; d < 30; ++d) {
                const SurfaceShape shape = randomShape(rng, pixelSize());
                SlotPick slot;
                if (options.spw) slot.number = pick(rng, 0, static_cast<uint32_t>(bank.desc.groups.size()));
                else slot = randomSlot(rng, bank.desc);
                const Placement at = randomPlacement(rng, slot, shape, options.storedPositions);
                const EffectArgs args{argument(rng), argument(rng), argument(rng), argument(rng)};
                const auto result = drawsLikeModel(shape, rng.bits(), [&](SprSurface &s, bool useModel) {
                    return useModel ? callEffect(model, family, bank.bytes.data(), &s, at.x, at.y, slot.number, args)
                                    : callEffect(Library{}, family, bank.bytes.data(), &s, at.x, at.y, slot.number, args);
                });
                ASSERT_TRUE(result) << comboName(combo) << " flags 0x" << std::hex
                                    << (bank.bytes[0] | bank.bytes[1] << 8) << std::dec << " bank " << b << " draw "
                                    << d << " sprite " << slot.number << " at " << at.x << "," << at.y << " args "
                                    << args.level << " " << args.red << " " << args.green << " " << args.blue;
            }
        }
    }
}

TEST_P(EffectsCompare, Trs50MatchesModel) { matchesModel(Family::Trs50); }
TEST_P(EffectsCompare, TrsMatchesModel) { matchesModel(Family::Trs); }
TEST_P(EffectsCompare, AlphaMatchesModel) { matchesModel(Family::Alpha); }
TEST_P(EffectsCompare, EclMatchesModel) { matchesModel(Family::Ecl); }
TEST_P(EffectsCompare, OmbMatchesModel) { matchesModel(Family::Omb); }

INSTANTIATE_TEST_SUITE_P(Modes, EffectsCompare, ::testing::Values(0, 1, 2, 3));

}  // namespace
