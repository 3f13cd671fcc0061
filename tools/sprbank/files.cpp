// File and PNG input and output; PNG through libpng's simplified interface.
#include "files.h"

#include "errors.h"

#include <png.h>

#include <fstream>
#include <iterator>

namespace tool {

std::vector<uint8_t> readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputError(path + ": cannot open");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw InputError(path + ": read error");
    return bytes;
}

void writeFile(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw InputError(path + ": cannot write");
}

sprbank::Image readPng(const std::string &path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0)
        throw InputError(path + ": not a readable PNG (" + png.message + ")");
    png.format = PNG_FORMAT_RGBA;
    if (png.width == 0 || png.height == 0 || png.width > 0xFFFF || png.height > 0xFFFF) {
        png_image_free(&png);
        throw InputError(path + ": image size outside 1..65535");
    }
    sprbank::Image image(png.width, png.height);
    if (png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) == 0)
        throw InputError(path + ": " + png.message);
    return image;
}

void writePng(const std::string &path, const sprbank::Image &image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr) == 0)
        throw InputError(path + ": cannot write PNG (" + png.message + ")");
}

}  // namespace tool
