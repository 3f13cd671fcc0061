// A tiny bitmap font for labels: 5x7 glyphs on a 6-pixel advance.
#pragma once

#include <cstdint>
#include <string>

#include "sprbank/image.h"

namespace tool {

inline constexpr int kGlyphWidth = 5, kGlyphHeight = 7, kGlyphAdvance = 6;

// Draws text (letters in either case, digits, space and : ; , . - / ( ) = % #)
// with its top-left corner at (x, y), each glyph pixel a scale x scale block;
// other characters show as '?'. Clipped to the image.
void drawText(sprbank::Image &image, int x, int y, const std::string &text, uint8_t r, uint8_t g, uint8_t b,
              int scale = 1);

// Width in pixels of text drawn at a scale.
int textWidth(const std::string &text, int scale = 1);

}  // namespace tool
