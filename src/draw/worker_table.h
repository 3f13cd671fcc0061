// Worker tables indexed by format key, generated from the format each key
// names: one instantiation per key that has a worker, a null worker elsewhere.
#pragma once

#include "bank/bank_view.h"
#include "draw/line_cursor.h"

#include <array>
#include <cstddef>
#include <utility>

namespace sprbank {

// The encoding and colour source a format key names, if it names a drawable one.
struct KeyFormat {
    bool exists;
    Encoding encoding;
    Source source;
};

constexpr KeyFormat keyFormat(uint32_t key) {
    const uint32_t part = key / 12, rest = key % 12;
    if (part < 2) return {false, Encoding::Simple, Source::Palette2};
    const Encoding e = part == 2 ? Encoding::Simple : part == 3 ? Encoding::Levels : Encoding::Halving;
    switch (rest) {
    case 2: return {true, e, Source::Palette2};
    case 3: return {true, e, Source::Palette4};
    case 4: return {true, e, Source::Colour16};
    case 8: return {true, e, Source::Colour32};
    default: return {false, e, Source::Palette2};
    }
}

// Sources a 16-bit or a 4-byte target can draw.
constexpr bool drawsOn16(Source s) { return s != Source::Colour32; }
constexpr bool drawsOn32(Source s) { return s == Source::Palette4 || s == Source::Colour32; }

// Builds a table of kFormatKeyCount workers: Make::template worker<Format>()
// for every key whose format `accepts` takes, Make::none elsewhere.
template <class Make, bool (*accepts)(Source), size_t... Keys>
constexpr auto makeWorkerTable(std::index_sequence<Keys...>) {
    using Worker = decltype(Make::none);
    auto pick = []<size_t K>() -> Worker {
        constexpr KeyFormat f = keyFormat(K);
        if constexpr (f.exists && accepts(f.source)) return Make::template worker<Format<f.encoding, f.source>>();
        else return Make::none;
    };
    return std::array<Worker, sizeof...(Keys)>{pick.template operator()<Keys>()...};
}

template <class Make, bool (*accepts)(Source)>
constexpr auto makeWorkerTable() {
    return makeWorkerTable<Make, accepts>(std::make_index_sequence<kFormatKeyCount>{});
}

}  // namespace sprbank
