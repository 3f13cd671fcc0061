// The effect calls against the reference model on random banks, positions,
// clip rectangles and arguments, in every mode, for the bank formats each
// family serves and those it refuses.
#include "support/draw_compare.h"
#include "support/effect_calls.h"
#include "support/library.h"

#include <gtest/gtest.h>

#include <string>

using namespace sprtest;

namespace {

uint32_t pick(std::mt19937 &rng, uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(rng); }

// A level or amount argument: mostly 0..31, sometimes above 31, sometimes
// with the unused high bytes of its 32-bit slot set.
uint32_t argument(std::mt19937 &rng) {
    const uint32_t roll = pick(rng, 0, 9);
    if (roll < 6) return pick(rng, 0, 31);
    if (roll < 8) return pick(rng, 32, 255);
    return (static_cast<uint32_t>(rng()) & ~0xFFu) | pick(rng, 0, 255);
}

// Sets some alpha and level bytes above 31. They are found through a twin
// bank whose alphas and levels all differ (31 - v) while nothing else moves.
void oversizeSomeLevels(TestBank &bank, std::mt19937 &rng) {
    sprbank::BankDesc twin = bank.desc;
    auto flip = [](std::optional<sprbank::SpriteDesc> &sprite) {
        if (!sprite) return;
        for (sprbank::Line &line : sprite->lines)
            for (sprbank::Run &run : line) {
                for (uint8_t &a : run.alphas) a = static_cast<uint8_t>(31 - a);
                run.level = static_cast<uint8_t>(31 - run.level);
            }
    };
    for (auto &sprite : twin.sprites) flip(sprite);
    for (auto &group : twin.groups)
        for (auto &member : group) flip(member);
    const std::vector<uint8_t> other = sprbank::buildBank(twin);
    ASSERT_EQ(other.size(), bank.bytes.size());
    for (size_t i = 0; i < other.size(); ++i)
        if (other[i] != bank.bytes[i] && pick(rng, 0, 2) == 0) bank.bytes[i] = static_cast<uint8_t>(pick(rng, 32, 255));
}

class EffectsCompare : public ::testing::TestWithParam<std::tuple<EffectFamily, int>> {};

TEST_P(EffectsCompare, MatchesModel) {
    const EffectFamily family = std::get<0>(GetParam());
    const int mode = std::get<1>(GetParam());
    SprDll_Free();  // lightening and shadow tables are built from the configuration current at first use
    ASSERT_EQ(initMode(mode), 0);
    const ref::Model model(refConfig(mode));
    const uint32_t pixelSize = mode < 2 ? 2 : 4;
    std::mt19937 rng(3000u + 10u * static_cast<uint32_t>(family) + static_cast<uint32_t>(mode));
    // Every plain format: the family serves some and refuses the rest.
    for (const FormatCombo &combo : plainWorkerCombos()) {
        for (int b = 0; b < 14; ++b) {
            RandomBankOptions options;
            options.storedPositions = b % 3 == 0;
            options.spw = b == 13;
            TestBank bank = makeBank(rng, combo.format, combo.palette, combo.encoding, options);
            if (b % 2 == 1) oversizeSomeLevels(bank, rng);
            // Indices with a colour flag too: the families that test single flags draw them as indices.
            if (combo.format == sprbank::PixelFormat::Index8 && b % 4 == 2) {
                if (b % 8 == 2) bank.bytes[0] |= 0x80;  // flag 0x0080
                else bank.bytes[1] |= 0x01;             // flag 0x0100
            }
            for (int d = 0; d < 30; ++d) {
                const SurfaceShape shape = randomShape(rng, pixelSize);
                SlotPick slot;
                if (options.spw) slot.number = pick(rng, 0, static_cast<uint32_t>(bank.desc.groups.size()));
                else slot = randomSlot(rng, bank.desc);
                Placement at;
                if (slot.sprite) at = randomPlacement(rng, *slot.sprite, shape, options.storedPositions);
                const EffectArgs args{argument(rng), argument(rng), argument(rng), argument(rng)};
                const auto result = drawsLikeModel(shape, static_cast<uint32_t>(rng()), [&](SprSurface &s, bool useModel) {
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

INSTANTIATE_TEST_SUITE_P(Families, EffectsCompare,
                         ::testing::Combine(::testing::ValuesIn(kEffectFamilies), ::testing::Values(0, 1, 2, 3)),
                         [](const ::testing::TestParamInfo<std::tuple<EffectFamily, int>> &p) {
                             return effectName(std::get<0>(p.param)) + "Mode" + std::to_string(std::get<1>(p.param));
                         });

}  // namespace
