// The words the command line and manifests use for formats, palettes,
// encodings and targets, and how options left out are filled in.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "sprbank/image_encoder.h"

namespace sprbank {

// A word that names no option, or options that go together in no bank.
class OptionError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Each throws OptionError naming the accepted words.
PixelFormat parseFormat(const std::string &word);       // index8, color16, color32
PaletteKind parsePalette(const std::string &word);      // 2, 4
LineEncoding parseEncoding(const std::string &word);    // simple, alpha, halving
Target parseTarget(const std::string &word);            // 565, 555, 32

std::string formatName(PixelFormat f);
std::string paletteName(PaletteKind k);  // "2", "4" or "none"
std::string encodingName(LineEncoding e);
std::string targetName(Target t);

// Encoder options as far as they were given.
struct PartialOptions {
    std::optional<PixelFormat> format;
    std::optional<PaletteKind> palette;
    std::optional<LineEncoding> encoding;
    std::optional<Target> target;
    std::optional<bool> shadow;

    // Fields given in `over` replace these.
    PartialOptions overriddenBy(const PartialOptions &over) const;
    // Fills in the rest: 32-bit colours for the 4-byte target when nothing is
    // said; the target follows the format (16-bit colours and 2-byte palettes
    // go to 565, the others to 32) and the format the target; palettes are
    // 2-byte for 16-bit targets, 4-byte otherwise; lines carry alpha. Throws
    // OptionError for options the encoder refuses, with its reason.
    EncodeOptions resolve() const;
};

}  // namespace sprbank
