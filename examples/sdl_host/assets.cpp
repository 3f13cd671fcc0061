// Bank making: images painted or taken from the sample sprites, encoded for
// the display's target with one 4-byte palette per bank.
#include "assets.h"

#include "sprbank/sample_bank.h"
#include "sprbank/sheet.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace host {
namespace {

constexpr std::string_view kGlyphChars = "0123456789FPS";
// Five rows of three bits per glyph, top row in the highest bits, bit 2 the
// leftmost column.
constexpr uint16_t kGlyphRows[] = {
    0b111'101'101'101'111, 0b010'110'010'010'111, 0b111'001'111'100'111, 0b111'001'011'001'111,
    0b101'101'111'001'001, 0b111'100'111'001'111, 0b111'100'111'101'111, 0b111'001'010'010'010,
    0b111'101'111'101'111, 0b111'101'111'001'111, 0b111'100'110'100'100, 0b111'101'111'100'100,
    0b011'100'010'001'110,
};
static_assert(std::size(kGlyphRows) == kGlyphChars.size());

sprbank::Image glyphImage(uint16_t rows) {
    sprbank::Image img(kGlyphWidth, kGlyphHeight);
    for (uint32_t y = 0; y < img.height; ++y)
        for (uint32_t x = 0; x < img.width; ++x) {
            const uint32_t bit = (4 - y / kGlyphScale) * 3 + (2 - x / kGlyphScale);
            if ((rows >> bit) & 1) std::fill_n(img.at(x, y), 4, uint8_t{255});
        }
    return img;
}

// A white disc whose coverage falls from full at the centre to none at the rim.
sprbank::Image lightImage(uint32_t size) {
    sprbank::Image img(size, size);
    const float r = static_cast<float>(size) / 2;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float d = std::hypot(static_cast<float>(x) + 0.5f - r, static_cast<float>(y) + 0.5f - r) / r;
            const float a = std::clamp(1.25f * (1 - d), 0.0f, 1.0f);
            uint8_t *p = img.at(x, y);
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::lround(255 * a * a));
        }
    return img;
}

sprbank::EncodeOptions optionsFor(const Display &display, sprbank::LineEncoding encoding, bool shadow) {
    sprbank::EncodeOptions o;
    o.format = sprbank::PixelFormat::Index8;
    o.palette = sprbank::PaletteKind::FourByte;
    o.encoding = encoding;
    o.target = display.target();
    o.shadow = shadow;
    return o;
}

// 16-bit drawing reads each palette entry's first two bytes, which only
// SPR_CONVPAL16 fills with the display's colour: once per bank copy.
void convertPalette(std::vector<uint8_t> &bank, const Display &display) {
    if (display.target() != sprbank::Target::Bgra32) SPR_CONVPAL16(bank.data());
}

std::vector<uint8_t> readyBank(const sprbank::SheetDesc &sheet, const Display &display) {
    std::vector<uint8_t> bank = sprbank::buildBank(sprbank::sheetBank(sheet));
    convertPalette(bank, display);
    return bank;
}

// One sprite per image with its hot spot, in slot (or member) order.
sprbank::SheetDesc sheetOf(std::vector<sprbank::SampleSprite> sprites, const sprbank::EncodeOptions &options) {
    sprbank::SheetDesc sheet;
    sheet.options = options;
    for (sprbank::SampleSprite &s : sprites) {
        sprbank::SheetSprite sprite;
        sprite.image = sheet.images.size();
        sprite.hotX = s.hotX;
        sprite.hotY = s.hotY;
        sheet.images.push_back(std::move(s.image));
        sheet.sprites.push_back(sprite);
    }
    return sheet;
}

}  // namespace

uint32_t Assets::slotOf(const std::string &name) const {
    const auto it = std::find(spriteNames.begin(), spriteNames.end(), name);
    if (it == spriteNames.end()) throw std::runtime_error("no sample sprite named " + name);
    return static_cast<uint32_t>(it - spriteNames.begin());
}

Assets makeAssets(const Display &display) {
    Assets a;
    // The samples: lines with level bytes, translucent black as shade runs,
    // so that every effect family serves them.
    a.sprites = sprbank::sampleBank(optionsFor(display, sprbank::LineEncoding::Alpha, true));
    convertPalette(a.sprites, display);
    for (const sprbank::SampleSprite &s : sprbank::sampleSprites()) a.spriteNames.push_back(s.name);

    constexpr uint32_t kLightSize = 128;
    constexpr auto kLightHot = static_cast<int16_t>(kLightSize / 2);
    a.lights = readyBank(sheetOf({{"light", lightImage(kLightSize), kLightHot, kLightHot}},
                                 optionsFor(display, sprbank::LineEncoding::Alpha, false)),
                         display);

    std::vector<sprbank::SampleSprite> glyphs;
    for (size_t i = 0; i < kGlyphChars.size(); ++i)
        glyphs.push_back({std::string(1, kGlyphChars[i]), glyphImage(kGlyphRows[i]), 0, 0});
    sprbank::SheetDesc font = sheetOf(std::move(glyphs), optionsFor(display, sprbank::LineEncoding::Simple, false));
    font.spw = true;
    a.font = readyBank(font, display);
    return a;
}

int glyphOf(char c) {
    const size_t at = kGlyphChars.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace host
