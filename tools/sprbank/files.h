// Files in and out: whole files as bytes, PNG images as RGBA.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sprbank/image.h"

namespace tool {

// Both throw InputError naming the file when it cannot be read or written.
std::vector<uint8_t> readFile(const std::string &path);
void writeFile(const std::string &path, const std::vector<uint8_t> &bytes);

// PNG of any colour type, read as 8-bit RGBA with straight alpha.
sprbank::Image readPng(const std::string &path);
// 8-bit RGBA PNG.
void writePng(const std::string &path, const sprbank::Image &image);

}  // namespace tool
