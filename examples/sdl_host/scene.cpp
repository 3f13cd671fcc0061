// The scene's motion and its frame, drawn in the order a game draws:
// background, shadows, sprites, lights, overlay.
#include "scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace host {
namespace {

constexpr int kMargin = 20;  // how far past the window's edges hot spots wander
constexpr uint8_t kBar[3] = {0x10, 0x18, 0x29};  // kept exactly by 565, 555 and 32

// splitmix64: the same numbers on every platform and compiler.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(next() >> 11) * 0x1p-53; }

private:
    uint64_t state_;
};

// Position at time t of a point moving at speed v from p and bouncing between
// lo and hi: a triangle wave, so any time can be reached without stepping.
double bounce(double p, double v, double t, double lo, double hi) {
    const double span = hi - lo;
    const double u = std::fmod(p - lo + v * t, 2 * span);
    const double w = u < 0 ? u + 2 * span : u;
    return lo + (w <= span ? w : 2 * span - w);
}

// Whether that point moves towards lower values at time t.
bool bouncesBack(double p, double v, double t, double lo, double hi) {
    const double span = hi - lo;
    const double u = std::fmod(p - lo + v * t, 2 * span);
    const bool outward = (u < 0 ? u + 2 * span : u) <= span;
    return outward == (v < 0);
}

int32_t rounded(double v) { return static_cast<int32_t>(std::lround(v)); }

// Options of the calls with options.
SprDrawOptions options(uint32_t effect, uint32_t mirror, uint32_t size = 0) {
    SprDrawOptions o{};
    o.effect = effect;
    o.mirror = mirror;
    o.width = o.height = size;
    return o;
}

}  // namespace

template <class Colour>
Scene::Picture Scene::picture(int height, Colour colour) const {
    Picture p;
    p.width = width_;
    p.height = height;
    const auto bpp = static_cast<size_t>(display_.bytesPerPixel());
    p.bytes.resize(static_cast<size_t>(width_) * static_cast<size_t>(height) * bpp);
    uint8_t *out = p.bytes.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width_; ++x, out += bpp) {
            const uint32_t px = colour(x, y);
            if (bpp == 2) {
                const auto px16 = static_cast<uint16_t>(px);
                std::memcpy(out, &px16, 2);
            } else {
                std::memcpy(out, &px, 4);
            }
        }
    return p;
}

Scene::Scene(const Display &display, const Assets &assets, int width, int height, int actors, uint32_t seed)
    : display_(display), assets_(assets), width_(width), height_(height), ghost_(assets.slotOf("ghost")),
      star_(assets.slotOf("star")) {
    // The floor: 32-pixel tiles in two tones under a vertical gradient, with
    // grout lines.
    floor_ = picture(height_, [&](int x, int y) {
        const double g = static_cast<double>(y) / height_;
        const bool grout = x % 32 == 0 || y % 32 == 0;
        const double tone = grout ? 0.55 : ((x / 32 + y / 32) % 2 ? 1.0 : 0.9);
        const auto c = [&](double top, double bottom) {
            return static_cast<uint8_t>(std::clamp(std::lround(tone * (top + (bottom - top) * g)), 0L, 255L));
        };
        return display_.pixel(c(58, 30), c(92, 52), c(104, 74));
    });
    // Shadow amounts mean different things on the two depths: 16-bit pixels
    // keep (32 - amount) / 32 of each channel, 4-byte pixels lose 8 x amount.
    // These darken the floor by about the same.
    if (display_.bytesPerPixel() == 2) shadow_[0] = 13, shadow_[1] = 13, shadow_[2] = 10;
    else shadow_[0] = 5, shadow_[1] = 5, shadow_[2] = 4;
    bar_ = picture(kBarHeight, [&](int, int) { return display_.pixel(kBar[0], kBar[1], kBar[2]); });

    // Wanderers of every sample: ghosts at half opacity, the first one fading
    // in and out, the rest plain.
    Random random(seed);
    const auto samples = static_cast<uint32_t>(assets.spriteNames.size());
    for (int i = 0; i < actors; ++i) {
        Actor a;
        a.sprite = static_cast<uint32_t>(random.next() % samples);
        a.look = i == 0 ? Look::Fading : a.sprite == ghost_ ? Look::Half : Look::Plain;
        a.x0 = random.uniform(0, width_);
        a.y0 = random.uniform(kBarHeight, height_);
        const double angle = random.uniform(0, 2 * std::numbers::pi), speed = random.uniform(25, 90);
        a.vx = speed * std::cos(angle);
        a.vy = speed * std::sin(angle);
        a.phase = random.uniform(0, 2 * std::numbers::pi);
        actors_.push_back(a);
        order_.push_back(static_cast<size_t>(i));
    }
}

Pointer Scene::scriptedPointer(double t) const {
    const double midY = (kBarHeight + height_) / 2.0, spanY = (height_ - kBarHeight) / 2.0;
    return {rounded(width_ / 2.0 + 0.42 * width_ * std::sin(0.83 * t + 0.6)),
            rounded(midY + 0.8 * spanY * std::sin(1.27 * t))};
}

void Scene::update(double t, Pointer pointer, int fps) {
    for (Actor &a : actors_) {
        const double groundX = bounce(a.x0, a.vx, t, -kMargin, width_ + kMargin);
        const double groundY = bounce(a.y0, a.vy, t, kBarHeight - kMargin, height_ + kMargin);
        const double lift = 9 + 6 * std::sin(2.3 * t + a.phase);  // hovering over the floor
        a.x = rounded(groundX);
        a.y = rounded(groundY - lift);
        a.shadowX = rounded(groundX + 0.5 * lift);
        a.shadowY = rounded(groundY + 4);
        a.mirror = bouncesBack(a.x0, a.vx, t, -kMargin, width_ + kMargin) ? SPR_MIRROR_X : 0;
    }
    // Back to front by where each stands on the floor.
    std::sort(order_.begin(), order_.end(), [&](size_t l, size_t r) {
        return actors_[l].shadowY != actors_[r].shadowY ? actors_[l].shadowY < actors_[r].shadowY : l < r;
    });
    // The sprite under the pointer is the front-most one with a solid pixel there.
    pointer_ = pointer;
    highlighted_ = -1;
    const SprPoint at{pointer.x, pointer.y};
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const Actor &a = actors_[*it];
        const SprDrawOptions turned = options(SPR_EFFECT_PLAIN, a.mirror);
        if (SprHit(assets_.sprites.data(), &at, a.x, a.y, a.sprite, &turned) == SPR_DRAWN) {
            highlighted_ = static_cast<int>(*it);
            break;
        }
    }
    fadeLevel_ = static_cast<uint32_t>(std::clamp(rounded(15.5 + 15.5 * std::sin(1.7 * t + 0.33)), 0, 31));
    zoomSize_ = static_cast<uint32_t>(rounded(76 + 44 * std::sin(2.4 * t)));
    lightSize_ = static_cast<uint32_t>(rounded(124 + 28 * std::sin(3.1 * t)));  // around its own 128
    fps_ = fps;
}

SprSurface Scene::playfield(const SprSurface &s) const {
    SprSurface field = s;
    field.clipTop = std::max(s.clipTop, kBarHeight);
    return field;
}

void Scene::blit(const SprSurface &s, const Picture &p) const {
    const auto bpp = static_cast<size_t>(display_.bytesPerPixel());
    for (int y = 0; y < p.height; ++y)
        std::memcpy(static_cast<uint8_t *>(s.pixels) + static_cast<size_t>(y) * s.pitch * bpp,
                    p.bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(p.width) * bpp,
                    static_cast<size_t>(p.width) * bpp);
}

void Scene::check(Export e, int32_t result) const {
    if (result != SPR_RESULT_DONE) refused_[e] = true;
}

std::vector<std::string> Scene::refusals() const {
    static const char *const kNames[kExports] = {"AFF_SPR",    "AFF_SPW",    "AFF_SPRTRS50", "AFF_SPRTRS", "AFF_SPRALPHA",
                                                 "AFF_SPRECL", "AFF_SPROMB", "AFF_SPRZOOM",  "SprDraw"};
    std::vector<std::string> out;
    for (int e = 0; e < kExports; ++e)
        if (refused_[e]) out.emplace_back(kNames[e]);
    return out;
}

void Scene::compose(const SprSurface &s) const {
    blit(s, floor_);
    const SprSurface field = playfield(s);
    drawShadows(field);
    drawSprites(field);
    drawLights(field);
    drawOverlay(s);
}

void Scene::drawShadows(const SprSurface &field) const {
    const void *bank = assets_.sprites.data();
    for (size_t i : order_) {
        const Actor &a = actors_[i];
        // A ghost's body is translucent, so its own alpha makes a soft shadow;
        // solid sprites darken the floor by fixed amounts instead. Shadows
        // turn round with their sprites: the fixed families draw those
        // facing right, SprDraw those facing left.
        if (a.mirror == 0) {
            if (a.sprite == ghost_) check(kAlpha, AFF_SPRALPHA(bank, &field, a.shadowX, a.shadowY, a.sprite));
            else check(kOmb, AFF_SPROMB(bank, &field, a.shadowX, a.shadowY, a.sprite, shadow_[0], shadow_[1], shadow_[2]));
            continue;
        }
        SprDrawOptions o = options(a.sprite == ghost_ ? SPR_EFFECT_ALPHA : SPR_EFFECT_OMB, a.mirror);
        o.red = shadow_[0], o.green = shadow_[1], o.blue = shadow_[2];
        check(kDraw, SprDraw(bank, &field, a.shadowX, a.shadowY, a.sprite, &o));
    }
    // The centrepiece's shadow, scaled with it, falls below and to the right.
    SprDrawOptions o = options(SPR_EFFECT_OMB, 0, zoomSize_);
    o.red = shadow_[0], o.green = shadow_[1], o.blue = shadow_[2];
    const auto z = static_cast<int32_t>(zoomSize_);
    check(kDraw, SprDraw(bank, &field, width_ / 2 + z / 8, (kBarHeight + height_) / 2 + z / 5, star_, &o));
}

void Scene::drawSprites(const SprSurface &field) const {
    const void *bank = assets_.sprites.data();
    for (size_t i : order_) {
        const Actor &a = actors_[i];
        if (a.mirror != 0) {
            // Walking left: the same looks, turned round the hot spot.
            const uint32_t effect = a.look == Look::Plain ? SPR_EFFECT_PLAIN
                                    : a.look == Look::Half ? SPR_EFFECT_TRS50
                                                           : SPR_EFFECT_TRS;
            SprDrawOptions o = options(effect, a.mirror);
            o.level = fadeLevel_;
            check(kDraw, SprDraw(bank, &field, a.x, a.y, a.sprite, &o));
            continue;
        }
        switch (a.look) {
        case Look::Plain: check(kSpr, AFF_SPR(bank, &field, a.x, a.y, a.sprite)); break;
        case Look::Half: check(kTrs50, AFF_SPRTRS50(bank, &field, a.x, a.y, a.sprite)); break;
        case Look::Fading: check(kTrs, AFF_SPRTRS(bank, &field, a.x, a.y, a.sprite, fadeLevel_)); break;
        }
    }
    // The centrepiece pulses, its hot spot scaled with it so that it stays centred.
    const auto z = static_cast<int32_t>(zoomSize_);
    check(kZoom, AFF_SPRZOOM(bank, &field, width_ / 2, (kBarHeight + height_) / 2, z, z, star_));
}

void Scene::drawLights(const SprSurface &field) const {
    if (highlighted_ >= 0) {
        const Actor &a = actors_[static_cast<size_t>(highlighted_)];
        SprDrawOptions o = options(SPR_EFFECT_ECL, a.mirror);
        o.red = o.green = o.blue = 10;
        check(kDraw, SprDraw(assets_.sprites.data(), &field, a.x, a.y, a.sprite, &o));
    }
    // The pointer's light breathes: drawn at a size that swells and shrinks.
    SprDrawOptions o = options(SPR_EFFECT_ECL, 0, lightSize_);
    o.red = 9, o.green = 8, o.blue = 5;
    check(kDraw, SprDraw(assets_.lights.data(), &field, pointer_.x, pointer_.y, 0, &o));
}

void Scene::text(const SprSurface &s, int x, int y, const char *chars) const {
    // Font members are drawn at the surface's origin (hot spot 0, 0), so each
    // glyph gets a surface whose origin is moved to its place; the clip
    // rectangle moves with it and so still ends where the buffer does.
    const auto bpp = static_cast<size_t>(display_.bytesPerPixel());
    for (; *chars; ++chars, x += kGlyphAdvance) {
        const int member = glyphOf(*chars);
        if (member < 0) continue;
        SprSurface at = s;
        at.pixels = static_cast<uint8_t *>(s.pixels) + (static_cast<size_t>(y) * s.pitch + static_cast<size_t>(x)) * bpp;
        at.clipTop -= y, at.clipBottom -= y, at.clipLeft -= x, at.clipRight -= x;
        check(kSpw, AFF_SPW(assets_.font.data(), &at, 0, static_cast<uint32_t>(member)));
    }
}

void Scene::drawOverlay(const SprSurface &s) const {
    blit(s, bar_);
    char line[16];
    std::snprintf(line, sizeof line, fps_ > 0 ? "FPS %d" : "FPS", fps_);
    const int textY = (kBarHeight - kGlyphHeight) / 2;
    text(s, 6, textY, line);
    const std::string mode = display_.name();
    text(s, width_ - 6 - static_cast<int>(mode.size()) * kGlyphAdvance + kGlyphScale, textY, mode.c_str());
}

}  // namespace host
