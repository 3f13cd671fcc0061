// Guard-fenced destinations for drawing tests: a random-filled pixel buffer
// with guard bands before and after it, a clip rectangle inside it, and a
// comparison that names the first differing pixel.
#pragma once

#include "support/random.h"

#include <sprbank.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sprtest {

// A buffer of bufWidth x bufHeight pixels of pixelSize (2 or 4) bytes, rows
// bufWidth pixels apart, and a clip rectangle inside it (bottom, right
// exclusive; it may be empty).
struct SurfaceShape {
    uint32_t bufWidth = 1, bufHeight = 1, pixelSize = 2;
    int32_t clipTop = 0, clipBottom = 1, clipLeft = 0, clipRight = 1;
};

// A random buffer size up to maxSide on each side and a random clip rectangle
// inside it: mostly proper sub-rectangles, sometimes the whole buffer or empty.
SurfaceShape randomShape(Random &rng, uint32_t pixelSize, uint32_t maxSide = 48);

class TestSurface {
public:
    // Pixels in each guard band, before and after the buffer.
    static constexpr uint32_t kGuardPixels = 64;

    // Buffer and guard bands filled with random bytes drawn from seed.
    TestSurface(const SurfaceShape &shape, uint32_t seed);

    // The descriptor the drawing calls take; pixels points at row 0, column 0.
    // Copies of a TestSurface hold their own pixels and hand out their own view.
    SprSurface view();
    const SurfaceShape &shape() const { return shape_; }

    uint32_t pixel(uint32_t row, uint32_t col) const;
    void setPixel(uint32_t row, uint32_t col, uint32_t value);
    // Sets every pixel of the buffer (guard bands kept).
    void fill(uint32_t value);

    // Equality over the whole storage, guard bands included.
    friend ::testing::AssertionResult sameContents(const TestSurface &expected, const TestSurface &actual);

private:
    uint32_t load(size_t index) const;  // index counts pixels from the start of the storage
    std::string where(size_t index) const;

    SurfaceShape shape_;
    std::vector<uint8_t> bytes_;
};

::testing::AssertionResult sameContents(const TestSurface &expected, const TestSurface &actual);

}  // namespace sprtest
