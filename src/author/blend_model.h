// What each run kind does to one channel of the destination, reduced to what
// the encoder compares: for a stored value Q and any destination value D the
// drawn channel lies within weight * Q + (1 - alpha) * D + [lo, hi], in the
// channel's own units. The reference composite is alpha * S + (1 - alpha) * D,
// so the worst error of Q is |weight * Q - (alpha * S - mid)| + half.
#pragma once

#include "author/target_colour.h"

#include <cmath>
#include <cstdint>

namespace sprbank {

struct Effect {
    float weight = 0;   // share of the stored value in the drawn one (0: none stored)
    float lo = 0, hi = 0;
    uint32_t limit = 0; // largest stored value allowed

    float mid() const { return (lo + hi) / 2; }
    float half() const { return (hi - lo) / 2; }
};

inline float alphaOf(uint32_t alpha8) { return static_cast<float>(alpha8) / 255.0f; }

// Destination kept as is (skip) or replaced by Q (copy).
Effect skipEffect(const Channel &c, uint32_t alpha8);
Effect copyEffect(const Channel &c, uint32_t alpha8);
// Blend with 5-bit alpha a: P + Att(a, D) on 16-bit channels (limit keeps the
// sum in range), (D * (32 - a) + P * a) >> 5 on bytes.
Effect blendEffect(const Channel &c, uint32_t alpha8, uint32_t a);
// Shade with a level byte: Att(l, D) on 16-bit channels, (D * (31 - l)) >> 5
// on bytes. Halving: every channel halved, rounded down.
Effect shadeEffect(const Channel &c, uint32_t alpha8, uint32_t level);
Effect halvingEffect(const Channel &c, uint32_t alpha8);

// Worst error of stored value q for an effect, the target being alpha * S.
inline float effectError(const Effect &e, float q, float target) {
    return std::fabs(e.weight * q - (target - e.mid())) + e.half();
}

// The stored value with the least worst error, and that error.
inline uint32_t bestStored(const Effect &e, float target) {
    if (e.weight <= 0) return 0;
    const float q = std::nearbyint((target - e.mid()) / e.weight);
    return q <= 0 ? 0 : q >= static_cast<float>(e.limit) ? e.limit : static_cast<uint32_t>(q);
}

}  // namespace sprbank
