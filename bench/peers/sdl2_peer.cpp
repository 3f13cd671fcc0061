// The workloads as SDL2 draws them: software surfaces only (no video
// subsystem), run-length accelerated colour-keyed and alpha blits, and the
// scaled blit with its nearest-pixel sampling.
#include "../workloads.h"

#include <SDL.h>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using namespace workloads;

SDL_Surface *frameSurface(Frame &f) {
    return SDL_CreateRGBSurfaceWithFormatFrom(f.pixels(), kFrameWidth, kFrameHeight, 8 * f.bytesPerPixel, f.pitchBytes(),
                                              f.bytesPerPixel == 2 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_XRGB8888);
}

// A surface of the picture's size whose pixel at (x, y) is pixel(i), i being
// the picture's pixel index.
template <class Pixel, class Of>
SDL_Surface *surfaceOf(const Picture &pic, Uint32 format, Of pixel) {
    SDL_Surface *s = SDL_CreateRGBSurfaceWithFormat(0, pic.width, pic.height, 8 * sizeof(Pixel), format);
    for (int y = 0; y < pic.height; ++y) {
        auto *row = reinterpret_cast<Pixel *>(static_cast<uint8_t *>(s->pixels) + y * s->pitch);
        for (int x = 0; x < pic.width; ++x) row[x] = pixel(static_cast<size_t>(y * pic.width + x));
    }
    return s;
}

// RGB565 with magenta holes and a colour key on magenta.
SDL_Surface *keyedSprite(const Picture &pic) {
    SDL_Surface *s = surfaceOf<uint16_t>(pic, SDL_PIXELFORMAT_RGB565, [&](size_t i) {
        return pic.alpha[i] == 0 ? uint16_t{0xF81F} : to565(pic.rgb[pic.index[i]]);
    });
    SDL_SetColorKey(s, SDL_TRUE, 0xF81F);
    return s;
}

// ARGB8888 (straight alpha) with the picture's alpha on the 8-bit scale.
SDL_Surface *alphaSprite(const Picture &pic) {
    SDL_Surface *s = surfaceOf<uint32_t>(pic, SDL_PIXELFORMAT_ARGB8888, [&](size_t i) {
        const uint32_t a = pic.alpha[i] == kOpaque ? 255u : pic.alpha[i] * 8u;
        return (a << 24) | pic.rgb[pic.index[i]];
    });
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    return s;
}

enum class Kind { Keyed, Alpha, KeyedHalf, Scaled };

void sdlWorkload(benchmark::State &state, Workload w, Kind kind) {
    Frame frame(w.bpp);
    SDL_Surface *dst = frameSurface(frame);
    SDL_Surface *src = kind == Kind::Keyed || kind == Kind::KeyedHalf ? keyedSprite(pictureOf(w)) : alphaSprite(pictureOf(w));
    if (kind == Kind::KeyedHalf) {
        SDL_SetSurfaceAlphaMod(src, 128);
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
    }
    if (kind != Kind::Scaled) SDL_SetSurfaceRLE(src, 1);
    const auto places = placesFor(w.size);
    auto blit = [&](const Place &p) {
        SDL_Rect r{p.x, p.y, w.size, w.size};
        return kind == Kind::Scaled ? SDL_BlitScaled(src, nullptr, dst, &r) : SDL_BlitSurface(src, nullptr, dst, &r);
    };
    if (blit(places[0]) != 0) state.SkipWithError(SDL_GetError());  // also builds the run-length form
    for (auto _ : state) {
        for (const Place &p : places) benchmark::DoNotOptimize(blit(p));
        benchmark::ClobberMemory();
    }
    reportRate(state, w.size);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark(name(kW1.name, "SDL2", "colour key, RLE").c_str(), sdlWorkload, kW1, Kind::Keyed);
    benchmark::RegisterBenchmark(name(kW2.name, "SDL2", "ARGB8888 blend, RLE").c_str(), sdlWorkload, kW2, Kind::Alpha);
    benchmark::RegisterBenchmark(name(kW3.name, "SDL2", "ARGB8888 blend, RLE").c_str(), sdlWorkload, kW3, Kind::Alpha);
    benchmark::RegisterBenchmark(name(kW4.name, "SDL2", "colour key, alpha mod 128, RLE").c_str(), sdlWorkload, kW4,
                                 Kind::KeyedHalf);
    benchmark::RegisterBenchmark(name(kW5Up.name, "SDL2", "ARGB8888 blend, scaled").c_str(), sdlWorkload, kW5Up, Kind::Scaled);
    benchmark::RegisterBenchmark(name(kW5Down.name, "SDL2", "ARGB8888 blend, scaled").c_str(), sdlWorkload, kW5Down,
                                 Kind::Scaled);
    return true;
}();

}  // namespace
