// PNG images in and out as RGBA, through libpng.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sprbank/files/file.h"
#include "sprbank/files/input_limits.h"
#include "sprbank/image.h"

namespace sprbank {

// PNG of any colour type, read as 8-bit RGBA with straight alpha. Its header
// is read first with libpng's limits set (at most 65535 pixels each way,
// bounded ancillary chunks; no chunk larger than the file), and an image of
// more than `maxPixels` pixels is refused before any room is made for it.
// Throws FileError naming the file (or `name`) and saying why.
Image readPng(const std::string &path, uint64_t maxPixels = kDefaultMaxPixels);
Image decodePng(std::span<const uint8_t> png, const std::string &name, uint64_t maxPixels = kDefaultMaxPixels);
// 8-bit RGBA PNG, to a file or to bytes; FileError when it cannot be written.
void writePng(const std::string &path, const Image &image);
std::vector<uint8_t> encodePng(const Image &image);

// "N pixels, above the limit of M (--max-pixels)"; and the FileError for an
// image or frame of width x height pixels above maxPixels: "<what> is WxH, N
// pixels, above ...".
std::string pixelsAbove(uint64_t pixels, uint64_t maxPixels);
void checkPixels(const std::string &what, uint64_t width, uint64_t height, uint64_t maxPixels);

}  // namespace sprbank
