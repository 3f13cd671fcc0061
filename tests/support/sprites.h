// Small hand-made sprites and banks for the tests that check known values.
#pragma once

#include <sprbank/bank_writer.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace sprtest {

// Runs with their data; a run's length is the number of pixels given.
inline sprbank::Run skip(uint32_t n) { return {sprbank::RunKind::Skip, n, 0, {}, {}}; }
inline sprbank::Run copy(std::vector<uint32_t> pixels) {
    const auto n = static_cast<uint32_t>(pixels.size());
    return {sprbank::RunKind::Copy, n, 0, std::move(pixels), {}};
}
inline sprbank::Run blend(std::vector<uint8_t> alphas, std::vector<uint32_t> pixels) {
    const auto n = static_cast<uint32_t>(pixels.size());
    return {sprbank::RunKind::Blend, n, 0, std::move(pixels), std::move(alphas)};
}
inline sprbank::Run shade(uint32_t n, uint8_t level = 0) { return {sprbank::RunKind::Shade, n, level, {}, {}}; }

// A width x height sprite of one copy run per line, pixel (row, column)
// holding colour(row, column): an index or a colour of the bank's format.
template <class Colour>
sprbank::SpriteDesc copySprite(uint16_t width, uint16_t height, int16_t hotX, int16_t hotY, Colour colour) {
    sprbank::SpriteDesc s;
    s.width = width;
    s.height = height;
    s.hotX = hotX;
    s.hotY = hotY;
    for (uint32_t r = 0; r < height; ++r) {
        sprbank::Run run{sprbank::RunKind::Copy, width, 0, {}, {}};
        for (uint32_t c = 0; c < width; ++c) run.pixels.push_back(colour(r, c));
        s.lines.push_back({run});
    }
    return s;
}

// A width x height sprite of copy runs, every pixel `colour`.
inline sprbank::SpriteDesc solidSprite(uint16_t width, uint16_t height, uint32_t colour, int16_t hotX = 0,
                                       int16_t hotY = 0) {
    return copySprite(width, height, hotX, hotY, [colour](uint32_t, uint32_t) { return colour; });
}

// Bytes of a palette of this kind (0, 512 or 1024).
inline size_t paletteSize(sprbank::PaletteKind kind) {
    return kind == sprbank::PaletteKind::TwoByte ? 512 : kind == sprbank::PaletteKind::FourByte ? 1024 : 0;
}

using Slots = std::vector<std::optional<sprbank::SpriteDesc>>;  // std::nullopt: an empty slot or member

// A bank of this format holding `sprites`, its palette (if any) all `paletteByte`.
inline sprbank::BankDesc bankOf(sprbank::PixelFormat format, sprbank::PaletteKind palette,
                                sprbank::LineEncoding encoding, Slots sprites, uint8_t paletteByte = 0) {
    sprbank::BankDesc d;
    d.format = format;
    d.palette = palette;
    d.encoding = encoding;
    d.paletteBytes.assign(paletteSize(palette), paletteByte);
    d.sprites = std::move(sprites);
    return d;
}

// The same as an SPW bank of these groups.
inline sprbank::BankDesc spwBankOf(sprbank::PixelFormat format, sprbank::PaletteKind palette,
                                   sprbank::LineEncoding encoding, std::vector<Slots> groups, uint8_t paletteByte = 0) {
    sprbank::BankDesc d = bankOf(format, palette, encoding, {}, paletteByte);
    d.spw = true;
    d.groups = std::move(groups);
    return d;
}

// A bank format: its pixels, palette kind and line encoding.
struct Layout {
    sprbank::PixelFormat format;
    sprbank::PaletteKind palette;
    sprbank::LineEncoding encoding;
};

inline sprbank::BankDesc bankOf(const Layout &l, Slots sprites, uint8_t paletteByte = 0) {
    return bankOf(l.format, l.palette, l.encoding, std::move(sprites), paletteByte);
}
inline sprbank::BankDesc spwBankOf(const Layout &l, std::vector<Slots> groups, uint8_t paletteByte = 0) {
    return spwBankOf(l.format, l.palette, l.encoding, std::move(groups), paletteByte);
}

// A 2x2 sprite with its hot spot on its top-left pixel: each line a copy
// pixel, then a blend pixel (a second copy pixel in lines of skip and copy
// runs only).
inline sprbank::SpriteDesc smallSprite(sprbank::PixelFormat format, sprbank::LineEncoding encoding) {
    const uint32_t colour = format == sprbank::PixelFormat::Index8    ? 7
                            : format == sprbank::PixelFormat::Color16 ? 0x1234
                                                                      : 0x00123456;
    const sprbank::Run second = encoding == sprbank::LineEncoding::Simple ? copy({colour}) : blend({20}, {colour});
    sprbank::SpriteDesc s;
    s.width = s.height = 2;
    for (int r = 0; r < 2; ++r) s.lines.push_back({copy({colour}), second});
    return s;
}

// A bank of one 1x1 sprite of one run of `kind` (copy and blend runs hold
// one pixel, blend runs with `alpha`, shade runs of flags 0x0030 `level`).
// Index8 banks get a 4-byte palette whose entry 0 holds `colour` (and the
// pixel is index 0); colour banks hold `colour` itself.
inline sprbank::BankDesc onePixelBank(sprbank::PixelFormat format, sprbank::LineEncoding encoding,
                                      sprbank::RunKind kind, uint32_t colour, uint8_t alpha = 0, uint8_t level = 0) {
    using sprbank::RunKind;
    const bool indexed = format == sprbank::PixelFormat::Index8;
    sprbank::Run run{kind, 1, kind == RunKind::Shade ? level : uint8_t{0}, {}, {}};
    if (kind == RunKind::Copy || kind == RunKind::Blend) run.pixels = {indexed ? 0 : colour};
    if (kind == RunKind::Blend) run.alphas = {alpha};
    sprbank::SpriteDesc s;
    s.width = s.height = 1;
    s.lines = {{run}};
    sprbank::BankDesc d = bankOf(format, indexed ? sprbank::PaletteKind::FourByte : sprbank::PaletteKind::None,
                                 encoding, {s});
    for (size_t k = 0; k < 4 && indexed; ++k) d.paletteBytes[k] = static_cast<uint8_t>(colour >> (8 * k));
    return d;
}

}  // namespace sprtest
