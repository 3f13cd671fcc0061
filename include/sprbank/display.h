// Display pixels as the drawing calls read and write them: colours packed
// for a display mode, and frames of such pixels read back as RGBA.
#pragma once

#include <cstddef>
#include <cstdint>

#include <sprbank.h>

#include "sprbank/image.h"
#include "sprbank/image_encoder.h"

namespace sprbank {

// The display configuration of a mode: mode 0 with the 5-6-5 channels,
// mode 1 with 5-5-5, mode 2 for 4-byte pixels.
SprDisplayConfig displayConfig(Target mode);

// The pixel of `mode` nearest to an 8-bit colour: each channel rounded to
// the mode's width (5-6-5, 5-5-5, or 8 bits in B, G, R byte order).
uint32_t displayPixel(Target mode, uint8_t red, uint8_t green, uint8_t blue);

// A frame of `mode` pixels (2 bytes each for the 16-bit modes, 4 for Bgra32;
// rows `pitch` pixels apart) as RGBA: channels widened to 8 bits, alpha 255.
Image displayImage(Target mode, const void *pixels, uint32_t width, uint32_t height, size_t pitch);

}  // namespace sprbank
