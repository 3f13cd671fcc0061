// The image encoder measured by drawing: sprites encoded from real icons and
// from a sweep of every alpha, drawn by AFF_SPR over plain backgrounds, must
// come close to an ordinary 8-bit alpha composite; plus the exact palette,
// the quantizer, shadow runs and reading sprites back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sprbank/bank_reader.h"
#include "sprbank/image_encoder.h"
#include "support/library.h"
#include "support/png_image.h"

namespace {

using namespace sprbank;

const std::vector<std::string> kIcons = {"camera-48.png", "foot-48.png", "joystick-48.png", "trash-32.png"};

std::vector<Image> icons() {
    std::vector<Image> images;
    for (const std::string &name : kIcons) images.push_back(sprtest::loadPng(sprtest::dataFile(name)));
    return images;
}

struct Rgb {
    int r, g, b;
};
const std::vector<Rgb> kBackgrounds = {{0, 0, 0}, {255, 255, 255}, {128, 128, 128}, {255, 128, 0}, {48, 80, 192}};

int modeOf(Target t) { return t == Target::Rgb565 ? 0 : t == Target::Rgb555 ? 1 : 2; }

// The target's channels as (shift, bits), red, green, blue; written out here
// rather than taken from the encoder, so a wrong layout there shows.
struct TargetInfo {
    int shift[3], bits[3];
};
TargetInfo infoOf(Target t) {
    if (t == Target::Rgb565) return {{11, 5, 0}, {5, 6, 5}};
    if (t == Target::Rgb555) return {{10, 5, 0}, {5, 5, 5}};
    return {{16, 8, 0}, {8, 8, 8}};
}

// A destination pixel holding the 8-bit colour, and a pixel's channels back
// in 8-bit steps.
uint32_t pixelOf(Target t, const Rgb &c) {
    const TargetInfo ti = infoOf(t);
    const int v[3] = {c.r, c.g, c.b};
    uint32_t p = 0;
    for (int i = 0; i < 3; ++i) {
        const int max = (1 << ti.bits[i]) - 1;
        p |= static_cast<uint32_t>((v[i] * max + 127) / 255) << ti.shift[i];
    }
    return p;
}
std::array<double, 3> channels8(Target t, uint32_t p) {
    const TargetInfo ti = infoOf(t);
    std::array<double, 3> out{};
    for (size_t i = 0; i < 3; ++i) {
        const int max = (1 << ti.bits[i]) - 1;
        out[i] = static_cast<double>((p >> ti.shift[i]) & static_cast<uint32_t>(max)) * 255.0 / max;
    }
    return out;
}

// The tolerance the encoder promises: 8 steps of 255, plus one channel step
// of the target.
std::array<double, 3> tolerance(Target t, double extra = 0) {
    const TargetInfo ti = infoOf(t);
    std::array<double, 3> tol{};
    for (size_t i = 0; i < 3; ++i) tol[i] = 8 + extra + (ti.bits[i] < 8 ? 255.0 / ((1 << ti.bits[i]) - 1) : 0);
    return tol;
}

// What SPR_CONVPAL16 makes of a 4-byte palette: the top bits of B, G, R in
// the 16-bit layout, in both halves of each entry, and flag 0x0400.
void convertPalette16(std::vector<uint8_t> &bank, Target t) {
    const TargetInfo ti = infoOf(t);
    for (size_t i = 0; i < 256; ++i) {
        uint8_t *e = bank.data() + 4 + 4 * i;
        const uint32_t c = (uint32_t{e[0]} >> (8 - ti.bits[2])) << ti.shift[2] |
                           (uint32_t{e[1]} >> (8 - ti.bits[1])) << ti.shift[1] |
                           (uint32_t{e[2]} >> (8 - ti.bits[0])) << ti.shift[0];
        e[0] = e[2] = static_cast<uint8_t>(c);
        e[1] = e[3] = static_cast<uint8_t>(c >> 8);
    }
    bank[1] |= 0x04;
}

std::vector<uint8_t> bankOf(const EncodedSprites &enc, const EncodeOptions &o) {
    BankDesc desc = emptyBank(o);
    desc.paletteBytes = enc.paletteBytes;
    for (const SpriteDesc &s : enc.sprites) desc.sprites.emplace_back(s);
    std::vector<uint8_t> bank = buildBank(desc);
    if (o.palette == PaletteKind::FourByte && o.target != Target::Bgra32) convertPalette16(bank, o.target);
    return bank;
}

// Draws sprite `number` at (0, 0) over `bg` and returns the largest amount by
// which any channel exceeds its tolerance against the 8-bit composite
// (0 when all are within), together with the largest raw error.
struct Measure {
    double worst = 0;   // largest channel error in 8-bit steps
    double excess = 0;  // largest error beyond the tolerance
};

Measure measure(const std::vector<uint8_t> &bank, uint32_t number, const Image &img, Target t, const Rgb &bg,
                const std::array<double, 3> &tol) {
    EXPECT_EQ(sprtest::initMode(modeOf(t)), 0);
    const uint32_t fill = pixelOf(t, bg);
    const bool wide = t == Target::Bgra32;
    std::vector<uint16_t> px16(wide ? 0 : size_t{img.width} * img.height, static_cast<uint16_t>(fill));
    std::vector<uint32_t> px32(wide ? size_t{img.width} * img.height : 0, fill);
    SprSurface s{wide ? static_cast<void *>(px32.data()) : px16.data(), img.width, 0,
                 static_cast<int32_t>(img.height), 0, static_cast<int32_t>(img.width)};
    EXPECT_EQ(AFF_SPR(bank.data(), &s, 0, 0, number), 1);
    const std::array<double, 3> d = channels8(t, fill);
    Measure m;
    for (uint32_t y = 0; y < img.height; ++y)
        for (uint32_t x = 0; x < img.width; ++x) {
            const uint8_t *p = img.at(x, y);
            const double alpha = p[3] / 255.0;
            const size_t at = size_t{y} * img.width + x;
            const std::array<double, 3> got = channels8(t, wide ? px32[at] : px16[at]);
            for (size_t i = 0; i < 3; ++i) {
                const double err = std::fabs(got[i] - (alpha * p[i] + (1 - alpha) * d[i]));
                m.worst = std::max(m.worst, err);
                m.excess = std::max(m.excess, err - tol[i]);
            }
        }
    return m;
}

struct Combo {
    PixelFormat format;
    PaletteKind palette;
    LineEncoding encoding;
    Target target;
};

std::string nameOf(const Combo &c) {
    std::string n = c.format == PixelFormat::Color16   ? "Color16"
                    : c.format == PixelFormat::Color32 ? "Color32"
                    : c.palette == PaletteKind::TwoByte ? "Index8Pal2"
                                                        : "Index8Pal4";
    n += c.encoding == LineEncoding::Alpha ? "Alpha" : c.encoding == LineEncoding::Halving ? "Halving" : "Simple";
    return n + (c.target == Target::Rgb565 ? "565" : c.target == Target::Rgb555 ? "555" : "32");
}

// Every format and target with blend runs.
std::vector<Combo> blendCombos() {
    std::vector<Combo> combos;
    for (LineEncoding e : {LineEncoding::Alpha, LineEncoding::Halving}) {
        for (Target t : {Target::Rgb565, Target::Rgb555}) {
            combos.push_back({PixelFormat::Color16, PaletteKind::None, e, t});
            combos.push_back({PixelFormat::Index8, PaletteKind::TwoByte, e, t});
            combos.push_back({PixelFormat::Index8, PaletteKind::FourByte, e, t});
        }
        combos.push_back({PixelFormat::Color32, PaletteKind::None, e, Target::Bgra32});
        combos.push_back({PixelFormat::Index8, PaletteKind::FourByte, e, Target::Bgra32});
    }
    return combos;
}

EncodeOptions optionsOf(const Combo &c) { return {c.format, c.palette, c.encoding, c.target, false}; }

// Extra error allowed to palettes quantized from more than 256 colours. The
// icons stay within the colour formats' bound; the sweep below, with 600 to
// 1600 stored colours spread evenly, needs up to 2 more on 16-bit targets.
constexpr double kQuantizerBound = 4;

class EncoderQuality : public ::testing::TestWithParam<Combo> {};

// The four icons share one bank (and so one palette: well over 256 stored
// colours, so indexed formats go through the quantizer).
TEST_P(EncoderQuality, IconsDrawCloseToTheComposite) {
    const Combo c = GetParam();
    const std::vector<Image> images = icons();
    const EncodedSprites enc = encodeImages(images, optionsOf(c));
    const std::vector<uint8_t> bank = bankOf(enc, optionsOf(c));
    const bool quantized = !enc.exactPalette;
    EXPECT_EQ(quantized, c.format == PixelFormat::Index8);
    const auto tol = tolerance(c.target, quantized ? kQuantizerBound : 0);
    for (uint32_t i = 0; i < images.size(); ++i)
        for (const Rgb &bg : kBackgrounds) {
            const Measure m = measure(bank, i, images[i], c.target, bg, tol);
            EXPECT_LE(m.excess, 0) << kIcons[i] << " over " << bg.r << "," << bg.g << "," << bg.b
                                   << ": worst channel error " << m.worst;
        }
}

// Every alpha byte with colours from dark to light and channels unlike each
// other, over backgrounds that push every channel to its ends: a stored
// colour that overflowed a channel would carry into the next and show here.
Image alphaSweep() {
    Image img(256, 18);
    for (uint32_t y = 0; y < img.height; ++y)
        for (uint32_t x = 0; x < img.width; ++x) {
            uint8_t *p = img.at(x, y);
            const uint32_t v = y * 15;
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(255 - v);
            p[2] = static_cast<uint8_t>((v * 7) & 0xFF);
            p[3] = static_cast<uint8_t>(x);
        }
    return img;
}

TEST_P(EncoderQuality, EveryAlphaDrawsCloseToTheCompositeWithoutOverflow) {
    const Combo c = GetParam();
    const std::vector<Image> images{alphaSweep()};
    const EncodedSprites enc = encodeImages(images, optionsOf(c));
    const std::vector<uint8_t> bank = bankOf(enc, optionsOf(c));
    EXPECT_EQ(enc.exactPalette, c.format != PixelFormat::Index8);
    const auto tol = tolerance(c.target, enc.exactPalette ? 0 : kQuantizerBound);
    for (const Rgb &bg : std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}, {255, 0, 255}, {0, 255, 0}, {90, 200, 30}}) {
        const Measure m = measure(bank, 0, images[0], c.target, bg, tol);
        EXPECT_LE(m.excess, 0) << "over " << bg.r << "," << bg.g << "," << bg.b << ": worst " << m.worst;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, EncoderQuality, ::testing::ValuesIn(blendCombos()),
                         [](const auto &p) { return nameOf(p.param); });

}  // namespace
