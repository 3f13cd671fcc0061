// How much the tool takes on for the input it is given: images and frames of
// at most --max-pixels pixels, manifests of a bounded number of sprites with
// bounded slot, group and member numbers. Beyond them input is refused (exit
// status 2) before anything of its size is allocated.
#pragma once

#include <cstdint>

namespace tool {

// 2^28 pixels: a 16384 x 16384 frame, 1 GiB as RGBA.
inline constexpr uint64_t kDefaultMaxPixels = uint64_t{1} << 28;

// Slot, group and member numbers of a manifest are below this, and a
// manifest describes at most this many sprites.
inline constexpr uint32_t kManifestNumbers = 65536;

}  // namespace tool
