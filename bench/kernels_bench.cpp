// Run kernels alone, per table (scalar, SSE2, AVX2): runs of a fixed length and
// runs of random lengths like a sprite's soft edges, in pixels per second.
#include "core/effect_tables.h"
#include "core/kernels.h"
#include "core/state.h"

#include <sprbank.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace sprbank;

constexpr uint32_t kPixels = 1 << 14;  // per iteration, in runs with gaps between them

struct Runs {
    std::vector<uint32_t> start, length;
    uint32_t pixels = 0;
};

// Runs of `length` pixels, or of 2..22 pixels when length is 0, each followed
// by a gap of 3 pixels.
Runs makeRuns(uint32_t length) {
    std::mt19937 rng(9);
    Runs r;
    for (uint32_t at = 0;;) {
        const uint32_t n = length != 0 ? length : 2 + static_cast<uint32_t>(rng() % 21);
        if (at + n > kPixels) break;
        r.start.push_back(at);
        r.length.push_back(n);
        r.pixels += n;
        at += n + 3;
    }
    return r;
}

// The destination and the run data at fixed places: the destination
// kDestinationOffset bytes into a page, the data right after it with a gap of
// kDataGap bytes. Rows of a few pixels take up to a third longer or shorter
// with where their buffers start within a cache line and a page, so buffers
// placed by the heap (after whatever the benchmarks registered before them
// allocated) would make timings of one version differ from another's for
// reasons outside the rows. These are the places the heap gave the buffers
// when the rows were first timed.
struct PlacedBuffers {
    static constexpr size_t kPage = 4096, kDestinationOffset = 240, kDataGap = 16;
    std::vector<uint8_t> storage;
    uint8_t *destination;
    std::span<uint8_t> data;
    PlacedBuffers(size_t destinationBytes, size_t dataBytes)
        : storage(kPage + kDestinationOffset + destinationBytes + kDataGap + dataBytes) {
        const size_t toPage = (kPage - reinterpret_cast<uintptr_t>(storage.data()) % kPage) % kPage;
        destination = storage.data() + toPage + kDestinationOffset;
        data = {destination + destinationBytes + kDataGap, dataBytes};
    }
};

enum class Op { Copy16Index2, Copy16Index4, Copy16Direct, Blend16Index2, Blend16Direct, Shade16, Light16, Copy32Index4,
                Blend32Index4, Blend32Direct, Shade32, Light32 };

// Times call(dst + start, start, length) over every run. The row is picked
// before the loop, so that the loop times the row and its call alone, the
// same for every row, and not a choice among the rows per run.
template <class Pixel, class Call>
void timeRuns(benchmark::State &state, const Runs &runs, Pixel *dst, Call call) {
    for (auto _ : state) {
        for (size_t i = 0; i < runs.start.size(); ++i) call(dst + runs.start[i], runs.start[i], runs.length[i]);
        benchmark::ClobberMemory();
    }
    state.counters["MP/s"] = benchmark::Counter(runs.pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// The copy and blend rows of the table, or their twins that read runs
// backwards (reversed), so that a mirrored run's cost shows beside the same
// run drawn forwards.
template <class Pixel>
void runRows(benchmark::State &state, const Kernels &k, Op op, bool reversed, const Runs &runs) {
    const auto &copy16 = reversed ? k.copy16Reversed : k.copy16;
    const auto &blend16 = reversed ? k.blend16Reversed[k565] : k.blend16[k565];
    const auto &copy32 = reversed ? k.copy32Reversed : k.copy32;
    const auto &blend32 = reversed ? k.blend32Reversed : k.blend32;
    std::mt19937 rng(10);
    const PlacedBuffers buffers(sizeof(Pixel) * (kPixels + 64), 4 * kPixels + 64);
    Pixel *const dst = reinterpret_cast<Pixel *>(buffers.destination);
    const std::span<uint8_t> data = buffers.data;
    std::vector<uint8_t> palette(1024);
    for (auto &b : data) b = static_cast<uint8_t>(rng() & 31);
    for (auto &b : palette) b = static_cast<uint8_t>(rng());
    const uint8_t *const d = data.data(), *const pal = palette.data();
    constexpr uint32_t kAmounts = 12 | 20 << 8 | 28 << 16;  // lightening of red, green and blue
    if constexpr (sizeof(Pixel) == 2) {
        const auto copy = [&](Row16 row, uint32_t stride) {
            timeRuns(state, runs, dst, [=](uint16_t *p, uint32_t s, uint32_t n) { row(p, nullptr, d + stride * s, pal, n); });
        };
        const auto blend = [&](Row16 row, uint32_t alphaStride, uint32_t colourOffset, const uint8_t *entries) {
            timeRuns(state, runs, dst, [=](uint16_t *p, uint32_t s, uint32_t n) {
                row(p, d + alphaStride * s, d + 2 * s + colourOffset, entries, n);
            });
        };
        switch (op) {
        case Op::Copy16Index2: return copy(copy16[kIndex2], 1);
        case Op::Copy16Index4: return copy(copy16[kIndex4], 1);
        case Op::Copy16Direct: return copy(copy16[kDirect], 2);
        case Op::Blend16Index2: return blend(blend16[kIndex2], 2, 1, pal);
        case Op::Blend16Direct: return blend(blend16[kDirect], 1, 0, nullptr);
        case Op::Light16: {
            std::vector<uint32_t> table(kEffectTableBytes / sizeof(uint32_t));  // the 5-6-5 lightening table
            Init_Tabecl(table.data());
            const LightRow16 row = k.lighten16[k565].copy;
            const uint32_t *t = table.data();
            return timeRuns(state, runs, dst, [=](uint16_t *p, uint32_t, uint32_t n) { row(p, nullptr, t, kAmounts, n); });
        }
        default: {
            const Shade16 row = k.shade16[k565];
            return timeRuns(state, runs, dst, [=](uint16_t *p, uint32_t, uint32_t n) { row(p, 12, n); });
        }
        }
    } else {
        switch (op) {
        case Op::Copy32Index4: {
            const Row32 row = copy32[kIndex4];
            return timeRuns(state, runs, dst, [=](uint32_t *p, uint32_t s, uint32_t n) { row(p, nullptr, d + s, pal, n); });
        }
        case Op::Blend32Index4: {
            const Row32 row = blend32[kIndex4];
            return timeRuns(state, runs, dst, [=](uint32_t *p, uint32_t s, uint32_t n) { row(p, d + 2 * s, d + 2 * s + 1, pal, n); });
        }
        case Op::Blend32Direct: {
            const Row32 row = blend32[kDirect];
            return timeRuns(state, runs, dst, [=](uint32_t *p, uint32_t s, uint32_t n) { row(p, d + s, d + 4 * s, nullptr, n); });
        }
        case Op::Light32: {
            const LightRow32 row = k.lighten32.copy;
            return timeRuns(state, runs, dst, [=](uint32_t *p, uint32_t, uint32_t n) { row(p, nullptr, nullptr, kAmounts, n); });
        }
        default: {
            const Shade32 row = k.shade32;
            return timeRuns(state, runs, dst, [=](uint32_t *p, uint32_t, uint32_t n) { row(p, 12, n); });
        }
        }
    }
}

const bool kRegistered = [] {
    const SprDisplayConfig cfg{0, 11, 3, 5, 2, 0, 3};
    SprDll_Init("PentiumII", &cfg, nullptr);
    // Rows with `twin` set are also timed reading their runs backwards, as
    // "<name>Reversed".
    struct Named {
        const char *name;
        Op op;
        bool wide, twin;
    };
    const Named ops[] = {
        {"copy16Index2", Op::Copy16Index2, false, true},  {"copy16Index4", Op::Copy16Index4, false, true},
        {"copy16Direct", Op::Copy16Direct, false, true},
        {"light565", Op::Light16, false, false},          {"blend565Index2", Op::Blend16Index2, false, true},
        {"blend565Direct", Op::Blend16Direct, false, true}, {"shade565", Op::Shade16, false, false},
        {"copy32Index4", Op::Copy32Index4, true, true},   {"blend32Index4", Op::Blend32Index4, true, true},
        {"blend32Direct", Op::Blend32Direct, true, true}, {"shade32", Op::Shade32, true, false},
        {"light32", Op::Light32, true, false},
    };
    for (const Kernels *k : supportedKernels()) {
        for (const Named &o : ops)
            for (const bool reversed : {false, true}) {
                if (reversed && !o.twin) continue;
                for (uint32_t length : {4u, 16u, 64u, 0u}) {
                    const std::string n = std::string("kernels/") + k->name + "/" + o.name + (reversed ? "Reversed/" : "/") +
                                          (length == 0 ? std::string("random2to22") : std::to_string(length));
                    const Runs runs = makeRuns(length);
                    if (o.wide)
                        benchmark::RegisterBenchmark(n.c_str(), [=](benchmark::State &s) { runRows<uint32_t>(s, *k, o.op, reversed, runs); });
                    else
                        benchmark::RegisterBenchmark(n.c_str(), [=](benchmark::State &s) { runRows<uint16_t>(s, *k, o.op, reversed, runs); });
                }
            }
    }
    return true;
}();

}  // namespace
