// A pool of std::threads taking job numbers from a shared counter; the
// first thread also redraws the progress bar.
#include "parallel.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tool {
namespace {

constexpr size_t kBarFrom = 16;  // fewer jobs than this finish too fast to watch
constexpr int kBarWidth = 40;

void drawBar(int pass, size_t done, size_t total) {
    const int filled = static_cast<int>(kBarWidth * done / total);
    std::fprintf(stderr, "\rencoding, pass %d of 2 [%.*s%*s] %zu/%zu", pass, filled,
                 "########################################", kBarWidth - filled, "", done, total);
    if (done == total) std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace

sprbank::ForEach parallelForEach(unsigned threads) {
    const unsigned cores = threads ? threads : std::max(1u, std::thread::hardware_concurrency());
    const bool bar = isatty(STDERR_FILENO) != 0;
    auto pass = std::make_shared<int>(0);
    return [cores, bar, pass](size_t count, const std::function<void(size_t)> &job) {
        ++*pass;
        const bool show = bar && count >= kBarFrom;
        std::atomic<size_t> next{0}, done{0};
        std::exception_ptr failure;
        std::mutex failureLock;
        const auto work = [&](bool drawer) {
            for (size_t i; (i = next.fetch_add(1)) < count;) {
                try {
                    job(i);
                } catch (...) {
                    const std::lock_guard<std::mutex> lock(failureLock);
                    if (!failure) failure = std::current_exception();
                }
                const size_t finished = done.fetch_add(1) + 1;
                if (drawer && show && finished < count) drawBar(*pass, finished, count);
            }
        };
        std::vector<std::thread> pool;
        for (unsigned t = 1; t < std::min<size_t>(cores, count); ++t) pool.emplace_back(work, false);
        work(true);
        for (std::thread &t : pool) t.join();
        if (show) drawBar(*pass, count, count);
        if (failure) std::rethrow_exception(failure);
    };
}

}  // namespace tool
