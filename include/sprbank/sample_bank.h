// A bank of sample sprites drawn in code, with nothing to load: soft-edged
// shapes with drop shadows, translucent parts and a many-coloured palette
// sprite. Demos and example hosts draw from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sprbank/image.h"
#include "sprbank/image_encoder.h"

namespace sprbank {

struct SampleSprite {
    std::string name;
    Image image;
    int16_t hotX = 0, hotY = 0;  // the centre of the shape
};

// The sample sprites, always the same, in slot order.
std::vector<SampleSprite> sampleSprites();

// What the samples are encoded as for a target when nothing else is asked:
// palette indices (so every effect family serves them) with a 2-byte
// palette for 16-bit targets and a 4-byte one for the 4-byte target, lines
// with level bytes, shadows as shade runs.
EncodeOptions sampleOptions(Target target);

// The sample sprites encoded as one bank, sprite i in slot i.
std::vector<uint8_t> sampleBank(const EncodeOptions &options);

}  // namespace sprbank
