// The words the command line and manifests use for formats, palettes,
// encodings and targets, and how options left out are filled in.
#pragma once

#include <optional>
#include <string>

#include "sprbank/image_encoder.h"

namespace tool {

// Each throws UsageError naming the accepted words.
sprbank::PixelFormat parseFormat(const std::string &word);       // index8, color16, color32
sprbank::PaletteKind parsePalette(const std::string &word);      // 2, 4
sprbank::LineEncoding parseEncoding(const std::string &word);    // simple, alpha, halving
sprbank::Target parseTarget(const std::string &word);            // 565, 555, 32

std::string formatName(sprbank::PixelFormat f);
std::string paletteName(sprbank::PaletteKind k);  // "2", "4" or "none"
std::string encodingName(sprbank::LineEncoding e);
std::string targetName(sprbank::Target t);

// Encoder options as far as they were given.
struct PartialOptions {
    std::optional<sprbank::PixelFormat> format;
    std::optional<sprbank::PaletteKind> palette;
    std::optional<sprbank::LineEncoding> encoding;
    std::optional<sprbank::Target> target;
    std::optional<bool> shadow;

    // Fields given in `over` replace these.
    PartialOptions overriddenBy(const PartialOptions &over) const;
    // Fills in the rest: 32-bit colours for the 4-byte target when nothing is
    // said; the target follows the format (16-bit colours and 2-byte palettes
    // go to 565, the others to 32) and the format the target; palettes are
    // 2-byte for 16-bit targets, 4-byte otherwise; lines carry alpha.
    sprbank::EncodeOptions resolve() const;
};

}  // namespace tool
