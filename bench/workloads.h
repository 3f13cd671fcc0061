// The comparison workloads (workload_banks.h) as Google Benchmark runs them:
// the rate each benchmark reports and the names the table is built from.
#pragma once

#include "workload_banks.h"

#include <benchmark/benchmark.h>

#include <string>

namespace workloads {

// Megapixels of drawn rectangle per second, eight sprites a run.
inline void reportRate(benchmark::State &state, const Workload &w) {
    const double pixels = double(w.width) * w.height * kSpritesPerIteration;
    state.counters["MP/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// Benchmark names: "<workload>/<library>[/<bank format>]".
inline std::string name(const char *workload, const char *library, const std::string &format = {}) {
    std::string n = std::string(workload) + "/" + library;
    if (!format.empty()) n += "/" + format;
    return n;
}

}  // namespace workloads
