// The workloads as pixman composites them: OVER from a 1-bit-alpha or a
// premultiplied a8r8g8b8 source, with a solid 50% mask, or through a scale
// transform with the nearest filter.
#include "../workloads.h"

#include <pixman.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace workloads;

pixman_image_t *frameImage(Frame &f) {
    return pixman_image_create_bits(f.bytesPerPixel == 2 ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, kFrameWidth, kFrameHeight,
                                    static_cast<uint32_t *>(f.pixels()), f.pitchBytes());
}

// a1r5g5b5: the opaque sprite's colours reduced to 5-5-5, its holes alpha 0.
pixman_image_t *oneBitSprite(const Picture &pic, std::vector<uint32_t> &bits) {
    bits.assign(static_cast<size_t>(pic.width * pic.height / 2), 0);
    auto *px = reinterpret_cast<uint16_t *>(bits.data());
    for (size_t i = 0; i < pic.alpha.size(); ++i) {
        const uint32_t c = pic.rgb[pic.index[i]];
        const auto c555 = static_cast<uint16_t>(((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x001F));
        px[i] = pic.alpha[i] == 0 ? uint16_t{0} : static_cast<uint16_t>(0x8000 | c555);
    }
    return pixman_image_create_bits(PIXMAN_a1r5g5b5, pic.width, pic.height, bits.data(), 2 * pic.width);
}

// a8r8g8b8, premultiplied as pixman expects.
pixman_image_t *alphaSprite(const Picture &pic, std::vector<uint32_t> &bits) {
    bits.resize(pic.alpha.size());
    for (size_t i = 0; i < pic.alpha.size(); ++i) {
        const uint32_t a = pic.alpha[i] == kOpaque ? 255u : pic.alpha[i] * 8u;
        const uint32_t c = pic.rgb[pic.index[i]];
        const uint32_t r = ((c >> 16) & 0xFF) * a / 255, g = ((c >> 8) & 0xFF) * a / 255, b = (c & 0xFF) * a / 255;
        bits[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, pic.width, pic.height, bits.data(), 4 * pic.width);
}

enum class Kind { OneBit, Alpha, OneBitHalf, Scaled };

void pixmanWorkload(benchmark::State &state, Workload w, Kind kind) {
    Frame frame(w.bpp);
    pixman_image_t *dst = frameImage(frame);
    std::vector<uint32_t> bits;
    pixman_image_t *src = kind == Kind::OneBit || kind == Kind::OneBitHalf ? oneBitSprite(pictureOf(w), bits)
                                                                          : alphaSprite(pictureOf(w), bits);
    pixman_image_t *mask = nullptr;
    if (kind == Kind::OneBitHalf) {
        const pixman_color_t half{0, 0, 0, 0x8000};
        mask = pixman_image_create_solid_fill(&half);
    }
    if (kind == Kind::Scaled) {
        pixman_transform_t t;
        const pixman_fixed_t scale = pixman_double_to_fixed(double(kSpriteSize) / w.size);
        pixman_transform_init_scale(&t, scale, scale);
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    const auto places = placesFor(w.size);
    for (auto _ : state) {
        for (const Place &p : places)
            pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, p.x, p.y, w.size, w.size);
        benchmark::ClobberMemory();
    }
    reportRate(state, w.size);
    if (mask != nullptr) pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark(name(kW1.name, "pixman", "OVER a1r5g5b5").c_str(), pixmanWorkload, kW1, Kind::OneBit);
    benchmark::RegisterBenchmark(name(kW2.name, "pixman", "OVER a8r8g8b8").c_str(), pixmanWorkload, kW2, Kind::Alpha);
    benchmark::RegisterBenchmark(name(kW3.name, "pixman", "OVER a8r8g8b8").c_str(), pixmanWorkload, kW3, Kind::Alpha);
    benchmark::RegisterBenchmark(name(kW4.name, "pixman", "OVER a1r5g5b5, 50% mask").c_str(), pixmanWorkload, kW4,
                                 Kind::OneBitHalf);
    benchmark::RegisterBenchmark(name(kW5Up.name, "pixman", "OVER a8r8g8b8, nearest").c_str(), pixmanWorkload, kW5Up,
                                 Kind::Scaled);
    benchmark::RegisterBenchmark(name(kW5Down.name, "pixman", "OVER a8r8g8b8, nearest").c_str(), pixmanWorkload, kW5Down,
                                 Kind::Scaled);
    return true;
}();

}  // namespace
