// How the cost of drawing grows: with the sprite's size (16x16 to 1024x1024,
// the cost per pixel should stay flat), with the number of sprites per call
// batch, and with threads drawing into their own tiles of one frame.
#include "workloads.h"

#include <sprbank.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace workloads;

// The soft-edged picture's pattern, tiled to any size.
Picture softPicture(int size) {
    const Picture &base = pictureOf(kW2);
    Picture p;
    p.width = p.height = size;
    p.rgb = base.rgb;
    p.index.resize(static_cast<size_t>(size * size));
    p.alpha.resize(p.index.size());
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const size_t from = static_cast<size_t>((y % kSpriteSize) * kSpriteSize + x % kSpriteSize);
            const size_t to = static_cast<size_t>(y * size + x);
            p.index[to] = base.index[from];
            p.alpha[to] = base.alpha[from];
        }
    return p;
}

void initRgb565() {
    const SprDisplayConfig cfg{0, 11, 3, 5, 2, 0, 3};
    SprDll_Init("PentiumII", &cfg, nullptr);
}

// A frame big enough for the largest sprite, 16-bit pixels.
struct BigFrame {
    static constexpr int kWidth = 1280, kHeight = 1152;
    std::vector<uint16_t> pixels = std::vector<uint16_t>(static_cast<size_t>(kWidth * kHeight), 0x1234);
    SprSurface surface{pixels.data(), kWidth, 0, kHeight, 0, kWidth};
};

// One sprite of size x size (key 40) drawn at positions spread over the frame.
void bySize(benchmark::State &state) {
    const int size = static_cast<int>(state.range(0));
    initRgb565();
    const auto bank = bankFor(softPicture(size), 40, false);
    BigFrame frame;
    std::mt19937 rng(1);
    std::vector<Place> places(64);
    for (auto &p : places)
        p = {static_cast<int>(rng() % static_cast<uint32_t>(BigFrame::kWidth - size + 1)),
             static_cast<int>(rng() % static_cast<uint32_t>(BigFrame::kHeight - size + 1))};
    size_t i = 0;
    for (auto _ : state) {
        const Place &p = places[i++ % places.size()];
        benchmark::DoNotOptimize(AFF_SPR(bank.data(), &frame.surface, p.x, p.y, 0));
        benchmark::ClobberMemory();
    }
    state.counters["MP/s"] = benchmark::Counter(double(size) * size / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["ns/px"] = benchmark::Counter(double(size) * size, benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
}
BENCHMARK(bySize)->RangeMultiplier(2)->Range(16, 1024);

// `count` sprites of 32x32 (key 40) per iteration, all over a 1024x768 frame.
void byCount(benchmark::State &state) {
    const int count = static_cast<int>(state.range(0));
    constexpr int kSize = 32;
    initRgb565();
    const auto bank = bankFor(softPicture(kSize), 40, false);
    Frame frame(2);
    SprSurface s{frame.pixels(), kFrameWidth, 0, kFrameHeight, 0, kFrameWidth};
    std::mt19937 rng(2);
    std::vector<Place> places(static_cast<size_t>(count));
    for (auto &p : places)
        p = {static_cast<int>(rng() % (kFrameWidth - kSize)), static_cast<int>(rng() % (kFrameHeight - kSize))};
    for (auto _ : state) {
        for (const Place &p : places) benchmark::DoNotOptimize(AFF_SPR(bank.data(), &s, p.x, p.y, 0));
        benchmark::ClobberMemory();
    }
    state.counters["MP/s"] = benchmark::Counter(double(kSize) * kSize * count / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["ns/px"] = benchmark::Counter(double(kSize) * kSize * count, benchmark::Counter::kIsIterationInvariantRate |
                                                                                    benchmark::Counter::kInvert);
}
BENCHMARK(byCount)->RangeMultiplier(4)->Range(1, 1024);

// N threads, each drawing the 256x256 soft sprite (key 40) eight times per
// iteration into its own band of 512x384 pixels of one frame, clipped to the
// band. Each band fits a core's cache as a one-thread frame would; bands
// rather than columns of tiles keep a tile's rows from sharing cache sets.
constexpr int kTileWidth = 512, kTileHeight = 384;

struct TiledFrame {
    std::vector<uint16_t> pixels;
    explicit TiledFrame(int tiles) : pixels(static_cast<size_t>(kTileWidth) * static_cast<size_t>(kTileHeight * tiles), 0x4321) {}
    SprSurface tile(int t) {
        return {pixels.data(), kTileWidth, t * kTileHeight, (t + 1) * kTileHeight, 0, kTileWidth};
    }
};

void byThreads(benchmark::State &state) {
    static std::vector<uint8_t> bank;
    static TiledFrame *frame = nullptr;
    const int threads = state.threads();
    if (state.thread_index() == 0) {
        initRgb565();
        bank = bankFor(pictureOf(kW2), 40, false);
        frame = new TiledFrame(threads);
    }
    // The runner starts the timed loop of all threads together, after the set-up above.
    for (auto _ : state) {
        SprSurface s = frame->tile(state.thread_index());
        for (int i = 0; i < kSpritesPerIteration; ++i) {
            const int x = s.clipLeft + (kTileWidth - kSpriteSize) * i / (kSpritesPerIteration - 1);
            const int y = s.clipTop + (kTileHeight - kSpriteSize) * ((i * 3) % kSpritesPerIteration) / (kSpritesPerIteration - 1);
            benchmark::DoNotOptimize(AFF_SPR(bank.data(), &s, x, y, 0));
        }
        benchmark::ClobberMemory();
    }
    // Each thread counts its own pixels; the runner adds the threads' counts up.
    state.counters["MP/s"] = benchmark::Counter(
        double(kSpriteSize) * kSpriteSize * kSpritesPerIteration * static_cast<double>(state.iterations()) / 1e6,
        benchmark::Counter::kIsRate);
    if (state.thread_index() == 0) {
        delete frame;
        frame = nullptr;
    }
}

void threadCounts(benchmark::internal::Benchmark *b) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int n = 1; n < cores; n *= 2) b->Threads(n);
    b->Threads(cores);
}
BENCHMARK(byThreads)->Apply(threadCounts)->UseRealTime();

}  // namespace
