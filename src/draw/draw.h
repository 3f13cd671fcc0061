// Drawing a found sprite at its own size through a call's rows: the walker
// for the bank's lines, chosen once per call. Every family that draws at a
// sprite's own size comes here, so each line format has one walker.
#pragma once

#include "bank/format_key.h"
#include "bank/line_grammar.h"
#include "draw/colour_source.h"
#include "draw/run_writer.h"

#include <sprbank.h>

#include <array>
#include <cstdint>
#include <optional>

namespace sprbank {

// The banks plain drawing serves on target depth T: the three encodings, in
// colours the depth draws; the format as the key names it.
template <class T>
constexpr std::optional<BankFormat> plainFormatOf(FormatKey key) {
    const std::optional<Source> source = key.source();
    if (!key.namesEncoding() || !source || !(kOn16<T> ? drawsOn16(*source) : drawsOn32(*source))) return std::nullopt;
    return BankFormat{key.lines(), *source};
}

// plainFormatOf for every value of the key's flag bits, indexed as
// kFormatKeys is, so that a drawing call finds its format in one read.
template <class T>
inline constexpr auto kPlainFormats = [] {
    std::array<std::optional<BankFormat>, kFormatKeys.size()> t{};
    for (uint32_t i = 0; i < t.size(); ++i) t[i] = plainFormatOf<T>(FormatKey::ofFlags(i << 1));
    return t;
}();

template <class T>
constexpr std::optional<BankFormat> plainFormat(uint32_t flags) {
    return kPlainFormats<T>[(flags & kKeyFlags) >> 1];
}

// Places the sprite of `record` by its hot spot at (x, y), mirrored by the
// SPR_MIRROR_X and SPR_MIRROR_Y bits of `mirror`, clips it and draws its
// runs through `rows`. The format must be one plainFormat accepts.
void drawAtOwnSize(const RunRows<Target16> &rows, BankFormat format, const uint8_t *record, const SprSurface &s,
                   int32_t x, int32_t y, uint32_t mirror);
void drawAtOwnSize(const RunRows<Target32> &rows, BankFormat format, const uint8_t *record, const SprSurface &s,
                   int32_t x, int32_t y, uint32_t mirror);

}  // namespace sprbank
