// What hosts and tools take from the authoring library besides banks: display
// pixels to and from 8-bit colours (every 16-bit pixel round trip, and
// values by hand), and the check of banks of either kind, which covers the
// members of SPW banks that SprBank_Validate alone leaves unchecked.
#include "sprbank/bank_reader.h"
#include "sprbank/bank_writer.h"
#include "sprbank/display.h"
#include "support/random_bank.h"
#include "support/seeded_random.h"

#include <sprbank.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

using namespace sprbank;
using Bytes = std::vector<uint8_t>;

std::array<uint8_t, 4> rgbaOf(Target mode, uint32_t pixel) {
    const auto p16 = static_cast<uint16_t>(pixel);
    const void *p = mode == Target::Bgra32 ? static_cast<const void *>(&pixel) : &p16;
    const Image image = displayImage(mode, p, 1, 1, 1);
    return {image.rgba[0], image.rgba[1], image.rgba[2], image.rgba[3]};
}

// Every pixel of the 16-bit modes widens to a colour that narrows back to it.
TEST(DisplayPixels, EverySixteenBitPixelComesBack) {
    for (const auto &[mode, count] : {std::pair{Target::Rgb565, 0x10000u}, std::pair{Target::Rgb555, 0x8000u}}) {
        std::vector<uint16_t> pixels(count);
        for (uint32_t i = 0; i < count; ++i) pixels[i] = static_cast<uint16_t>(i);
        const Image image = displayImage(mode, pixels.data(), 256, count / 256, 256);
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t *c = &image.rgba[4 * size_t{i}];
            ASSERT_EQ(c[3], 255);
            ASSERT_EQ(displayPixel(mode, c[0], c[1], c[2]), i) << "mode " << static_cast<int>(mode);
        }
    }
}

TEST(DisplayPixels, ValuesByHand) {
    struct Case {
        Target mode;
        std::array<uint8_t, 3> rgb;
        uint32_t pixel;
        std::array<uint8_t, 3> back;  // the pixel widened again
    };
    const Case cases[] = {
        {Target::Rgb565, {255, 255, 255}, 0xFFFF, {255, 255, 255}},
        {Target::Rgb565, {255, 0, 0}, 0xF800, {255, 0, 0}},
        {Target::Rgb565, {0, 255, 0}, 0x07E0, {0, 255, 0}},
        {Target::Rgb565, {128, 128, 128}, 0x8410, {132, 130, 132}},
        {Target::Rgb565, {8, 4, 8}, 0x0821, {8, 4, 8}},
        {Target::Rgb555, {255, 0, 0}, 0x7C00, {255, 0, 0}},
        {Target::Rgb555, {5, 12, 250}, 0x043E, {8, 8, 247}},
        {Target::Bgra32, {0x10, 0x20, 0x30}, 0x00102030, {0x10, 0x20, 0x30}},
        {Target::Bgra32, {255, 0, 1}, 0x00FF0001, {255, 0, 1}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(displayPixel(c.mode, c.rgb[0], c.rgb[1], c.rgb[2]), c.pixel) << std::hex << c.pixel;
        const auto back = rgbaOf(c.mode, c.pixel);
        EXPECT_EQ((std::array<uint8_t, 3>{back[0], back[1], back[2]}), c.back) << std::hex << c.pixel;
    }
    // The fourth byte of a 4-byte pixel is not a colour.
    EXPECT_EQ(rgbaOf(Target::Bgra32, 0xAB102030), (std::array<uint8_t, 4>{0x10, 0x20, 0x30, 255}));
}

// The record of member `member` of group `group`, from the slot and group tables.
size_t memberRecord(const Bytes &bank, uint32_t group, uint32_t member) {
    uint32_t flags = 0;
    std::memcpy(&flags, bank.data(), 4);  // little-endian host, as the test banks are
    const size_t slots = 8 + ((flags & SPR_FLAG_PALETTE32) ? 1024 : (flags & SPR_FLAG_PALETTE16) ? 512 : 0);
    uint32_t table = 0, entry = 0;
    std::memcpy(&table, &bank[slots + 4 * size_t{group}], 4);
    std::memcpy(&entry, &bank[slots + table + 4 * size_t{member}], 4);
    return slots + table + entry;
}

TEST(ReadableCheck, CoversTheMembersOfSpwBanks) {
    sprtest::SeededRandom rng(17);
    for (const sprtest::FormatCombo &c : sprtest::plainWorkerCombos()) {
        sprtest::RandomBankOptions o;
        o.spw = true;
        BankDesc desc = sprtest::randomBank(rng, c.format, c.palette, c.encoding, o);
        const Bytes bank = buildBank(desc);
        std::vector<uint32_t> counts{99};
        const SprCheck ok = checkBank(bank, &counts);
        ASSERT_EQ(ok.code, SPR_CHECK_OK) << sprtest::comboName(c) << ": " << ok.message;
        ASSERT_EQ(counts.size(), desc.groups.size());
        for (size_t g = 0; g < counts.size(); ++g) EXPECT_GE(counts[g], desc.groups[g].size()) << "group " << g;

        // A member record of width 0: the plain check cannot see it, this one can.
        const auto present = [&]() -> std::optional<std::pair<uint32_t, uint32_t>> {
            for (uint32_t g = 0; g < desc.groups.size(); ++g)
                for (uint32_t m = 0; m < desc.groups[g].size(); ++m)
                    if (desc.groups[g][m]) return std::pair{g, m};
            return std::nullopt;
        }();
        if (!present) continue;
        Bytes broken = bank;
        const size_t record = memberRecord(bank, present->first, present->second);
        broken[record] = broken[record + 1] = 0;
        SprCheck plain{};
        EXPECT_EQ(SprBank_Validate(broken.data(), broken.size(), &plain), SPR_CHECK_SPW_UNCHECKED);
        counts = {99};
        const SprCheck found = checkBank(broken, &counts);
        EXPECT_EQ(found.code, SPR_CHECK_EMPTY_SPRITE) << sprtest::comboName(c);
        EXPECT_EQ(found.offset, record) << sprtest::comboName(c);
    }
}

TEST(ReadableCheck, OtherBanksAsTheValidatorSeesThem) {
    sprtest::SeededRandom rng(18);
    const sprtest::FormatCombo c = sprtest::plainWorkerCombos().front();
    const Bytes bank = buildBank(sprtest::randomBank(rng, c.format, c.palette, c.encoding));
    std::vector<uint32_t> counts{7};
    EXPECT_EQ(checkBank(bank, &counts).code, SPR_CHECK_OK);
    EXPECT_TRUE(counts.empty());
    for (const size_t cut : {size_t{2}, size_t{6}, bank.size() - 1}) {
        const Bytes shorter(bank.begin(), bank.begin() + static_cast<std::ptrdiff_t>(cut));
        SprCheck plain{};
        SprBank_Validate(shorter.data(), shorter.size(), &plain);
        const SprCheck got = checkBank(shorter);
        EXPECT_EQ(got.code, plain.code) << cut;
        EXPECT_EQ(got.offset, plain.offset) << cut;
        EXPECT_STREQ(got.message, plain.message) << cut;
    }
}

}  // namespace
