// Test images: PNG files of tests/data read into RGBA images, and images
// written as PNG files for the tool to read.
#pragma once

#include <string>

#include "sprbank/image.h"

namespace sprtest {

// Reads a PNG as 8-bit RGBA with straight alpha; fails the test when it cannot.
sprbank::Image loadPng(const std::string &path);

// Writes an 8-bit RGBA PNG; fails the test when it cannot.
void savePng(const std::string &path, const sprbank::Image &image);

// The path of a file in tests/data.
std::string dataFile(const std::string &name);

}  // namespace sprtest
