// Random sprite and bank descriptions for the test suites.
#include "support/random_bank.h"

#include "support/sprites.h"

#include <algorithm>

namespace sprtest {
namespace {

using sprbank::LineEncoding;
using sprbank::PaletteKind;
using sprbank::PixelFormat;
using sprbank::RunKind;

// Both ends are included, so a range of one value is allowed, but lo must not exceed hi.
uint32_t pick(Random &rng, uint32_t lo, uint32_t hi) { return rng.between(lo, hi); }

bool chance(Random &rng, uint32_t percent) { return rng.percent(percent); }

// Mostly short runs, some medium, now and then long enough that the writer
// must split them over several control bytes.
uint32_t runLength(Random &rng, uint32_t room) {
    // Rolls 0 to 59 allow 6 pixels, 60 to 89 allow 40 and the last ten 300, each cut to the room
    // left. The room must be at least 1; randomLine sees to that by stopping once the column
    // reaches its limit.
    const uint32_t roll = pick(rng, 0, 99);
    const uint32_t most = roll < 60 ? 6 : roll < 90 ? 40 : 300;
    return pick(rng, 1, std::min(most, room));
}

uint32_t randomPixel(Random &rng, PixelFormat format) {
    switch (format) {
    case PixelFormat::Index8: return pick(rng, 0, 0xFF);
    case PixelFormat::Color16: return pick(rng, 0, 0xFFFF);
    case PixelFormat::Color32: break;
    }
    // Four-byte colours use all 32 bits, so the top byte is random too.
    return rng.bits();
}

uint8_t randomLevel(Random &rng) { return static_cast<uint8_t>(pick(rng, 0, 31)); }

// A size of 10 gives a reach of 18 and a hot spot from -18 to 36. The result fits 16 bits for
// sizes up to 16375.
int16_t randomHot(Random &rng, uint16_t size) {
    const int reach = size + 8;
    return static_cast<int16_t>(rng.between(-reach, 2 * reach));
}

sprbank::Line randomLine(Random &rng, PixelFormat format, LineEncoding encoding, uint16_t width) {
    sprbank::Line line;
    if (chance(rng, 10)) return line;
    const uint32_t reach = chance(rng, 30) ? pick(rng, 1, width) : width;
    // The cast below makes the order of RunKind's values matter: Simple lines draw from values 0
    // and 1, the others from 0 to 3.
    const uint32_t kinds = encoding == LineEncoding::Simple ? 2 : 4;
    // Each run is at least one pixel long and no longer than what is left, so the loop ends
    // exactly at reach. Neighbouring runs may be of the same kind.
    for (uint32_t column = 0; column < reach;) {
        sprbank::Run run;
        run.kind = static_cast<RunKind>(pick(rng, 0, kinds - 1));
        run.length = runLength(rng, reach - column);
        if (run.kind == RunKind::Copy || run.kind == RunKind::Blend)
            for (uint32_t i = 0; i < run.length; ++i) run.pixels.push_back(randomPixel(rng, format));
        if (run.kind == RunKind::Blend)
            for (uint32_t i = 0; i < run.length; ++i) run.alphas.push_back(randomLevel(rng));
        // Only Alpha lines store a level for a shade run; in Halving lines the field keeps its
        // default.
        if (run.kind == RunKind::Shade && encoding == LineEncoding::Alpha) run.level = randomLevel(rng);
        column += run.length;
        line.push_back(std::move(run));
    }
    return line;
}

std::optional<sprbank::SpriteDesc> maybeSprite(Random &rng, const sprbank::BankDesc &bank,
                                               const RandomBankOptions &options) {
    if (chance(rng, 25)) return std::nullopt;
    // Wide sprites start at 129 pixels and the others stop at 40, so widths from 41 to 128 do not
    // come from here. When the options forbid wide sprites, no number is drawn for the choice.
    const bool wide = options.maxWidth > 128 && chance(rng, 25);
    const auto width = static_cast<uint16_t>(wide ? pick(rng, 129, options.maxWidth)
                                                  : pick(rng, 1, std::min<uint32_t>(options.maxWidth, 40)));
    const auto height = static_cast<uint16_t>(pick(rng, 1, options.maxHeight));
    return randomSprite(rng, bank.format, bank.encoding, width, height);
}

}  // namespace

// Each field is drawn in a statement of its own, which fixes the order of the draws. Moving one
// changes the sprites that every seed gives.
sprbank::SpriteDesc randomSprite(Random &rng, PixelFormat format, LineEncoding encoding, uint16_t width,
                                 uint16_t height) {
    sprbank::SpriteDesc sprite;
    sprite.width = width;
    sprite.height = height;
    sprite.hotX = randomHot(rng, width);
    sprite.hotY = randomHot(rng, height);
    sprite.storedX = static_cast<uint16_t>(pick(rng, 0, 400));
    sprite.storedY = static_cast<uint16_t>(pick(rng, 0, 400));
    for (uint16_t y = 0; y < height; ++y) sprite.lines.push_back(randomLine(rng, format, encoding, width));
    return sprite;
}

sprbank::BankDesc randomBank(Random &rng, PixelFormat format, PaletteKind palette, LineEncoding encoding,
                             const RandomBankOptions &options) {
    sprbank::BankDesc bank;
    bank.format = format;
    bank.palette = palette;
    bank.encoding = encoding;
    bank.storedPositions = options.storedPositions;
    bank.spw = options.spw;
    // The format and encoding must be set before the sprites are made, because maybeSprite reads
    // them from the bank. A bank without a palette draws no numbers here.
    for (size_t i = 0; i < paletteSize(palette); ++i) bank.paletteBytes.push_back(static_cast<uint8_t>(pick(rng, 0, 0xFF)));

    if (!options.spw) {
        bank.sprites.resize(pick(rng, 2, 7));
        for (auto &slot : bank.sprites) slot = maybeSprite(rng, bank, options);
        return bank;
    }
    bank.groups.resize(pick(rng, 1, 4));
    for (auto &group : bank.groups) {
        // This group has no members at all, unlike one whose members exist but are empty.
        if (chance(rng, 10)) continue;  // an empty group
        group.resize(pick(rng, 1, 4));
        for (auto &member : group) member = maybeSprite(rng, bank, options);
    }
    return bank;
}

// Three encodings times four pixel sources. The two target columns agree with the key tables of
// hasPlainWorker in the reference model: two-byte palettes and 16-bit colours draw on 16-bit
// targets only, 32-bit colours on four-byte targets only, and four-byte palettes on both.
std::vector<FormatCombo> plainWorkerCombos() {
    std::vector<FormatCombo> combos;
    for (LineEncoding encoding : {LineEncoding::Simple, LineEncoding::Alpha, LineEncoding::Halving}) {
        combos.push_back({PixelFormat::Index8, PaletteKind::TwoByte, encoding, true, false});
        combos.push_back({PixelFormat::Index8, PaletteKind::FourByte, encoding, true, true});
        combos.push_back({PixelFormat::Color16, PaletteKind::None, encoding, true, false});
        combos.push_back({PixelFormat::Color32, PaletteKind::None, encoding, false, true});
    }
    return combos;
}

std::string comboName(const FormatCombo &combo) {
    // Built from C strings: assigning literals to a std::string here trips a
    // false -Wrestrict in some g++ 12 builds (mingw-w64 at -O3).
    const char *format = "Color32";
    switch (combo.format) {
    case PixelFormat::Index8: format = combo.palette == PaletteKind::TwoByte ? "Index8Pal2" : "Index8Pal4"; break;
    case PixelFormat::Color16: format = "Color16"; break;
    case PixelFormat::Color32: break;
    }
    const char *encoding = "";
    switch (combo.encoding) {
    case LineEncoding::Simple: encoding = "Simple"; break;
    case LineEncoding::Alpha: encoding = "Alpha"; break;
    case LineEncoding::Halving: encoding = "Halving"; break;
    }
    return std::string(format) + encoding;
}

}  // namespace sprtest
