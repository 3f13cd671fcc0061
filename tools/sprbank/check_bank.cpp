// Bank checking before any command trusts a bank: the library's validator,
// with the group sizes the bank reader infers for SPW banks.
#include "check_bank.h"

#include <sprbank.h>
#include <sprbank/bank_reader.h>
#include <sprbank/validate.h>

#include <vector>

namespace tool {

std::optional<std::string> checkBank(std::span<const uint8_t> bank) {
    SprCheck report = sprbank::validateBank(bank);
    if (report.code == SPR_CHECK_SPW_UNCHECKED) {
        // SPW banks store no group sizes: check each group table as far as
        // the reader takes it to reach.
        std::vector<uint32_t> members;
        try {
            const sprbank::BankReader reader(bank);
            for (uint32_t g = 0; g < reader.info().count; ++g) members.push_back(reader.groupSize(g));
        } catch (const sprbank::BankError &e) {
            return e.what();
        }
        report = sprbank::validateSpwBank(bank, members);
    }
    if (report.code == SPR_CHECK_OK) return std::nullopt;
    return "invalid bank at byte " + std::to_string(report.offset) + ": " + report.message + " (" +
           sprbank::checkCodeName(report.code) + ")";
}

}  // namespace tool
