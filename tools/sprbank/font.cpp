// The glyphs: seven rows each, bit 4 the leftmost column.
#include "font.h"

#include <array>
#include <cctype>

namespace tool {
namespace {

// Draws short labels into an image from a constant table of 5x7 bitmaps. drawText walks the
// string, has glyphOf pick the bitmap for each position and paints its set bits as square blocks.
// glyphOf gets the whole string and an index, not a single character, because the shape of an 'x'
// depends on its neighbours. textWidth works out the same layout without drawing, so the two must
// agree on the advance. Nothing is kept between calls.
struct Glyph {
    // Compared with the key glyphOf makes, which is upper case except for the special 'x'. An
    // entry for another lower-case letter would never be found.
    char c;
    // Top row first. Just the low five bits are tested, so a higher bit set here would have no
    // effect.
    std::array<uint8_t, 7> rows;
};

// glyphOf searches from the front and falls back on the last element, so the '?' entry must stay
// last; new glyphs go anywhere before it.
constexpr Glyph kGlyphs[] = {
    {'A', {0b01110, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'B', {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110}},
    {'C', {0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110}},
    {'D', {0b11110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b11110}},
    {'E', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111}},
    {'F', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'G', {0b01110, 0b10001, 0b10000, 0b10111, 0b10001, 0b10001, 0b01111}},
    {'H', {0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'I', {0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'J', {0b00111, 0b00010, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100}},
    {'K', {0b10001, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b10001}},
    {'L', {0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b11111}},
    {'M', {0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001}},
    {'N', {0b10001, 0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001}},
    {'O', {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'P', {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'Q', {0b01110, 0b10001, 0b10001, 0b10001, 0b10101, 0b10010, 0b01101}},
    {'R', {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001}},
    {'S', {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110}},
    {'T', {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100}},
    {'U', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'V', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100}},
    {'W', {0b10001, 0b10001, 0b10001, 0b10101, 0b10101, 0b10101, 0b01010}},
    {'X', {0b10001, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b10001}},
    {'Y', {0b10001, 0b10001, 0b01010, 0b00100, 0b00100, 0b00100, 0b00100}},
    {'Z', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b11111}},
    {'0', {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110}},
    {'1', {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'2', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111}},
    {'3', {0b11111, 0b00010, 0b00100, 0b00010, 0b00001, 0b10001, 0b01110}},
    {'4', {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010}},
    {'5', {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110}},
    {'6', {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110}},
    {'7', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000}},
    {'8', {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110}},
    {'9', {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
    {':', {0b00000, 0b01100, 0b01100, 0b00000, 0b01100, 0b01100, 0b00000}},
    {',', {0b00000, 0b00000, 0b00000, 0b00000, 0b01100, 0b00100, 0b01000}},
    {';', {0b00000, 0b01100, 0b01100, 0b00000, 0b01100, 0b00100, 0b01000}},
    {'.', {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b01100, 0b01100}},
    {'-', {0b00000, 0b00000, 0b00000, 0b11111, 0b00000, 0b00000, 0b00000}},
    {'/', {0b00000, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b00000}},
    {'(', {0b00010, 0b00100, 0b01000, 0b01000, 0b01000, 0b00100, 0b00010}},
    {')', {0b01000, 0b00100, 0b00010, 0b00010, 0b00010, 0b00100, 0b01000}},
    {'=', {0b00000, 0b00000, 0b11111, 0b00000, 0b11111, 0b00000, 0b00000}},
    {'%', {0b11000, 0b11001, 0b00010, 0b00100, 0b01000, 0b10011, 0b00011}},
    {'#', {0b01010, 0b01010, 0b11111, 0b01010, 0b11111, 0b01010, 0b01010}},
    {'x', {0b00000, 0b00000, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001}},
    {'?', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b00000, 0b00100}},
};

// Letters are drawn as capitals, except an 'x' between digits (as in 48x48),
// which keeps a small shape of its own.
const Glyph &glyphOf(const std::string &text, size_t i) {
    // The bounds test comes first, so asking about the position after the last character gives
    // false instead of reading it. The cast is needed because isdigit is undefined for negative
    // char values.
    const auto digit = [&](size_t k) { return k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])); };
    const char c = text[i];
    // In "48x48" index 2 has '8' before it and '4' after it, so the small shape is used. In "x4"
    // or "max" one side is missing or no digit, and the letter becomes a capital.
    const bool times = c == 'x' && i > 0 && digit(i - 1) && digit(i + 1);
    const char key = times ? c : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph &g : kGlyphs)
        if (g.c == key) return g;
    // A character without an entry becomes '?'. The string is read byte by byte, so a two-byte
    // UTF-8 character shows as two of them.
    return kGlyphs[std::size(kGlyphs) - 1];
}

}  // namespace

// The last glyph has no gap after it, hence the -1: five characters at scale 2 take (5 * 6 - 1) *
// 2 = 58 pixels. Empty text is handled apart because the formula would give a negative width.
int textWidth(const std::string &text, int scale) {
    return text.empty() ? 0 : (static_cast<int>(text.size()) * kGlyphAdvance - 1) * scale;
}

void drawText(sprbank::Image &image, int x, int y, const std::string &text, uint8_t r, uint8_t g, uint8_t b,
              int scale) {
    // There is no line breaking: a newline takes one advance and shows as '?'. A scale of 0 or
    // less draws nothing, as the block loops do not run.
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph &glyph = glyphOf(text, i);
        const int left = x + static_cast<int>(i) * kGlyphAdvance * scale;
        for (int row = 0; row < kGlyphHeight; ++row)
            for (int col = 0; col < kGlyphWidth; ++col) {
                // Column 0 shifts by 4 and tests bit 4, column 4 shifts by 0. Clear bits are
                // skipped, so the background shows through.
                if (!((glyph.rows[static_cast<size_t>(row)] >> (kGlyphWidth - 1 - col)) & 1)) continue;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx) {
                        const int px = left + col * scale + dx, py = y + row * scale + dy;
                        // Tested per pixel while the coordinates are still signed, so text may
                        // hang over any edge. After the casts below, a negative position would be
                        // a huge unsigned one.
                        if (px < 0 || py < 0 || px >= static_cast<int>(image.width) || py >= static_cast<int>(image.height))
                            continue;
                        uint8_t *d = image.at(static_cast<uint32_t>(px), static_cast<uint32_t>(py));
                        d[0] = r, d[1] = g, d[2] = b, d[3] = 255;
                    }
            }
    }
}

}  // namespace tool
