// Whole files in and out as bytes, with the system's reason when that fails.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace sprbank {

// A file that cannot be read, written or used; what() names it and says why
// ("x.png: cannot open (No such file or directory)").
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Both throw FileError when the file cannot be opened, read or written.
std::vector<uint8_t> readFileBytes(const std::string &path);
void writeFileBytes(const std::string &path, std::span<const uint8_t> bytes);

}  // namespace sprbank
