// Every export of the library on one bank that passed the check, with random
// positions, clip rectangles, zoom sizes and arguments, into guard-fenced
// surfaces: the common core of the fuzz target and of the in-suite check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sprtest {

// Draws the bank with every family in every display mode (rounds calls per
// family and mode), runs the collision tests and queries, and runs the
// palette operations, MOD_SPROFF and CONV_SPR32_64 on copies of it, which
// must pass the check again afterwards. The bank is copied into a block of
// exactly size bytes, so that a sanitizer sees any read past its end.
// memberCounts are those the bank was checked with (SPW banks). Returns an
// empty string when all went well, else what went wrong first (a pixel
// outside the clip rectangle or a guard byte changed, a changed bank that no
// longer passes).
std::string exerciseBank(const uint8_t *bank, size_t size, const std::vector<uint32_t> &memberCounts,
                         uint64_t seed, int rounds);

}  // namespace sprtest
