// Channel layouts of the three targets and the conversions between 8-bit
// channels, target channels and packed pixel values.
#pragma once

#include "sprbank/image_encoder.h"

#include <array>
#include <cstdint>

namespace sprbank {

// How a target channel is attenuated by the blend and shade runs: the 16-bit
// tables treat red and blue alike and split green over both bytes; 4-byte
// targets work on whole bytes.
enum class ChannelKind : uint8_t { Floor5, Green565, Green555, Byte };
inline constexpr size_t kChannelKinds = 4;

struct Channel {
    ChannelKind kind;
    uint8_t bits;
    uint8_t shift;
    uint32_t max() const { return (1u << bits) - 1; }
};

// Channels in the order red, green, blue.
using ChannelLayout = std::array<Channel, 3>;

constexpr ChannelLayout channelLayoutOf(Target target) {
    switch (target) {
    case Target::Rgb565:
        return {{{ChannelKind::Floor5, 5, 11}, {ChannelKind::Green565, 6, 5}, {ChannelKind::Floor5, 5, 0}}};
    case Target::Rgb555:
        return {{{ChannelKind::Floor5, 5, 10}, {ChannelKind::Green555, 5, 5}, {ChannelKind::Floor5, 5, 0}}};
    case Target::Bgra32: break;
    }
    return {{{ChannelKind::Byte, 8, 16}, {ChannelKind::Byte, 8, 8}, {ChannelKind::Byte, 8, 0}}};
}

constexpr bool isWide(Target target) { return target == Target::Bgra32; }

using Channels = std::array<uint32_t, 3>;

inline uint32_t pack(const ChannelLayout &layout, const Channels &c) {
    return (c[0] << layout[0].shift) | (c[1] << layout[1].shift) | (c[2] << layout[2].shift);
}

inline Channels unpack(const ChannelLayout &layout, uint32_t v) {
    Channels c{};
    for (size_t i = 0; i < 3; ++i) c[i] = (v >> layout[i].shift) & layout[i].max();
    return c;
}

// A target channel widened to 8 bits by repeating its top bits, so that
// dropping the low bits again gives the channel back.
constexpr uint32_t widen(uint32_t c, uint32_t bits) {
    return bits >= 8 ? c : (c << (8 - bits)) | (c >> (2 * bits - 8));
}

// An 8-bit value rounded to a target channel.
constexpr uint32_t narrow(uint32_t v8, uint32_t bits) {
    const uint32_t max = (1u << bits) - 1;
    return (v8 * max + 127) / 255;
}

}  // namespace sprbank
