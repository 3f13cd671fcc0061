// Plain drawing throughput: a 256x256 sprite of each plain format key drawn
// into a 1024x768 surface, in megapixels of sprite rectangle per second.
#include "bench_banks.h"

#include <sprbank.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The bank and the frame are built before the timed loop, so only the drawing calls are measured.
void drawPlain(benchmark::State &state, sprbench::Kind kind) {
    const sprbench::Case c = sprbench::makeCase(kind);
    sprbench::Frame frame(c.wide);
    for (auto _ : state) {
        // Positions run from (64, 100) to (624, 380), so a 256x256 sprite ends at most at (880,
        // 636), inside the 1024x768 surface. Neighbouring sprites overlap.
        for (int i = 0; i < 8; ++i)
            benchmark::DoNotOptimize(AFF_SPR(c.bank.data(), &frame.surface, 64 + 80 * i, 100 + 40 * i, 0));
        benchmark::ClobberMemory();
    }
    // The count must match the eight draws of the loop above, or the rate comes out wrong.
    sprbench::reportPixels(state, 8);
}

constexpr sprbench::Kind on16(uint32_t key) { return {key, false}; }
constexpr sprbench::Kind on32(uint32_t key) { return {key, true}; }

// The second argument only labels the benchmark; the number given to on16 or on32 selects the key,
// so change both together.
BENCHMARK_CAPTURE(drawPlain, Key26_Pal2Simple_565, on16(26));
BENCHMARK_CAPTURE(drawPlain, Key27_Pal4Simple_565, on16(27));
BENCHMARK_CAPTURE(drawPlain, Key28_Col16Simple_565, on16(28));
BENCHMARK_CAPTURE(drawPlain, Key38_Pal2Alpha_565, on16(38));
BENCHMARK_CAPTURE(drawPlain, Key39_Pal4Alpha_565, on16(39));
BENCHMARK_CAPTURE(drawPlain, Key40_Col16Alpha_565, on16(40));
BENCHMARK_CAPTURE(drawPlain, Key50_Pal2Halving_565, on16(50));
BENCHMARK_CAPTURE(drawPlain, Key51_Pal4Halving_565, on16(51));
BENCHMARK_CAPTURE(drawPlain, Key52_Col16Halving_565, on16(52));
// Keys 27, 39 and 51 run at both depths.
BENCHMARK_CAPTURE(drawPlain, Key27_Pal4Simple_32, on32(27));
BENCHMARK_CAPTURE(drawPlain, Key32_Col32Simple_32, on32(32));
BENCHMARK_CAPTURE(drawPlain, Key39_Pal4Alpha_32, on32(39));
BENCHMARK_CAPTURE(drawPlain, Key44_Col32Alpha_32, on32(44));
BENCHMARK_CAPTURE(drawPlain, Key51_Pal4Halving_32, on32(51));
BENCHMARK_CAPTURE(drawPlain, Key56_Col32Halving_32, on32(56));

}  // namespace
