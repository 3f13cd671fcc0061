// PNG input and output through libpng's simplified interface, on streams
// opened here so that failing to open or write says why.
#include "sprbank/files/png.h"

#include "stream.h"

#include <png.h>

namespace sprbank {

Image readPng(const std::string &path) {
    const detail::Stream f = detail::openStream(path, "rb");
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_stdio(&png, f.get()) == 0)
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
    detail::Stream f = detail::openStream(path, "wb");
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_stdio(&png, f.get(), 0, image.rgba.data(), 0, nullptr) == 0)
        throw FileError(path + ": cannot write PNG (" + png.message + ")");
    detail::finishStream(std::move(f), path);
}

}  // namespace sprbank
