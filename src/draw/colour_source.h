// Where a copy or blend pixel's colour comes from: a palette entry named by an
// index byte, or the colour itself in the pixel stream.
#pragma once

#include "core/kernels.h"
#include "core/load.h"
#include "core/pixel.h"
#include "bank/line_cursor.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace sprbank {

// The 16-bit colour of the pixel whose data starts at p. 16-bit targets read
// only the first two bytes of a 4-byte palette entry (the working colour).
template <Source S>
inline uint16_t colour16(const uint8_t *p, const uint8_t *palette) {
    if constexpr (S == Source::Palette2) return load16(palette, 2 * static_cast<size_t>(*p));
    else if constexpr (S == Source::Palette4) return load16(palette, 4 * static_cast<size_t>(*p));
    else return load16(p);
}

// The 4-byte colour of the pixel whose data starts at p.
template <Source S>
inline uint32_t colour32(const uint8_t *p, const uint8_t *palette) {
    if constexpr (S == Source::Palette4) return load32(palette, 4 * static_cast<size_t>(*p));
    else return load32(p);
}

// Sources a 16-bit or a 4-byte target can draw.
constexpr bool drawsOn16(Source s) { return s != Source::Colour32; }
constexpr bool drawsOn32(Source s) { return s == Source::Palette4 || s == Source::Colour32; }

// The run kernels' name for where a format keeps its colours.
constexpr ColourLayout layoutOf(Source s) {
    return s == Source::Palette2 ? kIndex2 : s == Source::Palette4 ? kIndex4 : kDirect;
}

// Entry k of the identity: index k. A row drawn over it reads every entry
// of a palette once, in order.
inline constexpr auto kEveryIndex = [] {
    std::array<uint8_t, 256> indices{};
    for (size_t k = 0; k < indices.size(); ++k) indices[k] = static_cast<uint8_t>(k);
    return indices;
}();

// Writer target depths.
struct Target16 {
    using Pixel = uint16_t;
    template <Source S>
    static Pixel colour(const uint8_t *p, const uint8_t *palette) { return colour16<S>(p, palette); }
    // One pixel of a blend run, of a shade run with a level, of a halving shade run.
    static Pixel blend(Pixel d, Pixel p, uint32_t a) { return blend16(d, p, a); }
    static Pixel shade(Pixel d, uint32_t level) { return att(level << 8, d); }
    static Pixel half(Pixel d, uint32_t mask) { return half16(d, mask); }
};
struct Target32 {
    using Pixel = uint32_t;
    template <Source S>
    static Pixel colour(const uint8_t *p, const uint8_t *palette) { return colour32<S>(p, palette); }
    static Pixel blend(Pixel d, Pixel p, uint32_t a) { return blend32(d, p, a); }
    static Pixel shade(Pixel d, uint32_t level) { return shade32(d, level); }
    static Pixel half(Pixel d, uint32_t mask) { return half32(d, mask); }
};

template <class T>
inline constexpr bool kOn16 = std::is_same_v<T, Target16>;

}  // namespace sprbank
