// Palette operations: conversion to the display layout, re-tinting,
// darkening, saving and restoring, and the guards that keep a bank of the
// wrong kind unchanged.
#include "support/library.h"
#include "support/reference.h"
#include "support/seeded_random.h"

#include "core/load.h"

#include <sprbank.h>
#include <sprbank/bank_writer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace sprtest;
using sprbank::load16;
using sprbank::load32;
using sprbank::PaletteKind;

namespace {

using Bytes = std::vector<uint8_t>;

// A palette-indexed bank without sprites holding the given palette.
Bytes paletteBank(PaletteKind kind, Bytes palette, uint32_t extraFlags = 0) {
    // No sprites are described, so the built bank is the flags word, the palette and a count. The
    // tests rely on this when they address entries from byte 4.
    sprbank::BankDesc d;
    d.format = sprbank::PixelFormat::Index8;
    d.palette = kind;
    d.paletteBytes = std::move(palette);
    d.extraFlags = extraFlags;
    return sprbank::buildBank(d);
}

// Reads exactly 256 elements without checking the size, so a shorter vector would be read out of
// bounds.
Bytes twoByteEntries(const std::vector<uint16_t> &colours) {
    Bytes b(512);
    for (uint32_t i = 0; i < 256; ++i) sprbank::store16(b.data(), 2 * i, colours[i]);
    return b;
}

// Entry i lands at byte 4 * i, filling 1024 bytes. As above, the vector must hold at least 256
// values.
Bytes fourByteEntries(const std::vector<uint32_t> &entries) {
    Bytes b(1024);
    for (uint32_t i = 0; i < 256; ++i) sprbank::store32(b.data(), 4 * i, entries[i]);
    return b;
}

// A converted 4-byte palette: working colour w[i] in the low half, reference r[i] in the high half.
Bytes convertedBank(const std::vector<uint16_t> &working, const std::vector<uint16_t> &reference) {
    std::vector<uint32_t> entries(256);
    // Working 0x1234 with reference 0xABCD gives 0xABCD1234. The reference is widened before the
    // shift because a uint16_t would promote to signed int, which a shift by 16 can overflow.
    for (uint32_t i = 0; i < 256; ++i) entries[i] = working[i] | (uint32_t{reference[i]} << 16);
    return paletteBank(PaletteKind::FourByte, fourByteEntries(entries), SPR_FLAG_PAL_CONVERTED);
}

// Draws from the caller's generator and advances it, so successive calls give different palettes,
// and reordering the calls changes the data a test sees.
std::vector<uint16_t> randomColours(sprtest::Random &rng) {
    std::vector<uint16_t> c(256);
    for (uint16_t &v : c) v = static_cast<uint16_t>(rng.bits());
    return c;
}

// The palette starts after the 4-byte flags word. Entry 9 is read at byte 22 with step 2 and at
// byte 40 with step 4, where this is the low half of the entry.
uint16_t working(const Bytes &bank, uint32_t step, uint32_t i) { return load16(bank.data(), 4 + size_t{step} * i); }
// Applies to 4-byte entries only: the high half of entry 9 is at byte 42, two bytes after its
// working colour.
uint16_t reference(const Bytes &bank, uint32_t i) { return load16(bank.data(), 4 + 4 * size_t{i} + 2); }

// A direct-colour bank has no palette, which makes it the case that the palette calls must leave
// untouched.
Bytes colour16Bank() {
    sprbank::BankDesc d;
    d.format = sprbank::PixelFormat::Color16;
    d.palette = PaletteKind::None;
    return sprbank::buildBank(d);
}

TEST(Palette, Convpal16Values) {
    struct Case {
        int mode;
        uint32_t entry;  // bytes blue, green, red, fourth
        uint32_t want;
    };
    // For 0xAB302010, red is 0x30, green 0x20 and blue 0x10. Mode 0 packs them as 6 << 11 | 8 << 5
    // | 2 = 0x3102, and mode 1 as 6 << 10 | 4 << 5 | 2 = 0x1882. Both halves of the entry receive
    // the result, and the fourth byte is dropped.
    const Case cases[] = {
        {0, 0x77FFFFFF, 0xFFFFFFFF},
        {1, 0x00FFFFFF, 0x7FFF7FFF},
        {0, 0xAB302010, 0x31023102},
        {1, 0xAB302010, 0x18821882},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(initMode(c.mode), SPR_INIT_OK);
        Bytes bank = paletteBank(PaletteKind::FourByte, fourByteEntries(std::vector<uint32_t>(256, c.entry)));
        // The expected bank starts as a copy and only the entries and flags are edited, so the
        // full comparison also catches a write anywhere else in the bank.
        Bytes want = bank;
        for (uint32_t i = 0; i < 256; ++i) sprbank::store32(want.data(), 4 + 4 * i, c.want);
        sprbank::store32(want.data(), 0, load32(bank.data()) | SPR_FLAG_PAL_CONVERTED);
        SPR_CONVPAL16(bank.data());
        EXPECT_EQ(bank, want) << std::hex << c.entry << " mode " << c.mode;
    }
}

TEST(Palette, Convpal16OnlyConvertsOnce) {
    ASSERT_EQ(initMode(0), SPR_INIT_OK);
    sprtest::SeededRandom rng(7);
    Bytes converted = paletteBank(PaletteKind::FourByte, fourByteEntries(std::vector<uint32_t>(256, 0x00102030)));
    // This first call sets the converted flag. The call in the loop must then see the flag and
    // leave the entries alone, since reading packed colours as blue, green and red bytes would
    // ruin them.
    SPR_CONVPAL16(converted.data());
    const Bytes banks[] = {converted, paletteBank(PaletteKind::TwoByte, twoByteEntries(randomColours(rng))),
                           colour16Bank()};
    for (const Bytes &original : banks) {
        Bytes bank = original;
        SPR_CONVPAL16(bank.data());
        EXPECT_EQ(bank, original) << std::hex << load32(original.data());
    }
}

TEST(Palette, Convpal32EveryValue) {
    for (int mode : {0, 1}) {
        ASSERT_EQ(initMode(mode), SPR_INIT_OK);
        // A palette holds 256 entries, so each pass takes one high byte and all low bytes.
        // Together the passes cover all 65536 colours.
        for (uint32_t high = 0; high < 256; ++high) {
            std::vector<uint16_t> colours(256);
            for (uint32_t i = 0; i < 256; ++i) colours[i] = static_cast<uint16_t>(high << 8 | i);
            Bytes bank = paletteBank(PaletteKind::TwoByte, twoByteEntries(colours));
            SPR_CONVPAL32(bank.data());
            for (uint32_t i = 0; i < 256; ++i) {
                const uint32_t w = colours[i];
                // Mode 1 keeps the 5-5-5 value. Mode 0 moves red and green up one bit, leaving the
                // lowest bit of the 6-bit green clear, so 0x7FFF becomes 0xFFDF and not 0xFFFF.
                const uint32_t want = mode == 1 ? w : ((w >> 10) & 0x1F) << 11 | ((w >> 5) & 0x1F) << 6 | (w & 0x1F);
                ASSERT_EQ(working(bank, 2, i), want) << std::hex << w << " mode " << mode;
            }
        }
    }
    // The loop above ends in mode 1, where conversion changes nothing, so mode 0 has to be set
    // again before the spot values.
    ASSERT_EQ(initMode(0), SPR_INIT_OK);
    std::vector<uint16_t> spot(256, 0x7FFF);
    // 0x1234 splits into red 4, green 17 and blue 20, which repack as 0x2000 | 0x0440 | 0x0014 =
    // 0x2454.
    spot[1] = 0x1234;
    Bytes bank = paletteBank(PaletteKind::TwoByte, twoByteEntries(spot));
    SPR_CONVPAL32(bank.data());
    EXPECT_EQ(working(bank, 2, 0), 0xFFDF);
    EXPECT_EQ(working(bank, 2, 1), 0x2454);
    // Only a 2-byte palette is converted.
    for (const Bytes &original : {paletteBank(PaletteKind::FourByte, Bytes(1024, 0x5A)), colour16Bank()}) {
        Bytes other = original;
        SPR_CONVPAL32(other.data());
        EXPECT_EQ(other, original);
    }
}

TEST(Palette, RepalValues) {
    struct Case {
        int mode;
        uint16_t colour;
        uint32_t red, green, blue;
        uint16_t want;
    };
    // The wanted values match one brightness scaled by each tint, not a product per channel.
    // 0x3102 has red 6, green 4 and blue 2, and tints 10, 20, 30 give 6 * tint >> 5 = 1, 3, 5,
    // packed as 0x08C5. Tints above 31 act as 31, so 64 in mode 1 gives 6 * 31 >> 5 = 5.
    const Case cases[] = {
        {0, 0xFFFF, 31, 0, 0, 0xF000},
        {0, 0xFFFF, 255, 255, 255, 0xF79E},
        {0, 0xFFFF, 0, 0, 0, 0},
        {0, 0xFFFF, 0x11F, 0x200, 0x7300, 0xF000},  // only the low bytes count
        {0, 0x3102, 10, 20, 30, 0x08C5},
        {1, 0x7FFF, 31, 0, 0, 0x7800},
        {1, 0x1882, 0, 64, 0, 0x00A0},
    };
    sprtest::SeededRandom rng(8);
    for (const Case &c : cases) {
        ASSERT_EQ(initMode(c.mode), SPR_INIT_OK);
        const std::vector<uint16_t> colours(256, c.colour);
        Bytes two = paletteBank(PaletteKind::TwoByte, twoByteEntries(colours));
        SPR_REPAL(two.data(), nullptr, 256, c.red, c.green, c.blue);
        // A converted palette starts from its reference colours and keeps them.
        Bytes four = convertedBank(randomColours(rng), colours);
        // The working halves are random here, so a tint computed from them instead of from the
        // reference halves would miss the wanted value.
        SPR_REPAL(four.data(), nullptr, 256, c.red, c.green, c.blue);
        for (uint32_t i = 0; i < 256; ++i) {
            ASSERT_EQ(working(two, 2, i), c.want) << std::hex << c.colour << " entry " << i;
            ASSERT_EQ(working(four, 4, i), c.want) << std::hex << c.colour << " entry " << i;
            ASSERT_EQ(reference(four, i), c.colour);
        }
    }
}

TEST(Palette, RepalTintsTheLastEntries) {
    ASSERT_EQ(initMode(0), SPR_INIT_OK);
    struct Case {
        uint32_t tintCount, tinted;
    };
    // A count of 2 tints entries 254 and 255 only. Counts over 256 tint the whole palette, and
    // 0xFFFFFFFF checks that a huge count does not wrap when the first entry is worked out.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {255, 255}, {256, 256}, {257, 256}, {0xFFFFFFFF, 256}};
    for (const Case &c : cases) {
        Bytes bank = paletteBank(PaletteKind::TwoByte, twoByteEntries(std::vector<uint16_t>(256, 0xFFFF)));
        SPR_REPAL(bank.data(), nullptr, c.tintCount, 31, 0, 0);
        for (uint32_t i = 0; i < 256; ++i)
            ASSERT_EQ(working(bank, 2, i), i >= 256 - c.tinted ? 0xF000 : 0xFFFF) << c.tintCount << " entry " << i;
    }
}

TEST(Palette, SourcesOfTintAndShadow) {
    ASSERT_EQ(initMode(0), SPR_INIT_OK);
    sprtest::SeededRandom rng(9);
    const std::vector<uint16_t> white(256, 0xFFFF), black(256, 0);

    // A caller's palette has the bank palette's step.
    const Bytes whiteTwo = twoByteEntries(white);
    // The bank itself is black, so a tinted white in the result can only have come from the
    // caller's palette.
    Bytes two = paletteBank(PaletteKind::TwoByte, twoByteEntries(black));
    SPR_REPAL(two.data(), whiteTwo.data(), 256, 31, 0, 0);
    EXPECT_EQ(working(two, 2, 9), 0xF000);
    // The bank now holds the tinted 0xF000, yet the result is darkened white, so the source is
    // again the caller's palette. Level 0 is not a plain copy: it turns 0xFFFF into 0xF79E.
    SPR_OMBREPAL(two.data(), 0, whiteTwo.data());
    EXPECT_EQ(working(two, 2, 9), 0xF79E);
    // White sits in the low half and zero in the high half, which shows that the low half of a
    // caller's 4-byte entry is the one read.
    const Bytes whiteFour = fourByteEntries(std::vector<uint32_t>(256, 0x0000FFFF));
    const auto reference0 = randomColours(rng);
    Bytes four = convertedBank(black, reference0);
    SPR_REPAL(four.data(), whiteFour.data(), 256, 31, 0, 0);
    EXPECT_EQ(working(four, 4, 9), 0xF000);
    SPR_OMBREPAL(four.data(), 0, whiteFour.data());
    EXPECT_EQ(working(four, 4, 9), 0xF79E);
    EXPECT_EQ(reference(four, 9), reference0[9]);

    // On a converted palette repeated calls do not accumulate, and RESTOPAL brings the reference back.
    for (int op = 0; op < 2; ++op) {
        Bytes once = convertedBank(black, reference0);
        const auto apply = [op](Bytes &b) {
            if (op == 0) SPR_REPAL(b.data(), nullptr, 256, 3, 20, 9);
            else SPR_OMBREPAL(b.data(), 12, nullptr);
        };
        apply(once);
        Bytes twice = once;
        // The second call starts from the reference colours again, not from the first call's
        // output, so the banks must be identical.
        apply(twice);
        EXPECT_EQ(twice, once);
        SPR_RESTOPAL(twice.data(), nullptr);
        for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(working(twice, 4, i), reference0[i]);
    }
    // On a 2-byte palette the default source is the working colours: darkening accumulates.
    Bytes darker = paletteBank(PaletteKind::TwoByte, twoByteEntries(white));
    SPR_OMBREPAL(darker.data(), 16, nullptr);
    SPR_OMBREPAL(darker.data(), 16, nullptr);
    // Two calls at level 16 must equal the model applied to its own result, not a single
    // darkening.
    EXPECT_EQ(working(darker, 2, 0), ref::att16(0, 16, ref::att16(0, 16, 0xFFFF)));

    // A bank without palette is left alone.
    const Bytes none = colour16Bank();
    Bytes bank = none;
    // A valid source palette is passed on purpose, so the missing bank palette is the only reason
    // left for the calls to do nothing.
    SPR_REPAL(bank.data(), whiteTwo.data(), 256, 31, 0, 0);
    SPR_OMBREPAL(bank.data(), 5, whiteTwo.data());
    EXPECT_EQ(bank, none);
}

TEST(Palette, OmbrepalEveryLevel) {
    sprtest::SeededRandom rng(10);
    for (int mode : {0, 1}) {
        ASSERT_EQ(initMode(mode), SPR_INIT_OK);
        auto colours = randomColours(rng);
        // Entry 0 is fixed to white so that the literal checks at the end of the loop have a known
        // input.
        colours[0] = 0xFFFF;
        const Bytes two = paletteBank(PaletteKind::TwoByte, twoByteEntries(colours));
        const Bytes four = convertedBank(randomColours(rng), colours);
        for (uint32_t level = 0; level < 40; ++level) {
            // Beyond 31: 32 to 38 read as 31, and 39 stands for 0x105, whose low byte is 5.
            const uint32_t given = level == 39 ? 0x105 : level;
            const uint32_t row = level == 39 ? 5 : std::min(level, 31u);
            // Each level needs fresh copies, because darkening a 2-byte palette works on its
            // current colours and would build on the previous level.
            Bytes a = two, b = four;
            SPR_OMBREPAL(a.data(), given, nullptr);
            SPR_OMBREPAL(b.data(), given, nullptr);
            for (uint32_t i = 0; i < 256; ++i) {
                const uint16_t want = ref::att16(static_cast<uint8_t>(mode), row, colours[i]);
                ASSERT_EQ(working(a, 2, i), want) << "mode " << mode << " level " << given << " entry " << i;
                ASSERT_EQ(working(b, 4, i), want) << "mode " << mode << " level " << given << " entry " << i;
                ASSERT_EQ(reference(b, i), colours[i]);
            }
            if (row == 31) {
                EXPECT_EQ(working(a, 2, 0), 0);
            }
            if (mode == 0 && row == 0) {
                EXPECT_EQ(working(a, 2, 0), 0xF79E);
            }
        }
    }
}

TEST(Palette, SaveAndRestore) {
    ASSERT_EQ(initMode(0), SPR_INIT_OK);
    sprtest::SeededRandom rng(11);
    // 2-byte and unconverted 4-byte palettes come back exactly; the buffer past the palette is not written.
    Bytes raw(1024);
    for (uint8_t &v : raw) v = static_cast<uint8_t>(rng.bits());
    const Bytes plain[] = {paletteBank(PaletteKind::TwoByte, Bytes(raw.begin(), raw.begin() + 512)),
                           paletteBank(PaletteKind::FourByte, raw)};
    for (const Bytes &original : plain) {
        const size_t size = original.size() - 8;  // a bank without sprites: flags, palette, count
        Bytes bank = original;
        // The buffer is larger than either palette and filled with a marker, so bytes written
        // beyond 512 or 1024 show up.
        Bytes save(1100, 0xEE);
        SPR_SAVPAL(bank.data(), save.data());
        EXPECT_TRUE(std::equal(save.begin(), save.begin() + static_cast<long>(size), bank.begin() + 4));
        EXPECT_TRUE(std::all_of(save.begin() + static_cast<long>(size), save.end(), [](uint8_t v) { return v == 0xEE; }));
        SPR_OMBREPAL(bank.data(), 31, nullptr);
        SPR_RESTOPAL(bank.data(), nullptr);  // the palette itself: nothing changes
        // The bank must still differ here, which proves that the null restore did not undo the
        // darkening and that the next call does the real work.
        EXPECT_NE(bank, original);
        SPR_RESTOPAL(bank.data(), save.data());
        EXPECT_EQ(bank, original);
    }

    // A converted palette saves its reference colours, zero-extended, and restores working colours only.
    const auto reference0 = randomColours(rng);
    Bytes bank = convertedBank(randomColours(rng), reference0);
    Bytes save(1024, 0xEE);
    SPR_SAVPAL(bank.data(), save.data());
    // Comparing all 32 bits also checks that the upper half of each saved entry is zero.
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(load32(save.data(), 4 * i), reference0[i]);
    // The marker in the high half must be ignored on restore: 0xBEEF0007 gives working colour 7
    // and leaves the reference of entry 7 as it was.
    for (uint32_t i = 0; i < 256; ++i) sprbank::store32(save.data(), 4 * i, 0xBEEF0000u | i);
    SPR_RESTOPAL(bank.data(), save.data());
    for (uint32_t i = 0; i < 256; ++i) {
        ASSERT_EQ(working(bank, 4, i), i);
        ASSERT_EQ(reference(bank, i), reference0[i]);
    }
    SPR_RESTOPAL(bank.data(), nullptr);
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(working(bank, 4, i), reference0[i]);

    // Nothing to save to, or no palette: nothing happens.
    const Bytes before = bank;
    SPR_SAVPAL(bank.data(), nullptr);
    EXPECT_EQ(bank, before);
    const Bytes none = colour16Bank();
    Bytes noPalette = none;
    Bytes untouched(1024, 0xEE);
    // The marked buffer serves as destination here and as source in the next call, so both
    // directions are checked against a bank with no palette.
    SPR_SAVPAL(noPalette.data(), untouched.data());
    SPR_RESTOPAL(noPalette.data(), untouched.data());
    EXPECT_EQ(noPalette, none);
    EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](uint8_t v) { return v == 0xEE; }));
}

}  // namespace
