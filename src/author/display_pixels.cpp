// Display pixels to and from 8-bit RGB, over the targets' channel layouts.
#include "sprbank/display_pixels.h"

#include "author/target_colour.h"

#include <cstring>

namespace sprbank {

uint32_t displayPixel(Target mode, uint8_t red, uint8_t green, uint8_t blue) {
    const Layout layout = layoutOf(mode);
    const uint8_t v[3] = {red, green, blue};
    Channels c{};
    for (size_t i = 0; i < 3; ++i) c[i] = narrow(v[i], layout[i].bits);
    return pack(layout, c);
}

void displayToRgba(Target mode, const void *pixels, size_t count, uint8_t *rgba) {
    const Layout layout = layoutOf(mode);
    const bool wide = isWide(mode);
    const auto *p = static_cast<const uint8_t *>(pixels);
    for (size_t i = 0; i < count; ++i, p += wide ? 4 : 2, rgba += 4) {
        // In the host's own byte order, as the library writes pixels.
        uint32_t v = 0;
        if (wide) {
            std::memcpy(&v, p, 4);
        } else {
            uint16_t v16 = 0;
            std::memcpy(&v16, p, 2);
            v = v16;
        }
        const Channels c = unpack(layout, v);
        for (size_t k = 0; k < 3; ++k) {
            const uint32_t max = layout[k].max();
            rgba[k] = static_cast<uint8_t>((c[k] * 255 + max / 2) / max);
        }
        rgba[3] = 255;
    }
}

}  // namespace sprbank
