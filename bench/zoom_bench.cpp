// Zoomed drawing throughput: the 256x256 sprite of each zoom format key drawn
// at twice and at half its size into a 1024x768 surface, in megapixels of
// target rectangle per second.
#include "bench_banks.h"

#include <sprbank.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kSprites = 4;

// Bank and frame are made before the timed loop, so building them costs no measured time. One
// iteration draws kSprites sprites into the same frame, which is not cleared in between.
void drawZoomed(benchmark::State &state, sprbench::Kind kind, int32_t zoomed) {
    const sprbench::Case c = sprbench::makeCase(kind);
    sprbench::Frame frame(c.wide);
    for (auto _ : state) {
        // Each sprite steps 128 right and 64 down. At double size the last is placed at 416,208
        // and spans 512 each way, to 928,720, still within 1024x768 when measured from that
        // position.
        for (int i = 0; i < kSprites; ++i)
            benchmark::DoNotOptimize(
                AFF_SPRZOOM(c.bank.data(), &frame.surface, 32 + 128 * i, 16 + 64 * i, zoomed, zoomed, 0));
        benchmark::ClobberMemory();
    }
    // Counts the whole target rectangle, transparent pixels included: 512 * 512 * 4 is about 1.05
    // megapixels per iteration, which the counter multiplies by iterations and divides by time.
    const double pixels = double(zoomed) * zoomed * kSprites;
    state.counters["MP/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

constexpr int32_t kDouble = 2 * sprbench::kSpriteSize, kHalf = sprbench::kSpriteSize / 2;

struct Named {
    const char *name;
    sprbench::Kind kind;
};

constexpr Named kZoomKinds[] = {
    {"Key26_Pal2Simple_565", {26, false}},   {"Key27_Pal4Simple_565", {27, false}},
    {"Key28_Col16Simple_565", {28, false}},  {"Key38_Pal2Alpha_565", {38, false}},
    {"Key39_Pal4Alpha_565", {39, false}},   {"Key40_Col16Alpha_565", {40, false}},
    {"Key50_Pal2Halving_565", {50, false}},  {"Key51_Pal4Halving_565", {51, false}},
    {"Key52_Col16Halving_565", {52, false}}, {"Key27_Pal4Simple_32", {27, true}},
    {"Key39_Pal4Alpha_32", {39, true}},     {"Key51_Pal4Halving_32", {51, true}},
};

// Initialising this constant registers two benchmarks per table row before main runs.
const bool kRegistered = [] {
    for (const Named &k : kZoomKinds) {
        const std::string name = std::string("drawZoomed/") + k.name;
        benchmark::RegisterBenchmark((name + "_x2").c_str(), drawZoomed, k.kind, kDouble);
        benchmark::RegisterBenchmark((name + "_x0_5").c_str(), drawZoomed, k.kind, kHalf);
    }
    return true;
}();

}  // namespace
