// The random numbers of the tests, fixtures and fuzz arguments. Every number
// is defined here (SplitMix64 and an exact reduction to a range), so one seed
// gives the same banks, placements and surfaces with every compiler and
// standard library: the standard distributions, std::shuffle and std::hash
// differ between libstdc++, libc++ and mingw, so none of them is used.
#pragma once

#include <concepts>
#include <cstdint>
#include <string_view>

namespace sprtest {

class Random {
public:
    explicit Random(uint64_t seed) : seed_(seed), state_(seed) {}

    // The seed the generator started from.
    uint64_t seed() const { return seed_; }

    // 64 and 32 random bits.
    uint64_t bits64() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    uint32_t bits() { return static_cast<uint32_t>(bits64() >> 32); }

    // Uniform in [0, n), n at least 1: draws below 2^64 mod n are drawn
    // again, so every remainder is equally likely.
    uint64_t below(uint64_t n) {
        const uint64_t redraw = (0 - n) % n;
        for (;;) {
            const uint64_t r = bits64();
            if (r >= redraw) return r % n;
        }
    }

    // Uniform in [lo, hi], both included (lo <= hi), for any integer type.
    template <std::integral T>
    T between(T lo, T hi) {
        const uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);
        const uint64_t r = span == UINT64_MAX ? bits64() : below(span + 1);
        return static_cast<T>(static_cast<uint64_t>(lo) + r);
    }

    // True with probability percent / 100, or 1 / n.
    bool percent(uint32_t percent) { return below(100) < percent; }
    bool oneIn(uint64_t n) { return below(n) == 0; }

private:
    uint64_t seed_, state_;
};

// A seed made from a name (FNV-1a), for tests that run once per named case.
constexpr uint64_t seedOf(std::string_view name) {
    uint64_t h = 0xCBF29CE484222325u;
    for (const char c : name) h = (h ^ static_cast<uint8_t>(c)) * 0x100000001B3u;
    return h;
}

}  // namespace sprtest
