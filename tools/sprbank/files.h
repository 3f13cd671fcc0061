// Files in and out: whole files as bytes, PNG images as RGBA (from the
// authoring library).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sprbank/files/png.h"

namespace tool {

// Both throw InputError naming the file when it cannot be read or written.
std::vector<uint8_t> readFile(const std::string &path);
void writeFile(const std::string &path, const std::vector<uint8_t> &bytes);

using sprbank::readPng;
using sprbank::writePng;

}  // namespace tool
