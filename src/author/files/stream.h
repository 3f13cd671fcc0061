// C streams that close themselves, opened and finished with errno's reason in
// every failure: what file.cpp and png.cpp share.
#pragma once

#include "sprbank/files/file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace sprbank::detail {

struct Closer {
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using Stream = std::unique_ptr<std::FILE, Closer>;

inline std::string reason() { return std::strerror(errno); }

// mode "rb" or "wb"; FileError "cannot open" or "cannot write" with the reason.
inline Stream openStream(const std::string &path, const char *mode) {
    errno = 0;
    Stream f(std::fopen(path.c_str(), mode));
    if (!f) throw FileError(path + ": cannot " + (mode[0] == 'r' ? "open" : "write") + " (" + reason() + ")");
    return f;
}

// Closes a stream written to, reporting what the last writes or the close hit.
inline void finishStream(Stream f, const std::string &path) {
    const bool failed = std::ferror(f.get()) != 0;
    const int err = errno;
    if (std::fclose(f.release()) != 0 || failed) {
        if (failed) errno = err;
        throw FileError(path + ": cannot write (" + reason() + ")");
    }
}

}  // namespace sprbank::detail
