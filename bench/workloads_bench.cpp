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

// Draws one sprite with the call under test.
using Draw = int32_t (*)(const void *bank, SprSurface *s, int32_t x, int32_t y);

int32_t plain(const void *bank, SprSurface *s, int32_t x, int32_t y) { return AFF_SPR(bank, s, x, y, 0); }
int32_t half(const void *bank, SprSurface *s, int32_t x, int32_t y) { return AFF_SPRTRS50(bank, s, x, y, 0); }
int32_t zoomUp(const void *bank, SprSurface *s, int32_t x, int32_t y) { return AFF_SPRZOOM(bank, s, x, y, 512, 512, 0); }
int32_t zoomDown(const void *bank, SprSurface *s, int32_t x, int32_t y) { return AFF_SPRZOOM(bank, s, x, y, 128, 128, 0); }

void drawWorkload(benchmark::State &state, Workload w, uint32_t key, Draw draw) {
    const SprDisplayConfig cfg = w.bpp == 4 ? SprDisplayConfig{2, 16, 0, 8, 0, 0, 0} : SprDisplayConfig{0, 11, 3, 5, 2, 0, 3};
    SprDll_Init("PentiumII", &cfg, nullptr);
    const std::vector<uint8_t> bank = bankFor(pictureOf(w), key, w.bpp == 4);
    Frame frame(w.bpp);
    SprSurface s{frame.pixels(), kFrameWidth, 0, kFrameHeight, 0, kFrameWidth};
    const auto places = placesFor(w.size);
    for (auto _ : state) {
        for (const Place &p : places) benchmark::DoNotOptimize(draw(bank.data(), &s, p.x, p.y));
        benchmark::ClobberMemory();
    }
    reportRate(state, w.size);
}

// The roofline: the same destination rows written by memcpy from a picture.
void copyRows(benchmark::State &state, Workload w) {
    Frame frame(w.bpp);
    const size_t rowBytes = static_cast<size_t>(w.size * w.bpp);
    std::vector<uint8_t> source(rowBytes * static_cast<size_t>(w.size), 0x5A);
    const auto places = placesFor(w.size);
    auto *base = static_cast<uint8_t *>(frame.pixels());
    for (auto _ : state) {
        for (const Place &p : places)
            for (int y = 0; y < w.size; ++y)
                std::memcpy(base + static_cast<size_t>((p.y + y) * frame.pitchBytes() + p.x * w.bpp),
                            source.data() + static_cast<size_t>(y) * rowBytes, rowBytes);
        benchmark::ClobberMemory();
    }
    reportRate(state, w.size);
}

std::string keyName(uint32_t key) { return "key" + std::to_string(key); }

const bool kRegistered = [] {
    struct Entry {
        Workload w;
        Draw draw;
        std::vector<uint32_t> keys;
    };
    // Direct colours and palette indices, as far as each call serves them.
    const Entry entries[] = {
        {kW1, plain, {28, 26, 27}},
        {kW2, plain, {40, 38, 39}},
        {kW3, plain, {44, 39}},
        {kW4, half, {38, 39}},
        {kW5Up, zoomUp, {39}},
        {kW5Down, zoomDown, {39}},
    };
    for (const Entry &e : entries) {
        for (uint32_t key : e.keys)
            benchmark::RegisterBenchmark(name(e.w.name, "sprbank", keyName(key)).c_str(), drawWorkload, e.w, key, e.draw);
        benchmark::RegisterBenchmark(name(e.w.name, "memcpy").c_str(), copyRows, e.w);
    }
    return true;
}();

}  // namespace
