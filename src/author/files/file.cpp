// Whole files through C streams, so that failures carry errno's reason.
#include "sprbank/files/file.h"

#include "stream.h"

namespace sprbank {

std::vector<uint8_t> readFileBytes(const std::string &path) {
    const detail::Stream f = detail::openStream(path, "rb");
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    // fread returns 0 both at the end of the file and on an error; only the stream's error flag
    // tells them apart.
    if (std::ferror(f.get())) throw FileError(path + ": cannot read (" + detail::reason() + ")");
    return bytes;
}

void writeFileBytes(const std::string &path, std::span<const uint8_t> bytes) {
    detail::Stream f = detail::openStream(path, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f.get());
    // Ownership of the stream passes on here, so f must not be used afterwards.
    detail::finishStream(std::move(f), path);
}

}  // namespace sprbank
