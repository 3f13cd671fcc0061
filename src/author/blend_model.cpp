// The per-channel effect ranges of blend, shade and halving runs, tabulated
// once per channel kind from the drawing arithmetic itself.
#include "author/blend_model.h"

#include "core/att_channel.h"
#include "core/pixel_formulas.h"

#include <algorithm>
#include <array>
#include <vector>

namespace sprbank {
namespace {

// Op indices 0 to 31 are the attenuation levels and index 32 is the halving shade, so every table
// below has 33 rows, one per op.
constexpr uint32_t kLevels = 32;
constexpr uint32_t kHalving = kLevels;  // op index of the halving shade
constexpr uint32_t kOps = kLevels + 1;

// Drawn value of channel d under op (attenuation level, or halving).
uint32_t drawn(ChannelKind kind, uint32_t op, uint32_t d) {
    if (op == kHalving) return d >> 1;
    // An op of 32 has returned above, so op is at most 31 and this unsigned subtraction can't
    // wrap.
    const uint32_t keep = 31 - op;
    switch (kind) {
    case ChannelKind::Floor5: return attFloor(d, keep);
    case ChannelKind::Green565:
    case ChannelKind::Green555: return attGreen(d, keep);
    case ChannelKind::Byte: break;
    }
    // Only Byte channels get here; the mask keeps the one channel of shade32's result that this
    // table describes.
    return shade32(d, op) & 0xFF;
}

// Ranges for one channel kind. A row holds 256 entries, one per source alpha, so op and alpha8
// must stay below 33 and 256. Halving stores no value and therefore has no entry in limit.
struct Table {
    std::vector<float> lo, hi;    // [op * 256 + alpha8]
    std::array<uint32_t, kLevels> limit{};
};

Table buildTable(const Channel &c) {
    Table t;
    t.lo.assign(kOps * 256, 0);
    t.hi.assign(kOps * 256, 0);
    const uint32_t max = c.max();
    std::vector<uint32_t> out(max + 1);
    for (uint32_t op = 0; op < kOps; ++op) {
        uint32_t most = 0;
        // The assignment inside max also fills out[], which the alpha loop then reads 256 times
        // without running the drawing arithmetic again.
        for (uint32_t d = 0; d <= max; ++d) most = std::max(most, out[d] = drawn(c.kind, op, d));
        // Headroom left above the brightest attenuated destination: if a 5-bit channel still
        // reaches 20 at this level, a stored value of up to 11 can be added without passing 31.
        if (op < kLevels) t.limit[op] = max - most;
        for (uint32_t a8 = 0; a8 < 256; ++a8) {
            const float keep = 1.0f - alphaOf(a8);
            float lo = 1e9f, hi = -1e9f;
            for (uint32_t d = 0; d <= max; ++d) {
                // What the drawn value has beyond the share of D that the ideal composite keeps.
                // Halving a 5-bit channel at alpha8 255 has keep 0, so the range runs from 0 to 31
                // >> 1 = 15.
                const float v = static_cast<float>(out[d]) - keep * static_cast<float>(d);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            t.lo[op * 256 + a8] = lo;
            t.hi[op * 256 + a8] = hi;
        }
    }
    return t;
}

const Table &tableOf(const Channel &c) {
    // Built once, on first use. The entries must stand in the order of the ChannelKind values,
    // because the kind itself is the index.
    static const std::array<Table, kChannelKinds> tables = [] {
        return std::array<Table, kChannelKinds>{buildTable({ChannelKind::Floor5, 5, 0}),
                                                buildTable({ChannelKind::Green565, 6, 0}),
                                                buildTable({ChannelKind::Green555, 5, 0}),
                                                buildTable({ChannelKind::Byte, 8, 0})};
    }();
    return tables[static_cast<size_t>(c.kind)];
}

Effect tabulated(const Channel &c, uint32_t alpha8, uint32_t op, float weight, uint32_t limit) {
    const Table &t = tableOf(c);
    return {weight, t.lo[op * 256 + alpha8], t.hi[op * 256 + alpha8], limit};
}

}  // namespace

// Skipping draws D; taking away (1 - alpha) * D leaves alpha * D, which runs from 0 to alpha *
// max.
Effect skipEffect(const Channel &c, uint32_t alpha8) {
    return {0, 0, alphaOf(alpha8) * static_cast<float>(c.max()), 0};
}

// Copying draws Q alone, so the missing (1 - alpha) * D makes the range negative or zero.
Effect copyEffect(const Channel &c, uint32_t alpha8) {
    return {1, -(1 - alphaOf(alpha8)) * static_cast<float>(c.max()), 0, c.max()};
}

// The level a must be below 32, since it indexes limit directly on 16-bit channels.
Effect blendEffect(const Channel &c, uint32_t alpha8, uint32_t a) {
    if (c.kind != ChannelKind::Byte) return tabulated(c, alpha8, a, 1, tableOf(c).limit[a]);
    // Per byte (D * (32 - a) + P * a) >> 5: D keeps (32 - a) / 32 and the
    // shift rounds down by up to 31/32.
    const float weight = static_cast<float>(a) / 32;
    // D's real share less its ideal one is alpha - a / 32, scaled here to the brightest D. With
    // alpha8 255 and a 16 this is 0.5 * 255 = 127.5, giving a range from -31/32 to 127.5. A
    // negative spread moves to the lower bound instead.
    const float spread = (alphaOf(alpha8) - weight) * 255;
    return {weight, std::min(0.0f, spread) - 31.0f / 32, std::max(0.0f, spread), 255};
}

Effect shadeEffect(const Channel &c, uint32_t alpha8, uint32_t level) { return tabulated(c, alpha8, level, 0, 0); }

Effect halvingEffect(const Channel &c, uint32_t alpha8) { return tabulated(c, alpha8, kHalving, 0, 0); }

}  // namespace sprbank
