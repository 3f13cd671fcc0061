// The bar: "\r<what> [#####     ] done/total", redrawn when it grows.
#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace tool {
namespace {
// Draws a one-line text bar on stderr, overwriting it in place and skipping redraws that would
// look the same.
constexpr int kWidth = 40;
}

Progress::Progress(std::string what, size_t total)
    : what_(std::move(what)), total_(total), shown_(total >= kFrom && isatty(STDERR_FILENO) != 0) {}

Progress::~Progress() {
    if (!shown_) return;
    show(total_);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void Progress::show(size_t done) {
    done_ = done;
    if (!shown_) return;
    // 5 of 16 steps fill 40 * 5 / 16 = 12 cells; total_ isn't zero here, since shown_ requires
    // kFrom steps.
    const int filled = static_cast<int>(kWidth * done / total_);
    if (filled == last_ && done != total_) return;
    last_ = filled;
    std::fprintf(stderr, "\r%s [%.*s%*s] %zu/%zu", what_.c_str(), filled, "########################################",
                 kWidth - filled, "", done, total_);
    std::fflush(stderr);
}

}  // namespace tool
