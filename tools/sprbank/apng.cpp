// APNG by hand: libpng as packaged has no animation chunks, so the file is
// laid out here with zlib for the image data. Every frame covers the whole
// image and replaces what was there (dispose none, blend source).
#include "apng.h"

#include "files.h"

#include <zlib.h>

#include <cstdlib>
#include <stdexcept>

namespace tool {
namespace {

// Lays a whole animation out in one byte vector and hands it to writeFile at the end, so an
// exception on the way leaves no half-written file. The two put helpers append big-endian
// integers, and chunk wraps a payload in its length, type and checksum. imageData filters and
// deflates one frame, and writeApng strings the results together: header, animation control, then
// a control chunk and its pixels for each frame, then the end mark.
void put32(std::vector<uint8_t> &out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void put16(std::vector<uint8_t> &out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// The length counts the payload alone, while the checksum covers the type letters as well. The
// array bound of 5 takes a four-letter literal with its terminator, which is not copied.
void chunk(std::vector<uint8_t> &file, const char (&type)[5], const std::vector<uint8_t> &data) {
    put32(file, static_cast<uint32_t>(data.size()));
    // An offset rather than a pointer, because the inserts below may reallocate the vector.
    const size_t from = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    put32(file, static_cast<uint32_t>(crc32(0, file.data() + from, static_cast<uInt>(file.size() - from))));
}

// Picks whichever neighbour lies nearest to a + b - c. With a = 10, b = 20, c = 15 the estimate is
// 15, so c wins. Ties go to a, then b; a decoder relies on that same order.
uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Rows of RGB, each filtered by whichever of the five filters gives the
// smallest sum of absolute values (the usual choice), then deflated.
std::vector<uint8_t> imageData(const sprbank::Image &image) {
    const size_t stride = size_t{image.width} * 3;
    // previous starts as zeros because the first row is filtered as if a row of zeros lay above
    // it.
    std::vector<uint8_t> raw, previous(stride, 0), row(stride), trial(stride), best(stride);
    raw.reserve((stride + 1) * image.height);
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x)
            for (size_t k = 0; k < 3; ++k) row[3 * x + k] = image.at(x, y)[k];
        uint64_t bestSum = UINT64_MAX;
        uint8_t bestFilter = 0;
        for (uint8_t f = 0; f < 5; ++f) {
            uint64_t sum = 0;
            for (size_t i = 0; i < stride; ++i) {
                // Three bytes back is the same channel of the pixel to the left; at the left edge
                // it counts as 0.
                const int a = i >= 3 ? row[i - 3] : 0, b = previous[i], c = i >= 3 ? previous[i - 3] : 0;
                const int predicted = f == 0 ? 0 : f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : paeth(a, b, c);
                // The difference wraps at 256: 5 predicted as 10 is stored as 251, and adding 10
                // back gives 5.
                trial[i] = static_cast<uint8_t>(row[i] - predicted);
                // Read as signed, so 251 counts as 5 and not as a large value.
                sum += static_cast<uint64_t>(std::abs(static_cast<int8_t>(trial[i])));
            }
            // A tie keeps the lower filter number. The swap leaves old bytes in trial, which the
            // next filter overwrites in full.
            if (sum < bestSum) bestSum = sum, bestFilter = f, best.swap(trial);
        }
        raw.push_back(bestFilter);
        raw.insert(raw.end(), best.begin(), best.end());
        // Prediction works from unfiltered bytes, so the row is kept, not its filtered form.
        previous = row;
    }
    // Starts as the worst-case capacity; compress2 replaces it with the length really used.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(size);
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        throw std::runtime_error("zlib could not compress a frame");
    packed.resize(size);
    return packed;
}

}  // namespace

void writeApng(const std::string &path, const std::vector<sprbank::Image> &frames, uint16_t delayNum,
               uint16_t delayDen, uint32_t plays) {
    if (frames.empty()) throw std::invalid_argument("an animation needs at least one frame");
    const uint32_t w = frames[0].width, h = frames[0].height;
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, data;
    put32(data, w);
    put32(data, h);
    data.insert(data.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, adaptive filters, no interlace
    chunk(file, "IHDR", data);
    data.clear();
    put32(data, static_cast<uint32_t>(frames.size()));
    put32(data, plays);
    chunk(file, "acTL", data);
    // One counter serves both fcTL and fdAT: frame 0 takes 0, frame 1 takes 1 and 2, frame 2 takes
    // 3 and 4. The IDAT of the first frame carries no number.
    uint32_t sequence = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].width != w || frames[i].height != h) throw std::invalid_argument("frames differ in size");
        data.clear();
        put32(data, sequence++);
        put32(data, w);
        put32(data, h);
        put32(data, 0);  // x offset
        put32(data, 0);  // y offset
        put16(data, delayNum);
        put16(data, delayDen);
        data.push_back(0);  // dispose: none
        data.push_back(0);  // blend: source
        chunk(file, "fcTL", data);
        const std::vector<uint8_t> pixels = imageData(frames[i]);
        if (i == 0) {
            chunk(file, "IDAT", pixels);
            continue;
        }
        data.clear();
        put32(data, sequence++);
        data.insert(data.end(), pixels.begin(), pixels.end());
        chunk(file, "fdAT", data);
    }
    chunk(file, "IEND", {});
    writeFile(path, file);
}

}  // namespace tool
