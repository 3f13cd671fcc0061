// The workloads as pixman composites them: OVER from a 1-bit-alpha or a
// premultiplied a8r8g8b8 source, with a solid 50% mask, or through a scale
// transform with the nearest filter.
#include "../workloads.h"

#include <pixman.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace workloads;

// The image borrows the frame's storage instead of copying it, so composites write straight into
// the Frame, which must outlive the image.
pixman_image_t *frameImage(Frame &f) {
    return pixman_image_create_bits(f.bytesPerPixel == 2 ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, kFrameWidth, kFrameHeight,
                                    static_cast<uint32_t *>(f.pixels()), f.pitchBytes());
}

// a1r5g5b5: the opaque sprite's colours reduced to 5-5-5, its holes alpha 0.
pixman_image_t *oneBitSprite(const Picture &pic, std::vector<uint32_t> &bits) {
    // Two 16-bit pixels share each word, so a 256x256 sprite takes 32768 words. The width must be
    // even: only then is the stride of 2 * width bytes a multiple of four, as pixman requires.
    bits.assign(static_cast<size_t>(pic.width * pic.height / 2), 0);
    auto *px = reinterpret_cast<uint16_t *>(bits.data());
    for (size_t i = 0; i < pic.alpha.size(); ++i) {
        const uint32_t c = pic.rgb[pic.index[i]];
        // Each channel keeps its top five bits: 0x00FF8040 gives 0x7C00, 0x0200 and 0x0008,
        // together 0x7E08, or 0xFE08 once the alpha bit is set.
        const auto c555 = static_cast<uint16_t>(((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x001F));
        px[i] = pic.alpha[i] == 0 ? uint16_t{0} : static_cast<uint16_t>(0x8000 | c555);
    }
    return pixman_image_create_bits(PIXMAN_a1r5g5b5, pic.width, pic.height, bits.data(), 2 * pic.width);
}

// a8r8g8b8, premultiplied as pixman expects.
pixman_image_t *alphaSprite(const sprbank::Image &img, std::vector<uint32_t> &bits) {
    bits.resize(img.rgba.size() / 4);
    for (size_t i = 0; i < bits.size(); ++i) {
        const uint8_t *p = img.rgba.data() + 4 * i;
        // The division rounds down, so a colour channel never exceeds alpha: 200 at alpha 128
        // becomes 100.
        const uint32_t a = p[3], r = p[0] * a / 255, g = p[1] * a / 255, b = p[2] * a / 255;
        bits[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, static_cast<int>(img.width), static_cast<int>(img.height), bits.data(),
                                    static_cast<int>(4 * img.width));
}

enum class Kind { OneBit, Alpha, OneBitHalf, Scaled };

void pixmanWorkload(benchmark::State &state, Workload w, Kind kind) {
    Frame frame(w.bpp);
    pixman_image_t *dst = frameImage(frame);
    const bool oneBit = kind == Kind::OneBit || kind == Kind::OneBitHalf;
    const size_t count = oneBit ? 1 : imagesOf(w).size();
    // Each sprite image points into its own bits[i], so these buffers must not be resized or freed
    // before the images are released.
    std::vector<std::vector<uint32_t>> bits(count);
    std::vector<pixman_image_t *> sprites;
    for (size_t i = 0; i < count; ++i)
        sprites.push_back(oneBit ? oneBitSprite(pictureOf(w), bits[i]) : alphaSprite(imagesOf(w)[i], bits[i]));
    pixman_image_t *mask = nullptr;
    if (kind == Kind::OneBitHalf) {
        // Only the alpha of a solid mask counts here; 0x8000 of 0xFFFF is about one half.
        const pixman_color_t half{0, 0, 0, 0x8000};
        mask = pixman_image_create_solid_fill(&half);
    }
    if (kind == Kind::Scaled) {
        for (size_t i = 0; i < count; ++i) {
            pixman_transform_t t;
            // The transform maps destination positions back to source positions, so the factor is
            // source size over drawn size: 256 / 512 = 0.5 doubles the sprite, 256 / 128 = 2
            // halves it.
            pixman_transform_init_scale(&t, pixman_double_to_fixed(double(imagesOf(w)[i].width) / w.width),
                                        pixman_double_to_fixed(double(imagesOf(w)[i].height) / w.height));
            pixman_image_set_transform(sprites[i], &t);
            pixman_image_set_filter(sprites[i], PIXMAN_FILTER_NEAREST, nullptr, 0);
        }
    }
    const auto places = placesFor(w.width, w.height);
    for (auto _ : state) {
        // Sprites are used in turn: with the four painted ones, places 4 to 7 repeat sprites 0 to
        // 3. A null mask composites at full strength.
        for (size_t i = 0; i < places.size(); ++i)
            pixman_image_composite32(PIXMAN_OP_OVER, sprites[i % count], mask, dst, 0, 0, 0, 0, places[i].x, places[i].y,
                                     w.width, w.height);
        benchmark::ClobberMemory();
    }
    reportRate(state, w);
    if (mask != nullptr) pixman_image_unref(mask);
    for (pixman_image_t *src : sprites) pixman_image_unref(src);
    pixman_image_unref(dst);
}

// The initialiser runs before main, so the benchmarks are registered by the time the runner looks
// for them. The table reporter splits each name at its first two slashes into workload, library
// and format.
const bool kRegistered = [] {
    benchmark::RegisterBenchmark(name(kW1.name, "pixman", "OVER a1r5g5b5").c_str(), pixmanWorkload, kW1, Kind::OneBit);
    for (const Workload &w : {kW2, kW3, kW6Rgb565, kW6Xrgb8888})
        benchmark::RegisterBenchmark(name(w.name, "pixman", "OVER a8r8g8b8").c_str(), pixmanWorkload, w, Kind::Alpha);
    benchmark::RegisterBenchmark(name(kW4.name, "pixman", "OVER a1r5g5b5, 50% mask").c_str(), pixmanWorkload, kW4,
                                 Kind::OneBitHalf);
    for (const Workload &w : {kW5Up, kW5Down})
        benchmark::RegisterBenchmark(name(w.name, "pixman", "OVER a8r8g8b8, nearest").c_str(), pixmanWorkload, w, Kind::Scaled);
    return true;
}();

}  // namespace
