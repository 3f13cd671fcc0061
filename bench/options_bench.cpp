// SprDraw with options: the comparison workloads W1-W4 drawn plainly and
// mirrored (left-right, top-bottom, both), to set mirroring beside the same
// drawing unmirrored; and every effect at twice and half the size of the
// 256x256 benchmark sprite, beside plain drawing at that size.
#include "bench_banks.h"
#include "workloads.h"

#include <sprbank.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

using namespace workloads;

struct Mirror {
    const char *name;
    uint32_t bits;
};
constexpr Mirror kMirrors[] = {{"unmirrored", 0}, {"mirrorX", SPR_MIRROR_X}, {"mirrorY", SPR_MIRROR_Y},
                               {"mirrorXY", SPR_MIRROR_X | SPR_MIRROR_Y}};

// A workload drawn by SprDraw: the plain workloads plainly, W4 at half
// transparency, every sprite mirrored by `mirror`. Mirrored sprites cover the
// same rectangles: the hot spot is put where the image lands the same.
void drawWorkload(benchmark::State &state, Workload w, uint32_t key, uint32_t mirror) {
    const SprDisplayConfig cfg = displayOf(w);
    SprDll_Init("PentiumII", &cfg, nullptr);
    std::vector<uint8_t> bank = bankOf(w, key);
    uint32_t flags = 0;
    std::memcpy(&flags, bank.data(), sizeof flags);
    if (w.bpp == 2 && (flags & SPR_FLAG_PALETTE32) != 0 && (flags & SPR_FLAG_PAL_CONVERTED) == 0)
        SPR_CONVPAL16(bank.data());
    Frame frame(w.bpp);
    const SprSurface surface{frame.pixels(), kFrameWidth, 0, kFrameHeight, 0, kFrameWidth};
    SprDrawOptions options{};
    options.effect = w.call == Call::Half ? SPR_EFFECT_TRS50 : SPR_EFFECT_PLAIN;
    options.mirror = mirror;
    const auto places = placesFor(w.width, w.height);
    const auto sprites = static_cast<uint32_t>(imagesOf(w).size());
    auto drawAll = [&] {
        int drawn = 0;
        for (size_t i = 0; i < places.size(); ++i) {
            SprSize size{};
            const auto n = static_cast<uint32_t>(i) % sprites;
            GET_SPRT(bank.data(), n, &size);
            const int32_t x = places[i].x + ((mirror & SPR_MIRROR_X) ? static_cast<int32_t>(size.width) - 1 : 0);
            const int32_t y = places[i].y + ((mirror & SPR_MIRROR_Y) ? static_cast<int32_t>(size.height) - 1 : 0);
            drawn += SprDraw(bank.data(), &surface, x, y, n, &options) == SPR_DRAWN;
        }
        return drawn;
    };
    if (drawAll() != kSpritesPerIteration) state.SkipWithError("a sprite was not drawn");
    for (auto _ : state) {
        benchmark::DoNotOptimize(drawAll());
        benchmark::ClobberMemory();
    }
    reportRate(state, w);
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
    for (const Named &k : kSizedKinds)
        for (uint32_t size : {2 * sprbench::kSpriteSize, sprbench::kSpriteSize / 2})
            for (const Effect &e : kEffects)
                benchmark::RegisterBenchmark(
                    (std::string("SprDrawAtSize/") + k.name + "/" + std::to_string(size) + "/" + e.name).c_str(),
                    drawAtSize, k.kind, e.effect, size);
    return true;
}();

}  // namespace
