// SprDraw with options: the comparison workloads W1-W4 drawn plainly and
// mirrored (left-right, top-bottom, both), to set mirroring beside the same
// drawing unmirrored, each way on its own and the four in turn in one
// benchmark that gives their ratios; and every effect at twice and half the
// size of the 256x256 benchmark sprite, beside plain drawing at that size.
#include "bench_banks.h"
#include "workloads.h"

#include <sprbank.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace workloads;

struct Mirror {
    const char *name;
    uint32_t bits;
};
constexpr Mirror kMirrors[] = {{"unmirrored", 0}, {"mirrorX", SPR_MIRROR_X}, {"mirrorY", SPR_MIRROR_Y},
                               {"mirrorXY", SPR_MIRROR_X | SPR_MIRROR_Y}};

// A workload drawn by SprDraw: the plain workloads plainly, W4 at half
// transparency, every sprite mirrored as asked. Mirrored sprites cover the
// same rectangles: the hot spot is put where the image lands the same.
class MirrorScene {
public:
    MirrorScene(const Workload &w, uint32_t key)
        : bank_(bankOf(w, key)), frame_(w.bpp), places_(placesFor(w.width, w.height)),
          sprites_(static_cast<uint32_t>(imagesOf(w).size())) {
        const SprDisplayConfig cfg = displayOf(w);
        SprDll_Init("PentiumII", &cfg, nullptr);
        uint32_t flags = 0;
        std::memcpy(&flags, bank_.data(), sizeof flags);
        if (w.bpp == 2 && (flags & SPR_FLAG_PALETTE32) != 0 && (flags & SPR_FLAG_PAL_CONVERTED) == 0)
            SPR_CONVPAL16(bank_.data());
        surface_ = {frame_.pixels(), kFrameWidth, 0, kFrameHeight, 0, kFrameWidth};
        options_.effect = w.call == Call::Half ? SPR_EFFECT_TRS50 : SPR_EFFECT_PLAIN;
    }

    // Draws every place once, mirrored by `mirror`; returns how many were drawn.
    int drawAll(uint32_t mirror) {
        options_.mirror = mirror;
        int drawn = 0;
        for (size_t i = 0; i < places_.size(); ++i) {
            SprSize size{};
            const auto n = static_cast<uint32_t>(i) % sprites_;
            GET_SPRT(bank_.data(), n, &size);
            const int32_t x = places_[i].x + ((mirror & SPR_MIRROR_X) ? static_cast<int32_t>(size.width) - 1 : 0);
            const int32_t y = places_[i].y + ((mirror & SPR_MIRROR_Y) ? static_cast<int32_t>(size.height) - 1 : 0);
            drawn += SprDraw(bank_.data(), &surface_, x, y, n, &options_) == SPR_DRAWN;
        }
        return drawn;
    }

private:
    std::vector<uint8_t> bank_;
    Frame frame_;
    std::array<Place, kSpritesPerIteration> places_;
    uint32_t sprites_;
    SprSurface surface_{};
    SprDrawOptions options_{};
};

void drawWorkload(benchmark::State &state, Workload w, uint32_t key, uint32_t mirror) {
    MirrorScene scene(w, key);
    if (scene.drawAll(mirror) != kSpritesPerIteration) state.SkipWithError("a sprite was not drawn");
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.drawAll(mirror));
        benchmark::ClobberMemory();
    }
    reportRate(state, w);
}

// Each mirroring over unmirrored drawing, measured in one benchmark: every
// iteration draws the workload once in each of the four ways, timed one by
// one, in an order that turns by one each iteration, so that all four meet
// the same load of a shared machine (which changes faster than separate
// benchmarks take turns). The counters are the medians of the iterations'
// ratios of each mirroring's time to the unmirrored drawing's.
void mirroredOverUnmirrored(benchmark::State &state, Workload w, uint32_t key) {
    MirrorScene scene(w, key);
    for (const Mirror &m : kMirrors)
        if (scene.drawAll(m.bits) != kSpritesPerIteration) state.SkipWithError("a sprite was not drawn");
    constexpr size_t kWays = std::size(kMirrors);
    std::array<std::vector<double>, kWays> ratios;
    for (auto &r : ratios) r.reserve(static_cast<size_t>(state.max_iterations));
    size_t turn = 0;
    for (auto _ : state) {
        std::array<double, kWays> seconds{};
        for (size_t k = 0; k < kWays; ++k) {
            const size_t way = (turn + k) % kWays;
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(scene.drawAll(kMirrors[way].bits));
            benchmark::ClobberMemory();
            seconds[way] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        turn = (turn + 1) % kWays;
        for (size_t way = 1; way < kWays; ++way) ratios[way].push_back(seconds[way] / seconds[0]);
    }
    for (size_t way = 1; way < kWays; ++way) {
        std::vector<double> &r = ratios[way];
        if (r.empty()) continue;
        std::nth_element(r.begin(), r.begin() + static_cast<ptrdiff_t>(r.size() / 2), r.end());
        state.counters[kMirrors[way].name] = r[r.size() / 2];
    }
}

// Every effect at a size, and plain drawing at that size beside it.
struct Effect {
    const char *name;
    uint32_t effect;
};
constexpr Effect kEffects[] = {{"plain", SPR_EFFECT_PLAIN}, {"trs50", SPR_EFFECT_TRS50}, {"trs", SPR_EFFECT_TRS},
                               {"alpha", SPR_EFFECT_ALPHA}, {"ecl", SPR_EFFECT_ECL},     {"omb", SPR_EFFECT_OMB}};
constexpr int kSprites = 4;

void drawAtSize(benchmark::State &state, sprbench::Kind kind, uint32_t effect, uint32_t size) {
    const sprbench::Case c = sprbench::makeCase(kind);
    sprbench::Frame frame(c.wide);
    SprDrawOptions options{};
    options.effect = effect;
    options.level = 20;
    options.red = 12;
    options.green = 20;
    options.blue = 28;
    options.width = options.height = size;
    for (auto _ : state) {
        for (int i = 0; i < kSprites; ++i)
            benchmark::DoNotOptimize(SprDraw(c.bank.data(), &frame.surface, 32 + 128 * i, 16 + 64 * i, 0, &options));
        benchmark::ClobberMemory();
    }
    const double pixels = double(size) * size * kSprites;
    state.counters["MP/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

struct Named {
    const char *name;
    sprbench::Kind kind;
};
constexpr Named kSizedKinds[] = {{"Key39_Pal4Alpha_565", {39, false}},
                                 {"Key40_Col16Alpha_565", {40, false}},
                                 {"Key39_Pal4Alpha_32", {39, true}},
                                 {"Key44_Col32Alpha_32", {44, true}}};

const bool kRegistered = [] {
    for (const Workload &w : {kW1, kW2, kW3, kW4})
        for (uint32_t key : w.keys)
            for (const Mirror &m : kMirrors)
                benchmark::RegisterBenchmark(name(w.name, "SprDraw", std::string(m.name) + "/key" + std::to_string(key)).c_str(),
                                             drawWorkload, w, key, m.bits);
    for (const Workload &w : {kW1, kW2, kW3, kW4})
        for (uint32_t key : w.keys)
            benchmark::RegisterBenchmark(name(w.name, "SprDraw", "mirroredOverUnmirrored/key" + std::to_string(key)).c_str(),
                                         mirroredOverUnmirrored, w, key);
    for (const Named &k : kSizedKinds)
        for (uint32_t size : {2 * sprbench::kSpriteSize, sprbench::kSpriteSize / 2})
            for (const Effect &e : kEffects)
                benchmark::RegisterBenchmark(
                    (std::string("SprDrawAtSize/") + k.name + "/" + std::to_string(size) + "/" + e.name).c_str(),
                    drawAtSize, k.kind, e.effect, size);
    return true;
}();

}  // namespace
