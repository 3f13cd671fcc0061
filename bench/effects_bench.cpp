// Effect drawing throughput: a 256x256 sprite drawn with each effect family
// into a 1024x768 surface, in megapixels of sprite rectangle per second.
#include "bench_banks.h"

#include <sprbank.h>

#include <benchmark/benchmark.h>

namespace {

// Times five of the library's sprite effect calls, each on a bank built from a format key and
// drawn into a 16-bit or 32-bit frame. The registrations at the end hand an effect and a Kind to
// drawEffect, which sends its draws through drawOnce. Constructing the frame also initialises the
// library for that depth, so it must come before the first draw.
enum class Effect { Trs50, Trs, Alpha, Ecl, Omb };

int32_t drawOnce(Effect e, const void *bank, const SprSurface *s, int32_t x, int32_t y) {
    switch (e) {
    case Effect::Trs50: return AFF_SPRTRS50(bank, s, x, y, 0);
    case Effect::Trs: return AFF_SPRTRS(bank, s, x, y, 0, 20);
    case Effect::Alpha: return AFF_SPRALPHA(bank, s, x, y, 0);
    case Effect::Ecl: return AFF_SPRECL(bank, s, x, y, 0, 12, 20, 28);
    case Effect::Omb: return AFF_SPROMB(bank, s, x, y, 0, 12, 20, 28);
    }
    // Reached only by a value outside the enumerators, since every case returns.
    return 0;
}

void drawEffect(benchmark::State &state, Effect effect, sprbench::Kind kind) {
    const sprbench::Case c = sprbench::makeCase(kind);
    sprbench::Frame frame(c.wide);
    for (auto _ : state) {
        // A 256x256 square at the last position, (624, 380), ends at (880, 636), inside the
        // 1024x768 frame. The steps are shorter than a sprite and nothing clears the frame, so
        // sprites land on earlier output.
        for (int i = 0; i < 8; ++i)
            benchmark::DoNotOptimize(drawOnce(effect, c.bank.data(), &frame.surface, 64 + 80 * i, 100 + 40 * i));
        benchmark::ClobberMemory();
    }
    // Must match the loop's count: 8 sprites of 65536 pixels make about 0.52 megapixels per
    // iteration.
    sprbench::reportPixels(state, 8);
}

constexpr sprbench::Kind on16(uint32_t key) { return {key, false}; }
constexpr sprbench::Kind on32(uint32_t key) { return {key, true}; }

BENCHMARK_CAPTURE(drawEffect, Trs50_Key39_Pal4Alpha_565, Effect::Trs50, on16(39));
BENCHMARK_CAPTURE(drawEffect, Trs50_Key51_Pal4Halving_565, Effect::Trs50, on16(51));
// The key seeds the sprite, so this draws the same bank as the key 39 row on 16 bits; only the
// target depth differs.
BENCHMARK_CAPTURE(drawEffect, Trs50_Key39_Pal4Alpha_32, Effect::Trs50, on32(39));
BENCHMARK_CAPTURE(drawEffect, Trs_Key39_Pal4Alpha_565, Effect::Trs, on16(39));
BENCHMARK_CAPTURE(drawEffect, Trs_Key51_Pal4Halving_565, Effect::Trs, on16(51));
BENCHMARK_CAPTURE(drawEffect, Trs_Key39_Pal4Alpha_32, Effect::Trs, on32(39));
BENCHMARK_CAPTURE(drawEffect, Alpha_Key39_Pal4Alpha_565, Effect::Alpha, on16(39));
BENCHMARK_CAPTURE(drawEffect, Alpha_Key40_Col16Alpha_565, Effect::Alpha, on16(40));
BENCHMARK_CAPTURE(drawEffect, Alpha_Key44_Col32Alpha_32, Effect::Alpha, on32(44));
BENCHMARK_CAPTURE(drawEffect, Ecl_Key39_Pal4Alpha_565, Effect::Ecl, on16(39));
BENCHMARK_CAPTURE(drawEffect, Ecl_Key40_Col16Alpha_565, Effect::Ecl, on16(40));
BENCHMARK_CAPTURE(drawEffect, Ecl_Key39_Pal4Alpha_32, Effect::Ecl, on32(39));
BENCHMARK_CAPTURE(drawEffect, Ecl_Key44_Col32Alpha_32, Effect::Ecl, on32(44));
BENCHMARK_CAPTURE(drawEffect, Omb_Key39_Pal4Alpha_565, Effect::Omb, on16(39));
BENCHMARK_CAPTURE(drawEffect, Omb_Key40_Col16Alpha_565, Effect::Omb, on16(40));
BENCHMARK_CAPTURE(drawEffect, Omb_Key39_Pal4Alpha_32, Effect::Omb, on32(39));
BENCHMARK_CAPTURE(drawEffect, Omb_Key44_Col32Alpha_32, Effect::Omb, on32(44));

}  // namespace
