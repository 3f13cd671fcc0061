// Fuzz target: the bank check on arbitrary bytes, taken whole as a bank and
// as a fuzz input (head and bank). Each bank is copied into a block of
// exactly its size, so that any read past its end is seen. The report must
// agree with the result and hold a proper message.
#include "fuzz_input.h"

#include <sprbank.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void check(const uint8_t *bytes, size_t size, const uint32_t *counts, uint32_t groups) {
    const std::unique_ptr<uint8_t[]> bank(new uint8_t[size]);
    if (size != 0) std::memcpy(bank.get(), bytes, size);
    SprCheck report;
    std::memset(&report, 0xAB, sizeof report);
    const int32_t code = SprBank_ValidateSpw(bank.get(), size, counts, groups, &report);
    const bool proper = code == report.code && code >= SPR_CHECK_OK && code <= SPR_CHECK_BAD_SIZE &&
                        std::memchr(report.message, 0, sizeof report.message) != nullptr &&
                        report.message[0] != '\0' &&
                        code == SprBank_ValidateSpw(bank.get(), size, counts, groups, nullptr);
    if (!proper) {
        std::fprintf(stderr, "improper check report: result %d, report code %d\n", code, report.code);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    check(data, size, nullptr, 0);
    const sprfuzz::FuzzInput in = sprfuzz::parseFuzzInput(data, size);
    check(in.bank, in.size, in.memberCounts.data(), static_cast<uint32_t>(in.memberCounts.size()));
    return 0;
}
