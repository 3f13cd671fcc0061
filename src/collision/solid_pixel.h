// Whether a pixel of a sprite is solid (on a copy or a blend run): the walk
// of the collision tests, for the calls that place sprites their own way.
#pragma once

#include "bank/format_key.h"

#include <cstdint>

namespace sprbank {

// Pixel (row, column), which lies inside the sprite of `record`, read as a
// bank of `format` reads its lines.
bool isSolidPixel(BankFormat format, const uint8_t *record, uint32_t row, uint32_t column);

}  // namespace sprbank
