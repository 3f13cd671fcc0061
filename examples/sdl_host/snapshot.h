// Frames as 8-bit RGB pictures: taken from any display's pixels, written to
// and read from PNG files, and summed so that two frames can be compared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display.h"

namespace host {

struct Snapshot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // rows top to bottom, R, G, B per pixel

    const uint8_t *at(int x, int y) const { return rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3; }
};

// The display's pixels (rows pitchBytes apart) widened to 8 bits per channel
// the way SDL widens them; the fourth byte of 4-byte pixels is ignored.
Snapshot snapshotOf(const Display &display, const void *pixels, int pitchBytes, int width, int height);

// FNV-1a over the RGB bytes: equal frames of one display give equal sums,
// whether they come from a buffer, a window or a PNG file.
uint32_t checksum(const Snapshot &shot);

// Both throw std::runtime_error naming the file.
void writePng(const std::string &path, const Snapshot &shot);
Snapshot readPng(const std::string &path);

}  // namespace host
