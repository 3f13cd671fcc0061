// A pool of std::threads taking job numbers from a shared counter; the
// first thread also redraws the progress bar.
#include "parallel.h"

#include "progress.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tool {

// Spreads the jobs of one pass over worker threads: each claims the next number from an atomic
// counter until count is reached, so no job runs twice. A throwing job doesn't stop the others;
// the first exception is kept under a lock and rethrown after all threads have joined.
sprbank::ForEach parallelForEach(unsigned threads) {
    const unsigned cores = threads ? threads : std::max(1u, std::thread::hardware_concurrency());
    // Behind a shared pointer so that copies of the returned function go on counting the same
    // passes.
    auto pass = std::make_shared<int>(0);
    return [cores, pass](size_t count, const std::function<void(size_t)> &job) {
        ++*pass;
        Progress bar("encoding, pass " + std::to_string(*pass) + " of 2", count);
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
                if (drawer) bar.show(finished);
            }
        };
        std::vector<std::thread> pool;
        // Starts at 1 because the calling thread works too: 3 jobs on 8 cores start 2 threads.
        for (unsigned t = 1; t < std::min<size_t>(cores, count); ++t) pool.emplace_back(work, false);
        work(true);
        for (std::thread &t : pool) t.join();
        if (failure) std::rethrow_exception(failure);
    };
}

}  // namespace tool
