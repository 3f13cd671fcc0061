// Fuzz target: every bank that passes the check is given to every export in
// every display mode, at positions, clip rectangles, zoom sizes, arguments
// and options of the calls with options (every effect, mirrored, at any size,
// refused ones too) drawn from the input's seed, into guard-fenced surfaces. Any
// change outside a clip rectangle, or a changed bank that no longer passes,
// aborts; the sanitizers catch reads outside the bank.
#include "fuzz_input.h"
#include "support/exercise.h"

#include <sprbank.h>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const sprfuzz::FuzzInput in = sprfuzz::parseFuzzInput(data, size);
    if (SprBank_ValidateSpw(in.bank, in.size, in.memberCounts.data(), static_cast<uint32_t>(in.memberCounts.size()),
                            nullptr) != SPR_CHECK_OK)
        return 0;
    const std::string error = sprtest::exerciseBank(in.bank, in.size, in.memberCounts, in.seed, 2);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    return 0;
}
