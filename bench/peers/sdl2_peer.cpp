// The workloads as SDL2 draws them: software surfaces only (no video
// subsystem), run-length accelerated colour-keyed and alpha blits, and the
// scaled blit with its nearest-pixel sampling.
#include "../workloads.h"

#include <SDL.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace workloads;

// SDL does not own pixels passed in this way: blits land in the Frame's storage, and freeing the
// surface leaves that storage alone. The Frame must outlive the surface.
SDL_Surface *frameSurface(Frame &f) {
    return SDL_CreateRGBSurfaceWithFormatFrom(f.pixels(), kFrameWidth, kFrameHeight, 8 * f.bytesPerPixel, f.pitchBytes(),
                                              f.bytesPerPixel == 2 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_XRGB8888);
}

// A width x height surface whose pixel at (x, y) is pixel(y * width + x).
template <class Pixel, class Of>
SDL_Surface *surfaceOf(int width, int height, Uint32 format, Of pixel) {
    // Pixel must have the size that the format implies, since it sets both the depth and the step
    // along a row.
    SDL_Surface *s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 8 * sizeof(Pixel), format);
    for (int y = 0; y < height; ++y) {
        // Rows are found by pitch, because SDL may pad them beyond width * sizeof(Pixel).
        auto *row = reinterpret_cast<Pixel *>(static_cast<uint8_t *>(s->pixels) + y * s->pitch);
        for (int x = 0; x < width; ++x) row[x] = pixel(static_cast<size_t>(y * width + x));
    }
    return s;
}

// RGB565 with magenta holes and a colour key on magenta.
SDL_Surface *keyedSprite(const Picture &pic) {
    SDL_Surface *s = surfaceOf<uint16_t>(pic.width, pic.height, SDL_PIXELFORMAT_RGB565, [&](size_t i) {
        // An opaque pixel cannot turn into a hole by accident: randomPalette flips a green bit in
        // any colour that would convert to 0xF81F, making it 0xF83F.
        return pic.alpha[i] == 0 ? uint16_t{0xF81F} : to565(pic.rgb[pic.index[i]]);
    });
    SDL_SetColorKey(s, SDL_TRUE, 0xF81F);
    return s;
}

// ARGB8888 with the image's straight alpha.
SDL_Surface *alphaSprite(const sprbank::Image &img) {
    SDL_Surface *s = surfaceOf<uint32_t>(static_cast<int>(img.width), static_cast<int>(img.height), SDL_PIXELFORMAT_ARGB8888,
                                         [&](size_t i) {
                                             const uint8_t *p = img.rgba.data() + 4 * i;
                                             // The bytes R, G, B, A are packed as 0xAARRGGBB: 1,
                                             // 2, 3, 4 become 0x04010203.
                                             return uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
                                         });
    // Blend mode multiplies the source by its alpha during the blit, so the colours stay
    // unpremultiplied here.
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    return s;
}

enum class Kind { Keyed, Alpha, KeyedHalf, Scaled };

void sdlWorkload(benchmark::State &state, Workload w, Kind kind) {
    Frame frame(w.bpp);
    SDL_Surface *dst = frameSurface(frame);
    std::vector<SDL_Surface *> sprites;
    if (kind == Kind::Keyed || kind == Kind::KeyedHalf) sprites.push_back(keyedSprite(pictureOf(w)));
    else
        for (const sprbank::Image &img : imagesOf(w)) sprites.push_back(alphaSprite(img));
    for (SDL_Surface *src : sprites) {
        if (kind == Kind::KeyedHalf) {
            // 128 of 255 is about 50%. The alpha mod acts only when blending, and an RGB565
            // surface starts with blending off, hence the blend mode set next.
            SDL_SetSurfaceAlphaMod(src, 128);
            SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
        }
        if (kind != Kind::Scaled) SDL_SetSurfaceRLE(src, 1);
    }
    const auto places = placesFor(w.width, w.height);
    auto blit = [&](size_t i) {
        SDL_Surface *src = sprites[i % sprites.size()];
        // The rectangle is rebuilt for each call because SDL writes the clipped result back into
        // it. The plain blit takes only the position from it, while the scaled one stretches to
        // its width and height.
        SDL_Rect r{places[i].x, places[i].y, w.width, w.height};
        return kind == Kind::Scaled ? SDL_BlitScaled(src, nullptr, dst, &r) : SDL_BlitSurface(src, nullptr, dst, &r);
    };
    // The first blit of each sprite also builds its run-length form.
    for (size_t i = 0; i < sprites.size(); ++i)
        if (blit(i) != 0) state.SkipWithError(SDL_GetError());
    for (auto _ : state) {
        for (size_t i = 0; i < places.size(); ++i) benchmark::DoNotOptimize(blit(i));
        benchmark::ClobberMemory();
    }
    reportRate(state, w);
    for (SDL_Surface *src : sprites) SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

// The anonymous namespace keeps this constant and Kind apart from their namesakes in the other
// peer files, so all of them can link into one program.
const bool kRegistered = [] {
    benchmark::RegisterBenchmark(name(kW1.name, "SDL2", "colour key, RLE").c_str(), sdlWorkload, kW1, Kind::Keyed);
    for (const Workload &w : {kW2, kW3, kW6Rgb565, kW6Xrgb8888})
        benchmark::RegisterBenchmark(name(w.name, "SDL2", "ARGB8888 blend, RLE").c_str(), sdlWorkload, w, Kind::Alpha);
    benchmark::RegisterBenchmark(name(kW4.name, "SDL2", "colour key, alpha mod 128, RLE").c_str(), sdlWorkload, kW4,
                                 Kind::KeyedHalf);
    for (const Workload &w : {kW5Up, kW5Down})
        benchmark::RegisterBenchmark(name(w.name, "SDL2", "ARGB8888 blend, scaled").c_str(), sdlWorkload, w, Kind::Scaled);
    return true;
}();

}  // namespace
