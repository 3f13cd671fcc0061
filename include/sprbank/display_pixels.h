// Pixels of the three display modes and 8-bit RGB colours: what a host fills a
// frame with, and how it shows a drawn frame as an ordinary image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sprbank/image_encoder.h"

namespace sprbank {

// The pixel of display `mode` nearest to an 8-bit colour: each channel
// rounded to the mode's bits, (v * max + 127) / 255. A 16-bit pixel in the low
// half; a 4-byte one with blue in the low byte and a fourth byte of 0.
uint32_t displayPixel(Target mode, uint8_t red, uint8_t green, uint8_t blue);

// `count` pixels of display `mode` (uint16_t values for the 16-bit modes,
// uint32_t for the 4-byte one) as R, G, B, A bytes: each channel widened to 8
// bits with rounding, (c * 255 + max / 2) / max, and alpha 255.
void displayToRgba(Target mode, const void *pixels, size_t count, uint8_t *rgba);

}  // namespace sprbank
