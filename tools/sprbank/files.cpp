// File and PNG input and output through C streams, so that failures carry
// errno's reason; PNG through libpng's simplified interface.
#include "files.h"

#include "errors.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tool {
namespace {

struct Closer {
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

std::string reason() { return std::strerror(errno); }

File open(const std::string &path, const char *mode) {
    errno = 0;
    File f(std::fopen(path.c_str(), mode));
    if (!f) throw InputError(path + ": cannot " + (mode[0] == 'r' ? "open" : "write") + " (" + reason() + ")");
    return f;
}

// Closes a file written to, reporting what the last writes or the close hit.
void finish(File f, const std::string &path) {
    const bool failed = std::ferror(f.get()) != 0;
    const int err = errno;
    if (std::fclose(f.release()) != 0 || failed) {
        if (failed) errno = err;
        throw InputError(path + ": cannot write (" + reason() + ")");
    }
}

std::vector<uint8_t> readAll(const std::string &path) {
    const File f = open(path, "rb");
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    if (std::ferror(f.get())) throw InputError(path + ": cannot read (" + reason() + ")");
    return bytes;
}

void writeAll(const std::string &path, const void *data, size_t size) {
    File f = open(path, "wb");
    std::fwrite(data, 1, size, f.get());
    finish(std::move(f), path);
}

}  // namespace

std::vector<uint8_t> readFile(const std::string &path) { return readAll(path); }

void writeFile(const std::string &path, const std::vector<uint8_t> &bytes) {
    writeAll(path, bytes.data(), bytes.size());
}

std::string readText(const std::string &path) {
    const std::vector<uint8_t> bytes = readAll(path);
    return {bytes.begin(), bytes.end()};
}

void writeText(const std::string &path, const std::string &text) { writeAll(path, text.data(), text.size()); }

sprbank::Image readPng(const std::string &path) {
    const File f = open(path, "rb");
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_stdio(&png, f.get()) == 0)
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
    File f = open(path, "wb");
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_stdio(&png, f.get(), 0, image.rgba.data(), 0, nullptr) == 0)
        throw InputError(path + ": cannot write PNG (" + png.message + ")");
    finish(std::move(f), path);
}

}  // namespace tool
