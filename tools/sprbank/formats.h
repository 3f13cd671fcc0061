// Which bank formats each drawing family draws in each display mode, found by
// drawing a small probe bank of the format through the library's exports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render.h"
#include "sprbank/bank_writer.h"

namespace tool {

// Pixel format, palette kind and line encoding: what decides the format key.
struct BankFormat {
    sprbank::PixelFormat format = sprbank::PixelFormat::Index8;
    sprbank::PaletteKind palette = sprbank::PaletteKind::TwoByte;
    sprbank::LineEncoding encoding = sprbank::LineEncoding::Simple;

    uint32_t flags() const;  // the flags word of a one-level bank of this format
    uint32_t key() const;    // its format key
    std::string describe() const;  // "indices, 2-byte palette, flag 0x0020 lines"
};

// The twelve formats a bank can have, by format key.
std::vector<BankFormat> allFormats();

// The fixed families, then the calls with options, which draw every format
// the same with every effect, mirrored or not, at any size.
enum class Family { Plain, Spw, Trs50, Trs, Alpha, Ecl, Omb, Zoom, Collision, SpwCollision, Draw, DrawMember, Hit };
inline constexpr Family kFamilies[] = {Family::Plain,     Family::Spw,          Family::Trs50, Family::Trs,
                                       Family::Alpha,     Family::Ecl,          Family::Omb,   Family::Zoom,
                                       Family::Collision, Family::SpwCollision, Family::Draw,  Family::DrawMember,
                                       Family::Hit};

std::string exportName(Family f);  // AFF_SPR, AFF_SPW, ...
// The family of a drawing call as the tool makes it.
Family familyOf(const DrawCall &call);

struct ProbeResult {
    int32_t result = 0;      // what the export returned
    bool works = false;      // drew pixels (collision: found the solid pixel)
    bool needsConversion = false;  // colours are right only after SPR_CONVPAL16
};

// Draws (or tests) a probe sprite of copy, blend and shade pixels of the
// format in display mode 0..3 with the family, strong arguments (level 16,
// amounts 16), a 4-byte palette converted for 16-bit modes as `render` does.
// The calls with options draw with `effect`: with an effect they also draw
// the formats that effect's own call draws.
ProbeResult probe(const BankFormat &format, uint8_t displayMode, Family family, Effect::Kind effect = Effect::Plain);

// The display modes, 0 to 3, in which the family draws the format.
std::vector<uint8_t> modesThatDraw(const BankFormat &format, Family family, Effect::Kind effect = Effect::Plain);

// The Markdown tables of every format, family and mode group (modes 0 and 1,
// modes 2 and 3), as docs/formats.md holds them.
std::string formatsMarkdown();

}  // namespace tool
