// Colour arithmetic of the effect families: mixes at half and graded
// opacity, the Eff reading form over a lightening or shadow table, and the
// saturating byte additions and subtractions of 4-byte targets.
#pragma once

#include "core/pixel.h"
#include "core/state.h"

#include <cstdint>

namespace sprbank {

// Level and amount arguments travel in 32-bit slots: the low byte counts,
// read as at most 31.
inline uint32_t levelArgument(uint32_t v) { return clampLevel(v & 0xFF); }

// 16-bit Half(P) + Half(D), and Att(rowP, P) + Att(rowD, D): plain 16-bit
// additions, no per-channel clamping, the low 16 bits kept.
inline uint16_t halfMix16(uint32_t p, uint32_t d, uint32_t mask) {
    return static_cast<uint16_t>(half16(p, mask) + half16(d, mask));
}
inline uint16_t attMix16(uint32_t rowP, uint32_t p, uint32_t rowD, uint32_t d) {
    return static_cast<uint16_t>(att(rowP, p) + att(rowD, d));
}
// Half(P) + Att(rowD, D).
inline uint16_t halfAttMix16(uint32_t p, uint32_t mask, uint32_t rowD, uint32_t d) {
    return static_cast<uint16_t>(half16(p, mask) + att(rowD, d));
}

// 4-byte Half(P) + Half(D): the mask clears the fourth byte of both halves.
inline uint32_t halfMix32(uint32_t p, uint32_t d, uint32_t mask) { return half32(p, mask) + half32(d, mask); }

// Eff(r, g, b, X) through a three-plane table; rows are levels << 8 (as
// Adj gives them in the 16-bit modes). Plane 0 takes the high byte, plane 1
// bits 5 to 12, plane 2 the low byte.
inline uint16_t eff(const uint32_t *table, uint32_t rowR, uint32_t rowG, uint32_t rowB, uint32_t x) {
    return static_cast<uint16_t>(table[rowR | ((x >> 8) & 0xFF)] + table[kTableSize + (rowG | ((x >> 5) & 0xFF))] +
                                 table[2 * kTableSize + (rowB | (x & 0xFF))]);
}

// Amounts 0..31 for red, green, blue as bytes of a 4-byte pixel, each times
// eight (the step of a 5-bit channel on an 8-bit one); the fourth byte is 0.
inline uint32_t packAmounts(uint32_t r, uint32_t g, uint32_t b) { return ((r << 16) | (g << 8) | b) << 3; }

// Per byte min(D + A, 255), two bytes at a time in 16-bit lanes of a word so
// that bit 8 of each lane holds the carry.
inline uint32_t addSatLanes(uint32_t d, uint32_t a) {
    const uint32_t sum = d + a;  // lanes of at most 510
    return (sum | (((sum >> 8) & 0x00010001u) * 0xFF)) & kEvenLanes;
}
inline uint32_t addSat32(uint32_t d, uint32_t a) {
    return addSatLanes(d & kEvenLanes, a & kEvenLanes) | (addSatLanes((d >> 8) & kEvenLanes, (a >> 8) & kEvenLanes) << 8);
}
// Per byte max(D - A, 0) = 255 - min((255 - D) + A, 255).
inline uint32_t subSat32(uint32_t d, uint32_t a) { return ~addSat32(~d, a); }

}  // namespace sprbank
