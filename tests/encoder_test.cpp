// The image encoder measured by drawing: sprites encoded from real icons and
// from a sweep of every alpha, drawn by AFF_SPR over plain backgrounds, must
// come close to an ordinary 8-bit alpha composite; plus the exact palette,
// the quantizer, shadow runs and reading sprites back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "sprbank/bank_reader.h"
#include "sprbank/image_encoder.h"
#include "support/library.h"
#include "support/png_image.h"
#include "support/test_surface.h"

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

std::vector<uint8_t> bankOf(const EncodedSprites &enc, const EncodeOptions &o) {
    BankDesc desc = emptyBank(o);
    desc.paletteBytes = enc.paletteBytes;
    for (const SpriteDesc &s : enc.sprites) desc.sprites.emplace_back(s);
    std::vector<uint8_t> bank = buildBank(desc);
    // A 4-byte palette made for a 16-bit target is converted as a host would.
    if (o.palette == PaletteKind::FourByte && o.target != Target::Bgra32) {
        EXPECT_EQ(sprtest::initMode(modeOf(o.target)), SPR_INIT_OK);
        SPR_CONVPAL16(bank.data());
    }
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
    EXPECT_EQ(sprtest::initMode(modeOf(t)), SPR_INIT_OK);
    const uint32_t fill = pixelOf(t, bg);
    sprtest::TestSurface surface =
        sprtest::TestSurface::filledWith(sprtest::wholeShape(img.width, img.height, t == Target::Bgra32 ? 4 : 2), fill);
    SprSurface s = surface.view();
    EXPECT_EQ(AFF_SPR(bank.data(), &s, 0, 0, number), SPR_RESULT_DONE);
    const std::array<double, 3> d = channels8(t, fill);
    Measure m;
    for (uint32_t y = 0; y < img.height; ++y)
        for (uint32_t x = 0; x < img.width; ++x) {
            const uint8_t *p = img.at(x, y);
            const double alpha = p[3] / 255.0;
            const std::array<double, 3> got = channels8(t, surface.pixel(y, x));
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

namespace {

// Draws sprite 0 of a bank over `bg` and returns the surface's pixels.
std::vector<uint32_t> drawn(const std::vector<uint8_t> &bank, uint32_t w, uint32_t h, Target t, const Rgb &bg) {
    EXPECT_EQ(sprtest::initMode(modeOf(t)), SPR_INIT_OK);
    sprtest::TestSurface surface =
        sprtest::TestSurface::filledWith(sprtest::wholeShape(w, h, t == Target::Bgra32 ? 4 : 2), pixelOf(t, bg));
    SprSurface s = surface.view();
    AFF_SPR(bank.data(), &s, 0, 0, 0);
    std::vector<uint32_t> out;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) out.push_back(surface.pixel(y, x));
    return out;
}

// Four colours at five alphas: few enough stored colours for an exact palette.
Image fewColours() {
    const uint8_t colours[4][3] = {{200, 30, 40}, {20, 220, 90}, {250, 250, 250}, {0, 0, 0}};
    const uint8_t alphas[5] = {0, 40, 128, 201, 255};
    Image img(20, 4);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 20; ++x) {
            uint8_t *p = img.at(x, y);
            std::copy(colours[(x + y) % 4], colours[(x + y) % 4] + 3, p);
            p[3] = alphas[x % 5];
        }
    return img;
}

// With at most 256 stored colours the palette holds exactly those, so an
// indexed bank draws exactly what the colour bank for the same target draws.
TEST(EncoderPalette, ExactPaletteDrawsLikeTheColourBank) {
    const std::vector<Image> images{fewColours()};
    for (LineEncoding e : {LineEncoding::Simple, LineEncoding::Alpha, LineEncoding::Halving})
        for (Target t : {Target::Rgb565, Target::Rgb555, Target::Bgra32}) {
            const bool wide = t == Target::Bgra32;
            const EncodeOptions colour{wide ? PixelFormat::Color32 : PixelFormat::Color16, PaletteKind::None, e, t,
                                       false};
            const EncodedSprites direct = encodeImages(images, colour);
            for (PaletteKind k : {PaletteKind::TwoByte, PaletteKind::FourByte}) {
                if (wide && k == PaletteKind::TwoByte) continue;
                const EncodeOptions indexed{PixelFormat::Index8, k, e, t, false};
                const EncodedSprites enc = encodeImages(images, indexed);
                const std::string what = nameOf({PixelFormat::Index8, k, e, t});
                EXPECT_TRUE(enc.exactPalette) << what;
                EXPECT_EQ(enc.colours, direct.colours) << what;
                for (const Rgb &bg : kBackgrounds)
                    EXPECT_EQ(drawn(bankOf(enc, indexed), 20, 4, t, bg), drawn(bankOf(direct, colour), 20, 4, t, bg))
                        << what;
            }
        }
}

struct RunCount {
    uint32_t skip = 0, copy = 0, blend = 0, shade = 0;
};
RunCount pixelsByKind(const SpriteDesc &s) {
    RunCount n;
    for (const Line &line : s.lines)
        for (const Run &r : line) {
            uint32_t &slot = r.kind == RunKind::Skip    ? n.skip
                             : r.kind == RunKind::Copy  ? n.copy
                             : r.kind == RunKind::Blend ? n.blend
                                                        : n.shade;
            slot += r.length;
        }
    return n;
}

// One row per alpha byte: a black pixel (a shadow) and a red one.
Image shadowSweep() {
    Image img(2, 256);
    for (uint32_t y = 0; y < 256; ++y) {
        img.at(0, y)[3] = static_cast<uint8_t>(y);
        uint8_t *red = img.at(1, y);
        red[0] = 255;
        red[3] = static_cast<uint8_t>(y);
    }
    return img;
}

// Which run the black pixel of each row becomes: with the option a shade
// (unless a skip or copy comes closer, near alpha 0 and 255) and never a
// blend, under halving only near half alpha; without it never a shade. The
// red pixels never shade, and what is drawn stays within the bound.
TEST(EncoderShadow, TranslucentBlackBecomesShadeRuns) {
    const std::vector<Image> images{shadowSweep()};
    for (Target t : {Target::Rgb565, Target::Bgra32})
        for (LineEncoding e : {LineEncoding::Alpha, LineEncoding::Halving})
            for (bool shadow : {false, true}) {
                const EncodeOptions o{t == Target::Bgra32 ? PixelFormat::Color32 : PixelFormat::Color16,
                                      PaletteKind::None, e, t, shadow};
                const EncodedSprites enc = encodeImages(images, o);
                const SpriteDesc &s = enc.sprites[0];
                const std::string what = nameOf({o.format, o.palette, e, t}) + (shadow ? " shadow" : "");
                uint32_t shadePixels = 0;
                for (uint32_t y = 0; y < 256; ++y) {
                    const Line &line = s.lines[y];
                    const RunKind black = line.empty() ? RunKind::Skip : line[0].kind;
                    const bool nearHalf = std::fabs(y / 255.0 - 0.5) <= 1.0 / 32;
                    const bool wanted = shadow && (e == LineEncoding::Alpha ? y >= 16 && y < 240 : nearHalf);
                    if (wanted) {
                        EXPECT_EQ(black, RunKind::Shade) << what << ", alpha " << y;
                    }
                    if (!shadow || (e == LineEncoding::Halving && !nearHalf)) {
                        EXPECT_NE(black, RunKind::Shade) << what << ", alpha " << y;
                    }
                    if (shadow && e == LineEncoding::Alpha) {
                        EXPECT_NE(black, RunKind::Blend) << what << ", alpha " << y;
                    }
                    if (black == RunKind::Shade) ++shadePixels;
                }
                EXPECT_EQ(pixelsByKind(s).shade, shadePixels) << what;
                for (const Rgb &bg : kBackgrounds) {
                    const Measure m = measure(bankOf(enc, o), 0, images[0], t, bg, tolerance(t));
                    EXPECT_LE(m.excess, 0) << what << ": worst " << m.worst;
                }
            }
}

// Shade runs of one level share a control byte and its level byte.
TEST(EncoderShadow, EqualLevelsShareOneRun) {
    Image img(40, 1);
    for (uint32_t x = 0; x < 40; ++x) img.at(x, 0)[3] = 100;
    const EncodeOptions o{PixelFormat::Color16, PaletteKind::None, LineEncoding::Alpha, Target::Rgb565, true};
    const SpriteDesc s = encodeImages(std::vector<Image>{img}, o).sprites[0];
    ASSERT_EQ(s.lines[0].size(), 1u);
    EXPECT_EQ(s.lines[0][0].kind, RunKind::Shade);
    EXPECT_EQ(s.lines[0][0].length, 40u);
}

// Simple lines: transparent below half alpha, opaque from there on.
TEST(EncoderSimple, SwitchesFromSkipToCopyNearHalfAlpha) {
    Image img(256, 1);
    for (uint32_t x = 0; x < 256; ++x) {
        img.at(x, 0)[1] = 180;
        img.at(x, 0)[3] = static_cast<uint8_t>(x);
    }
    for (Target t : {Target::Rgb565, Target::Bgra32}) {
        const EncodeOptions o{t == Target::Bgra32 ? PixelFormat::Color32 : PixelFormat::Color16, PaletteKind::None,
                              LineEncoding::Simple, t, false};
        const Line line = encodeImages(std::vector<Image>{img}, o).sprites[0].lines[0];
        ASSERT_EQ(line.size(), 2u);
        EXPECT_EQ(line[0].kind, RunKind::Skip);
        EXPECT_EQ(line[1].kind, RunKind::Copy);
        EXPECT_EQ(line[0].length, 128u);
    }
}

// Reading the runs back gives the image they stand for: its composite over
// any background stays close to the original's.
TEST(EncoderDecode, DecodedSpritesCompositeLikeTheOriginal) {
    const std::vector<Image> images = icons();
    for (const Combo &c : blendCombos()) {
        const EncodeOptions o = optionsOf(c);
        const EncodedSprites enc = encodeImages(images, o);
        for (size_t i = 0; i < images.size(); ++i) {
            const Image back = decodeSprite(enc.sprites[i], o, enc.paletteBytes);
            ASSERT_EQ(back.width, images[i].width);
            double worst = 0;
            for (const Rgb &bg : kBackgrounds) {
                const double d[3] = {double(bg.r), double(bg.g), double(bg.b)};
                for (size_t p = 0; p < back.rgba.size(); p += 4) {
                    const double a0 = images[i].rgba[p + 3] / 255.0, a1 = back.rgba[p + 3] / 255.0;
                    for (size_t k = 0; k < 3; ++k)
                        worst = std::max(worst, std::fabs((a0 * images[i].rgba[p + k] + (1 - a0) * d[k]) -
                                                          (a1 * back.rgba[p + k] + (1 - a1) * d[k])));
                }
            }
            EXPECT_LE(worst, tolerance(c.target, kQuantizerBound)[0]) << nameOf(c) << " " << kIcons[i];
        }
    }
}

bool sameRuns(const SpriteDesc &a, const SpriteDesc &b) {
    if (a.lines.size() != b.lines.size()) return false;
    for (size_t y = 0; y < a.lines.size(); ++y) {
        if (a.lines[y].size() != b.lines[y].size()) return false;
        for (size_t r = 0; r < a.lines[y].size(); ++r) {
            const sprbank::Run &p = a.lines[y][r], &q = b.lines[y][r];
            if (p.kind != q.kind || p.length != q.length || p.pixels != q.pixels || p.alphas != q.alphas ||
                (p.kind == RunKind::Shade && p.level != q.level))
                return false;
        }
    }
    return true;
}

// Encodes, reads back and encodes again with the palette read back; the
// runs and the palette must come out as they went in.
void expectSameRunsAgain(const std::vector<Image> &images, const EncodeOptions &o, const std::string &what) {
    const EncodedSprites enc = encodeImages(images, o);
    std::vector<Image> back;
    for (const SpriteDesc &s : enc.sprites) back.push_back(decodeSprite(s, o, enc.paletteBytes));
    const EncodedSprites again = encodeImages(back, o, {}, paletteColours(enc.paletteBytes, o));
    EXPECT_EQ(again.paletteBytes, enc.paletteBytes) << what;
    for (size_t i = 0; i < images.size(); ++i) EXPECT_TRUE(sameRuns(again.sprites[i], enc.sprites[i])) << what << " image " << i;
}

// Sprites read back encode to the same runs again, with and without shadow
// runs: colour formats and exact palettes as they are, quantized palettes
// (the icons have far more than 256 colours) with the palette given back.
TEST(EncoderDecode, ReadBackEncodesToTheSameRuns) {
    const std::vector<Image> images = icons();
    for (const Combo &c : blendCombos())
        for (bool shadow : {false, true}) {
            EncodeOptions o = optionsOf(c);
            o.shadow = shadow;
            expectSameRunsAgain(images, o, nameOf(c) + (shadow ? " shadow" : ""));
        }
}

// The same over every alpha (rows) and every value of each channel (columns:
// red rising, green falling, blue stepping by 7), black among them, for each
// target's own colour format and a quantized 4-byte palette.
TEST(EncoderDecode, ReadBackEncodesToTheSameRunsAtEveryAlpha) {
    Image sweep(256, 256);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x) {
            uint8_t *p = sweep.at(x, y);
            const bool black = (x + 3 * y) % 11 == 0;
            p[0] = black ? 0 : static_cast<uint8_t>(x);
            p[1] = black ? 0 : static_cast<uint8_t>(255 - x);
            p[2] = black ? 0 : static_cast<uint8_t>(x * 7);
            p[3] = static_cast<uint8_t>(y);
        }
    const std::vector<Image> images{sweep};
    const Combo combos[] = {
        {PixelFormat::Color32, PaletteKind::None, LineEncoding::Alpha, Target::Bgra32},
        {PixelFormat::Color32, PaletteKind::None, LineEncoding::Halving, Target::Bgra32},
        {PixelFormat::Color16, PaletteKind::None, LineEncoding::Alpha, Target::Rgb565},
        {PixelFormat::Color16, PaletteKind::None, LineEncoding::Halving, Target::Rgb555},
        {PixelFormat::Index8, PaletteKind::FourByte, LineEncoding::Alpha, Target::Bgra32},
    };
    for (const Combo &c : combos)
        for (bool shadow : {false, true}) {
            EncodeOptions o = optionsOf(c);
            o.shadow = shadow;
            expectSameRunsAgain(images, o, nameOf(c) + (shadow ? " shadow" : ""));
        }
}

// Opaque and fully transparent pixels of a 4-byte colour bank come back as
// they went in.
TEST(EncoderDecode, OpaquePixelsRoundTripExactly) {
    Image img(9, 3);
    for (size_t p = 0; p < img.rgba.size(); p += 4) {
        img.rgba[p] = static_cast<uint8_t>(p * 37);
        img.rgba[p + 1] = static_cast<uint8_t>(p * 11);
        img.rgba[p + 2] = static_cast<uint8_t>(255 - p);
        img.rgba[p + 3] = (p / 4) % 3 == 0 ? 0 : 255;
        if (img.rgba[p + 3] == 0) img.rgba[p] = img.rgba[p + 1] = img.rgba[p + 2] = 0;
    }
    for (LineEncoding e : {LineEncoding::Simple, LineEncoding::Alpha, LineEncoding::Halving}) {
        const EncodeOptions o{PixelFormat::Color32, PaletteKind::None, e, Target::Bgra32, false};
        const EncodedSprites enc = encodeImages(std::vector<Image>{img}, o);
        EXPECT_EQ(decodeSprite(enc.sprites[0], o, {}).rgba, img.rgba);
    }
}

TEST(EncoderOptions, RefusesCombinationsNoTargetDraws) {
    const std::vector<EncodeOptions> bad = {
        {PixelFormat::Index8, PaletteKind::None, LineEncoding::Alpha, Target::Rgb565, false},
        {PixelFormat::Index8, PaletteKind::TwoByte, LineEncoding::Alpha, Target::Bgra32, false},
        {PixelFormat::Color16, PaletteKind::None, LineEncoding::Alpha, Target::Bgra32, false},
        {PixelFormat::Color32, PaletteKind::None, LineEncoding::Alpha, Target::Rgb555, false},
        {PixelFormat::Color16, PaletteKind::TwoByte, LineEncoding::Alpha, Target::Rgb565, false},
    };
    const std::vector<Image> images{Image(1, 1)};
    for (const EncodeOptions &o : bad) EXPECT_THROW(encodeImages(images, o), std::invalid_argument);
    EXPECT_THROW(encodeImages(std::vector<Image>{Image(0, 4)}, EncodeOptions{}), std::invalid_argument);
}

}  // namespace
