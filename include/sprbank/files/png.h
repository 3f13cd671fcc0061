// PNG images in and out as RGBA, through libpng.
#pragma once

#include <string>

#include "sprbank/files/file.h"
#include "sprbank/image.h"

namespace sprbank {

// PNG of any colour type, read as 8-bit RGBA with straight alpha. Throws
// FileError when the file cannot be read or is not 1 to 65535 pixels each way.
Image readPng(const std::string &path);
// 8-bit RGBA PNG; throws FileError when it cannot be written.
void writePng(const std::string &path, const Image &image);

}  // namespace sprbank
