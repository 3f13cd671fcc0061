// The words for a bank's lines that the library and the authoring API share:
// the three line encodings and the four run kinds.
#pragma once

#include <cstdint>

namespace sprbank {

// Simple: skip and copy runs (flag 0x0020). Alpha: four run kinds, shade runs
// with a level byte (flags 0x0030). Halving: four run kinds, shade runs halve
// (flag 0x0200).
enum class LineEncoding : uint8_t { Simple, Alpha, Halving };

// Skip: destination untouched. Copy: opaque pixels. Blend: pixels with their
// own alpha 0..31. Shade: destination darkened by a level 0..31, or halved.
enum class RunKind : uint8_t { Skip, Copy, Blend, Shade };

}  // namespace sprbank
