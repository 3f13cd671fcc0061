// The parts of mixes that several effect families share: a level in the form
// each depth reads it, and darkening by a level as shade runs do it.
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

// A level in rowOf form back as the level itself, as the shade rows take it.
template <class T>
uint32_t levelOfRow(uint32_t row) {
    return kOn16<T> ? row >> 8 : row;
}

// D darkened by a level in rowOf form: Att(l, D) on 16-bit targets and
// (D * (31 - l)) >> 5 per byte on 4-byte ones.
template <class T>
typename T::Pixel darken(typename T::Pixel d, uint32_t row) {
    if constexpr (kOn16<T>) return att(row, d);
    else return T::shade(d, row);
}

}  // namespace sprbank
