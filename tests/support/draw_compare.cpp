// Random banks and placements for the comparisons with the reference model.
#include "support/draw_compare.h"

#include "support/library.h"

#include <algorithm>
#include <climits>
#include <iterator>

namespace sprtest {

namespace {

// Callers treat both ends as included: thresholds on a roll of 0 to 99 read as percentages, and
// array picks pass the size minus 1 as hi.
int64_t between(Random &rng, int64_t lo, int64_t hi) { return rng.between(lo, hi); }

// One coordinate: the sprite's near edge somewhere from wholly before the
// clip range to wholly after it, plus the hot spot.
int32_t around(Random &rng, int32_t clipLo, int32_t clipHi, int64_t size, int64_t hot) {
    // One roll chooses the kind of coordinate: 3 in 100 near the top of the 32-bit range, 3 near
    // the bottom, the rest around the clip range.
    const int64_t roll = between(rng, 0, 99);
    if (roll < 3) return static_cast<int32_t>(between(rng, INT32_MAX - 300, INT32_MAX));
    // Starts one above INT32_MIN, because as an x that value asks for the stored position;
    // setStoredSometimes is what hands it out on purpose.
    if (roll < 6) return static_cast<int32_t>(between(rng, INT32_MIN + 1, INT32_MIN + 300));
    // With a clip range of 10 to 20 and a size of 4, the edge falls from 4 to 22, so both ends
    // leave a small gap. The sums are 64-bit so that extreme clip bounds cannot overflow.
    const int64_t edge = between(rng, int64_t{clipLo} - size - 2, int64_t{clipHi} + 2);
    return static_cast<int32_t>(std::clamp<int64_t>(edge + hot, INT32_MIN, INT32_MAX));
}

// Replaces x alone, in 30% of placements for banks with stored positions and 2% for the others, so
// the special value is tried on both kinds.
void setStoredSometimes(Random &rng, Placement &p, bool storedPositions) {
    if (storedPositions ? between(rng, 0, 9) < 3 : between(rng, 0, 49) == 0) p.x = INT32_MIN;
}

// Beyond the rare invalid and huge sizes, 10% keep the size, 8% give 1 to 3, 36% reduce and 40%
// enlarge. The enlargement range is ordered only for sizes up to 600: size 20 gives 20 to 160,
// size 100 stops at 600 rather than 800.
int32_t zoomSide(Random &rng, uint16_t size) {
    const int64_t roll = between(rng, 0, 99);
    if (roll < 2) {
        // 65536 and 65536 + size have low 16 bits of 0 and size, so a range check made after
        // cutting to 16 bits would wrongly accept the last one: 65556 would pass for 20.
        const int32_t invalid[] = {0, -1, -size, 65536, 65536 + size, INT32_MAX, INT32_MIN};
        return invalid[between(rng, 0, static_cast<int64_t>(std::size(invalid)) - 1)];
    }
    if (roll < 6) return static_cast<int32_t>(between(rng, 1000, 65535));
    if (roll < 16) return size;
    if (roll < 24) return static_cast<int32_t>(between(rng, 1, 3));
    if (roll < 60) return static_cast<int32_t>(between(rng, 1, size));
    return static_cast<int32_t>(between(rng, size, std::min<int64_t>(8 * int64_t{size}, 600)));
}

// The scaled size and hot spot of one axis; a size outside 1..65535 draws
// nothing, so any placement will do for it.
void zoomedAxis(uint16_t size, int16_t hot, int32_t zoom, int64_t &zoomedSize, int64_t &zoomedHot) {
    const bool valid = zoom >= 1 && zoom <= 65535;
    zoomedSize = valid ? zoom : size;
    // The model is asked only for a valid zoom, since the cast would turn -1 into 4294967295.
    zoomedHot = valid ? ref::zoomHotSpot(hot, size, static_cast<uint32_t>(zoom)) : hot;
}

}  // namespace

TestBank makeBank(Random &rng, sprbank::PixelFormat format, sprbank::PaletteKind palette,
                  sprbank::LineEncoding encoding, const RandomBankOptions &options) {
    TestBank bank;
    bank.desc = randomBank(rng, format, palette, encoding, options);
    bank.bytes = sprbank::buildBank(bank.desc);
    return bank;
}

// The remainders by 3, 2 and 4 repeat together after 12 banks. Bank 9, for instance, has stored
// positions, heights up to 60 and inflated levels; inflated banks are always tall ones, as their b
// is odd.
TestBank seriesBank(Random &rng, const FormatCombo &combo, int b) {
    RandomBankOptions options;
    options.storedPositions = b % 3 == 0;
    options.maxHeight = b % 2 == 0 ? 12 : 60;
    TestBank bank = makeBank(rng, combo.format, combo.palette, combo.encoding, options);
    if (combo.encoding != sprbank::LineEncoding::Simple && b % 4 == 1) inflateLevelBytes(rng, bank);
    return bank;
}

Placement randomPlacement(Random &rng, const sprbank::SpriteDesc &sprite, const SurfaceShape &shape,
                          bool storedPositions) {
    Placement p;
    p.x = around(rng, shape.clipLeft, shape.clipRight, sprite.width, sprite.hotX);
    p.y = around(rng, shape.clipTop, shape.clipBottom, sprite.height, sprite.hotY);
    // Comes last because it overwrites the x chosen above.
    setStoredSometimes(rng, p, storedPositions);
    return p;
}

ZoomSize randomZoomSize(Random &rng, const sprbank::SpriteDesc &sprite) {
    // Braces evaluate left to right, so the width always takes its random numbers first and a seed
    // gives the same sizes again.
    return {zoomSide(rng, sprite.width), zoomSide(rng, sprite.height)};
}

Placement randomZoomPlacement(Random &rng, const sprbank::SpriteDesc &sprite, const ZoomSize &zoom,
                              const SurfaceShape &shape, bool storedPositions) {
    int64_t width, height, hotX, hotY;
    zoomedAxis(sprite.width, sprite.hotX, zoom.width, width, hotX);
    zoomedAxis(sprite.height, sprite.hotY, zoom.height, height, hotY);
    Placement p;
    p.x = around(rng, shape.clipLeft, shape.clipRight, width, hotX);
    p.y = around(rng, shape.clipTop, shape.clipBottom, height, hotY);
    setStoredSometimes(rng, p, storedPositions);
    return p;
}

// Needs bytes still as built from the description: any other edited byte would differ from the
// twin and be taken for a level.
void inflateLevelBytes(Random &rng, TestBank &bank) {
    // A twin bank differing in every alpha and level value: the bytes that
    // differ are exactly the alpha and level bytes.
    sprbank::BankDesc twin = bank.desc;
    auto flip = [](std::optional<sprbank::SpriteDesc> &sprite) {
        if (!sprite) return;
        for (auto &line : sprite->lines)
            for (auto &run : line) {
                // Flipping the lowest bit changes every value yet keeps it within 0 to 31, as 31
                // becomes 30 and 6 becomes 7.
                for (auto &a : run.alphas) a ^= 1;
                run.level ^= 1;
            }
    };
    for (auto &sprite : twin.sprites) flip(sprite);
    for (auto &group : twin.groups)
        for (auto &member : group) flip(member);
    const std::vector<uint8_t> other = sprbank::buildBank(twin);
    for (size_t i = 0; i < bank.bytes.size(); ++i)
        if (bank.bytes[i] != other[i] && between(rng, 0, 1) == 1)
            bank.bytes[i] = static_cast<uint8_t>(between(rng, 32, 255));
}

// Needs at least one slot, or the usual range would be 0 to -1. With 3 slots the number is 0 to 2,
// but one time in 20 it is drawn from 0 to 5. The sprite pointer leads into desc, which must
// outlive the pick.
SlotPick randomSlot(Random &rng, const sprbank::BankDesc &desc) {
    SlotPick pick;
    const auto count = static_cast<uint32_t>(desc.sprites.size());
    pick.number = static_cast<uint32_t>(between(rng, 0, int64_t{count} + (between(rng, 0, 19) == 0 ? 2 : -1)));
    if (pick.number < count && desc.sprites[pick.number]) pick.sprite = &*desc.sprites[pick.number];
    return pick;
}

MemberPick randomMember(Random &rng, const sprbank::BankDesc &desc) {
    MemberPick pick;
    const auto groups = static_cast<uint32_t>(desc.groups.size());
    // With 3 groups this gives 0 to 2, or one time in 20 a draw from 0 to 4; a group past the end
    // keeps member 0 and no sprite.
    pick.group = static_cast<uint32_t>(between(rng, 0, int64_t{groups} + (between(rng, 0, 19) == 0 ? 1 : -1)));
    if (pick.group >= groups) return pick;
    const auto &members = desc.groups[pick.group];
    if (members.empty()) return pick;  // only member 0 of an empty group may be named
    pick.member = static_cast<uint32_t>(between(rng, 0, int64_t(members.size()) - 1));
    if (members[pick.member]) pick.sprite = &*members[pick.member];
    return pick;
}

// A fatal failure here keeps the test body from running, so nothing is compared in a mode that did
// not initialise.
void ModeCompare::SetUp() { ASSERT_EQ(initMode(mode()), 0); }

ref::Config refConfig(int mode) {
    const SprDisplayConfig c = configFor(mode);
    // The values are matched by position, so their order must follow the fields of ref::Config.
    return ref::Config{c.mode, c.redShift, c.redLoss, c.greenShift, c.greenLoss, c.blueShift, c.blueLoss};
}

}  // namespace sprtest
