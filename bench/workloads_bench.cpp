// The comparison workloads as sprbank draws them, in each bank format a host
// would use for them, and the memcpy of the same destination rows as the
// roofline. The peers draw the same pictures in bench/peers.
#include "workloads.h"

#include <sprbank.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace workloads;

constexpr Api kLinked{&SprDll_Init, &AFF_SPR, &AFF_SPRTRS50, &AFF_SPRZOOM, &SPR_CONVPAL16};

void drawWorkload(benchmark::State &state, Workload w, uint32_t key) {
    Scene scene(kLinked, w, bankOf(w, key));
    if (scene.drawAll() != kSpritesPerIteration) state.SkipWithError("a sprite was not drawn");
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.drawAll());
        benchmark::ClobberMemory();
    }
    reportRate(state, w);
}

// The roofline: the same destination rows written by memcpy from a picture.
void copyRows(benchmark::State &state, Workload w) {
    Frame frame(w.bpp);
    const size_t rowBytes = static_cast<size_t>(w.width * w.bpp);
    std::vector<uint8_t> source(rowBytes * static_cast<size_t>(w.height), 0x5A);
    const auto places = placesFor(w.width, w.height);
    auto *base = static_cast<uint8_t *>(frame.pixels());
    for (auto _ : state) {
        for (const Place &p : places)
            for (int y = 0; y < w.height; ++y)
                std::memcpy(base + static_cast<size_t>((p.y + y) * frame.pitchBytes() + p.x * w.bpp),
                            source.data() + static_cast<size_t>(y) * rowBytes, rowBytes);
        benchmark::ClobberMemory();
    }
    reportRate(state, w);
}

const bool kRegistered = [] {
    for (const Workload &w : kWorkloads) {
        for (uint32_t key : w.keys)
            benchmark::RegisterBenchmark(name(w.name, "sprbank", "key" + std::to_string(key)).c_str(), drawWorkload, w, key);
        benchmark::RegisterBenchmark(name(w.name, "memcpy").c_str(), copyRows, w);
    }
    return true;
}();

}  // namespace
