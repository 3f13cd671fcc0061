// Files in and out: whole files as bytes, PNG images as RGBA.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "input_limits.h"
#include "sprbank/image.h"

namespace tool {

// Both throw InputError naming the file when it cannot be read or written.
std::vector<uint8_t> readFile(const std::string &path);
void writeFile(const std::string &path, const std::vector<uint8_t> &bytes);

// PNG of any colour type, read as 8-bit RGBA with straight alpha. Its header
// is read first with libpng's limits set (at most 65535 pixels each way,
// bounded ancillary chunks), and an image of more than `maxPixels` pixels is
// refused before any room is made for it. InputError names the file (or
// `name`) and says why.
sprbank::Image readPng(const std::string &path, uint64_t maxPixels = kDefaultMaxPixels);
sprbank::Image decodePng(std::span<const uint8_t> png, const std::string &name, uint64_t maxPixels = kDefaultMaxPixels);
// 8-bit RGBA PNG, to a file or to bytes.
void writePng(const std::string &path, const sprbank::Image &image);
std::vector<uint8_t> encodePng(const sprbank::Image &image);

// "N pixels, above the limit of M (--max-pixels)", and the InputError for an
// image or frame of width x height pixels above maxPixels: "<what> is WxH, N
// pixels, above ...".
std::string pixelsAbove(uint64_t pixels, uint64_t maxPixels);
void checkPixels(const std::string &what, uint64_t width, uint64_t height, uint64_t maxPixels);

}  // namespace tool
