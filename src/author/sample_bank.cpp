// The sample sprites, painted in code: each is a stack of layers, every layer
// sampled 4x4 times per pixel for soft edges and laid over the ones below.
#include "sprbank/sample_bank.h"

#include "sprbank/sheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace sprbank {
namespace {

// Paints five 48 by 48 sprites and packs them into a bank. Each picture function creates an image
// and hands paint() one callable per layer, which answers a point in pixel coordinates with a
// colour from 0 to 255 and an alpha from 0 to 1. paint() blends into the image at once, so the
// order of the calls is the stacking order, bottom layer first. sampleBank() moves the finished
// images into a sheet description, which sheetBank() and then buildBank() turn into the bytes of
// the bank.
constexpr uint32_t kSize = 48;
constexpr int kSamples = 4;

// Straight colour and coverage of a layer at a point; alpha 0 outside.
struct Paint {
    float r = 0, g = 0, b = 0, a = 0;
};

// Samples `layer` over every pixel and lays the result over `img`.
template <class Layer>
void paint(Image &img, Layer &&layer) {
    for (uint32_t y = 0; y < img.height; ++y)
        for (uint32_t x = 0; x < img.width; ++x) {
            // Colours are weighted by their alpha before they are averaged, so samples outside the
            // shape, which are black with alpha 0, do not darken its edges.
            float pr = 0, pg = 0, pb = 0, pa = 0;  // premultiplied sums
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples sit at the centres of a 4x4 grid: for x = 10 they fall at 10.125,
                    // 10.375, 10.625 and 10.875.
                    const float fx = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples;
                    const float fy = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples;
                    const Paint p = layer(fx, fy);
                    pr += p.r * p.a;
                    pg += p.g * p.a;
                    pb += p.b * p.a;
                    pa += p.a;
                }
            constexpr float n = kSamples * kSamples;
            pr /= n, pg /= n, pb /= n, pa /= n;
            uint8_t *d = img.at(x, y);
            const float da = d[3] / 255.0f;
            const float outA = pa + da * (1 - pa);
            // mix() divides by outA, so a pixel that is still fully transparent is left as it is.
            if (outA <= 0) continue;
            const auto mix = [&](float top, uint8_t below) {
                // The image stores straight colour, hence the division by outA. A premultiplied
                // top of 100 with pa 0.5 over an opaque 40 gives (100 + 40 * 0.5) / 1 = 120.
                const float v = (top + below * da * (1 - pa)) / outA;
                return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
            };
            d[0] = mix(pr, d[0]);
            d[1] = mix(pg, d[1]);
            d[2] = mix(pb, d[2]);
            d[3] = static_cast<uint8_t>(std::lround(outA * 255));
        }
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// A soft drop shadow: black, densest at the centre of an ellipse.
auto shadow(float cx, float cy, float rx, float ry, float density) {
    return [=](float x, float y) {
        // d is 0 at the centre and 1 on the ellipse; halfway out the alpha is still 0.75 of the
        // density, and beyond the edge the clamp holds it at 0.
        const float d = std::hypot((x - cx) / rx, (y - cy) / ry);
        return Paint{0, 0, 0, density * clamp01(1 - d * d)};
    };
}

// Takes the hue in degrees, not negative, and s and v from 0 to 1; 360 wraps round to 0. Hue 90
// with s = v = 1 gives h = 1.5, c = 1 and xx = 0.5, so case 1 yields 127.5, 255, 0.
Paint hsv(float hue, float s, float v, float a) {
    const float h = std::fmod(hue, 360.0f) / 60.0f;
    const float c = v * s, m = v - c, xx = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1));
    std::array<float, 3> rgb{};
    switch (static_cast<int>(h)) {
    case 0: rgb = {c, xx, 0}; break;
    case 1: rgb = {xx, c, 0}; break;
    case 2: rgb = {0, c, xx}; break;
    case 3: rgb = {0, xx, c}; break;
    case 4: rgb = {xx, 0, c}; break;
    default: rgb = {c, 0, xx}; break;
    }
    return {(rgb[0] + m) * 255, (rgb[1] + m) * 255, (rgb[2] + m) * 255, a};
}

Image orb() {
    Image img(kSize, kSize);
    paint(img, shadow(27, 41, 16, 5, 0.55f));
    paint(img, [](float x, float y) {
        const float cx = 23, cy = 21, r = 16;
        const float dx = (x - cx) / r, dy = (y - cy) / r, d2 = dx * dx + dy * dy;
        // Leaves before the square root below could get a negative argument.
        if (d2 > 1) return Paint{};
        const float nz = std::sqrt(1 - d2);
        // Dot product of the sphere's surface normal with a light direction of nearly unit length,
        // pointing up, left and towards the viewer.
        const float light = clamp01(-0.45f * dx - 0.55f * dy + 0.7f * nz);
        const float gloss = std::pow(light, 24.0f);
        const float shade = 0.3f + 0.7f * light;
        // The two factors of each channel add up to 255, so full light turns the blue into white
        // without overshooting.
        return Paint{40 * shade + 215 * gloss, 120 * shade + 135 * gloss, 235 * shade + 20 * gloss, 1};
    });
    return img;
}

Image star() {
    Image img(kSize, kSize);
    // A translucent glow, then the star: ten points alternating between an
    // outer and an inner radius, filled by the even-odd rule.
    paint(img, [](float x, float y) {
        const float d = std::hypot(x - 24, y - 24) / 23;
        return Paint{255, 225, 90, 0.5f * clamp01(1 - d) * clamp01(1 - d)};
    });
    std::array<std::array<float, 2>, 10> pts{};
    for (size_t i = 0; i < pts.size(); ++i) {
        // Steps of 36 degrees starting straight up, so point 0 is the tip at (24, 5).
        const float angle = static_cast<float>(i) * std::numbers::pi_v<float> / 5 - std::numbers::pi_v<float> / 2;
        const float radius = i % 2 == 0 ? 20.0f : 8.5f;
        pts[i] = {24 + radius * std::cos(angle), 25 + radius * std::sin(angle)};
    }
    paint(img, [&](float x, float y) {
        bool inside = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const auto &a = pts[i], &b = pts[j];
            // The first test passes only edges whose ends lie on different sides of y, so the
            // divisor b[1] - a[1] cannot be zero.
            if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) inside = !inside;
        }
        if (!inside) return Paint{};
        const float t = clamp01((y - 5) / 38);
        return Paint{255, 215 - 110 * t, 60 - 40 * t, 1};
    });
    return img;
}

Image ghost() {
    Image img(kSize, kSize);
    paint(img, shadow(24, 43, 13, 3.5f, 0.5f));
    paint(img, [](float x, float y) {
        // Head and body share one layer, so the translucent colour is not laid twice where they
        // overlap.
        const bool head = std::hypot(x - 24, y - 18) <= 13;
        const float hem = 37 + 2.5f * std::sin((x - 11) * 0.9f);
        const bool body = x >= 11 && x <= 37 && y >= 18 && y <= hem;
        return head || body ? Paint{215, 240, 255, 0.62f} : Paint{};
    });
    paint(img, [](float x, float y) {
        const bool eye = std::hypot((x - 19) / 2.5f, (y - 18) / 3.5f) <= 1 || std::hypot((x - 29) / 2.5f, (y - 18) / 3.5f) <= 1;
        return eye ? Paint{25, 30, 70, 1} : Paint{};
    });
    return img;
}

Image ring() {
    Image img(kSize, kSize);
    paint(img, shadow(26, 27, 21, 21, 0.35f));
    paint(img, [](float x, float y) {
        const float d = std::hypot(x - 24, y - 24);
        // The hole gets a faint white film and the outside nothing; only distances from 11 to 20
        // go on to the coloured band.
        if (d > 20 || d < 11) return d < 11 ? Paint{255, 255, 255, 0.25f} : Paint{};
        // atan2 gives -180 to 180 degrees; adding 180 keeps the hue in the range hsv() can handle.
        const float hue = std::atan2(y - 24, x - 24) * 180 / std::numbers::pi_v<float> + 180;
        // 1 in the middle of the band at 15.5, falling to 0 at both rims, 4.5 away.
        const float bevel = 1 - std::fabs(d - 15.5f) / 4.5f;
        return hsv(hue, 0.85f, 0.55f + 0.45f * bevel, 1);
    });
    return img;
}

// The palette sprite: 16 hues by 16 shades in 3x3 cells, inside a rounded
// square with a soft edge.
Image swatches() {
    Image img(kSize, kSize);
    paint(img, [](float x, float y) {
        // Distance beyond an inner square of half side 19; rounding by 4.5 puts the straight edges
        // at 0.5 and 47.5, so border pixels are half covered.
        const float qx = std::max(std::fabs(x - 24) - 19, 0.0f), qy = std::max(std::fabs(y - 24) - 19, 0.0f);
        if (std::hypot(qx, qy) > 4.5f) return Paint{};
        const auto col = std::clamp(static_cast<int>(x / 3), 0, 15), row = std::clamp(static_cast<int>(y / 3), 0, 15);
        const float v = 0.2f + 0.8f * static_cast<float>(15 - row) / 15;
        const float grey = static_cast<float>(col) * 17;
        // The bottom row is a grey ramp in steps of 17, from 0 to 255, in place of the darkest
        // shade.
        return row == 15 ? Paint{grey, grey, grey, 1} : hsv(static_cast<float>(col) * 22.5f, 0.8f, v, 1);
    });
    return img;
}

}  // namespace

std::vector<SampleSprite> sampleSprites() {
    constexpr auto kHot = static_cast<int16_t>(kSize / 2);
    return {{"orb", orb(), kHot, kHot},
            {"star", star(), kHot, kHot},
            {"ghost", ghost(), kHot, kHot},
            {"ring", ring(), kHot, kHot},
            {"palette", swatches(), kHot, kHot}};
}

EncodeOptions sampleOptions(Target target) {
    EncodeOptions o;
    o.format = PixelFormat::Index8;
    // Only the Bgra32 target gets four-byte palette entries; every other target gets two-byte
    // ones.
    o.palette = target == Target::Bgra32 ? PaletteKind::FourByte : PaletteKind::TwoByte;
    o.encoding = LineEncoding::Alpha;
    o.target = target;
    o.shadow = true;
    return o;
}

std::vector<uint8_t> sampleBank(const EncodeOptions &options) {
    SheetDesc sheet;
    sheet.options = options;
    for (SampleSprite &s : sampleSprites()) {
        SheetSprite sprite;
        // Taken before the push_back below, so it is the index this image is about to get.
        sprite.image = sheet.images.size();
        sprite.hotX = s.hotX;
        sprite.hotY = s.hotY;
        sheet.images.push_back(std::move(s.image));
        sheet.sprites.push_back(sprite);
    }
    return buildBank(sheetBank(sheet));
}

}  // namespace sprbank
