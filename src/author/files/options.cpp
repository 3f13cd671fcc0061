// Names of formats, palettes, encodings and targets, and option defaults.
#include "sprbank/files/options.h"

namespace sprbank {

// Turns the words for formats, palettes, encodings and targets into enum values and back, and
// fills in options that were left out. The parsers match whole words and throw OptionError naming
// the accepted ones. Partial options are layered with overriddenBy; resolve then derives what is
// still missing from what was given and passes the result to checkOptions, so a caller gets a
// combination that passed that check or an OptionError.
PixelFormat parseFormat(const std::string &w) {
    if (w == "index8") return PixelFormat::Index8;
    if (w == "color16") return PixelFormat::Color16;
    if (w == "color32") return PixelFormat::Color32;
    throw OptionError("format '" + w + "': expected index8, color16 or color32");
}

PaletteKind parsePalette(const std::string &w) {
    if (w == "2") return PaletteKind::TwoByte;
    if (w == "4") return PaletteKind::FourByte;
    throw OptionError("palette '" + w + "': expected 2 or 4 (bytes per entry)");
}

LineEncoding parseEncoding(const std::string &w) {
    if (w == "simple") return LineEncoding::Simple;
    if (w == "alpha") return LineEncoding::Alpha;
    if (w == "halving") return LineEncoding::Halving;
    throw OptionError("encoding '" + w + "': expected simple, alpha or halving");
}

Target parseTarget(const std::string &w) {
    if (w == "565") return Target::Rgb565;
    if (w == "555") return Target::Rgb555;
    if (w == "32") return Target::Bgra32;
    throw OptionError("target '" + w + "': expected 565, 555 or 32");
}

std::string formatName(PixelFormat f) {
    return f == PixelFormat::Index8 ? "index8" : f == PixelFormat::Color16 ? "color16" : "color32";
}
// "none" has no counterpart in parsePalette, which takes just 2 and 4.
std::string paletteName(PaletteKind k) {
    return k == PaletteKind::TwoByte ? "2" : k == PaletteKind::FourByte ? "4" : "none";
}
std::string encodingName(LineEncoding e) {
    return e == LineEncoding::Simple ? "simple" : e == LineEncoding::Alpha ? "alpha" : "halving";
}
std::string targetName(Target t) { return t == Target::Rgb565 ? "565" : t == Target::Rgb555 ? "555" : "32"; }

// Tests whether a field is present, not its value, so a shadow explicitly set to false still
// overrides true.
PartialOptions PartialOptions::overriddenBy(const PartialOptions &over) const {
    PartialOptions out = *this;
    if (over.format) out.format = over.format;
    if (over.palette) out.palette = over.palette;
    if (over.encoding) out.encoding = over.encoding;
    if (over.target) out.target = over.target;
    if (over.shadow) out.shadow = over.shadow;
    return out;
}

EncodeOptions PartialOptions::resolve() const {
    EncodeOptions o;
    o.encoding = encoding.value_or(LineEncoding::Alpha);
    o.shadow = shadow.value_or(false);
    if (format) {
        o.format = *format;
    } else {
        // Follows the target (color32 for 32 or no target, else color16), until a palette on the
        // next line turns it into index8.
        o.format = !target || *target == Target::Bgra32 ? PixelFormat::Color32 : PixelFormat::Color16;
        if (palette) o.format = PixelFormat::Index8;
    }
    if (target) {
        o.target = *target;
    } else {
        // Needs the format settled above. Palette 4 alone gives index8 and then target 32; index8
        // alone counts as 2-byte and gives 565.
        const bool sixteen = o.format == PixelFormat::Color16 ||
                             (o.format == PixelFormat::Index8 && palette.value_or(PaletteKind::TwoByte) == PaletteKind::TwoByte);
        o.target = sixteen ? Target::Rgb565 : Target::Bgra32;
    }
    if (o.format == PixelFormat::Index8)
        o.palette = palette.value_or(o.target == Target::Bgra32 ? PaletteKind::FourByte : PaletteKind::TwoByte);
    else if (palette)
        o.palette = *palette;  // refused by the encoder, with its reason
    try {
        checkOptions(o);
    } catch (const std::invalid_argument &e) {
        throw OptionError(e.what());
    }
    return o;
}

}  // namespace sprbank
