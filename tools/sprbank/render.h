// Drawing into frame buffers of any display mode through the library's
// exports, and turning frames into RGBA images.
#pragma once

#include <cstdint>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <sprbank.h>

#include "sprbank/files/input_limits.h"
#include "sprbank/image.h"
#include "sprbank/image_encoder.h"

namespace tool {

// A drawing family with its arguments.
struct Effect {
    enum Kind { Plain, Trs50, Trs, Alpha, Ecl, Omb } kind = Plain;
    uint32_t level = 0;            // trs
    uint32_t red = 0, green = 0, blue = 0;  // ecl, omb

    std::string name() const;  // as the command line writes it
};

// plain | trs50 | trs:L | alpha | ecl:R,G,B | omb:R,G,B, values 0..31.
Effect parseEffect(const std::string &word);

struct Size {
    int32_t width = 0, height = 0;
};

// Clip rectangle: right and bottom exclusive.
struct Clip {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// One drawing call: the family (an effect, a zoom or an SPW member), the
// sprite and where its hot spot goes. AFF_SPW draws at the surface's origin:
// a member is placed by moving the surface's origin to (x, y). Mirroring,
// an effect at a size and a member with an effect or a size take the calls
// with options (SprDraw, SprDrawMember); so does every call when `options`
// is set.
struct DrawCall {
    Effect effect;
    std::optional<Size> zoom;        // AFF_SPRZOOM, or the size SprDraw draws at
    std::optional<uint32_t> member;  // AFF_SPW: number is the group
    uint32_t mirror = 0;             // SPR_MIRROR_X | SPR_MIRROR_Y
    bool options = false;
    int32_t x = 0, y = 0;
    uint32_t number = 0;

    // Whether the call is made by SprDraw or SprDrawMember.
    bool usesOptions() const;
    // The options it is made with.
    SprDrawOptions drawOptions() const;
};

// x, y or xy (yx); the empty word is no mirroring.
uint32_t parseMirror(const std::string &word);
// The same as the command line writes it ("" for none).
std::string mirrorName(uint32_t mirror);

// What a frame is filled with before drawing: a colour, a checkerboard of
// two greys (so that translucency shows) or an image placed at the top left.
struct Background {
    std::array<uint8_t, 3> colour{};
    bool checker = false;
    std::optional<sprbank::Image> image;
};

// "#rrggbb", "checker", or else the name of a PNG file (read here, refused
// above maxPixels pixels).
Background parseBackground(const std::string &text, uint64_t maxPixels = sprbank::kDefaultMaxPixels);

// A w x h checkerboard of 8-pixel squares.
sprbank::Image checkerboard(uint32_t w, uint32_t h);

// The display mode SprDll_Init gets for a target's pixels: 0 (565), 1
// (555) or 2 (4-byte); 3 draws 4-byte pixels too, exactly as 2 does.
uint8_t displayModeOf(sprbank::Target pixels);

// Draws with the export of the call's family into `s`, in the display mode
// the library is in; returns what the export returned.
int32_t drawCall(const void *bank, const SprSurface &s, const DrawCall &call);

// A frame buffer of one display mode (Target names the mode's pixels).
class Frame {
public:
    // displayMode: what SprDll_Init is given when drawing, by default
    // displayModeOf(mode); 3 is the other 4-byte mode.
    Frame(sprbank::Target mode, uint32_t width, uint32_t height, std::optional<uint8_t> displayMode = {});

    void fill(uint8_t r, uint8_t g, uint8_t b);
    // Background image, placed at the top left (cut or left as it is).
    void fill(const sprbank::Image &image);
    void fill(const Background &background);
    // Draws with the library in this frame's mode; the clip rectangle
    // defaults to the whole frame and must lie within it. Returns what the
    // export returned. The bank must have been prepared for the mode. An
    // SPW member's (x, y) must lie within the frame.
    int32_t draw(const std::vector<uint8_t> &bank, const DrawCall &call, const std::optional<Clip> &clip = {});
    // Channels widened to 8 bits, alpha 255.
    sprbank::Image image() const;
    // The pixels as stored, 2 or 4 bytes each, row after row.
    std::vector<uint32_t> pixels() const;

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

private:
    uint32_t pixelOf(uint8_t r, uint8_t g, uint8_t b) const;

    sprbank::Target mode_;
    uint8_t displayMode_;
    uint32_t width_, height_;
    std::vector<uint16_t> pixels16_;
    std::vector<uint32_t> pixels32_;
};

// A copy of the bank ready to draw in `mode`: a 4-byte palette not yet
// converted is converted with SPR_CONVPAL16 for the 16-bit modes.
std::vector<uint8_t> prepareBank(const std::vector<uint8_t> &bank, sprbank::Target mode);

// Where AFF_SPRZOOM puts a hot spot coordinate for a size change.
int32_t scaledHot(int32_t hot, uint32_t size, int32_t zoomed);

// Puts the library into `mode` (SprDll_Init, only when the mode changes).
void useMode(sprbank::Target mode);
// The same with a display mode number, 0 to 3.
void useDisplayMode(uint8_t mode);

}  // namespace tool
