// PNG reading and writing through libpng's simplified interface.
#include "support/png_image.h"

#include <gtest/gtest.h>
#include <png.h>

namespace sprtest {

sprbank::Image loadPng(const std::string &path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    sprbank::Image image;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        ADD_FAILURE() << path << ": " << png.message;
        return image;
    }
    png.format = PNG_FORMAT_RGBA;
    image = sprbank::Image(png.width, png.height);
    if (png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) == 0) {
        ADD_FAILURE() << path << ": " << png.message;
        return {};
    }
    return image;
}

void savePng(const std::string &path, const sprbank::Image &image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr) == 0)
        ADD_FAILURE() << path << ": " << png.message;
}

std::string dataFile(const std::string &name) { return std::string(SPRBANK_TEST_DATA) + "/" + name; }

}  // namespace sprtest
