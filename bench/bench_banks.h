// Benchmark fixtures: a 256x256 sprite in any plain format and a 1024x768
// frame to draw it into.
#pragma once

#include "key_format.h"

#include <sprbank.h>
#include <sprbank/bank_writer.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace sprbench {

inline constexpr uint32_t kFrameWidth = 1024, kFrameHeight = 768, kSpriteSize = 256;

struct Kind {
    uint32_t key;  // plain format key
    bool wide;     // 4-byte target
};

struct Case {
    std::vector<uint8_t> bank;
    bool wide;
};

// A sprite with about a quarter of its pixels transparent, in runs; with
// four run kinds about a fifth of the rest translucent and a few shade runs.
inline sprbank::SpriteDesc benchSprite(sprbank::PixelFormat format, sprbank::LineEncoding encoding, uint32_t seed) {
    using namespace sprbank;
    std::mt19937 gen(seed);
    auto rng = [&gen] { return static_cast<uint32_t>(gen()); };
    SpriteDesc s;
    s.width = s.height = kSpriteSize;
    const uint32_t colourMask = format == PixelFormat::Index8 ? 0xFF : format == PixelFormat::Color16 ? 0xFFFF : 0xFFFFFFFF;
    for (uint32_t row = 0; row < kSpriteSize; ++row) {
        Line line;
        uint32_t col = 0;
        while (col < kSpriteSize) {
            uint32_t n = std::min<uint32_t>(kSpriteSize - col, 4 + rng() % 40);
            Run run;
            const uint32_t pick = rng() % 100;
            if (pick < 25) run.kind = RunKind::Skip;
            else if (encoding != LineEncoding::Simple && pick < 40) run.kind = RunKind::Blend;
            else if (encoding != LineEncoding::Simple && pick < 43) run.kind = RunKind::Shade;
            else run.kind = RunKind::Copy;
            run.length = n;
            run.level = static_cast<uint8_t>(rng() % 32);
            if (run.kind == RunKind::Copy || run.kind == RunKind::Blend)
                for (uint32_t k = 0; k < n; ++k) run.pixels.push_back(rng() & colourMask);
            if (run.kind == RunKind::Blend)
                for (uint32_t k = 0; k < n; ++k) run.alphas.push_back(static_cast<uint8_t>(rng() % 32));
            line.push_back(std::move(run));
            col += n;
        }
        s.lines.push_back(std::move(line));
    }
    return s;
}

inline Case makeCase(Kind kind) {
    using namespace sprbank;
    BankDesc d;
    setFormat(d, kind.key);
    if (d.palette != PaletteKind::None) {
        std::mt19937 rng(7);
        d.paletteBytes.resize(d.palette == PaletteKind::TwoByte ? 512 : 1024);
        for (auto &b : d.paletteBytes) b = static_cast<uint8_t>(rng());
    }
    d.sprites.push_back(benchSprite(d.format, d.encoding, kind.key));
    return {buildBank(d), kind.wide};
}

// A frame with the library initialised for its depth.
struct Frame {
    std::vector<uint32_t> pixels;
    SprSurface surface{};
    explicit Frame(bool wide) : pixels(kFrameWidth * kFrameHeight / (wide ? 1 : 2), 0x12345678u) {
        const SprDisplayConfig cfg = wide ? SprDisplayConfig{2, 10, 3, 5, 3, 0, 3} : SprDisplayConfig{0, 11, 3, 5, 2, 0, 3};
        SprDll_Init("PentiumII", &cfg, nullptr);
        surface = {pixels.data(), kFrameWidth, 0, static_cast<int32_t>(kFrameHeight), 0, static_cast<int32_t>(kFrameWidth)};
    }
};

// Reports megapixels of sprite rectangle per second.
inline void reportPixels(benchmark::State &state, uint32_t spritesPerIteration) {
    const double pixels = double(kSpriteSize) * kSpriteSize * spritesPerIteration;
    state.counters["MP/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace sprbench
