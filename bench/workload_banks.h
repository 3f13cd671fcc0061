// The comparison workloads without any benchmark framework: the pictures
// (an opaque sprite with transparent holes, a soft-edged one, and painted
// sprites of many short soft-edged runs), the banks sprbank draws them from in
// each format, the frames and the places every library draws them at, and one
// pass of sprbank drawing through a table of its entry points. Both the
// comparison benchmark and the driver that loads the library at run time
// build their workloads from here, so both draw the same banks.
#pragma once

#include "key_format.h"

#include <sprbank.h>
#include <sprbank/bank_writer.h>
#include <sprbank/image.h>
#include <sprbank/image_encoder.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <span>
#include <utility>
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

// The picture as an RGBA image (alpha a / 32 on the 8-bit scale, opaque 255):
// what the other libraries draw from.
inline sprbank::Image rgbaOf(const Picture &pic) {
    sprbank::Image img(static_cast<uint32_t>(pic.width), static_cast<uint32_t>(pic.height));
    for (size_t i = 0; i < pic.alpha.size(); ++i) {
        const uint32_t c = pic.rgb[pic.index[i]];
        uint8_t *px = img.rgba.data() + 4 * i;
        px[0] = static_cast<uint8_t>(c >> 16);
        px[1] = static_cast<uint8_t>(c >> 8);
        px[2] = static_cast<uint8_t>(c);
        px[3] = static_cast<uint8_t>(pic.alpha[i] == kOpaque ? 255u : pic.alpha[i] * 8u);
    }
    return img;
}

// ---- Painted sprites -----------------------------------------------------------

// Sprites as an artist paints them: a translucent wash inside a rounded
// silhouette with a soft rim, covered by dabs of colour about 6 pixels apart,
// each an opaque core inside a soft edge. Encoded, a row holds about 40 runs,
// copies of the cores alternating with blends of the edges and the wash
// between them, about 5 pixels each. Integer arithmetic only: every build of
// the benchmarks paints the same pixels.
inline constexpr int kPaintedWidth = 193, kPaintedHeight = 242, kPaintedSprites = 4;

// Coverage 0..255 at squared distance d2 from a centre: 255 up to inner2,
// falling to 0 at outer2.
inline uint32_t softCover(int d2, int inner2, int outer2) {
    if (d2 <= inner2) return 255;
    if (d2 >= outer2) return 0;
    return static_cast<uint32_t>(255 * (outer2 - d2) / (outer2 - inner2));
}

// Paints colour c with coverage a (0..255) over a straight-alpha RGBA pixel.
inline void paintOver(uint8_t *px, const std::array<uint32_t, 3> &c, uint32_t a) {
    const uint32_t below = px[3] * (255 - a) / 255, out = a + below;
    if (out == 0) return;
    for (size_t k = 0; k < 3; ++k) px[k] = static_cast<uint8_t>((c[k] * a + px[k] * below + out / 2) / out);
    px[3] = static_cast<uint8_t>(out);
}

inline sprbank::Image paintedSprite(uint32_t seed) {
    constexpr int w = kPaintedWidth, h = kPaintedHeight, corner = 40, rim = 5, cell = 6;
    std::mt19937 rng(seed);
    sprbank::Image img(w, h);
    const auto channel = [&](uint32_t from, uint32_t span) { return from + static_cast<uint32_t>(rng()) % span; };
    const std::array<uint32_t, 3> wash{channel(40, 120), channel(40, 120), channel(40, 120)},
        light{channel(128, 128), channel(128, 128), channel(128, 128)}, dark{channel(0, 128), channel(0, 128), channel(0, 128)};
    // The silhouette's coverage of each pixel: a rectangle with round corners.
    std::vector<uint32_t> silhouette(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int dx = std::max({0, corner - x, x - (w - 1 - corner)});
            const int dy = std::max({0, corner - y, y - (h - 1 - corner)});
            const uint32_t cover = softCover(dx * dx + dy * dy, (corner - rim) * (corner - rim), corner * corner);
            silhouette[static_cast<size_t>(y * w + x)] = cover;
            // The wash grows denser towards the bottom and darker with it.
            const uint32_t density = 80 + static_cast<uint32_t>(96 * y / h);
            const uint32_t shade = 255 - static_cast<uint32_t>(64 * y / h);
            paintOver(img.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y)),
                      {wash[0] * shade / 255, wash[1] * shade / 255, wash[2] * shade / 255}, cover * density / 255);
        }
    // Dabs on a jittered grid, cut by the silhouette's soft rim.
    for (int gy = 0; gy < h; gy += cell)
        for (int gx = 0; gx < w; gx += cell) {
            const int cx = gx + static_cast<int>(rng() % cell), cy = gy + static_cast<int>(rng() % cell);
            const int radius = 3 + static_cast<int>(rng() % 2), edge = 1;
            // Lit from the top left, each dab a little off the shading.
            const auto along = static_cast<uint32_t>(std::clamp(255 * (cx + cy) / (w + h), 0, 255));
            std::array<uint32_t, 3> colour{};
            for (size_t k = 0; k < 3; ++k)
                colour[k] = std::min(255u, (light[k] * (255 - along) + dark[k] * along) / 255 + channel(0, 64));
            for (int y = std::max(0, cy - radius); y <= std::min(h - 1, cy + radius); ++y)
                for (int x = std::max(0, cx - radius); x <= std::min(w - 1, cx + radius); ++x) {
                    const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                    const uint32_t cover = softCover(d2, (radius - edge) * (radius - edge), radius * radius);
                    paintOver(img.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y)), colour,
                              cover * silhouette[static_cast<size_t>(y * w + x)] / 255);
                }
        }
    return img;
}

inline const std::vector<sprbank::Image> &paintedSprites() {
    static const std::vector<sprbank::Image> sprites = [] {
        std::vector<sprbank::Image> v;
        for (uint32_t i = 0; i < kPaintedSprites; ++i) v.push_back(paintedSprite(21 + i));
        return v;
    }();
    return sprites;
}

// ---- Banks ---------------------------------------------------------------------

// A bank description with the line encoding, pixel format and palette kind
// of plain format key `key` (those this benchmark uses).
inline sprbank::BankDesc bankDescFor(uint32_t key) {
    sprbank::BankDesc d;
    sprbench::setFormat(d, key);
    return d;
}

// The picture as a sprbank bank with format key `key`, whose colours are for
// a 16-bit RGB565 target or a 4-byte target (`wide`).
inline std::vector<uint8_t> bankFor(const Picture &pic, uint32_t key, bool wide) {
    using namespace sprbank;
    BankDesc d = bankDescFor(key);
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

// RGBA images encoded by the library's own encoder into a bank with format
// key `key`, for an RGB565 or a 4-byte target. A 4-byte palette made for a
// 16-bit target still has to be converted by the display (SPR_CONVPAL16).
inline std::vector<uint8_t> encodedBank(std::span<const sprbank::Image> images, uint32_t key, bool wide) {
    using namespace sprbank;
    const BankDesc shape = bankDescFor(key);
    const EncodeOptions options{shape.format, shape.palette, shape.encoding, wide ? Target::Bgra32 : Target::Rgb565, false};
    EncodedSprites encoded = encodeImages(images, options);
    BankDesc d = emptyBank(options);
    d.paletteBytes = std::move(encoded.paletteBytes);
    for (SpriteDesc &s : encoded.sprites) d.sprites.emplace_back(std::move(s));
    return buildBank(d);
}

// ---- Where and onto what -----------------------------------------------------

// Where the sprites of one iteration go: spread over the frame, overlapping,
// all inside it for sprites up to width x height pixels.
struct Place {
    int x, y;
};
inline std::array<Place, kSpritesPerIteration> placesFor(int width, int height) {
    std::array<Place, kSpritesPerIteration> p{};
    const int spanX = kFrameWidth - width, spanY = kFrameHeight - height;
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

// ---- The workloads -----------------------------------------------------------

enum class Art : uint8_t { Opaque, Soft, Painted };
enum class Call : uint8_t { Plain, Half, Zoom };  // AFF_SPR, AFF_SPRTRS50, AFF_SPRZOOM

// A workload: which sprites, onto which depth, drawn at what size, by which
// call, from banks of which format keys (direct colours and palette indices,
// as far as the call serves them).
struct Workload {
    const char *name;
    Art art;
    int bpp;            // 2: RGB565, 4: XRGB8888
    int width, height;  // drawn size of each sprite (zoomed workloads differ from the picture)
    Call call;
    std::span<const uint32_t> keys;
    const char *what;
};
inline constexpr uint32_t kKeys565Keyed[] = {28, 26, 27}, kKeys565Alpha[] = {40, 38, 39}, kKeys8888Alpha[] = {44, 39},
                          kKeysHalf[] = {38, 39}, kKeysZoom[] = {39};
inline constexpr Workload kW1{"W1", Art::Opaque, 2, 256, 256, Call::Plain, kKeys565Keyed, "opaque sprite with holes onto RGB565"};
inline constexpr Workload kW2{"W2", Art::Soft, 2, 256, 256, Call::Plain, kKeys565Alpha, "soft-edged sprite onto RGB565"};
inline constexpr Workload kW3{"W3", Art::Soft, 4, 256, 256, Call::Plain, kKeys8888Alpha, "soft-edged sprite onto XRGB8888"};
inline constexpr Workload kW4{"W4", Art::Opaque, 2, 256, 256, Call::Half, kKeysHalf, "W1 at 50% opacity onto RGB565"};
inline constexpr Workload kW5Up{"W5-2x", Art::Soft, 4, 512, 512, Call::Zoom, kKeysZoom, "W2 zoomed to 2x onto XRGB8888"};
inline constexpr Workload kW5Down{"W5-0.5x", Art::Soft, 4, 128, 128, Call::Zoom, kKeysZoom, "W2 zoomed to 0.5x onto XRGB8888"};
inline constexpr Workload kW6Rgb565{"W6-565", Art::Painted, 2, kPaintedWidth, kPaintedHeight, Call::Plain, kKeys565Alpha,
                                    "4 painted 193x242 sprites, ~40 runs a row, onto RGB565"};
inline constexpr Workload kW6Xrgb8888{"W6-8888", Art::Painted, 4, kPaintedWidth, kPaintedHeight, Call::Plain, kKeys8888Alpha,
                                      "4 painted 193x242 sprites, ~40 runs a row, onto XRGB8888"};
inline constexpr Workload kWorkloads[] = {kW1, kW2, kW3, kW4, kW5Up, kW5Down, kW6Rgb565, kW6Xrgb8888};

// The generated picture of W1-W5.
inline const Picture &pictureOf(const Workload &w) {
    static const Picture opaque = opaqueSprite(), soft = softSprite();
    return w.art == Art::Opaque ? opaque : soft;
}

// The workload's sprites as RGBA images; sprite i % size() goes to place i.
inline const std::vector<sprbank::Image> &imagesOf(const Workload &w) {
    static const std::vector<sprbank::Image> opaque{rgbaOf(pictureOf(kW1))}, soft{rgbaOf(pictureOf(kW2))};
    return w.art == Art::Painted ? paintedSprites() : w.art == Art::Opaque ? opaque : soft;
}

// The bank of the workload's sprites with format key `key`. Encoding the
// painted sprites takes a good part of a second, so each of those banks is
// made once (by one thread: the benchmarks set their workloads up in turn).
inline std::vector<uint8_t> bankOf(const Workload &w, uint32_t key) {
    const bool wide = w.bpp == 4;
    if (w.art != Art::Painted) return bankFor(pictureOf(w), key, wide);
    static std::map<std::pair<uint32_t, bool>, std::vector<uint8_t>> encoded;
    auto [it, added] = encoded.try_emplace({key, wide});
    if (added) it->second = encodedBank(paintedSprites(), key, wide);
    return it->second;
}

// The display configuration of the workload's depth.
inline SprDisplayConfig displayOf(const Workload &w) {
    return w.bpp == 4 ? SprDisplayConfig{2, 16, 0, 8, 0, 0, 0} : SprDisplayConfig{0, 11, 3, 5, 2, 0, 3};
}

// ---- sprbank drawing -----------------------------------------------------------

// The library's entry points a workload uses: the linked-in functions, or
// the same names looked up in a library loaded at run time.
struct Api {
    decltype(&SprDll_Init) init;
    decltype(&AFF_SPR) plain;
    decltype(&AFF_SPRTRS50) half;
    decltype(&AFF_SPRZOOM) zoom;
    decltype(&SPR_CONVPAL16) convertPalette16;
};

// One workload drawn from one bank (bankOf), ready to draw: the library
// initialised for the depth, the bank's palette converted where the display
// must do that, a frame and the places.
class Scene {
public:
    Scene(const Api &api, const Workload &w, std::vector<uint8_t> bank)
        : api_(api), w_(w), bank_(std::move(bank)), frame_(w.bpp), places_(placesFor(w.width, w.height)),
          sprites_(static_cast<uint32_t>(imagesOf(w).size())) {
        select();
        uint32_t flags = 0;
        std::memcpy(&flags, bank_.data(), sizeof flags);  // little-endian hosts only, as the library
        if (w.bpp == 2 && (flags & SPR_FLAG_PALETTE32) != 0 && (flags & SPR_FLAG_PAL_CONVERTED) == 0)
            api_.convertPalette16(bank_.data());
        surface_ = {frame_.pixels(), kFrameWidth, 0, kFrameHeight, 0, kFrameWidth};
    }

    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    // Sets the library up for the workload's depth (again, after another
    // scene did so for its own).
    void select() const {
        const SprDisplayConfig cfg = displayOf(w_);
        api_.init("PentiumII", &cfg, nullptr);
    }

    // Draws the sprites of one iteration; returns how many of the calls
    // reported a drawn sprite (all of them, for a bank the call serves).
    int drawAll() {
        int drawn = 0;
        for (size_t i = 0; i < places_.size(); ++i) drawn += drawOne(places_[i], static_cast<uint32_t>(i) % sprites_) == 1;
        return drawn;
    }

    const std::vector<uint8_t> &bank() const { return bank_; }
    const Frame &frame() const { return frame_; }
    // Megapixels of drawn rectangle per iteration.
    double megapixels() const { return double(w_.width) * w_.height * kSpritesPerIteration / 1e6; }

private:
    int32_t drawOne(Place p, uint32_t n) {
        switch (w_.call) {
        case Call::Half: return api_.half(bank_.data(), &surface_, p.x, p.y, n);
        case Call::Zoom: return api_.zoom(bank_.data(), &surface_, p.x, p.y, w_.width, w_.height, n);
        case Call::Plain: break;
        }
        return api_.plain(bank_.data(), &surface_, p.x, p.y, n);
    }

    Api api_;
    Workload w_;
    std::vector<uint8_t> bank_;
    Frame frame_;
    std::array<Place, kSpritesPerIteration> places_;
    uint32_t sprites_;
    SprSurface surface_{};
};

}  // namespace workloads
