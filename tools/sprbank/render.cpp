// Frames, the library's display modes and the drawing exports.
#include "render.h"

#include "errors.h"
#include "files.h"
#include "sprbank/display.h"

#include <algorithm>
#include <cstdio>

namespace tool {

using sprbank::Target;

namespace {

// Parses the command line's effects, mirrorings and backgrounds, and draws sprites into 16-bit or
// 32-bit frames through the library's exports. A DrawCall holds what to draw; Frame::draw switches
// the library to the frame's display mode, builds a surface over the frame's pixels with its clip
// rectangle, and hands both to drawCall, which picks the export. The library's mode is shared by
// the whole process, so each draw and palette conversion sets it first. Banks go through
// prepareBank for the frame's mode before they are drawn.
uint32_t level(const std::string &w, const std::string &whole) {
    size_t used = 0;
    unsigned long v = 0;
    try {
        v = std::stoul(w, &used);
    } catch (const std::exception &) {
        used = 0;
    }
    // Comparing used with the length refuses trailing text such as "12x", where stoul stops after
    // 2 characters. A word stoul throws on has used = 0 and fails the same test, and "-1" wraps to
    // a huge value above 31.
    if (used != w.size() || w.empty() || v > 31) throw UsageError("effect '" + whole + "': values are 0..31");
    return static_cast<uint32_t>(v);
}

void rgbLevels(const std::string &w, const std::string &whole, Effect &e) {
    // Without a first comma the second search starts at npos and finds nothing either. For
    // "1,2,3,4" the third part is "3,4", which level refuses.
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

// Splits the word at its first colon and matches the part before it. The size tests want something
// after the four characters of "trs:", "ecl:" or "omb:", so "trs:" alone is refused while "trs:7"
// gives level 7.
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

uint8_t displayModeOf(Target pixels) {
    return pixels == Target::Rgb565 ? 0 : pixels == Target::Rgb555 ? 1 : 2;
}

void useDisplayMode(uint8_t mode) {
    // Remembers the mode across calls, for all frames together. It starts empty, which equals no
    // mode, so the first call initialises the library.
    static std::optional<uint8_t> current;
    if (current == mode) return;
    SprDisplayConfig cfg =
        sprbank::displayConfig(mode == 0 ? Target::Rgb565 : mode == 1 ? Target::Rgb555 : Target::Bgra32);
    cfg.mode = mode;  // 3 is the other 4-byte mode
    SprDll_Free();
    if (SprDll_Init("PentiumII", &cfg, nullptr) != SPR_INIT_OK) throw InputError("the library refused its configuration");
    current = mode;
}

void useMode(Target mode) { useDisplayMode(displayModeOf(mode)); }

// Works on a copy, so the caller's bank can still be prepared for another mode. A bank already
// marked as converted is left as it is, since its palette no longer holds 4-byte colours to
// convert.
std::vector<uint8_t> prepareBank(const std::vector<uint8_t> &bank, Target mode) {
    std::vector<uint8_t> copy = bank;
    // Builds only the low 16 bits of the flags, low byte first. A bank shorter than 4 bytes counts
    // as having no flags and is copied unchanged.
    const uint32_t flags = bank.size() >= 4 ? uint32_t{bank[0]} | uint32_t{bank[1]} << 8 : 0;
    if (mode != Target::Bgra32 && (flags & SPR_FLAG_PALETTE32) && !(flags & SPR_FLAG_PAL_CONVERTED)) {
        // SPR_CONVPAL16 is given no mode, so the library has to be in the right one before the
        // call. It stays in that mode afterwards.
        useMode(mode);
        SPR_CONVPAL16(copy.data());
    }
    return copy;
}

// size must not be 0, as it is the divisor. Hot spot 10 in a sprite of 32 zoomed to 48 gives a
// factor of 98304 and 983040 >> 16 = 15; hot spot -5 gives -7.5, which the shift rounds down to
// -8.
int32_t scaledHot(int32_t hot, uint32_t size, int32_t zoomed) {
    // As the zoom places it: hot * floor(zoomed * 65536 / size) >> 16, in
    // 32 bits, shifted arithmetically.
    const uint32_t s = static_cast<uint32_t>((uint64_t{static_cast<uint32_t>(zoomed)} << 16) / size);
    // Multiplied as unsigned so that a large product wraps to 32 bits; signed overflow would be
    // undefined.
    const auto product = static_cast<int32_t>(static_cast<uint32_t>(hot) * s);
    return product >> 16;
}

Frame::Frame(Target mode, uint32_t width, uint32_t height, std::optional<uint8_t> displayMode)
    : mode_(mode), displayMode_(displayMode.value_or(displayModeOf(mode))), width_(width), height_(height) {
    // Only the buffer of the mode's pixel size is allocated; the other stays empty, and mode_
    // tells which one to use.
    const size_t n = size_t{width} * height;
    if (mode == Target::Bgra32) pixels32_.assign(n, 0);
    else pixels16_.assign(n, 0);
}

uint32_t Frame::pixelOf(uint8_t r, uint8_t g, uint8_t b) const { return sprbank::displayPixel(mode_, r, g, b); }

void Frame::fill(uint8_t r, uint8_t g, uint8_t b) {
    const uint32_t p = pixelOf(r, g, b);
    // Both buffers can be filled without asking for the mode, because one of them is empty.
    std::fill(pixels16_.begin(), pixels16_.end(), static_cast<uint16_t>(p));
    std::fill(pixels32_.begin(), pixels32_.end(), p);
}

void Frame::fill(const sprbank::Image &image) {
    // Stops at the smaller of the two sizes: a larger image is cut, and a smaller one leaves the
    // remaining pixels untouched.
    for (uint32_t y = 0; y < std::min(height_, image.height); ++y)
        for (uint32_t x = 0; x < std::min(width_, image.width); ++x) {
            const uint8_t *s = image.at(x, y);
            const uint32_t p = pixelOf(s[0], s[1], s[2]);
            const size_t at = size_t{y} * width_ + x;
            if (mode_ == Target::Bgra32) pixels32_[at] = p;
            else pixels16_[at] = static_cast<uint16_t>(p);
        }
}

// drawOptions casts the kind straight to the library's effect number, so a reordered enum must
// fail to compile here.
static_assert(Effect::Plain == SPR_EFFECT_PLAIN && Effect::Trs50 == SPR_EFFECT_TRS50 && Effect::Trs == SPR_EFFECT_TRS &&
              Effect::Alpha == SPR_EFFECT_ALPHA && Effect::Ecl == SPR_EFFECT_ECL && Effect::Omb == SPR_EFFECT_OMB);

// True for what the plain exports can't express. A zoom alone has AFF_SPRZOOM and a plain member
// has AFF_SPW, so neither needs options until it is combined with an effect, a mirroring or, for a
// member, a size.
bool DrawCall::usesOptions() const {
    const bool plain = effect.kind == Effect::Plain;
    return options || mirror != 0 || (zoom && !plain) || (member && (zoom || !plain));
}

SprDrawOptions DrawCall::drawOptions() const {
    SprDrawOptions o{};
    o.effect = static_cast<uint32_t>(effect.kind);  // Effect::Kind is in the order of the SPR_EFFECT_ numbers
    o.level = effect.level;
    o.red = effect.red;
    o.green = effect.green;
    o.blue = effect.blue;
    o.mirror = mirror;
    // Without a zoom, width and height stay 0 from the initialiser.
    if (zoom) {
        o.width = static_cast<uint32_t>(zoom->width);
        o.height = static_cast<uint32_t>(zoom->height);
    }
    return o;
}

uint32_t parseMirror(const std::string &word) {
    if (word.empty()) return 0;
    if (word == "x") return SPR_MIRROR_X;
    if (word == "y") return SPR_MIRROR_Y;
    if (word == "xy" || word == "yx") return SPR_MIRROR_X | SPR_MIRROR_Y;
    throw UsageError("--mirror '" + word + "': expected x, y or xy");
}

std::string mirrorName(uint32_t mirror) {
    // Any value other than the two single flags and 0 is written "xy".
    return mirror == SPR_MIRROR_X ? "x" : mirror == SPR_MIRROR_Y ? "y" : mirror != 0 ? "xy" : "";
}

// Once usesOptions has said no, a member has neither effect nor zoom and a zoom has no effect, so
// the tests below drop nothing. The calls for members take no x and y; Frame::draw has already
// moved the surface for them.
int32_t drawCall(const void *b, const SprSurface &s, const DrawCall &call) {
    if (call.usesOptions()) {
        const SprDrawOptions o = call.drawOptions();
        return call.member ? SprDrawMember(b, &s, call.number, *call.member, &o)
                           : SprDraw(b, &s, call.x, call.y, call.number, &o);
    }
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

int32_t Frame::draw(const std::vector<uint8_t> &bank, const DrawCall &call, const std::optional<Clip> &clip) {
    useDisplayMode(displayMode_);
    SprSurface s{mode_ == Target::Bgra32 ? static_cast<void *>(pixels32_.data()) : pixels16_.data(), width_, 0,
                 static_cast<int32_t>(height_), 0, static_cast<int32_t>(width_)};
    // The surface starts with the whole frame as its limits. An empty rectangle, with left equal
    // to right, is accepted, but one reaching outside the frame is refused, since the limits keep
    // writes inside the buffer.
    if (clip) {
        if (clip->left < 0 || clip->top < 0 || clip->left > clip->right || clip->top > clip->bottom ||
            clip->right > static_cast<int32_t>(width_) || clip->bottom > static_cast<int32_t>(height_))
            throw UsageError("the clip rectangle must lie within the frame");
        s.clipLeft = clip->left;
        s.clipTop = clip->top;
        s.clipRight = clip->right;
        s.clipBottom = clip->bottom;
    }
    if (call.member && (call.x != 0 || call.y != 0)) {
        // The surface starts at the member's origin; the clip rectangle
        // moves with it, so the same pixels may be written.
        if (call.x < 0 || call.y < 0 || call.x >= static_cast<int32_t>(width_) || call.y >= static_cast<int32_t>(height_))
            throw UsageError("an SPW member's origin (--at) must lie within the frame");
        // In a frame 100 wide, a member at (10, 5) starts at pixel 510, and the clip columns
        // 0..100 become -10..90. Parts of the member left of or above its origin can therefore
        // still be drawn.
        const size_t at = static_cast<size_t>(call.y) * width_ + static_cast<size_t>(call.x);
        s.pixels = mode_ == Target::Bgra32 ? static_cast<void *>(pixels32_.data() + at) : pixels16_.data() + at;
        s.clipLeft -= call.x;
        s.clipRight -= call.x;
        s.clipTop -= call.y;
        s.clipBottom -= call.y;
    }
    return drawCall(bank.data(), s, call);
}

// "checker" is tested first and a leading # always means a colour, so a PNG with such a name needs
// a path in front, such as "./checker".
Background parseBackground(const std::string &text, uint64_t maxPixels) {
    Background b;
    if (text == "checker") {
        b.checker = true;
        return b;
    }
    if (text.empty() || text[0] != '#') {
        b.image = readPng(text, maxPixels);
        return b;
    }
    const auto bad = [&] { return UsageError("background '" + text + "': expected #rrggbb, checker or a PNG file"); };
    if (text.size() != 7) throw bad();
    for (size_t i = 0; i < 3; ++i) {
        const std::string part = text.substr(1 + 2 * i, 2);
        // Checked by hand because stoul would also take a sign or a space: "+f" would pass as 15.
        // "#10ff80" gives 16, 255 and 128.
        if (part.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) throw bad();
        b.colour[i] = static_cast<uint8_t>(std::stoul(part, nullptr, 16));
    }
    return b;
}

sprbank::Image checkerboard(uint32_t w, uint32_t h) {
    sprbank::Image img(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // Squares alternate by the parity of their column plus row: (0, 0) gives 196, (8, 0)
            // gives 150 and (8, 8) gives 196 again.
            const uint8_t v = ((x / 8 + y / 8) % 2) ? 150 : 196;
            uint8_t *p = img.at(x, y);
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    return img;
}

void Frame::fill(const Background &background) {
    // An image takes precedence over checker, and the colour is used only when neither is set.
    if (background.image) fill(*background.image);
    else if (background.checker) fill(checkerboard(width_, height_));
    else fill(background.colour[0], background.colour[1], background.colour[2]);
}

std::vector<uint32_t> Frame::pixels() const {
    if (mode_ == Target::Bgra32) return pixels32_;
    // Widens each 16-bit pixel to 32 bits without converting its channels, so values can be
    // compared exactly as stored.
    return {pixels16_.begin(), pixels16_.end()};
}

sprbank::Image Frame::image() const {
    // Picks the buffer that was allocated for this mode; its rows follow one another without
    // padding.
    const void *pixels = mode_ == Target::Bgra32 ? static_cast<const void *>(pixels32_.data()) : pixels16_.data();
    return sprbank::displayImage(mode_, pixels, width_, height_, width_);
}

}  // namespace tool
