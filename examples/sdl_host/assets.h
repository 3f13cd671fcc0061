// The banks the scene draws from, made in code for one display: the sample
// sprites, a soft light and a tiny font, each ready to draw in that display's
// mode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display.h"

namespace host {

// Font glyphs: 3x5 cells drawn at twice their size.
inline constexpr int kGlyphScale = 2;
inline constexpr int kGlyphWidth = 3 * kGlyphScale, kGlyphHeight = 5 * kGlyphScale;
inline constexpr int kGlyphAdvance = kGlyphWidth + kGlyphScale;

struct Assets {
    std::vector<uint8_t> sprites;  // the sample sprites, slot i holding sample i
    std::vector<uint8_t> lights;   // slot 0: a round light, brightest at its centre
    std::vector<uint8_t> font;     // two-level bank: group 0, one member per glyph
    std::vector<std::string> spriteNames;  // the samples' names in slot order

    uint32_t slotOf(const std::string &name) const;  // throws std::runtime_error when absent
};

// Builds the banks for the display. The library must be initialised for it:
// banks with a 4-byte palette are converted with SPR_CONVPAL16 on 16-bit
// displays, so each display needs banks of its own.
Assets makeAssets(const Display &display);

// The font member that draws c (digits, 'F', 'P', 'S'), or -1.
int glyphOf(char c);

}  // namespace host
