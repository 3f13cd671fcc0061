// The animated scene: sample sprites wandering over a tiled floor and out
// past the window's edges with their shadows, turned round when they walk
// left, one fading in and out, a pulsing zoom over its own zoomed shadow, a
// pulsing light that follows the pointer, the sprite under the pointer lit
// up, and a bar with the frame rate over it all.
#pragma once

#include <sprbank.h>

#include <cstdint>
#include <string>
#include <vector>

#include "assets.h"
#include "display.h"

namespace host {

struct Pointer {
    int32_t x = 0, y = 0;
};

class Scene {
public:
    static constexpr int kBarHeight = 18;  // the overlay bar; sprites stay below it

    // `actors` wandering sprites placed by a generator seeded with `seed`.
    Scene(const Display &display, const Assets &assets, int width, int height, int actors, uint32_t seed);

    // Moves everything to the time given; fps 0 shows no rate yet.
    void update(double seconds, Pointer pointer, int fps);
    // Draws the whole frame into s, whose clip rectangle covers width x height.
    void compose(const SprSurface &s) const;

    // Where the pointer goes in runs without a mouse.
    Pointer scriptedPointer(double seconds) const;
    // The exports that refused to draw so far (a result other than 1).
    std::vector<std::string> refusals() const;

private:
    enum class Look : uint8_t { Plain, Half, Fading };
    struct Actor {
        uint32_t sprite = 0;
        Look look = Look::Plain;
        double x0 = 0, y0 = 0, vx = 0, vy = 0, phase = 0;
        int32_t x = 0, y = 0;              // hot spot this frame
        int32_t shadowX = 0, shadowY = 0;  // where its shadow falls
        uint32_t mirror = 0;               // SPR_MIRROR_X while it walks left
    };
    // Pixels drawn by the host itself, rows without padding.
    struct Picture {
        int width = 0, height = 0;
        std::vector<uint8_t> bytes;
    };
    enum Export : uint8_t { kSpr, kSpw, kTrs50, kTrs, kAlpha, kEcl, kOmb, kZoom, kDraw, kExports };

    template <class Colour>
    Picture picture(int height, Colour colour) const;
    SprSurface playfield(const SprSurface &s) const;
    void blit(const SprSurface &s, const Picture &p) const;  // at the top left, ignoring the clip
    void text(const SprSurface &s, int x, int y, const char *chars) const;
    void check(Export e, int32_t result) const;

    void drawShadows(const SprSurface &field) const;
    void drawSprites(const SprSurface &field) const;
    void drawLights(const SprSurface &field) const;
    void drawOverlay(const SprSurface &s) const;

    const Display &display_;
    const Assets &assets_;
    int width_, height_;
    uint32_t ghost_, star_;
    Picture floor_, bar_;
    std::vector<Actor> actors_;
    std::vector<size_t> order_;  // actors back to front
    int highlighted_ = -1;       // the actor under the pointer
    Pointer pointer_;
    uint32_t fadeLevel_ = 31, zoomSize_ = 48, lightSize_ = 128;
    uint32_t shadow_[3];  // red, green, blue amounts of the cast shadows
    int fps_ = 0;
    mutable bool refused_[kExports] = {};
};

}  // namespace host
