// Test images: PNG files of tests/data read into RGBA images.
#pragma once

#include <string>

#include "sprbank/image.h"

namespace sprtest {

// Reads a PNG as 8-bit RGBA with straight alpha; fails the test when it cannot.
sprbank::Image loadPng(const std::string &path);

// The path of a file in tests/data.
std::string dataFile(const std::string &name);

}  // namespace sprtest
