// PNG input and output through libpng's simplified interface.
#include "sprbank/files/png.h"

#include <png.h>

namespace sprbank {

Image readPng(const std::string &path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0)
        throw FileError(path + ": not a readable PNG (" + png.message + ")");
    png.format = PNG_FORMAT_RGBA;
    if (png.width == 0 || png.height == 0 || png.width > 0xFFFF || png.height > 0xFFFF) {
        png_image_free(&png);
        throw FileError(path + ": image size outside 1..65535");
    }
    Image image(png.width, png.height);
    if (png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) == 0)
        throw FileError(path + ": " + png.message);
    return image;
}

void writePng(const std::string &path, const Image &image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr) == 0)
        throw FileError(path + ": cannot write PNG (" + png.message + ")");
}

}  // namespace sprbank
