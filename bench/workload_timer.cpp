// The comparison workloads W1-W5 timed with a plain clock, for builds without
// Google Benchmark: the WebAssembly build run by Node, and the same program
// built natively to compare with. Each workload and bank format runs in
// repeated timed rounds of at least `--min-time` seconds; the best round
// counts, since other work on the machine only ever slows one down. Prints
// one line per row: workload, bank format, megapixels of drawn rectangle per
// second.
#define SPRBANK_WORKLOADS_WITHOUT_BENCHMARK
#include "workloads.h"

#include <sprbank.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace workloads;

using Draw = int32_t (*)(const void *bank, SprSurface *s, int32_t x, int32_t y);

int32_t plain(const void *bank, SprSurface *s, int32_t x, int32_t y) { return AFF_SPR(bank, s, x, y, 0); }
int32_t half(const void *bank, SprSurface *s, int32_t x, int32_t y) { return AFF_SPRTRS50(bank, s, x, y, 0); }
int32_t zoomUp(const void *bank, SprSurface *s, int32_t x, int32_t y) { return AFF_SPRZOOM(bank, s, x, y, 512, 512, 0); }
int32_t zoomDown(const void *bank, SprSurface *s, int32_t x, int32_t y) { return AFF_SPRZOOM(bank, s, x, y, 128, 128, 0); }

struct Entry {
    Workload w;
    Draw draw;
    uint32_t key;
};

// The rows of bench/compare's sprbank table.
const Entry kEntries[] = {
    {kW1, plain, 28}, {kW1, plain, 26}, {kW1, plain, 27}, {kW2, plain, 40},  {kW2, plain, 38},
    {kW2, plain, 39}, {kW3, plain, 44}, {kW3, plain, 39}, {kW4, half, 38},   {kW4, half, 39},
    {kW5Up, zoomUp, 39}, {kW5Down, zoomDown, 39},
};

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double rate(const Entry &e, double minTime, int rounds) {
    const SprDisplayConfig cfg =
        e.w.bpp == 4 ? SprDisplayConfig{2, 16, 0, 8, 0, 0, 0} : SprDisplayConfig{0, 11, 3, 5, 2, 0, 3};
    SprDll_Init("PentiumII", &cfg, nullptr);
    const std::vector<uint8_t> bank = bankFor(pictureOf(e.w), e.key, e.w.bpp == 4);
    Frame frame(e.w.bpp);
    SprSurface s{frame.pixels(), kFrameWidth, 0, kFrameHeight, 0, kFrameWidth};
    const auto places = placesFor(e.w.size);
    int32_t sink = 0;
    const auto run = [&](long iterations) {
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < iterations; ++i)
            for (const Place &p : places) sink += e.draw(bank.data(), &s, p.x, p.y);
        return seconds(std::chrono::steady_clock::now() - start);
    };
    // Grow the round until it lasts minTime, then time the rounds.
    long iterations = 1;
    for (double t = run(1); t < minTime; t = run(iterations))
        iterations = t <= 0 ? iterations * 10 : static_cast<long>(static_cast<double>(iterations) * minTime * 1.2 / t) + 1;
    double best = 0;
    for (int r = 0; r < rounds; ++r) {
        const double t = run(iterations);
        best = std::max(best, double(e.w.size) * e.w.size * kSpritesPerIteration * static_cast<double>(iterations) / t / 1e6);
    }
    if (sink == 0) std::fprintf(stderr, "nothing drawn\n");
    return best;
}

}  // namespace

int main(int argc, char **argv) {
    double minTime = 0.2;
    int rounds = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--min-time") == 0) minTime = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
    }
    for (const Entry &e : kEntries)
        std::printf("%s key%u %.0f\n", e.w.name, e.key, rate(e, minTime, rounds));
    return 0;
}
