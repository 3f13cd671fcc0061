// Files in and out: whole files as bytes or text, PNG images as RGBA (from
// the authoring library).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sprbank/files/file.h"
#include "sprbank/files/png.h"

namespace tool {

// Each throws sprbank::FileError naming the file and the system's reason
// when it cannot be read or written ("x.png: cannot open (No such file or
// directory)"): unusable input, exit status 2.
std::vector<uint8_t> readFile(const std::string &path);
void writeFile(const std::string &path, const std::vector<uint8_t> &bytes);
std::string readText(const std::string &path);
void writeText(const std::string &path, const std::string &text);

using sprbank::checkPixels;
using sprbank::kDefaultMaxPixels;
using sprbank::pixelsAbove;
using sprbank::readPng;
using sprbank::writePng;

}  // namespace tool
