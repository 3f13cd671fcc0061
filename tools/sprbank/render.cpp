// Frames, the library's display modes and the drawing exports.
#include "render.h"

#include "errors.h"
#include "sprbank/display.h"

#include <algorithm>
#include <cstdio>

namespace tool {

using sprbank::Target;

namespace {

uint32_t level(const std::string &w, const std::string &whole) {
    size_t used = 0;
    unsigned long v = 0;
    try {
        v = std::stoul(w, &used);
    } catch (const std::exception &) {
        used = 0;
    }
    if (used != w.size() || w.empty() || v > 31) throw UsageError("effect '" + whole + "': values are 0..31");
    return static_cast<uint32_t>(v);
}

void rgbLevels(const std::string &w, const std::string &whole, Effect &e) {
    const size_t a = w.find(','), b = w.find(',', a == std::string::npos ? a : a + 1);
    if (a == std::string::npos || b == std::string::npos)
        throw UsageError("effect '" + whole + "': expected three levels R,G,B");
    e.red = level(w.substr(0, a), whole);
    e.green = level(w.substr(a + 1, b - a - 1), whole);
    e.blue = level(w.substr(b + 1), whole);
}

}  // namespace

std::string Effect::name() const {
    const auto rgb = [this] { return std::to_string(red) + "," + std::to_string(green) + "," + std::to_string(blue); };
    switch (kind) {
    case Plain: return "plain";
    case Trs50: return "trs50";
    case Trs: return "trs:" + std::to_string(level);
    case Alpha: return "alpha";
    case Ecl: return "ecl:" + rgb();
    case Omb: return "omb:" + rgb();
    }
    return "?";
}

Effect parseEffect(const std::string &word) {
    Effect e;
    const std::string head = word.substr(0, word.find(':'));
    const std::string rest = word.find(':') == std::string::npos ? "" : word.substr(word.find(':') + 1);
    if (head == "plain" && rest.empty()) return e;
    if (head == "trs50" && rest.empty()) e.kind = Effect::Trs50;
    else if (head == "alpha" && rest.empty()) e.kind = Effect::Alpha;
    else if (head == "trs" && word.size() > 4) {
        e.kind = Effect::Trs;
        e.level = level(rest, word);
    } else if ((head == "ecl" || head == "omb") && word.size() > 4) {
        e.kind = head == "ecl" ? Effect::Ecl : Effect::Omb;
        rgbLevels(rest, word, e);
    } else {
        throw UsageError("effect '" + word + "': expected plain, trs50, trs:L, alpha, ecl:R,G,B or omb:R,G,B");
    }
    return e;
}

void useMode(Target mode) {
    static std::optional<Target> current;
    if (current == mode) return;
    const SprDisplayConfig cfg = sprbank::displayConfig(mode);
    SprDll_Free();
    if (SprDll_Init("PentiumII", &cfg, nullptr) != SPR_INIT_OK) throw InputError("the library refused its configuration");
    current = mode;
}

std::vector<uint8_t> prepareBank(const std::vector<uint8_t> &bank, Target mode) {
    std::vector<uint8_t> copy = bank;
    const uint32_t flags = bank.size() >= 4 ? uint32_t{bank[0]} | uint32_t{bank[1]} << 8 : 0;
    if (mode != Target::Bgra32 && (flags & SPR_FLAG_PALETTE32) && !(flags & SPR_FLAG_PAL_CONVERTED)) {
        useMode(mode);
        SPR_CONVPAL16(copy.data());
    }
    return copy;
}

int32_t scaledHot(int32_t hot, uint32_t size, int32_t zoomed) {
    // As the zoom places it: hot * floor(zoomed * 65536 / size) >> 16, in
    // 32 bits, shifted arithmetically.
    const uint32_t s = static_cast<uint32_t>((uint64_t{static_cast<uint32_t>(zoomed)} << 16) / size);
    const auto product = static_cast<int32_t>(static_cast<uint32_t>(hot) * s);
    return product >> 16;
}

Frame::Frame(Target mode, uint32_t width, uint32_t height) : mode_(mode), width_(width), height_(height) {
    const size_t n = size_t{width} * height;
    if (mode == Target::Bgra32) pixels32_.assign(n, 0);
    else pixels16_.assign(n, 0);
}

uint32_t Frame::pixelOf(uint8_t r, uint8_t g, uint8_t b) const { return sprbank::displayPixel(mode_, r, g, b); }

void Frame::fill(uint8_t r, uint8_t g, uint8_t b) {
    const uint32_t p = pixelOf(r, g, b);
    std::fill(pixels16_.begin(), pixels16_.end(), static_cast<uint16_t>(p));
    std::fill(pixels32_.begin(), pixels32_.end(), p);
}

void Frame::fill(const sprbank::Image &image) {
    for (uint32_t y = 0; y < std::min(height_, image.height); ++y)
        for (uint32_t x = 0; x < std::min(width_, image.width); ++x) {
            const uint8_t *s = image.at(x, y);
            const uint32_t p = pixelOf(s[0], s[1], s[2]);
            const size_t at = size_t{y} * width_ + x;
            if (mode_ == Target::Bgra32) pixels32_[at] = p;
            else pixels16_[at] = static_cast<uint16_t>(p);
        }
}

int32_t Frame::draw(const std::vector<uint8_t> &bank, const DrawCall &call, const std::optional<Clip> &clip) {
    useMode(mode_);
    SprSurface s{mode_ == Target::Bgra32 ? static_cast<void *>(pixels32_.data()) : pixels16_.data(), width_, 0,
                 static_cast<int32_t>(height_), 0, static_cast<int32_t>(width_)};
    if (clip) {
        if (clip->left < 0 || clip->top < 0 || clip->left > clip->right || clip->top > clip->bottom ||
            clip->right > static_cast<int32_t>(width_) || clip->bottom > static_cast<int32_t>(height_))
            throw UsageError("the clip rectangle must lie within the frame");
        s.clipLeft = clip->left;
        s.clipTop = clip->top;
        s.clipRight = clip->right;
        s.clipBottom = clip->bottom;
    }
    const void *b = bank.data();
    if (call.member) return AFF_SPW(b, &s, call.number, *call.member);
    if (call.zoom) return AFF_SPRZOOM(b, &s, call.x, call.y, call.zoom->width, call.zoom->height, call.number);
    const Effect &e = call.effect;
    switch (e.kind) {
    case Effect::Plain: return AFF_SPR(b, &s, call.x, call.y, call.number);
    case Effect::Trs50: return AFF_SPRTRS50(b, &s, call.x, call.y, call.number);
    case Effect::Trs: return AFF_SPRTRS(b, &s, call.x, call.y, call.number, e.level);
    case Effect::Alpha: return AFF_SPRALPHA(b, &s, call.x, call.y, call.number);
    case Effect::Ecl: return AFF_SPRECL(b, &s, call.x, call.y, call.number, e.red, e.green, e.blue);
    case Effect::Omb: return AFF_SPROMB(b, &s, call.x, call.y, call.number, e.red, e.green, e.blue);
    }
    return 0;
}

sprbank::Image Frame::image() const {
    const void *pixels = mode_ == Target::Bgra32 ? static_cast<const void *>(pixels32_.data()) : pixels16_.data();
    return sprbank::displayImage(mode_, pixels, width_, height_, width_);
}

}  // namespace tool
