// Plain drawing throughput: a 256x256 sprite of each plain format key drawn
// into a 1024x768 surface, in megapixels of sprite rectangle per second.
#include "bench_banks.h"

#include <sprbank.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void drawPlain(benchmark::State &state, sprbench::Kind kind) {
    const sprbench::Case c = sprbench::makeCase(kind);
    sprbench::Frame frame(c.wide);
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i)
            benchmark::DoNotOptimize(AFF_SPR(c.bank.data(), &frame.surface, 64 + 80 * i, 100 + 40 * i, 0));
        benchmark::ClobberMemory();
    }
    sprbench::reportPixels(state, 8);
}

#define SPRBANK_PLAIN_BENCH(name, kind) \
    void name(benchmark::State &s) { drawPlain(s, kind); } \
    BENCHMARK(name)

using K = sprbench::Kind;
SPRBANK_PLAIN_BENCH(Plain16_Key26_Pal2Simple, K{26, false});
SPRBANK_PLAIN_BENCH(Plain16_Key27_Pal4Simple, K{27, false});
SPRBANK_PLAIN_BENCH(Plain16_Key28_Col16Simple, K{28, false});
SPRBANK_PLAIN_BENCH(Plain16_Key38_Pal2Levels, K{38, false});
SPRBANK_PLAIN_BENCH(Plain16_Key39_Pal4Levels, K{39, false});
SPRBANK_PLAIN_BENCH(Plain16_Key40_Col16Levels, K{40, false});
SPRBANK_PLAIN_BENCH(Plain16_Key50_Pal2Halving, K{50, false});
SPRBANK_PLAIN_BENCH(Plain16_Key51_Pal4Halving, K{51, false});
SPRBANK_PLAIN_BENCH(Plain16_Key52_Col16Halving, K{52, false});
SPRBANK_PLAIN_BENCH(Plain32_Key27_Pal4Simple, K{27, true});
SPRBANK_PLAIN_BENCH(Plain32_Key32_Col32Simple, K{32, true});
SPRBANK_PLAIN_BENCH(Plain32_Key39_Pal4Levels, K{39, true});
SPRBANK_PLAIN_BENCH(Plain32_Key44_Col32Levels, K{44, true});
SPRBANK_PLAIN_BENCH(Plain32_Key51_Pal4Halving, K{51, true});
SPRBANK_PLAIN_BENCH(Plain32_Key56_Col32Halving, K{56, true});

}  // namespace
