// The check `sprbank validate` runs, and every command before it trusts a bank.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tool {

// What is wrong with the bank, or nothing.
std::optional<std::string> checkBank(std::span<const uint8_t> bank);

}  // namespace tool
