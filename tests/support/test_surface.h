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

// A width x height buffer of pixelSize-byte pixels, all inside the clip rectangle.
inline SurfaceShape wholeShape(uint32_t width, uint32_t height, uint32_t pixelSize) {
    return {width, height, pixelSize, 0, static_cast<int32_t>(height), 0, static_cast<int32_t>(width)};
}

// A random buffer size up to maxSide on each side and a random clip rectangle
// inside it: mostly proper sub-rectangles, sometimes the whole buffer or empty.
SurfaceShape randomShape(Random &rng, uint32_t pixelSize, uint32_t maxSide = 48);

class TestSurface {
public:
    // Pixels in each guard band, before and after the buffer.
    static constexpr uint32_t kGuardPixels = 64;

    // Buffer and guard bands filled with random bytes drawn from seed.
    TestSurface(const SurfaceShape &shape, uint32_t seed);
    // Every pixel of the buffer `value`, the guard bands random.
    static TestSurface filledWith(const SurfaceShape &shape, uint32_t value);

    // The descriptor the drawing calls take; pixels points at row 0, column 0.
    // Copies of a TestSurface hold their own pixels and hand out their own view.
    SprSurface view();
    const SurfaceShape &shape() const { return shape_; }

    uint32_t pixel(uint32_t row, uint32_t col) const;
    void setPixel(uint32_t row, uint32_t col, uint32_t value);
    // Sets every pixel of the buffer (guard bands kept).
    void fill(uint32_t value);
    // The pixels of the buffer that do not hold value.
    size_t countOtherThan(uint32_t value) const;

    // Equality over the whole storage, guard bands included.
    friend ::testing::AssertionResult sameContents(const TestSurface &expected, const TestSurface &actual);

private:
    uint32_t load(size_t index) const;  // index counts pixels from the start of the storage
    std::string where(size_t index) const;

    SurfaceShape shape_;
    std::vector<uint8_t> bytes_;
};

::testing::AssertionResult sameContents(const TestSurface &expected, const TestSurface &actual);

// Runs draw(SprSurface &) on a surface of one pixel of pixelSize bytes that
// holds destination, and returns that pixel afterwards; the guard bands
// around it must stay as they were.
template <class Draw>
uint32_t drawOnOnePixel(uint32_t pixelSize, uint32_t destination, Draw &&draw) {
    const TestSurface before = TestSurface::filledWith(wholeShape(1, 1, pixelSize), destination);
    TestSurface after = before;
    SprSurface s = after.view();
    draw(s);
    const uint32_t drawn = after.pixel(0, 0);
    after.setPixel(0, 0, before.pixel(0, 0));
    EXPECT_TRUE(sameContents(before, after)) << "written outside the one pixel";
    return drawn;
}

}  // namespace sprtest
