// Comparing the library with the reference model: random banks, random
// placements around a clip rectangle, and one call made on two identical
// guard-fenced surfaces.
#pragma once

#include "support/random_bank.h"
#include "support/reference.h"
#include "support/seeded_random.h"
#include "support/test_surface.h"

#include <sprbank.h>
#include <sprbank/bank_writer.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace sprtest {

// A built bank together with the description it came from.
struct TestBank {
    sprbank::BankDesc desc;
    std::vector<uint8_t> bytes;
};

TestBank makeBank(Random &rng, sprbank::PixelFormat format, sprbank::PaletteKind palette,
                  sprbank::LineEncoding encoding, const RandomBankOptions &options = {});

// A hot-spot position that puts `sprite` around the clip rectangle: wholly
// inside, cut on any side, wholly outside; now and then far away near the
// ends of the 32-bit range, and (for banks with stored positions) the value
// asking for the stored position.
struct Placement {
    int32_t x = 0, y = 0;
};
Placement randomPlacement(Random &rng, const sprbank::SpriteDesc &sprite, const SurfaceShape &shape,
                          bool storedPositions);

// A zoom size for each axis of `sprite`: mostly reductions and enlargements up
// to several hundred pixels, some of the sprite's own size, a few of 1, now
// and then huge (up to 65535) or outside 1..65535 (0, negative, too large).
struct ZoomSize {
    int32_t width = 1, height = 1;
};
ZoomSize randomZoomSize(Random &rng, const sprbank::SpriteDesc &sprite);

// As randomPlacement, for `sprite` scaled to `zoom`: the scaled sprite around
// the clip rectangle, placed by its scaled hot spot.
Placement randomZoomPlacement(Random &rng, const sprbank::SpriteDesc &sprite, const ZoomSize &zoom,
                              const SurfaceShape &shape, bool storedPositions);

// Sets about half of the alpha and level bytes in the bank's line data to
// values from 32 to 255, which drawing must read as 31. The description
// keeps the in-range values.
void inflateLevelBytes(Random &rng, TestBank &bank);

// Bank b of a series for one format: every third keeps stored positions,
// every other one has tall sprites, and every fourth of lines with alpha and
// level bytes has them inflated.
TestBank seriesBank(Random &rng, const FormatCombo &combo, int b);

// A random slot of an ordinary bank (sometimes empty or past the end) and the
// sprite it holds, if any.
struct SlotPick {
    uint32_t number = 0;
    const sprbank::SpriteDesc *sprite = nullptr;
};
SlotPick randomSlot(Random &rng, const sprbank::BankDesc &desc);

// A placement for the sprite a picked slot holds; an empty or missing slot
// draws nothing, so it keeps the origin (and draws no random numbers).
inline Placement randomPlacement(Random &rng, const SlotPick &slot, const SurfaceShape &shape,
                                 bool storedPositions) {
    return slot.sprite ? randomPlacement(rng, *slot.sprite, shape, storedPositions) : Placement{};
}

// A random group and member of an SPW bank.
struct MemberPick {
    uint32_t group = 0, member = 0;
    const sprbank::SpriteDesc *sprite = nullptr;
};
MemberPick randomMember(Random &rng, const sprbank::BankDesc &desc);

// The reference configuration matching sprtest::configFor(mode).
ref::Config refConfig(int mode);

// A test run once for each display mode (the parameter, 0 to 3), with the
// library initialised for that mode and the model configured alike.
class ModeCompare : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override;
    int mode() const { return GetParam(); }
    uint32_t pixelSize() const { return mode() < 2 ? 2 : 4; }
    const ref::Model model{refConfig(GetParam())};
    // A generator seeded from base and the mode.
    SeededRandom modeRng(uint64_t base) const { return SeededRandom(base + static_cast<uint64_t>(mode())); }
};

// Makes draw(surface, useModel) on two surfaces of `shape` filled from `seed`,
// once with the library (useModel false) and once with the model, and
// demands the same result and the same bytes everywhere, guard bands included.
template <class Draw>
::testing::AssertionResult drawsLikeModel(const SurfaceShape &shape, uint32_t seed, Draw &&draw) {
    TestSurface mine(shape, seed);
    TestSurface model(mine);
    SprSurface a = mine.view(), b = model.view();
    const int32_t got = draw(a, false);
    const int32_t want = draw(b, true);
    if (got != want) return ::testing::AssertionFailure() << "result " << got << ", model says " << want;
    return sameContents(model, mine);
}

}  // namespace sprtest
