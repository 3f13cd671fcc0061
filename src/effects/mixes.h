// The parts of mixes that several effect families share: a level in the form
// each depth reads it, and darkening as plain shade runs do it.
#pragma once

#include "core/pixel.h"
#include "draw/colour_source.h"

#include <cstdint>

namespace sprbank {

// A level in the form Adj gives it on each depth: a table row (level << 8) on
// 16-bit targets, the level itself on 4-byte ones.
template <class T>
uint32_t rowOf(uint32_t level) {
    return kOn16<T> ? level << 8 : level;
}

// Darkening as plain shade runs do it: by a level (in rowOf form), Att(l, D)
// on 16-bit targets and (D * (31 - l)) >> 5 per byte on 4-byte ones; or Half(D).
template <class T>
struct Darkening {
    using Pixel = typename T::Pixel;
    uint32_t maskHalf = gState.MaskHalf;

    static Pixel darken(Pixel d, uint32_t row) {
        if constexpr (kOn16<T>) return att(row, d);
        else return T::shade(d, row);
    }
    Pixel halve(Pixel d) const { return T::half(d, maskHalf); }
};

// Shade runs as plain drawing writes them.
template <class T>
struct PlainShade : Darkening<T> {
    using Pixel = typename T::Pixel;
    static constexpr bool kShades = true;

    template <bool kLevels>
    uint32_t shadeRow(uint32_t level) const { return rowOf<T>(level); }
    template <bool kLevels>
    Pixel shade(Pixel d, uint32_t row) const {
        if constexpr (kLevels) return this->darken(d, row);
        else return this->halve(d);
    }
};

}  // namespace sprbank
