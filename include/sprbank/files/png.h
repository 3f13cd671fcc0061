// PNG images in and out as RGBA, through libpng.
#pragma once

#include <stdexcept>
#include <string>

#include "sprbank/image.h"

namespace sprbank {

// A file that cannot be read, written or used; what() names it and says why.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// PNG of any colour type, read as 8-bit RGBA with straight alpha. Throws
// FileError when the file cannot be read or is not 1 to 65535 pixels each way.
Image readPng(const std::string &path);
// 8-bit RGBA PNG; throws FileError when it cannot be written.
void writePng(const std::string &path, const Image &image);

}  // namespace sprbank
