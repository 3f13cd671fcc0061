// The C side of the library's module: besides the C API itself, the display
// modes' configurations and the conversions between display pixels and 8-bit
// colours that a page needs to fill frames and show them.
#include <sprbank/display.h>

#include <cstdint>
#include <cstring>

#define SPRWEB_EXPORT extern "C" __attribute__((used, visibility("default")))

namespace {

sprbank::Target targetOf(uint32_t mode) { return static_cast<sprbank::Target>(mode > 2 ? 2 : mode); }

}  // namespace

// Display modes (sprbank/display.h): 0 RGB565, 1 RGB555, 2 four bytes.

// The configuration SprDll_Init takes for a mode.
SPRWEB_EXPORT void sprweb_display_config(uint32_t mode, SprDisplayConfig *config) {
    *config = sprbank::displayConfig(targetOf(mode));
}

// The pixel of a mode nearest to an 8-bit colour.
SPRWEB_EXPORT uint32_t sprweb_display_pixel(uint32_t mode, uint32_t red, uint32_t green, uint32_t blue) {
    return sprbank::displayPixel(targetOf(mode), static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                                 static_cast<uint8_t>(blue));
}

// `count` pixels in a row as RGBA bytes at rgba.
SPRWEB_EXPORT void sprweb_display_to_rgba(uint32_t mode, const void *pixels, uint32_t count, uint8_t *rgba) {
    const sprbank::Image image = sprbank::displayImage(targetOf(mode), pixels, count, count ? 1 : 0, count);
    std::memcpy(rgba, image.rgba.data(), image.rgba.size());
}
