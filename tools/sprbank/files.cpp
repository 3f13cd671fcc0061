// Whole files as bytes or text, through the authoring library.
#include "files.h"

namespace tool {

std::vector<uint8_t> readFile(const std::string &path) { return sprbank::readFileBytes(path); }

void writeFile(const std::string &path, const std::vector<uint8_t> &bytes) { sprbank::writeFileBytes(path, bytes); }

std::string readText(const std::string &path) {
    const std::vector<uint8_t> bytes = sprbank::readFileBytes(path);
    return {bytes.begin(), bytes.end()};
}

void writeText(const std::string &path, const std::string &text) {
    sprbank::writeFileBytes(path, {reinterpret_cast<const uint8_t *>(text.data()), text.size()});
}

}  // namespace tool
