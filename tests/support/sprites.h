// Small hand-made sprites for the tests that check known values.
#pragma once

#include <sprbank/bank_writer.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace sprtest {

// Runs with their data; a run's length is the number of pixels given.
inline sprbank::Run skip(uint32_t n) { return {sprbank::RunKind::Skip, n, 0, {}, {}}; }
inline sprbank::Run copy(std::vector<uint32_t> pixels) {
    const auto n = static_cast<uint32_t>(pixels.size());
    return {sprbank::RunKind::Copy, n, 0, std::move(pixels), {}};
}
inline sprbank::Run blend(std::vector<uint8_t> alphas, std::vector<uint32_t> pixels) {
    const auto n = static_cast<uint32_t>(pixels.size());
    return {sprbank::RunKind::Blend, n, 0, std::move(pixels), std::move(alphas)};
}
inline sprbank::Run shade(uint32_t n, uint8_t level = 0) { return {sprbank::RunKind::Shade, n, level, {}, {}}; }

// A width x height sprite of one copy run per line, pixel (row, column)
// holding colour(row, column): an index or a colour of the bank's format.
template <class Colour>
sprbank::SpriteDesc copySprite(uint16_t width, uint16_t height, int16_t hotX, int16_t hotY, Colour colour) {
    sprbank::SpriteDesc s;
    s.width = width;
    s.height = height;
    s.hotX = hotX;
    s.hotY = hotY;
    for (uint32_t r = 0; r < height; ++r) {
        sprbank::Run run{sprbank::RunKind::Copy, width, 0, {}, {}};
        for (uint32_t c = 0; c < width; ++c) run.pixels.push_back(colour(r, c));
        s.lines.push_back({run});
    }
    return s;
}

}  // namespace sprtest
