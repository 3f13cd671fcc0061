// C++ conveniences over SprBank_Validate: check a bank held in any contiguous
// container, and name a check code for messages and logs.
#pragma once

#include <sprbank.h>

#include <cstdint>
#include <span>

namespace sprbank {

// Checks a bank; see SprBank_Validate for what is checked and what passing
// guarantees. An SPW bank answers SPR_CHECK_SPW_UNCHECKED here.
inline SprCheck validateBank(std::span<const uint8_t> bank) {
    SprCheck report{};
    SprBank_Validate(bank.data(), bank.size(), &report);
    return report;
}

// Checks a bank with the number of members of each group (SPW banks; the
// counts are ignored for other banks).
inline SprCheck validateSpwBank(std::span<const uint8_t> bank, std::span<const uint32_t> memberCounts) {
    SprCheck report{};
    SprBank_ValidateSpw(bank.data(), bank.size(), memberCounts.data(), static_cast<uint32_t>(memberCounts.size()),
                        &report);
    return report;
}

// The name of a check code ("SPR_CHECK_ALPHA"), or "SPR_CHECK_?" for an unknown one.
inline const char *checkCodeName(int32_t code) {
    static constexpr const char *kNames[] = {
        "SPR_CHECK_OK",           "SPR_CHECK_NO_BANK",        "SPR_CHECK_TRUNCATED",
        "SPR_CHECK_UNKNOWN_FLAGS", "SPR_CHECK_PIXEL_FORMAT",  "SPR_CHECK_PALETTE_FLAGS",
        "SPR_CHECK_ENCODING",     "SPR_CHECK_STORED_ON_SPW",  "SPR_CHECK_SLOT_TABLE",
        "SPR_CHECK_SLOT_OFFSET",  "SPR_CHECK_RECORD_TRUNCATED", "SPR_CHECK_EMPTY_SPRITE",
        "SPR_CHECK_LINE_OFFSET",  "SPR_CHECK_LINE_TRUNCATED", "SPR_CHECK_CONTROL_OFFSET",
        "SPR_CHECK_PIXEL_STREAM", "SPR_CHECK_RUN_PAST_WIDTH", "SPR_CHECK_ALPHA",
        "SPR_CHECK_LEVEL",        "SPR_CHECK_GROUP_TABLE",    "SPR_CHECK_GROUP_COUNT",
        "SPR_CHECK_SPW_UNCHECKED", "SPR_CHECK_SHARED_BYTES",  "SPR_CHECK_TOO_MUCH_WORK",
        "SPR_CHECK_NO_MEMORY",    "SPR_CHECK_BAD_SIZE",
    };
    static_assert(sizeof kNames / sizeof kNames[0] == SPR_CHECK_BAD_SIZE + 1, "one name per check code");
    return code >= 0 && code <= SPR_CHECK_BAD_SIZE ? kNames[code] : "SPR_CHECK_?";
}

}  // namespace sprbank
