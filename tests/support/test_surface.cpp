// Guard-fenced test destinations and their comparison.
#include "support/test_surface.h"

#include <iomanip>
#include <sstream>

namespace sprtest {

namespace {

// The bounds are 64-bit so that unsigned buffer sizes and signed clip edges can be passed alike.
// The callers count on hi being included: a lower bound of clipTop + 1 may equal bufHeight.
int32_t uniform(Random &rng, int64_t lo, int64_t hi) { return static_cast<int32_t>(rng.between(lo, hi)); }

}  // namespace

// maxSide must be at least 1. The number of draws depends on the case chosen, so adding or
// reordering a draw changes the shapes that later calls get from the same seed.
SurfaceShape randomShape(Random &rng, uint32_t pixelSize, uint32_t maxSide) {
    SurfaceShape s;
    s.pixelSize = pixelSize;
    s.bufWidth = static_cast<uint32_t>(uniform(rng, 1, maxSide));
    s.bufHeight = static_cast<uint32_t>(uniform(rng, 1, maxSide));
    // Of the ten values, 0 takes the whole buffer, 1 an empty rectangle, and the other eight a
    // rectangle of at least one pixel.
    const int choice = uniform(rng, 0, 9);
    if (choice == 0) {  // the whole buffer
        s.clipTop = s.clipLeft = 0;
        s.clipBottom = static_cast<int32_t>(s.bufHeight);
        s.clipRight = static_cast<int32_t>(s.bufWidth);
    } else if (choice == 1) {  // empty, in one direction or the other
        s.clipTop = uniform(rng, 0, s.bufHeight);
        s.clipLeft = uniform(rng, 0, s.bufWidth);
        s.clipBottom = uniform(rng, 0, 1) == 0 ? s.clipTop : static_cast<int32_t>(s.bufHeight);
        // Tests the edges and not the draw above: a clipTop equal to bufHeight leaves no rows
        // whichever way that draw went. With rows empty the columns may be anything; otherwise the
        // columns have to be the empty direction.
        s.clipRight = s.clipBottom == s.clipTop ? uniform(rng, s.clipLeft, s.bufWidth) : s.clipLeft;
    } else {
        // Stopping one short of the size leaves room for a row below clipTop; a buffer of height 1
        // gives rows 0..1.
        s.clipTop = uniform(rng, 0, s.bufHeight - 1);
        s.clipBottom = uniform(rng, s.clipTop + 1, s.bufHeight);
        s.clipLeft = uniform(rng, 0, s.bufWidth - 1);
        s.clipRight = uniform(rng, s.clipLeft + 1, s.bufWidth);
    }
    return s;
}

// One block holds guard band, buffer and guard band: 10 x 5 pixels of 2 bytes take (50 + 2 * 64) *
// 2 = 356 bytes. The same shape and seed give the same bytes.
TestSurface::TestSurface(const SurfaceShape &shape, uint32_t seed)
    : shape_(shape),
      bytes_((size_t{shape.bufWidth} * shape.bufHeight + 2 * size_t{kGuardPixels}) * shape.pixelSize) {
    Random rng(seed);
    for (uint8_t &b : bytes_) b = static_cast<uint8_t>(rng.bits());
}

// The fixed seed gives surfaces of one shape equal guard bands, so sameContents can compare two
// that were made separately.
TestSurface TestSurface::filledWith(const SurfaceShape &shape, uint32_t value) {
    TestSurface t(shape, 0);
    t.fill(value);
    return t;
}

// The pitch counts pixels, not bytes. The view points into bytes_, so it must not outlive this
// surface.
SprSurface TestSurface::view() {
    SprSurface s{};
    s.pixels = bytes_.data() + size_t{kGuardPixels} * shape_.pixelSize;
    s.pitch = shape_.bufWidth;
    s.clipTop = shape_.clipTop;
    s.clipBottom = shape_.clipBottom;
    s.clipLeft = shape_.clipLeft;
    s.clipRight = shape_.clipRight;
    return s;
}

// Puts the lowest byte first whatever the host's byte order; a 2-byte pixel leaves the upper 16
// bits zero.
uint32_t TestSurface::load(size_t index) const {
    const uint8_t *p = bytes_.data() + index * shape_.pixelSize;
    uint32_t v = 0;
    for (uint32_t k = 0; k < shape_.pixelSize; ++k) v |= static_cast<uint32_t>(p[k]) << (8 * k);
    return v;
}

uint32_t TestSurface::pixel(uint32_t row, uint32_t col) const {
    return load(kGuardPixels + size_t{row} * shape_.bufWidth + col);
}

// Bytes of value beyond pixelSize are dropped: 0x12345 is stored as 0x2345 in a 2-byte pixel.
void TestSurface::setPixel(uint32_t row, uint32_t col, uint32_t value) {
    uint8_t *p = bytes_.data() + (kGuardPixels + size_t{row} * shape_.bufWidth + col) * shape_.pixelSize;
    for (uint32_t k = 0; k < shape_.pixelSize; ++k) p[k] = static_cast<uint8_t>(value >> (8 * k));
}

void TestSurface::fill(uint32_t value) {
    for (uint32_t r = 0; r < shape_.bufHeight; ++r)
        for (uint32_t c = 0; c < shape_.bufWidth; ++c) setPixel(r, c, value);
}

// Compares all 32 bits, so value has to fit the pixel size; otherwise every pixel counts as
// different.
size_t TestSurface::countOtherThan(uint32_t value) const {
    size_t n = 0;
    for (uint32_t r = 0; r < shape_.bufHeight; ++r)
        for (uint32_t c = 0; c < shape_.bufWidth; ++c) n += pixel(r, c) != value;
    return n;
}

// Takes a storage index as load does. In a buffer 10 wide and 5 high, 63 is one pixel before row
// 0, 87 is row 2, column 3, and 114 is pixel 0 of the band after.
std::string TestSurface::where(size_t index) const {
    std::ostringstream out;
    const size_t bufPixels = size_t{shape_.bufWidth} * shape_.bufHeight;
    if (index < kGuardPixels) {
        out << "guard band before the buffer, " << (kGuardPixels - index) << " pixel(s) before row 0";
    } else if (index >= kGuardPixels + bufPixels) {
        out << "guard band after the buffer, pixel " << (index - kGuardPixels - bufPixels);
    } else {
        const size_t i = index - kGuardPixels;
        const size_t row = i / shape_.bufWidth, col = i % shape_.bufWidth;
        const bool inClip = static_cast<int64_t>(row) >= shape_.clipTop && static_cast<int64_t>(row) < shape_.clipBottom &&
                            static_cast<int64_t>(col) >= shape_.clipLeft && static_cast<int64_t>(col) < shape_.clipRight;
        out << "row " << row << ", column " << col << (inClip ? " (inside" : " (outside") << " the clip rectangle)";
    }
    return out.str();
}

::testing::AssertionResult sameContents(const TestSurface &expected, const TestSurface &actual) {
    const SurfaceShape &e = expected.shape_, &a = actual.shape_;
    // The loop below indexes both storages by the size of expected, so the shapes must agree
    // first. Clip rectangles may differ; the message shows that of expected.
    if (e.bufWidth != a.bufWidth || e.bufHeight != a.bufHeight || e.pixelSize != a.pixelSize)
        return ::testing::AssertionFailure() << "surfaces of different shapes";
    const size_t pixels = expected.bytes_.size() / e.pixelSize;
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < pixels; ++i) {
        if (expected.load(i) != actual.load(i)) {
            if (differing == 0) first = i;
            ++differing;
        }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    const int digits = static_cast<int>(2 * e.pixelSize);
    return ::testing::AssertionFailure()
           << differing << " pixel(s) differ; first at " << expected.where(first) << ": expected 0x" << std::hex
           << std::setw(digits) << std::setfill('0') << expected.load(first) << ", actual 0x" << std::setw(digits)
           << actual.load(first) << " (buffer " << std::dec << e.bufWidth << "x" << e.bufHeight << ", clip rows "
           << e.clipTop << ".." << e.clipBottom << ", columns " << e.clipLeft << ".." << e.clipRight << ")";
}

}  // namespace sprtest
