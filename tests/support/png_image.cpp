// PNG reading and writing through libpng's simplified interface, and PNG
// files made byte by byte.
#include "support/png_image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

namespace sprtest {

// Failures are reported without stopping the test: the caller gets a default image and goes on.
sprbank::Image loadPng(const std::string &path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    sprbank::Image image;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        ADD_FAILURE() << path << ": " << png.message;
        return image;
    }
    // The header read filled in the file's own format; setting RGBA here makes libpng convert
    // grey, palette or 16-bit files.
    png.format = PNG_FORMAT_RGBA;
    image = sprbank::Image(png.width, png.height);
    // A row stride of 0 means tightly packed rows, which is how the image was sized.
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

namespace {

// PNG stores its numbers with the highest byte first.
void putBig32(std::vector<uint8_t> &out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length field counts the data alone, while the CRC covers type and data. The start is kept as
// an index because the inserts may move the buffer. The type must have four characters.
void chunk(std::vector<uint8_t> &out, const char *type, const std::vector<uint8_t> &data) {
    putBig32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBig32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

}  // namespace

std::vector<uint8_t> greyPng(uint32_t width, uint32_t height, uint32_t bitDepth, uint32_t rows) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBig32(header, width);
    putBig32(header, height);
    // After the bit depth come colour type, compression, filter and interlace, all 0.
    header.insert(header.end(), {static_cast<uint8_t>(bitDepth), 0, 0, 0, 0});
    chunk(out, "IHDR", header);
    // Each row: filter byte 0, then its pixels.
    const std::vector<uint8_t> raw(size_t{rows} * (1 + (size_t{width} * bitDepth + 7) / 8), 0);
    // On input packed is the room available, and compress replaces it with the size used, hence
    // the resize below. Rows are padded to whole bytes: 10 pixels of 1 bit take 1 + 2 = 3 bytes.
    uLongf packed = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> data(packed);
    EXPECT_EQ(compress(data.data(), &packed, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
    data.resize(packed);
    chunk(out, "IDAT", data);
    chunk(out, "IEND", {});
    return out;
}

}  // namespace sprtest
