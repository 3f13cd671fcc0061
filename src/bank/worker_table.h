// Worker tables indexed by format key, generated from the format each key
// names: one instantiation per key that a family's rule accepts, a null
// worker elsewhere.
#pragma once

#include "bank/format_key.h"
#include "bank/line_grammar.h"

#include <array>
#include <cstddef>
#include <utility>

namespace sprbank {

// A family's rule: whether it has a worker for banks of `key`, whose colours
// are `source` (only keys that name colours are asked).
using AcceptsRule = bool (*)(FormatKey key, Source source);

// Builds a table of kFormatKeyCount workers: Make::template worker<F>() for
// every key that `accepts` takes, F reading the key's lines and colours;
// Make::none elsewhere.
template <class Make, AcceptsRule accepts, size_t... Keys>
constexpr auto makeWorkerTable(std::index_sequence<Keys...>) {
    using Worker = decltype(Make::none);
    auto pick = []<size_t K>() -> Worker {
        constexpr FormatKey key = FormatKey::ofValue(K);
        if constexpr (key.source().has_value() && accepts(key, *key.source()))
            return Make::template worker<Format<key.lines(), *key.source()>>();
        else
            return Make::none;
    };
    return std::array<Worker, sizeof...(Keys)>{pick.template operator()<Keys>()...};
}

template <class Make, AcceptsRule accepts>
constexpr auto makeWorkerTable() {
    return makeWorkerTable<Make, accepts>(std::make_index_sequence<kFormatKeyCount>{});
}

}  // namespace sprbank
