// Files in and out: whole files as bytes or text, PNG images as RGBA.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sprbank/image.h"

namespace tool {

// Each throws InputError naming the file and the system's reason when it
// cannot be read or written ("x.png: cannot open (No such file or directory)").
std::vector<uint8_t> readFile(const std::string &path);
void writeFile(const std::string &path, const std::vector<uint8_t> &bytes);
std::string readText(const std::string &path);
void writeText(const std::string &path, const std::string &text);

// PNG of any colour type, read as 8-bit RGBA with straight alpha.
sprbank::Image readPng(const std::string &path);
// 8-bit RGBA PNG.
void writePng(const std::string &path, const sprbank::Image &image);

}  // namespace tool
