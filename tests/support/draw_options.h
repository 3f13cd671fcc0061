// Options for the calls with options in the comparisons: random effects,
// arguments, mirroring and sizes, placements of the drawn (scaled, mirrored)
// image around a clip rectangle, a readable name for failure messages, and
// a sprite mirrored by the bank writer.
#pragma once

#include "support/draw_compare.h"

#include <sprbank.h>
#include <sprbank/bank_writer.h>

#include <cstdint>
#include <string>

namespace sprtest {

// An effect level or amount: mostly 0..31, sometimes above 31, sometimes
// with the unused high bytes of its 32-bit slot set.
uint32_t randomArgument(Random &rng);

// Any effect and mirroring, the arguments from randomArgument, and mostly
// the sprite's own size (0, 0), otherwise a size as randomZoomSize picks it
// (the sprite's own size given explicitly now and then). Sizes are valid
// unless `anySize`, which lets a few sizes outside 1..65535 through.
SprDrawOptions randomOptions(Random &rng, const sprbank::SpriteDesc *sprite, bool anySize = false);

// A hot-spot position that puts the sprite, drawn with these options,
// around the clip rectangle, as randomPlacement does for plain drawing.
Placement randomPlacement(Random &rng, const sprbank::SpriteDesc &sprite, const SprDrawOptions &options,
                          const SurfaceShape &shape, bool storedPositions);

std::string describe(const SprDrawOptions &o);

// The sprite turned round left to right (mirrorX) and top to bottom
// (mirrorY) about its hot spot: drawn at a position, the copy covers what
// the sprite drawn there mirrored covers, pixel for pixel.
sprbank::SpriteDesc mirroredSprite(const sprbank::SpriteDesc &sprite, bool mirrorX, bool mirrorY);

}  // namespace sprtest
