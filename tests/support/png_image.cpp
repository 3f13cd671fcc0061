// PNG reading through libpng's simplified interface.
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

std::string dataFile(const std::string &name) { return std::string(SPRBANK_TEST_DATA) + "/" + name; }

}  // namespace sprtest
