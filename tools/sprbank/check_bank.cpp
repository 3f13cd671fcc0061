// Bank checking before any command trusts a bank: the library's check, with
// the group sizes the bank reader infers for SPW banks, as one message.
#include "check_bank.h"

#include <sprbank.h>
#include <sprbank/bank_reader.h>
#include <sprbank/validate.h>

namespace tool {

std::optional<std::string> checkBank(std::span<const uint8_t> bank) {
    const SprCheck report = sprbank::checkBank(bank);
    if (report.code == SPR_CHECK_OK) return std::nullopt;
    return "invalid bank at byte " + std::to_string(report.offset) + ": " + report.message + " (" +
           sprbank::checkCodeName(report.code) + ")";
}

}  // namespace tool
