// Packing and unpacking the channels of display pixels.
#include "sprbank/display.h"

#include <cstring>

namespace sprbank {
namespace {

// Bit position and width of each channel in a pixel value; displayPixel and displayImage both work
// from it, so packing and unpacking agree.
struct Channels {
    int shift[3], bits[3];  // red, green, blue
};

Channels channelsOf(Target mode) {
    if (mode == Target::Rgb565) return {{11, 5, 0}, {5, 6, 5}};
    if (mode == Target::Rgb555) return {{10, 5, 0}, {5, 5, 5}};
    return {{16, 8, 0}, {8, 8, 8}};
}

}  // namespace

SprDisplayConfig displayConfig(Target mode) {
    switch (mode) {
    case Target::Rgb565: return {0, 11, 3, 5, 2, 0, 3};
    case Target::Rgb555: return {1, 10, 3, 5, 3, 0, 3};
    case Target::Bgra32: break;
    }
    return {2, 16, 0, 8, 0, 0, 0};
}

uint32_t displayPixel(Target mode, uint8_t red, uint8_t green, uint8_t blue) {
    const Channels c = channelsOf(mode);
    const uint8_t v[3] = {red, green, blue};
    uint32_t p = 0;
    for (int i = 0; i < 3; ++i) {
        const uint32_t max = (1u << c.bits[i]) - 1;
        // Adding 127 rounds to nearest, and the division binds before the shift. Red 128 in 5 bits
        // gives (3968 + 127) / 255 = 16, then moves to its place.
        p |= (v[i] * max + 127) / 255 << c.shift[i];
    }
    return p;
}

// The pitch counts pixels, not bytes: it is multiplied by the pixel size together with x. The
// buffer must hold height rows at that pitch.
Image displayImage(Target mode, const void *pixels, uint32_t width, uint32_t height, size_t pitch) {
    const Channels c = channelsOf(mode);
    const size_t bytes = mode == Target::Bgra32 ? 4 : 2;
    const auto *base = static_cast<const uint8_t *>(pixels);
    Image out(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t *at = base + (y * pitch + x) * bytes;
            uint32_t p = 0;
            if (bytes == 4) {
                // Copying bytes reads the pixel in the host's byte order without asking for an
                // aligned address.
                std::memcpy(&p, at, 4);
            } else {
                uint16_t q = 0;
                std::memcpy(&q, at, 2);
                p = q;
            }
            uint8_t *d = out.at(x, y);
            for (int k = 0; k < 3; ++k) {
                const uint32_t max = (1u << c.bits[k]) - 1;
                // Scales back to 8 bits with rounding, so 0 stays 0 and a full channel becomes
                // 255. The 5-bit value 16 gives (4080 + 15) / 31 = 132, not the 128 it may have
                // come from.
                d[k] = static_cast<uint8_t>((((p >> c.shift[k]) & max) * 255 + max / 2) / max);
            }
            // The result is opaque; in 32-bit pixels the top byte is not read.
            d[3] = 255;
        }
    return out;
}

}  // namespace sprbank
