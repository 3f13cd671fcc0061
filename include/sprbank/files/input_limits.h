// How much the readers of images and manifests take on for the input they
// are given: images and frames of at most maxPixels pixels, manifests of a
// bounded number of sprites with bounded slot, group and member numbers.
// Beyond them input is refused before anything of its size is allocated.
#pragma once

#include <cstdint>

namespace sprbank {

// 2^28 pixels: a 16384 x 16384 frame, 1 GiB as RGBA.
inline constexpr uint64_t kDefaultMaxPixels = uint64_t{1} << 28;

// Slot, group and member numbers of a manifest are below this, and a
// manifest describes at most this many sprites.
inline constexpr uint32_t kManifestNumbers = 65536;

}  // namespace sprbank
