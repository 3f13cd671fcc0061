// The two ways a command fails, by exit status: 1 for a wrong command line,
// 2 for input (an image, a manifest, a bank) that cannot be used.
#pragma once

#include <stdexcept>

namespace tool {

inline constexpr int kUsageError = 1;
inline constexpr int kInputError = 2;

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace tool
