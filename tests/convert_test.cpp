// CONV_SPR32_64: 5-5-5 pixels of 16-bit colour banks become 5-6-5 in place;
// every other byte, and every bank of another kind, stays as it was.
#include "support/random_bank.h"
#include "support/seeded_random.h"

#include "core/load.h"

#include <sprbank.h>
#include <sprbank/bank_writer.h>

#include <gtest/gtest.h>

#include <vector>

using namespace sprtest;
using sprbank::BankDesc;
using sprbank::LineEncoding;
using sprbank::PaletteKind;
using sprbank::PixelFormat;
using sprbank::RunKind;

namespace {

// Blue stays in bits 0-4, green moves from bits 5-9 to 6-10, red from 10-14 to 11-15.
uint32_t to565(uint32_t p) { return (p & 0x001F) | (p & 0x03E0) << 1 | (p & 0x7C00) << 1; }

// The description with every copy and blend pixel converted.
BankDesc converted(BankDesc d) {
    for (auto &slot : d.sprites) {
        if (!slot) continue;
        for (auto &line : slot->lines)
            for (auto &run : line)
                for (uint32_t &p : run.pixels) p = to565(p);
    }
    return d;
}

TEST(Convert, PixelValues) {
    sprbank::SpriteDesc s;
    s.width = 7;
    s.height = 1;
    s.lines = {{sprbank::Run{RunKind::Skip, 1, 0, {}, {}},
                sprbank::Run{RunKind::Copy, 6, 0, {0x7FFF, 0x001F, 0x03E0, 0x7C00, 0x8000, 0xFFFF}, {}}}};
    BankDesc d;
    d.format = PixelFormat::Color16;
    d.palette = PaletteKind::None;
    d.sprites = {s};
    auto bank = sprbank::buildBank(d);
    CONV_SPR32_64(bank.data());
    d.sprites[0]->lines[0][1].pixels = {0xFFDF, 0x001F, 0x07C0, 0xF800, 0, 0xFFDF};
    EXPECT_EQ(bank, sprbank::buildBank(d));
}

// Random banks of every encoding, with and without stored positions: the
// result is byte for byte the bank built from converted pixels, so alphas,
// levels, control bytes, offsets and stored positions are untouched.
TEST(Convert, RandomBanksConvertOnlyTheirPixels) {
    sprtest::SeededRandom rng(77);
    for (LineEncoding encoding : {LineEncoding::Simple, LineEncoding::Alpha, LineEncoding::Halving}) {
        for (int b = 0; b < 60; ++b) {
            RandomBankOptions options;
            options.storedPositions = b % 2 == 1;
            const BankDesc d = randomBank(rng, PixelFormat::Color16, PaletteKind::None, encoding, options);
            auto bank = sprbank::buildBank(d);
            CONV_SPR32_64(bank.data());
            ASSERT_EQ(bank, sprbank::buildBank(converted(d))) << "encoding " << int(encoding) << " bank " << b;
        }
    }
}

TEST(Convert, OtherBanksUnchanged) {
    sprtest::SeededRandom rng(78);
    struct Case {
        const char *what;
        PixelFormat format;
        PaletteKind palette;
        bool spw;
        uint32_t clearFlags;
    };
    const Case cases[] = {
        {"indices, 2-byte palette", PixelFormat::Index8, PaletteKind::TwoByte, false, 0},
        {"indices, 4-byte palette", PixelFormat::Index8, PaletteKind::FourByte, false, 0},
        {"32-bit colours", PixelFormat::Color32, PaletteKind::None, false, 0},
        {"SPW bank", PixelFormat::Color16, PaletteKind::None, true, 0},
        {"flag 0x0020 clear", PixelFormat::Color16, PaletteKind::None, false, SPR_FLAG_RLE},
    };
    for (const Case &c : cases) {
        RandomBankOptions options;
        options.spw = c.spw;
        auto original = sprbank::buildBank(randomBank(rng, c.format, c.palette, LineEncoding::Alpha, options));
        sprbank::store32(original.data(), 0, sprbank::load32(original.data()) & ~c.clearFlags);
        auto bank = original;
        CONV_SPR32_64(bank.data());
        EXPECT_EQ(bank, original) << c.what;
    }
    BankDesc empty;
    empty.format = PixelFormat::Color16;
    empty.palette = PaletteKind::None;
    const auto none = sprbank::buildBank(empty);
    auto bank = none;
    CONV_SPR32_64(bank.data());
    EXPECT_EQ(bank, none);
}

}  // namespace
