// The comparison workloads W1-W5 timed with a plain clock, for builds without
// Google Benchmark: the WebAssembly build run by Node, and the same program
// built natively to compare with. Each workload and bank format runs in
// repeated timed rounds of at least `--min-time` seconds; the best round
// counts, since other work on the machine only ever slows one down. Prints
// one line per row: workload, bank format, megapixels of drawn rectangle per
// second. `--all` adds W6, whose painted sprites the encoder takes seconds
// to make banks of under Node; `--filter TEXT` keeps the rows whose
// "workload/keyN" contains TEXT.
#include "workload_banks.h"

#include <sprbank.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace workloads;

constexpr Api kLinked{&SprDll_Init, &AFF_SPR, &AFF_SPRTRS50, &AFF_SPRZOOM, &SPR_CONVPAL16};

double rate(const Workload &w, uint32_t key, double minTime, int rounds) {
    Scene scene(kLinked, w, bankOf(w, key));
    int drawn = 0;
    const auto run = [&](long iterations) {
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < iterations; ++i) drawn += scene.drawAll();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Grow the round until it lasts minTime, then time the rounds.
    long iterations = 1;
    for (double t = run(1); t < minTime; t = run(iterations))
        iterations = t <= 0 ? iterations * 10 : static_cast<long>(static_cast<double>(iterations) * minTime * 1.2 / t) + 1;
    double best = 0;
    for (int r = 0; r < rounds; ++r) best = std::max(best, scene.megapixels() * static_cast<double>(iterations) / run(iterations));
    if (drawn == 0) std::fprintf(stderr, "%s key %u: nothing drawn\n", w.name, key);
    return best;
}

}  // namespace

int main(int argc, char **argv) {
    double minTime = 0.2;
    int rounds = 5;
    bool all = false;
    const char *filter = "";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--all") == 0) all = true;
        else if (i + 1 < argc && std::strcmp(argv[i], "--min-time") == 0) minTime = std::atof(argv[++i]);
        else if (i + 1 < argc && std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[++i]);
        else if (i + 1 < argc && std::strcmp(argv[i], "--filter") == 0) filter = argv[++i];
    }
    for (const Workload &w : kWorkloads) {
        if (w.art == Art::Painted && !all) continue;
        for (uint32_t key : w.keys) {
            char row[64];
            std::snprintf(row, sizeof row, "%s/key%u", w.name, key);
            if (std::strstr(row, filter) != nullptr) std::printf("%s key%u %.0f\n", w.name, key, rate(w, key, minTime, rounds));
        }
    }
    return 0;
}
