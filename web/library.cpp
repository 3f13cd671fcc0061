// The C side of the library's module: besides the C API itself, the
// conversions between display pixels and 8-bit colours that a page needs to
// fill frames and show them.
#include <sprbank/display_pixels.h>

#include <cstdint>

#define SPRWEB_EXPORT extern "C" __attribute__((used, visibility("default")))

namespace {

sprbank::Target targetOf(uint32_t mode) { return static_cast<sprbank::Target>(mode > 2 ? 2 : mode); }

}  // namespace

// Display pixels and 8-bit colours (sprbank/display_pixels.h); mode 0 RGB565,
// 1 RGB555, 2 four bytes.
SPRWEB_EXPORT uint32_t sprweb_display_pixel(uint32_t mode, uint32_t red, uint32_t green, uint32_t blue) {
    return sprbank::displayPixel(targetOf(mode), static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                                 static_cast<uint8_t>(blue));
}

SPRWEB_EXPORT void sprweb_display_to_rgba(uint32_t mode, const void *pixels, uint32_t count, uint8_t *rgba) {
    sprbank::displayToRgba(targetOf(mode), pixels, count, rgba);
}
