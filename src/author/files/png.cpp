// PNG input and output: headers read first through libpng's full interface
// with its limits set, pixels through its simplified interface, files on
// streams opened here so that failing to open or write says why.
#include "sprbank/files/png.h"

#include "stream.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace sprbank {
namespace {

// libpng's limits while a header is read: the largest sprite or frame each
// way, and ancillary chunks (text, profiles) of bounded size and number.
constexpr uint32_t kPngMaxSide = 0xFFFF;
constexpr png_alloc_size_t kPngChunkBytes = 8u << 20;
constexpr png_uint_32 kPngChunks = 1000;

// libpng's last error and warning (which says why a header is invalid),
// copied: it writes some of them in buffers of its own stack frames.
struct PngMessage {
    char text[128] = "";
    void keep(const char *message) { std::snprintf(text, sizeof text, "%s", message); }
    bool given() const { return text[0] != '\0'; }
};

struct PngInput {
    const uint8_t *data;
    size_t size, at;
    PngMessage error, warning;
};

void readInput(png_structp png, png_bytep out, size_t bytes) {
    auto *in = static_cast<PngInput *>(png_get_io_ptr(png));
    if (in->size - in->at < bytes) png_error(png, "the file ends early");
    std::memcpy(out, in->data + in->at, bytes);
    in->at += bytes;
}

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    static_cast<PngInput *>(png_get_error_ptr(png))->error.keep(message);
    std::longjmp(png_jmpbuf(png), 1);
}

void onWarning(png_structp png, png_const_charp message) {
    static_cast<PngInput *>(png_get_error_ptr(png))->warning.keep(message);
}

// Whether every chunk up to IEND lies inside the file: libpng makes room for
// a chunk's data as its header says before reading it, so a chunk that says
// it is larger than the file would cost memory the file does not hold.
bool chunksInside(std::span<const uint8_t> png) {
    // Every chunk whose length and type are there counts, its CRC cut off or not.
    constexpr size_t kSignature = 8, kHeader = 8, kFraming = 12;  // length and type; and CRC
    for (size_t at = kSignature; at <= png.size() && png.size() - at >= kHeader;) {
        const uint32_t length = uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 |
                                png[at + 3];
        if (png.size() - at < kFraming || png.size() - at - kFraming < length) return false;
        if (std::memcmp(png.data() + at + 4, "IEND", 4) == 0) break;
        at += kFraming + length;
    }
    return true;
}

// The size a PNG's header gives, read with the limits above; false when
// libpng refuses the header (in->error says why). Nothing with a destructor
// lives in this frame, so libpng's jump back out of an error leaves none
// behind.
bool readPngHeader(PngInput *in, png_uint_32 *width, png_uint_32 *height) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, in, onError, onWarning);
    if (!png) {
        in->error.keep("no memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (!in->error.given()) in->error.keep("no memory");
        return false;
    }
    png_set_user_limits(png, kPngMaxSide, kPngMaxSide);
    png_set_chunk_malloc_max(png, kPngChunkBytes);
    png_set_chunk_cache_max(png, kPngChunks);
    png_set_read_fn(png, in, readInput);
    png_read_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

std::string pixelsAbove(uint64_t pixels, uint64_t maxPixels) {
    return std::to_string(pixels) + " pixels, above the limit of " + std::to_string(maxPixels) + " (--max-pixels)";
}

void checkPixels(const std::string &what, uint64_t width, uint64_t height, uint64_t maxPixels) {
    if (width * height <= maxPixels) return;
    throw FileError(what + " is " + std::to_string(width) + "x" + std::to_string(height) + ", " +
                    pixelsAbove(width * height, maxPixels));
}

Image decodePng(std::span<const uint8_t> bytes, const std::string &name, uint64_t maxPixels) {
    if (!chunksInside(bytes)) throw FileError(name + ": not a readable PNG (a chunk runs past the end of the file)");
    PngInput in{bytes.data(), bytes.size(), 0, {}, {}};
    png_uint_32 width = 0, height = 0;
    if (!readPngHeader(&in, &width, &height))
        throw FileError(name + ": not a readable PNG (" + in.error.text +
                        (in.warning.given() ? std::string(": ") + in.warning.text : "") + ")");
    if (width == 0 || height == 0 || width > kPngMaxSide || height > kPngMaxSide)
        throw FileError(name + ": image size outside 1..65535");
    checkPixels(name + ": the image", width, height, maxPixels);

    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0)
        throw FileError(name + ": not a readable PNG (" + png.message + ")");
    png.format = PNG_FORMAT_RGBA;
    if (png.width != width || png.height != height) {
        png_image_free(&png);
        throw FileError(name + ": not a readable PNG (its size reads differently twice)");
    }
    Image image(png.width, png.height);
    if (png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) == 0)
        throw FileError(name + ": " + png.message);
    return image;
}

Image readPng(const std::string &path, uint64_t maxPixels) {
    return decodePng(readFileBytes(path), path, maxPixels);
}

namespace {

png_image rgbaImage(const Image &image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGBA;
    return png;
}

}  // namespace

void writePng(const std::string &path, const Image &image) {
    detail::Stream f = detail::openStream(path, "wb");
    png_image png = rgbaImage(image);
    if (png_image_write_to_stdio(&png, f.get(), 0, image.rgba.data(), 0, nullptr) == 0)
        throw FileError(path + ": cannot write PNG (" + png.message + ")");
    detail::finishStream(std::move(f), path);
}

std::vector<uint8_t> encodePng(const Image &image) {
    png_image png = rgbaImage(image);
    png_alloc_size_t size = 0;
    if (png_image_write_get_memory_size(png, size, 0, image.rgba.data(), 0, nullptr) == 0)
        throw FileError(std::string("cannot encode PNG (") + png.message + ")");
    std::vector<uint8_t> bytes(size);
    png = rgbaImage(image);
    if (png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgba.data(), 0, nullptr) == 0)
        throw FileError(std::string("cannot encode PNG (") + png.message + ")");
    bytes.resize(size);
    return bytes;
}

}  // namespace sprbank
