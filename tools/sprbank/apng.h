// Animated PNG: frames of one size written as an APNG (acTL, fcTL and fdAT
// chunks beside the ordinary ones), which viewers without animation support
// show as its first frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sprbank/image.h"

namespace tool {

// Frames as 8-bit RGB (their alpha is not kept), each shown for
// delayNum / delayDen seconds, played `plays` times (0: for ever).
// InputError when the file cannot be written.
void writeApng(const std::string &path, const std::vector<sprbank::Image> &frames, uint16_t delayNum,
               uint16_t delayDen, uint32_t plays = 0);

}  // namespace tool
