// Colour channels placed by the display configuration's shifts and losses:
// palette conversion and re-tinting, and the 5-5-5 to 5-6-5 pixel widening.
#pragma once

#include "core/state.h"

#include <algorithm>
#include <cstdint>

namespace sprbank {

// Shift counts come from the host's configuration unchecked; only their low
// five bits count, so no count can make a shift undefined.
inline uint32_t shiftLeft(uint32_t v, uint32_t n) { return v << (n & 31); }
inline uint32_t shiftRight(uint32_t v, uint32_t n) { return v >> (n & 31); }

// The display's 16-bit colour of 8-bit blue, green and red; the blue part is
// formed in 8 bits.
inline uint16_t packBgr(const LibraryState &st, uint32_t blue, uint32_t green, uint32_t red) {
    const uint32_t b = shiftLeft(shiftRight(blue, st.blueLoss), st.blueShift) & 0xFF;
    const uint32_t g = shiftLeft(shiftRight(green, st.greenLoss), st.greenShift);
    const uint32_t r = shiftLeft(shiftRight(red, st.redLoss), st.redShift);
    return static_cast<uint16_t>(b | g | r);
}

// A 5-5-5 colour in the display's layout. Red takes the six bits from bit 10
// up (bit 15 included); each channel is widened by 3 - loss bits in 8 bits.
inline uint16_t from555(const LibraryState &st, uint32_t w) {
    const auto widen = [](uint32_t v, uint32_t loss) { return shiftLeft(v, 3 - loss) & 0xFF; };
    const uint32_t b = widen(w & 0x1F, st.blueLoss);
    const uint32_t g = widen((w >> 5) & 0x1F, st.greenLoss);
    const uint32_t r = widen((w >> 10) & 0x3F, st.redLoss);
    return static_cast<uint16_t>(shiftLeft(b, st.blueShift) | shiftLeft(g, st.greenShift) | shiftLeft(r, st.redShift));
}

// Re-tinting: a colour keeps its brightness V, its largest 5-bit channel, and
// takes the tint's ratios, each channel tint * V / (largest tint + 1). Green is
// read and written at its five high bits, redShift - greenShift; blue is
// written unshifted (bit 0 in both 16-bit layouts).
class Tint {
public:
    Tint(const LibraryState &st, uint32_t red, uint32_t green, uint32_t blue)
        : red_(red), green_(green), blue_(blue), divisor_(std::max({red, green, blue}) + 1),
          blueShift_(st.blueShift), greenAt_(static_cast<uint32_t>(st.redShift - st.greenShift)),
          redShift_(st.redShift) {}

    uint16_t apply(uint32_t c) const {
        const uint32_t v = std::max({shiftRight(c, blueShift_) & 31, shiftRight(c, greenAt_) & 31,
                                     shiftRight(c, redShift_) & 31});
        return static_cast<uint16_t>(blue_ * v / divisor_ | shiftLeft(green_ * v / divisor_, greenAt_) |
                                     shiftLeft(red_ * v / divisor_, redShift_));
    }

private:
    uint32_t red_, green_, blue_, divisor_;
    uint32_t blueShift_, greenAt_, redShift_;
};

// A 5-5-5 pixel as 5-6-5: green and red move up a bit, the new lowest green
// bit is 0 and bit 15 falls off.
inline uint16_t widen555To565(uint32_t p) { return static_cast<uint16_t>((p & 0x001F) | ((p & 0xFFE0) << 1)); }

}  // namespace sprbank
