// Test images: PNG files of tests/data read into RGBA images, and images
// written as PNG files for the tool to read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sprbank/image.h"

namespace sprtest {

// Reads a PNG as 8-bit RGBA with straight alpha; fails the test when it cannot.
sprbank::Image loadPng(const std::string &path);

// Writes an 8-bit RGBA PNG; fails the test when it cannot.
void savePng(const std::string &path, const sprbank::Image &image);

// The path of a file in tests/data.
std::string dataFile(const std::string &name);

// The bytes of a greyscale PNG (colour type 0) of the given size and bit
// depth whose first `rows` rows are 0 and whose image data ends after them:
// a whole image when rows == height, else a header that promises more than
// follows, as small as a file can be however large it says it is.
std::vector<uint8_t> greyPng(uint32_t width, uint32_t height, uint32_t bitDepth, uint32_t rows);

}  // namespace sprtest
