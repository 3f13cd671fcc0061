// Random options and placements for the calls with options, and mirrored
// copies of sprites.
#include "support/draw_options.h"

#include <algorithm>
#include <iterator>

namespace sprtest {

// One roll in 0..9 picks the range: 0 to 5 gives 0..31, 6 and 7 give 32..255, and 8 and 9 put
// random bits above a low byte drawn on its own.
uint32_t randomArgument(Random &rng) {
    const uint32_t roll = rng.between(0u, 9u);
    if (roll < 6) return rng.between(0u, 31u);
    if (roll < 8) return rng.between(32u, 255u);
    return (rng.bits() & ~0xFFu) | rng.between(0u, 255u);
}

SprDrawOptions randomOptions(Random &rng, const sprbank::SpriteDesc *sprite, bool anySize) {
    SprDrawOptions o{};
    o.effect = rng.between(0u, 5u);
    o.level = randomArgument(rng);
    o.red = randomArgument(rng);
    o.green = randomArgument(rng);
    o.blue = randomArgument(rng);
    o.mirror = rng.between(0u, 3u);
    // The null test comes first because everything below dereferences the sprite. Returning here
    // leaves the size at 0, 0.
    if (sprite == nullptr || rng.percent(40)) return o;
    if (rng.percent(10)) {
        o.width = sprite->width;
        o.height = sprite->height;
        return o;
    }
    const ZoomSize zoom = randomZoomSize(rng, *sprite);
    const auto valid = [](int32_t v) { return v >= 1 && v <= 65535; };
    // One side out of range drops both, so a zoom of 0 by 20 leaves 0, 0 and is not drawn again.
    if (!anySize && !(valid(zoom.width) && valid(zoom.height))) return o;
    // With anySize a negative side wraps to a large unsigned value, -1 to 4294967295, which
    // randomPlacement then counts as no size.
    o.width = static_cast<uint32_t>(zoom.width);
    o.height = static_cast<uint32_t>(zoom.height);
    return o;
}

Placement randomPlacement(Random &rng, const sprbank::SpriteDesc &sprite, const SprDrawOptions &options,
                          const SurfaceShape &shape, bool storedPositions) {
    // Both sides must be in 1..65535; otherwise the placement is worked out for the sprite's own
    // size.
    const bool sized = options.width != 0 && options.width <= 65535 && options.height != 0 && options.height <= 65535;
    const ZoomSize size = sized ? ZoomSize{static_cast<int32_t>(options.width), static_cast<int32_t>(options.height)}
                                : ZoomSize{sprite.width, sprite.height};
    Placement p = randomZoomPlacement(rng, sprite, size, shape, storedPositions);
    // INT32_MIN in x asks for the stored position, so it must pass through unshifted.
    if (p.x == INT32_MIN) return p;
    // Mirrored, the image reaches from x + hot - (size - 1) to x + hot: move
    // the position so that its near edge lands where the plain one's would.
    auto flip = [](int32_t at, int16_t hot, uint16_t own, int32_t drawn) {
        const int64_t h = drawn == own ? hot : ref::zoomHotSpot(hot, own, static_cast<uint32_t>(drawn));
        const int64_t edge = int64_t{at} - h;  // the plain near edge
        // With hot spot 3, drawn size 10 and position 20, the plain near edge is 17 and the result
        // 23, as 23 + 3 - 9 is 17 again. The sum is 64-bit so it cannot overflow, and the lower
        // bound keeps the result off INT32_MIN.
        return static_cast<int32_t>(std::clamp<int64_t>(edge - h + drawn - 1, INT32_MIN + 1, INT32_MAX));
    };
    if ((options.mirror & SPR_MIRROR_X) != 0) p.x = flip(p.x, sprite.hotX, sprite.width, size.width);
    if ((options.mirror & SPR_MIRROR_Y) != 0) p.y = flip(p.y, sprite.hotY, sprite.height, size.height);
    return p;
}

std::string describe(const SprDrawOptions &o) {
    return "effect " + std::to_string(o.effect) + " level " + std::to_string(o.level) + " amounts " +
           std::to_string(o.red) + "," + std::to_string(o.green) + "," + std::to_string(o.blue) + " mirror " +
           std::to_string(o.mirror) + " size " + std::to_string(o.width) + "x" + std::to_string(o.height);
}

sprbank::SpriteDesc mirroredSprite(const sprbank::SpriteDesc &sprite, bool mirrorX, bool mirrorY) {
    sprbank::SpriteDesc m = sprite;
    if (mirrorX) {
        // Column c moves to width - 1 - c, so hot spot 2 of width 10 becomes 7.
        m.hotX = static_cast<int16_t>(sprite.width - 1 - sprite.hotX);
        for (sprbank::Line &line : m.lines) {
            uint32_t covered = 0;
            for (const sprbank::Run &run : line) covered += run.length;
            // What lies right of the last run is untouched: a skip once turned round.
            if (covered < sprite.width) line.push_back({sprbank::RunKind::Skip, sprite.width - covered, 0, {}, {}});
            // Runs of 2 and 5 in a width of 10 gain a skip of 3 above and become 3, 5, 2. The skip
            // must be added before this, or the image would shift left.
            std::reverse(line.begin(), line.end());
            for (sprbank::Run &run : line) {
                std::reverse(run.pixels.begin(), run.pixels.end());
                std::reverse(run.alphas.begin(), run.alphas.end());
            }
        }
    }
    if (mirrorY) {
        m.hotY = static_cast<int16_t>(sprite.height - 1 - sprite.hotY);
        std::reverse(m.lines.begin(), m.lines.end());
    }
    return m;
}

}  // namespace sprtest
