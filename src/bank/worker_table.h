// Worker tables indexed by format key, generated from the format each key
// names: one instantiation per key that a family's rule accepts, a null
// worker elsewhere.
#pragma once

#include "bank/format_key.h"
#include "bank/line_grammar.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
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

// For families whose choice is not the format key alone: the key a family
// indexes its table with, from the low ten flag bits; none when the family
// has no worker for such flags.
using KeyRule = std::optional<FormatKey> (*)(uint32_t flags);

// No encoding flag and indices without a palette: a key that names no
// colours, so no table has a worker for it.
inline constexpr uint32_t kNoWorkerKey = 0;
static_assert(!FormatKey::ofValue(kNoWorkerKey).source().has_value());

// The rule's keys for every value of the low ten flag bits, so that a call
// finds its worker with two table reads, as by the format key.
template <KeyRule rule>
inline constexpr std::array<uint8_t, kKeyFlags + 1> kKeysByFlags = [] {
    std::array<uint8_t, kKeyFlags + 1> t{};
    for (uint32_t flags = 0; flags <= kKeyFlags; ++flags) {
        const std::optional<FormatKey> key = rule(flags);
        t[flags] = static_cast<uint8_t>(key ? key->value() : kNoWorkerKey);
    }
    return t;
}();

}  // namespace sprbank
