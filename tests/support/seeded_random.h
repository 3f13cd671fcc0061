// The generator a random test starts from: its seed is printed with every
// failure while it lives, with the way to run the test again on it, and the
// environment variable SPRBANK_TEST_SEED (decimal, or hexadecimal with 0x)
// replaces the seed of every such generator when set.
#pragma once

#include "support/random.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace sprtest {

inline constexpr const char *kSeedVariable = "SPRBANK_TEST_SEED";

// seed, or the value of SPRBANK_TEST_SEED when that is set.
uint64_t testSeed(uint64_t seed);

class SeededRandom : public Random {
public:
    explicit SeededRandom(uint64_t seed, const char *file = __builtin_FILE(), int line = __builtin_LINE());

private:
    ::testing::ScopedTrace trace_;
};

}  // namespace sprtest
