// RGBA images as the authoring tools exchange them: 8 bits per channel,
// straight (not premultiplied) alpha, rows top to bottom without padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sprbank {

struct Image {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes: R, G, B, A

    Image() = default;
    Image(uint32_t w, uint32_t h) : width(w), height(h), rgba(size_t{w} * h * 4, 0) {}

    uint8_t *at(uint32_t x, uint32_t y) { return rgba.data() + (size_t{y} * width + x) * 4; }
    const uint8_t *at(uint32_t x, uint32_t y) const { return rgba.data() + (size_t{y} * width + x) * 4; }
};

// A rectangle of an image, read where it lies: many sprites cut from one
// sheet share its pixels instead of each holding a copy. The image must
// outlive the view.
struct ImageView {
    const Image *image = nullptr;
    uint32_t x = 0, y = 0, width = 0, height = 0;

    ImageView() = default;
    ImageView(const Image &whole) : image(&whole), width(whole.width), height(whole.height) {}  // all of it
    ImageView(const Image &of, uint32_t left, uint32_t top, uint32_t w, uint32_t h)
        : image(&of), x(left), y(top), width(w), height(h) {}

    const uint8_t *at(uint32_t column, uint32_t row) const { return image->at(x + column, y + row); }
};

}  // namespace sprbank
