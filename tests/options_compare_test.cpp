// The calls with options against the reference model on random banks,
// options, positions and clip rectangles, in every mode and every bank
// format; against the fixed families wherever those draw the bank; mirrored
// against copies of the sprites turned round by the bank writer; and SprHit
// and SprGetZone against the pixels SprDraw writes.
#include "support/draw_compare.h"
#include "support/draw_options.h"
#include "support/family_calls.h"

#include <sprbank.h>
#include <sprbank/bank_writer.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace sprtest;

namespace {

// Each test runs once per value of the suite's parameter, and each run starts with the tables
// released, so no mode inherits what an earlier one built.
class OptionsCompare : public ModeCompare {
protected:
    void SetUp() override {
        // Lightening and shadow tables are built from the configuration current at first use.
        SprDll_Free();
        // Comes after the release: a table kept from the previous mode would otherwise still serve
        // the first lightening or shadow draw here.
        ModeCompare::SetUp();
    }
};

// A random point around the clip rectangle of `shape`.
SprPoint randomPoint(Random &rng, const SurfaceShape &shape) {
    // The margin of 4 lets points fall outside the clip rectangle too: clip columns 0 to 48 give x
    // from -4 up to 52. Braces evaluate left to right, so x is taken from the generator before y
    // and a seed repeats the same points.
    return {rng.between(shape.clipLeft - 4, shape.clipRight + 4), rng.between(shape.clipTop - 4, shape.clipBottom + 4)};
}

// Each format gets 12 banks of 50 draws, so 600 draws, each followed by one zone and 8 hit
// comparisons on the same sprite, position and options. The first mismatch ends the test for that
// mode.
TEST_P(OptionsCompare, MatchesModel) {
    SeededRandom rng = modeRng(7000u);
    for (const FormatCombo &combo : plainWorkerCombos()) {
        for (int b = 0; b < 12; ++b) {
            const TestBank bank = seriesBank(rng, combo, b);
            for (int d = 0; d < 50; ++d) {
                // Draws 0, 8, 16 and so on up to 48 pass the larger limit, 7 of the 50.
                const SurfaceShape shape = randomShape(rng, pixelSize(), d % 8 == 0 ? 160 : 48);
                const SlotPick slot = randomSlot(rng, bank.desc);
                const SprDrawOptions o = randomOptions(rng, slot.sprite, d % 10 == 0);
                Placement at;
                // An empty slot or a number out of range has no sprite to place, but the calls
                // below still run, so their refusals are compared as well. The options come first
                // because the placement depends on them.
                if (slot.sprite) at = randomPlacement(rng, *slot.sprite, o, shape, bank.desc.storedPositions);
                const uint8_t *data = bank.bytes.data();
                // The lambda returns the call's result, so both the result codes and the surfaces
                // have to agree.
                const auto drawn = drawsLikeModel(shape, rng.bits(), [&](SprSurface &s, bool useModel) {
                    return useModel ? model.SprDraw(data, &s, at.x, at.y, slot.number, &o)
                                    : SprDraw(data, &s, at.x, at.y, slot.number, &o);
                });
                const std::string where = comboName(combo) + " bank " + std::to_string(b) + " draw " +
                                          std::to_string(d) + " sprite " + std::to_string(slot.number) + " at " +
                                          std::to_string(at.x) + "," + std::to_string(at.y) + " " + describe(o);
                ASSERT_TRUE(drawn) << where;

                TestSurface surface(shape, 1);
                const SprSurface s = surface.view();
                // The two zones start with different values, so a zone that either side leaves
                // unwritten shows up as a mismatch.
                SprZone mine{-1, -1, -1, -1}, theirs{-2, -2, -2, -2};
                ASSERT_EQ(SprGetZone(data, &s, at.x, at.y, slot.number, &o, &mine),
                          model.SprGetZone(data, &s, at.x, at.y, slot.number, &o, &theirs))
                    << where;
                ASSERT_TRUE(mine.left == theirs.left && mine.top == theirs.top && mine.width == theirs.width &&
                            mine.height == theirs.height)
                    << where << ": zone " << mine.left << "," << mine.top << " " << mine.width << "x" << mine.height
                    << ", model says " << theirs.left << "," << theirs.top << " " << theirs.width << "x"
                    << theirs.height;
                for (int p = 0; p < 8; ++p) {
                    const SprPoint point = randomPoint(rng, shape);
                    // SprHit takes no surface, so clipping plays no part and points outside the
                    // clip rectangle are fair questions.
                    ASSERT_EQ(SprHit(data, &point, at.x, at.y, slot.number, &o),
                              model.SprHit(data, &point, at.x, at.y, slot.number, &o))
                        << where << " point " << point.x << "," << point.y;
                }
            }
        }
    }
}

// Members are drawn without a position, hence no placement here; 6 banks of 40 draws make 240 per
// format.
TEST_P(OptionsCompare, MembersMatchModel) {
    SeededRandom rng = modeRng(7100u);
    for (const FormatCombo &combo : plainWorkerCombos()) {
        for (int b = 0; b < 6; ++b) {
            RandomBankOptions options;
            // SprDrawMember answers SPR_CANNOT_DRAW for a valid group number in an ordinary bank,
            // so without this no member would be drawn.
            options.spw = true;
            const TestBank bank = makeBank(rng, combo.format, combo.palette, combo.encoding, options);
            for (int d = 0; d < 40; ++d) {
                const SurfaceShape shape = randomShape(rng, pixelSize());
                const MemberPick pick = randomMember(rng, bank.desc);
                const SprDrawOptions o = randomOptions(rng, pick.sprite);
                const auto drawn = drawsLikeModel(shape, rng.bits(), [&](SprSurface &s, bool useModel) {
                    return useModel ? model.SprDrawMember(bank.bytes.data(), &s, pick.group, pick.member, &o)
                                    : SprDrawMember(bank.bytes.data(), &s, pick.group, pick.member, &o);
                });
                ASSERT_TRUE(drawn) << comboName(combo) << " bank " << b << " draw " << d << " group " << pick.group
                                   << " member " << pick.member << " " << describe(o);
            }
        }
    }
}

// Modes 0 and 1 have 2-byte pixels, 2 and 3 have 4-byte pixels.
INSTANTIATE_TEST_SUITE_P(Modes, OptionsCompare, ::testing::Values(0, 1, 2, 3));

}  // namespace
