// The comparison workloads: two 256x256 sprites as pictures (an opaque one
// with transparent holes and a soft-edged one), turned into sprbank banks of
// any format and into the images other libraries draw, plus the frames and
// the places every library draws them at.
#pragma once

#include <sprbank.h>
#include <sprbank/bank_writer.h>

#ifndef SPRBANK_WORKLOADS_WITHOUT_BENCHMARK
#include <benchmark/benchmark.h>
#endif

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace workloads {

inline constexpr int kFrameWidth = 1024, kFrameHeight = 768, kSpriteSize = 256;
inline constexpr int kSpritesPerIteration = 8;
// Alpha of a picture pixel: 0 transparent, 32 opaque, 1..31 translucent (the
// fraction a / 32 of the sprite's colour, as sprbank's blend runs hold it).
inline constexpr uint8_t kOpaque = 32;

struct Picture {
    int width = kSpriteSize, height = kSpriteSize;
    std::vector<uint8_t> index, alpha;  // per pixel, row by row
    std::array<uint32_t, 256> rgb{};    // palette as 0x00RRGGBB
};

inline uint16_t to565(uint32_t rgb) {
    return static_cast<uint16_t>(((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F));
}

// Colours of the picture palette; none is the magenta that colour-keyed
// images use for their holes.
inline std::array<uint32_t, 256> randomPalette(std::mt19937 &rng) {
    std::array<uint32_t, 256> p{};
    for (auto &c : p) {
        c = rng() & 0x00FFFFFFu;
        if (to565(c) == 0xF81F) c ^= 0x00000400u;
    }
    return p;
}

inline size_t at(int y, int x) { return static_cast<size_t>(y * kSpriteSize + x); }

// A sprite-sized picture, all transparent, with a random palette.
inline Picture blankPicture(std::mt19937 &rng) {
    Picture p;
    p.rgb = randomPalette(rng);
    p.index.resize(kSpriteSize * kSpriteSize);
    p.alpha.resize(kSpriteSize * kSpriteSize);
    return p;
}

// Rows of alternating transparent and opaque runs: about a quarter of the
// pixels transparent, in runs of 2 to 22, between opaque runs of 8 to 64.
inline Picture opaqueSprite() {
    std::mt19937 rng(11);
    Picture p = blankPicture(rng);
    for (int y = 0; y < kSpriteSize; ++y) {
        int x = 0;
        bool hole = rng() % 2 == 0;
        while (x < kSpriteSize) {
            const int n = hole ? 2 + static_cast<int>(rng() % 21) : 8 + static_cast<int>(rng() % 57);
            for (int k = 0; k < n && x < kSpriteSize; ++k, ++x) {
                p.alpha[at(y, x)] = hole ? 0 : kOpaque;
                p.index[at(y, x)] = static_cast<uint8_t>(rng());
            }
            hole = !hole;
        }
    }
    return p;
}

// Rows of shapes with soft edges: transparent runs of 6 to 26, then an edge
// ramping the alpha up over 2 to 22 pixels, an opaque core of 20 to 60 and an
// edge ramping down: about 20% transparent, 30% translucent, 50% opaque.
inline Picture softSprite() {
    std::mt19937 rng(12);
    Picture p = blankPicture(rng);
    for (int y = 0; y < kSpriteSize; ++y) {
        int x = 0;
        auto put = [&](uint8_t a) {
            if (x >= kSpriteSize) return;
            p.alpha[at(y, x)] = a;
            p.index[at(y, x)] = static_cast<uint8_t>(rng());
            ++x;
        };
        while (x < kSpriteSize) {
            const int gap = 6 + static_cast<int>(rng() % 21), up = 2 + static_cast<int>(rng() % 21),
                      core = 20 + static_cast<int>(rng() % 41), down = 2 + static_cast<int>(rng() % 21);
            for (int k = 0; k < gap; ++k) put(0);
            for (int k = 0; k < up; ++k) put(static_cast<uint8_t>(1 + 30 * (k + 1) / (up + 1)));
            for (int k = 0; k < core; ++k) put(kOpaque);
            for (int k = 0; k < down; ++k) put(static_cast<uint8_t>(1 + 30 * (down - k) / (down + 1)));
        }
    }
    return p;
}

// The picture as a sprbank bank with format key `key`, whose colours are for
// a 16-bit RGB565 target or a 4-byte target (`wide`).
inline std::vector<uint8_t> bankFor(const Picture &pic, uint32_t key, bool wide) {
    using namespace sprbank;
    BankDesc d;
    const uint32_t part = key / 12, rest = key % 12;
    d.encoding = part == 2 ? LineEncoding::Simple : part == 3 ? LineEncoding::Alpha : LineEncoding::Halving;
    d.format = rest == 4 ? PixelFormat::Color16 : rest == 8 ? PixelFormat::Color32 : PixelFormat::Index8;
    d.palette = rest == 2 ? PaletteKind::TwoByte : rest == 3 ? PaletteKind::FourByte : PaletteKind::None;
    auto colourOf = [&](uint8_t index) -> uint32_t {
        const uint32_t rgb = pic.rgb[index];
        return wide ? rgb : to565(rgb);
    };
    if (d.palette == PaletteKind::TwoByte) {
        for (uint32_t c : pic.rgb) {
            const uint16_t v = to565(c);
            d.paletteBytes.push_back(static_cast<uint8_t>(v));
            d.paletteBytes.push_back(static_cast<uint8_t>(v >> 8));
        }
    } else if (d.palette == PaletteKind::FourByte) {
        // On 16-bit targets a 4-byte palette holds the converted colour twice.
        for (uint32_t c : pic.rgb) {
            const uint32_t v = wide ? c : (to565(c) | (uint32_t(to565(c)) << 16));
            for (int b = 0; b < 4; ++b) d.paletteBytes.push_back(static_cast<uint8_t>(v >> (8 * b)));
        }
        if (!wide) d.extraFlags = 0x0400;
    }
    SpriteDesc s;
    s.width = static_cast<uint16_t>(pic.width);
    s.height = static_cast<uint16_t>(pic.height);
    for (int y = 0; y < pic.height; ++y) {
        Line line;
        for (int x = 0; x < pic.width; ++x) {
            const size_t i = static_cast<size_t>(y * pic.width + x);
            const uint8_t a = pic.alpha[i];
            const RunKind kind = a == 0 ? RunKind::Skip : a == kOpaque ? RunKind::Copy : RunKind::Blend;
            if (line.empty() || line.back().kind != kind) line.push_back(Run{kind, 0, 0, {}, {}});
            Run &run = line.back();
            ++run.length;
            if (kind == RunKind::Skip) continue;
            run.pixels.push_back(d.format == PixelFormat::Index8 ? pic.index[i] : colourOf(pic.index[i]));
            if (kind == RunKind::Blend) run.alphas.push_back(a);
        }
        s.lines.push_back(std::move(line));
    }
    d.sprites.push_back(std::move(s));
    return buildBank(d);
}

// Where the sprites of one iteration go: spread over the frame, overlapping,
// all inside it for sprites up to `size` pixels square.
struct Place {
    int x, y;
};
inline std::array<Place, kSpritesPerIteration> placesFor(int size) {
    std::array<Place, kSpritesPerIteration> p{};
    const int spanX = kFrameWidth - size, spanY = kFrameHeight - size;
    for (int i = 0; i < kSpritesPerIteration; ++i)
        p[static_cast<size_t>(i)] = {16 + (spanX - 32) * i / (kSpritesPerIteration - 1),
                                     16 + (spanY - 32) * ((i * 3) % kSpritesPerIteration) / (kSpritesPerIteration - 1)};
    return p;
}

// A frame of 16-bit or 4-byte pixels with some contents.
struct Frame {
    std::vector<uint32_t> storage;
    int bytesPerPixel;
    explicit Frame(int bpp) : storage(static_cast<size_t>(kFrameWidth * kFrameHeight * bpp / 4)), bytesPerPixel(bpp) {
        std::mt19937 rng(5);
        for (auto &v : storage) v = static_cast<uint32_t>(rng());
    }
    void *pixels() { return storage.data(); }
    int pitchBytes() const { return kFrameWidth * bytesPerPixel; }
};

#ifndef SPRBANK_WORKLOADS_WITHOUT_BENCHMARK
// Megapixels of drawn rectangle per second, `size` pixels square, eight a run.
inline void reportRate(benchmark::State &state, int size) {
    const double pixels = double(size) * size * kSpritesPerIteration;
    state.counters["MP/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
#endif

// A workload: which sprite, onto which depth, drawn at what size.
struct Workload {
    const char *name;
    bool soft;     // the soft-edged sprite, else the opaque one
    int bpp;       // 2: RGB565, 4: XRGB8888
    int size;      // drawn size in pixels (zoomed workloads differ from kSpriteSize)
    const char *what;
};
inline constexpr Workload kW1{"W1", false, 2, 256, "opaque sprite with holes onto RGB565"};
inline constexpr Workload kW2{"W2", true, 2, 256, "soft-edged sprite onto RGB565"};
inline constexpr Workload kW3{"W3", true, 4, 256, "soft-edged sprite onto XRGB8888"};
inline constexpr Workload kW4{"W4", false, 2, 256, "W1 at 50% opacity onto RGB565"};
inline constexpr Workload kW5Up{"W5-2x", true, 4, 512, "W2 zoomed to 2x onto XRGB8888"};
inline constexpr Workload kW5Down{"W5-0.5x", true, 4, 128, "W2 zoomed to 0.5x onto XRGB8888"};
inline constexpr Workload kWorkloads[] = {kW1, kW2, kW3, kW4, kW5Up, kW5Down};

inline const Picture &pictureOf(const Workload &w) {
    static const Picture opaque = opaqueSprite(), soft = softSprite();
    return w.soft ? soft : opaque;
}

// Benchmark names: "<workload>/<library>[/<bank format>]".
inline std::string name(const char *workload, const char *library, const std::string &format = {}) {
    std::string n = std::string(workload) + "/" + library;
    if (!format.empty()) n += "/" + format;
    return n;
}

}  // namespace workloads
