// Bank checking: the header must be there in full (flags, palette area,
// slot count).
#include "check_bank.h"

#include <sprbank.h>

namespace tool {

std::optional<std::string> checkBank(std::span<const uint8_t> bank) {
    if (bank.size() < 4) return "bank of " + std::to_string(bank.size()) + " bytes has no flags word";
    const uint32_t flags = uint32_t{bank[0]} | uint32_t{bank[1]} << 8;
    const size_t palette = ((flags & (SPR_FLAG_PALETTE16 | SPR_FLAG_PALETTE32)) ? 512u : 0u) +
                           ((flags & SPR_FLAG_PALETTE32) ? 512u : 0u);
    if (bank.size() < 8 + palette)
        return "bank of " + std::to_string(bank.size()) + " bytes ends before its slot count";
    return std::nullopt;
}

}  // namespace tool
