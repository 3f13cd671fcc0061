// What render, sheet and anim share: the drawing call a command line asks
// for, the sprite it names (with messages that say what is wrong), the check
// that the call draws the bank in the mode, and where a sprite lands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands.h"
#include "render.h"

namespace tool {

// The family from --effect, --zoom and --mirror (for an SPW bank, a
// member); x, y and number are left for the caller. A plain member is
// AFF_SPW's, a plain zoom AFF_SPRZOOM's, an effect the effect's own call;
// anything more (mirroring, an effect at a size, a member with an effect or
// a size) is drawn with SprDraw or SprDrawMember.
DrawCall familyCall(const std::string &effect, const std::string &zoom, const std::string &mirror, bool member);

// The sprite in slot `number`, or member `member` of group `number` of an SPW
// bank. InputError naming the bank when there is none: out of range, an
// empty slot, a member beyond its group's table or an empty member.
sprbank::SpriteDesc spriteAt(const LoadedBank &bank, const std::string &path, uint32_t number,
                             std::optional<uint32_t> member);

// InputError (exit status 2) when the call's family draws nothing from this
// bank's format in `mode`, naming the modes in which it does.
void requireDraws(const LoadedBank &bank, const std::string &path, sprbank::Target mode, const DrawCall &call);

// The pixels a sprite covers when drawn by the call, relative to the point
// the call places (the hot spot; an SPW member's origin): zoomed sprites
// with their hot spot scaled as AFF_SPRZOOM scales it, mirrored ones turned
// round it. Right and bottom exclusive.
struct Box {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    Box joined(const Box &other) const;
};
Box spriteBox(const sprbank::SpriteDesc &sprite, const DrawCall &call);

// A sprite drawn by itself over a background, in a frame just big enough for
// it and the point it is placed at (anchorX, anchorY in the frame). The bank
// must be prepared for the mode; InputError when the call draws nothing.
struct Tile {
    sprbank::Image image;
    int32_t anchorX = 0, anchorY = 0;
    Box box;  // the sprite's pixels, relative to the anchor
};
Tile drawTile(const std::vector<uint8_t> &preparedBank, sprbank::Target mode, DrawCall call,
              const sprbank::SpriteDesc &sprite, const Background &background);

// What the call is, for messages: "AFF_SPRTRS level 16", "AFF_SPRZOOM to
// 96x96", "SprDraw trs:16, mirrored x, at 96x96".
std::string describeCall(const DrawCall &call);

}  // namespace tool
