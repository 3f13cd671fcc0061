// Format keys: the number 0..59 that the low ten flag bits give a bank, the
// sum of three named parts (encoding, pixels, palette), and what a key says
// about how the bank's lines read.
#pragma once

#include "bank/line_grammar.h"

#include <sprbank.h>

#include <array>
#include <cstdint>
#include <optional>

namespace sprbank {

// The encoding flags: 0x0010 and 0x0020 each on their own, or 0x0200 over both.
enum class KeyEncoding : uint8_t { None, AlphaRuns, Rle, RleAlphaRuns, Halving };
// The pixel flags: 0x0100 over 0x0080 over neither (8-bit indices). Flag
// 0x0040 takes no part in the key.
enum class KeyPixels : uint8_t { Indices, Colour16, Colour32 };
// The palette flags: 0x0008 over 0x0004 over 0x0002 over none.
enum class KeyPalette : uint8_t { None, Lowest, TwoByte, FourByte };

inline constexpr uint32_t kKeyEncodings = 5, kKeyPixels = 3, kKeyPalettes = 4;
inline constexpr uint32_t kFormatKeyCount = kKeyEncodings * kKeyPixels * kKeyPalettes;
// The flag bits the key is made of, and bit 0 (SPW), which it leaves out.
inline constexpr uint32_t kKeyFlags = 0x03FF;

struct FormatKey {
    KeyEncoding encoding = KeyEncoding::None;
    KeyPixels pixels = KeyPixels::Indices;
    KeyPalette palette = KeyPalette::None;

    static constexpr FormatKey ofFlags(uint32_t flags) {
        const bool alpha = (flags & SPR_FLAG_ALPHA_RUNS) != 0, rle = (flags & SPR_FLAG_RLE) != 0;
        const KeyEncoding encoding = (flags & SPR_FLAG_HALVING_SHADE) ? KeyEncoding::Halving
                                     : rle   ? (alpha ? KeyEncoding::RleAlphaRuns : KeyEncoding::Rle)
                                     : alpha ? KeyEncoding::AlphaRuns
                                             : KeyEncoding::None;
        const KeyPixels pixels = (flags & SPR_FLAG_COLOR32)   ? KeyPixels::Colour32
                                 : (flags & SPR_FLAG_COLOR16) ? KeyPixels::Colour16
                                                              : KeyPixels::Indices;
        const KeyPalette palette = (flags & SPR_FLAG_PALETTE32)       ? KeyPalette::FourByte
                                   : (flags & SPR_FLAG_PALETTE16)     ? KeyPalette::TwoByte
                                   : (flags & SPR_FLAG_PALETTE_LOWEST) ? KeyPalette::Lowest
                                                                       : KeyPalette::None;
        return {encoding, pixels, palette};
    }

    static constexpr FormatKey ofValue(uint32_t key) {
        return {static_cast<KeyEncoding>(key / (kKeyPixels * kKeyPalettes)),
                static_cast<KeyPixels>(key / kKeyPalettes % kKeyPixels), static_cast<KeyPalette>(key % kKeyPalettes)};
    }

    constexpr uint32_t value() const {
        return (static_cast<uint32_t>(encoding) * kKeyPixels + static_cast<uint32_t>(pixels)) * kKeyPalettes +
               static_cast<uint32_t>(palette);
    }

    // How the lines read: halving under flag 0x0200, else with level bytes
    // under flag 0x0010, else skip and copy runs only.
    constexpr LineEncoding lines() const {
        switch (encoding) {
        case KeyEncoding::Halving: return LineEncoding::Halving;
        case KeyEncoding::AlphaRuns:
        case KeyEncoding::RleAlphaRuns: return LineEncoding::Alpha;
        case KeyEncoding::None:
        case KeyEncoding::Rle: break;
        }
        return LineEncoding::Simple;
    }

    // Whether the encoding flags are those of one of the three encodings
    // (flag 0x0020, flags 0x0030, flag 0x0200).
    constexpr bool namesEncoding() const {
        return encoding == KeyEncoding::Rle || encoding == KeyEncoding::RleAlphaRuns ||
               encoding == KeyEncoding::Halving;
    }

    // The colours of the formats that exist: 8-bit indices into 2-byte or
    // 4-byte entries, 16-bit or 32-bit colours without a palette.
    constexpr std::optional<Source> source() const {
        if (pixels == KeyPixels::Indices) {
            if (palette == KeyPalette::TwoByte) return Source::Palette2;
            if (palette == KeyPalette::FourByte) return Source::Palette4;
        } else if (palette == KeyPalette::None) {
            return pixels == KeyPixels::Colour16 ? Source::Colour16 : Source::Colour32;
        }
        return std::nullopt;
    }

    // The same encoding with the colours of s.
    constexpr FormatKey withSource(Source s) const {
        switch (s) {
        case Source::Palette2: return {encoding, KeyPixels::Indices, KeyPalette::TwoByte};
        case Source::Palette4: return {encoding, KeyPixels::Indices, KeyPalette::FourByte};
        case Source::Colour16: return {encoding, KeyPixels::Colour16, KeyPalette::None};
        case Source::Colour32: break;
        }
        return {encoding, KeyPixels::Colour32, KeyPalette::None};
    }

    // The low ten flag bits of a bank that carries only what the key names,
    // with flag 0x0040 for indices and 0x0030 beside 0x0200.
    constexpr uint32_t flags() const {
        constexpr uint32_t kEncodingFlags[] = {0, SPR_FLAG_ALPHA_RUNS, SPR_FLAG_RLE, SPR_FLAG_RLE | SPR_FLAG_ALPHA_RUNS,
                                               SPR_FLAG_HALVING_SHADE | SPR_FLAG_RLE | SPR_FLAG_ALPHA_RUNS};
        constexpr uint32_t kPixelFlags[] = {SPR_FLAG_INDEXED, SPR_FLAG_COLOR16, SPR_FLAG_COLOR32};
        constexpr uint32_t kPaletteFlags[] = {0, SPR_FLAG_PALETTE_LOWEST, SPR_FLAG_PALETTE16, SPR_FLAG_PALETTE32};
        return kEncodingFlags[static_cast<uint32_t>(encoding)] | kPixelFlags[static_cast<uint32_t>(pixels)] |
               kPaletteFlags[static_cast<uint32_t>(palette)];
    }

    friend constexpr bool operator==(const FormatKey &, const FormatKey &) = default;
};

// For families that test the pixel flags themselves, in their own order,
// rather than read the key's colours: the key leaves out flag 0x0040, and
// 0x0100 hides 0x0080 in it. The first test whose flag is set names the
// colours; the encoding is the key's. None when neither flag is set.
struct PixelTest {
    uint32_t flag;
    Source source;
};

template <PixelTest kFirst, PixelTest kSecond>
constexpr std::optional<FormatKey> keyByPixelTests(uint32_t flags) {
    if (flags & kFirst.flag) return FormatKey::ofFlags(flags).withSource(kFirst.source);
    if (flags & kSecond.flag) return FormatKey::ofFlags(flags).withSource(kSecond.source);
    return std::nullopt;
}

// How a call reads a bank: its line encoding and where its colours come from.
struct BankFormat {
    LineEncoding lines = LineEncoding::Simple;
    Source source = Source::Palette4;
};

constexpr uint32_t formatKeyOf(uint32_t flags) { return FormatKey::ofFlags(flags).value(); }
constexpr LineEncoding lineEncodingOf(uint32_t flags) { return FormatKey::ofFlags(flags).lines(); }

// The key as a table of 512 bytes indexed by (flags & 0x3FF) >> 1.
inline constexpr std::array<uint8_t, 512> kFormatKeys = [] {
    std::array<uint8_t, 512> t{};
    for (uint32_t i = 0; i < 512; ++i) t[i] = static_cast<uint8_t>(formatKeyOf(i << 1));
    return t;
}();

// Every key's parts and flags give the key back.
constexpr bool keysRoundTrip() {
    for (uint32_t k = 0; k < kFormatKeyCount; ++k) {
        const FormatKey key = FormatKey::ofValue(k);
        if (key.value() != k || FormatKey::ofFlags(key.flags()) != key) return false;
    }
    return true;
}
static_assert(keysRoundTrip());

}  // namespace sprbank
