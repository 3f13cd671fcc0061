// Random banks and placements for the comparisons with the reference model.
#include "support/draw_compare.h"

#include "support/library.h"

#include <climits>

namespace sprtest {

namespace {

int64_t between(std::mt19937 &rng, int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
}

// One coordinate: the sprite's near edge somewhere from wholly before the
// clip range to wholly after it, plus the hot spot.
int32_t around(std::mt19937 &rng, int32_t clipLo, int32_t clipHi, uint16_t size, int16_t hot) {
    const int64_t roll = between(rng, 0, 99);
    if (roll < 3) return static_cast<int32_t>(between(rng, INT32_MAX - 300, INT32_MAX));
    if (roll < 6) return static_cast<int32_t>(between(rng, INT32_MIN + 1, INT32_MIN + 300));
    const int64_t edge = between(rng, int64_t{clipLo} - size - 2, int64_t{clipHi} + 2);
    return static_cast<int32_t>(edge + hot);
}

}  // namespace

TestBank makeBank(std::mt19937 &rng, sprbank::PixelFormat format, sprbank::PaletteKind palette,
                  sprbank::LineEncoding encoding, const RandomBankOptions &options) {
    TestBank bank;
    bank.desc = randomBank(rng, format, palette, encoding, options);
    bank.bytes = sprbank::buildBank(bank.desc);
    return bank;
}

Placement randomPlacement(std::mt19937 &rng, const sprbank::SpriteDesc &sprite, const SurfaceShape &shape,
                          bool storedPositions) {
    Placement p;
    p.x = around(rng, shape.clipLeft, shape.clipRight, sprite.width, sprite.hotX);
    p.y = around(rng, shape.clipTop, shape.clipBottom, sprite.height, sprite.hotY);
    if (storedPositions ? between(rng, 0, 9) < 3 : between(rng, 0, 49) == 0) p.x = INT32_MIN;
    return p;
}

SlotPick randomSlot(std::mt19937 &rng, const sprbank::BankDesc &desc) {
    SlotPick pick;
    const auto count = static_cast<uint32_t>(desc.sprites.size());
    pick.number = static_cast<uint32_t>(between(rng, 0, int64_t{count} + (between(rng, 0, 19) == 0 ? 2 : -1)));
    if (pick.number < count && desc.sprites[pick.number]) pick.sprite = &*desc.sprites[pick.number];
    return pick;
}

MemberPick randomMember(std::mt19937 &rng, const sprbank::BankDesc &desc) {
    MemberPick pick;
    const auto groups = static_cast<uint32_t>(desc.groups.size());
    pick.group = static_cast<uint32_t>(between(rng, 0, int64_t{groups} + (between(rng, 0, 19) == 0 ? 1 : -1)));
    if (pick.group >= groups) return pick;
    const auto &members = desc.groups[pick.group];
    if (members.empty()) return pick;  // only member 0 of an empty group may be named
    pick.member = static_cast<uint32_t>(between(rng, 0, int64_t(members.size()) - 1));
    if (members[pick.member]) pick.sprite = &*members[pick.member];
    return pick;
}

ref::Config refConfig(int mode) {
    const SprDisplayConfig c = configFor(mode);
    return ref::Config{c.mode, c.redShift, c.redLoss, c.greenShift, c.greenLoss, c.blueShift, c.blueLoss};
}

}  // namespace sprtest
