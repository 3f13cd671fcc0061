// Tables of walkers by bank format, one instantiation per line format: banks
// of indices into 2-byte and 4-byte palettes read their lines alike, so they
// share their walker, and so do all the families.
#pragma once

#include "bank/line_grammar.h"
#include "draw/colour_source.h"
#include "draw/draw.h"

#include <array>
#include <cstddef>
#include <utility>

namespace sprbank {

// The source whose lines read like those of s.
constexpr Source lineSource(Source s) { return s == Source::Palette2 ? Source::Palette4 : s; }

inline constexpr size_t kEncodings = 3, kSources = 4;

// Make::template walker<F>() for every encoding and every source the depth
// T draws (F reading its lines), null elsewhere; indexed by [encoding][source].
template <class T, class Make>
constexpr auto makeWalkerTable() {
    using Walk = decltype(Make::template walker<Format<LineEncoding::Simple, Source::Palette4>>());
    std::array<std::array<Walk, kSources>, kEncodings> table{};
    auto fill = [&]<size_t I>() {
        constexpr auto lines = static_cast<LineEncoding>(I / kSources);
        constexpr auto source = static_cast<Source>(I % kSources);
        if constexpr (kOn16<T> ? drawsOn16(source) : drawsOn32(source))
            table[I / kSources][I % kSources] = Make::template walker<Format<lines, lineSource(source)>>();
    };
    [&]<size_t... I>(std::index_sequence<I...>) { (fill.template operator()<I>(), ...); }(
        std::make_index_sequence<kEncodings * kSources>{});
    return table;
}

template <class Table>
constexpr auto walkerOf(const Table &table, BankFormat f) {
    return table[static_cast<size_t>(f.lines)][static_cast<size_t>(f.source)];
}

}  // namespace sprbank
