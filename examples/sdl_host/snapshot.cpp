// Snapshots through SDL's pixel conversion and libpng's simplified interface.
#include "snapshot.h"

#include <png.h>

#include <stdexcept>

namespace host {

Snapshot snapshotOf(const Display &display, const void *pixels, int pitchBytes, int width, int height) {
    Snapshot shot;
    shot.width = width;
    shot.height = height;
    // Rows are packed at width * 3 bytes without padding, the layout that Snapshot::at and the
    // libpng calls here, with their stride of 0, rely on.
    shot.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    if (SDL_ConvertPixels(width, height, display.sdlFormat(), pixels, pitchBytes, SDL_PIXELFORMAT_RGB24,
                          shot.rgb.data(), width * 3) != 0)
        throw std::runtime_error(std::string("converting the frame: ") + SDL_GetError());
    return shot;
}

// Only the bytes are summed, not width and height, so a 2x3 and a 3x2 picture with the same bytes
// agree. The unsigned product wraps modulo 2^32.
uint32_t checksum(const Snapshot &shot) {
    uint32_t h = 2166136261u;
    for (uint8_t b : shot.rgb) h = (h ^ b) * 16777619u;
    return h;
}

void writePng(const std::string &path, const Snapshot &shot) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(shot.width);
    png.height = static_cast<png_uint_32>(shot.height);
    png.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&png, path.c_str(), 0, shot.rgb.data(), 0, nullptr) == 0)
        throw std::runtime_error(path + ": cannot write PNG (" + png.message + ")");
}

Snapshot readPng(const std::string &path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0)
        throw std::runtime_error(path + ": not a readable PNG (" + png.message + ")");
    // The format is set between the two read calls: the first fills in the header, and both
    // PNG_IMAGE_SIZE and the conversion in the second go by this field, so files of other colour
    // types arrive as RGB too.
    png.format = PNG_FORMAT_RGB;
    Snapshot shot;
    shot.width = static_cast<int>(png.width);
    shot.height = static_cast<int>(png.height);
    shot.rgb.resize(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, shot.rgb.data(), 0, nullptr) == 0)
        throw std::runtime_error(path + ": " + png.message);
    return shot;
}

}  // namespace host
