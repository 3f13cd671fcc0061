// Drawing calls from command-line words, sprite lookup with its messages,
// the probe that a call draws a bank in a mode, and sprite boxes.
#include "scene.h"

#include "errors.h"
#include "formats.h"
#include "names.h"

#include <algorithm>

namespace tool {

DrawCall familyCall(const std::string &effect, const std::string &zoom, const std::string &mirror, bool member) {
    DrawCall call;
    call.effect = parseEffect(effect);
    if (!zoom.empty()) {
        // Two numbers separated by an x, so "96x48" gives width 96 and height 48; an empty zoom
        // skips this block and leaves call.zoom unset.
        const auto v = parseNumbers(zoom, 2, "--zoom", 'x');
        if (v[0] < 1 || v[1] < 1 || v[0] > 0xFFFF || v[1] > 0xFFFF) throw UsageError("--zoom sizes are 1..65535");
        call.zoom = Size{v[0], v[1]};
    }
    call.mirror = parseMirror(mirror);
    // Only the presence of a value matters here: this function is told that a member is wanted,
    // not which one, so 0 stands in until the caller sets the index.
    if (member) call.member = 0;
    return call;
}

sprbank::SpriteDesc spriteAt(const LoadedBank &bank, const std::string &path, uint32_t number,
                             std::optional<uint32_t> member) {
    const sprbank::BankInfo &info = bank.reader.info();
    // Rejects both mismatches, an SPW bank without a member and a member for any other bank. Past
    // this point member has a value exactly when info.spw is set, which the dereferences of member
    // below rely on.
    if (info.spw != member.has_value())
        throw InputError(path + (info.spw ? ": an SPW bank: name the member with --member"
                                          : ": not an SPW bank: --member does not apply"));
    const std::string kind = info.spw ? "group" : "sprite";
    // An empty bank rejects every number, and its message leaves out the range because count - 1
    // would wrap around. With 12 slots the range reads 0..11.
    if (number >= info.count)
        throw InputError(path + ": " + kind + " " + std::to_string(number) + " is out of range (the bank has " +
                         plural(info.count, info.spw ? "group" : "slot") +
                         (info.count ? ", 0.." + std::to_string(info.count - 1) : std::string()) + ")");
    try {
        if (!info.spw) {
            auto sprite = bank.reader.sprite(number);
            if (!sprite) throw InputError(path + ": slot " + std::to_string(number) + " is empty");
            // The sprite sits inside a local optional, so returning *sprite without the move would
            // copy it.
            return std::move(*sprite);
        }
        const uint32_t members = bank.reader.groupSize(number);
        // A group with no members rejects every index; the range is then omitted, as members - 1
        // would wrap.
        if (*member >= members)
            throw InputError(path + ": group " + std::to_string(number) + " has " + plural(members, "member") +
                             (members == 0 ? std::string() : " (0.." + std::to_string(members - 1) + ")") +
                             ": member " + std::to_string(*member) + " is beyond it");
        auto sprite = bank.reader.member(number, *member);
        if (!sprite)
            throw InputError(path + ": member " + std::to_string(*member) + " of group " + std::to_string(number) +
                             " is empty");
        return std::move(*sprite);
    } catch (const sprbank::BankError &e) {
        // Errors from the reader get the bank's path in front, so they read like the messages
        // above.
        throw InputError(path + ": " + e.what());
    }
}

void requireDraws(const LoadedBank &bank, const std::string &path, sprbank::Target mode, const DrawCall &call) {
    const sprbank::BankInfo &info = bank.reader.info();
    const BankFormat format{info.format, info.palette, info.encoding};
    const Family family = familyOf(call);
    // The normal way out; everything below only builds the error message.
    if (probe(format, displayModeOf(mode), family, call.effect.kind).works) return;
    std::vector<std::string> modes;
    // Any m other than 0 or 1 becomes "32", so two modes can share a name. The search keeps each
    // name once, in the order first met.
    for (uint8_t m : modesThatDraw(format, family, call.effect.kind)) {
        const std::string name = m == 0 ? "565" : m == 1 ? "555" : "32";
        if (std::find(modes.begin(), modes.end(), name) == modes.end()) modes.push_back(name);
    }
    std::string where = "no display mode draws it that way";
    if (!modes.empty()) {
        where = "it draws in mode " + modes[0];
        // The last name is joined with "and", earlier ones with commas: three names read "565, 555
        // and 32".
        for (size_t i = 1; i < modes.size(); ++i) where += (i + 1 == modes.size() ? " and " : ", ") + modes[i];
        where += " (--mode)";
    }
    throw InputError(path + ": " + exportName(family) + " draws nothing from a bank of " + format.describe() +
                     " in mode " + targetName(mode) + "; " + where + ". docs/formats.md has the table");
}

Box Box::joined(const Box &o) const {
    // The smallest box holding both. An empty box is not ignored: its edges still count.
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
}

Box spriteBox(const sprbank::SpriteDesc &sprite, const DrawCall &call) {
    const int32_t w = call.zoom ? call.zoom->width : sprite.width, h = call.zoom ? call.zoom->height : sprite.height;
    // The hot spot is scaled from the sprite's own size to the drawn size, so it must be worked
    // out before the edges below.
    const int32_t hx = call.zoom ? scaledHot(sprite.hotX, sprite.width, w) : sprite.hotX;
    const int32_t hy = call.zoom ? scaledHot(sprite.hotY, sprite.height, h) : sprite.hotY;
    // Mirrored, pixel i lands at hot - i instead of i - hot.
    const bool mx = (call.mirror & SPR_MIRROR_X) != 0, my = (call.mirror & SPR_MIRROR_Y) != 0;
    // For w = 10 and hx = 3 the plain box runs from -3 to 7. Mirrored, pixel 0 lands at 3 and
    // pixel 9 at -6, so it runs from -6 to 4. The + 1 keeps the right edge exclusive and the width
    // at 10.
    return {mx ? hx - w + 1 : -hx, my ? hy - h + 1 : -hy, mx ? hx + 1 : w - hx, my ? hy + 1 : h - hy};
}

Tile drawTile(const std::vector<uint8_t> &preparedBank, sprbank::Target mode, DrawCall call,
              const sprbank::SpriteDesc &sprite, const Background &background) {
    Tile tile;
    tile.box = spriteBox(sprite, call);
    // Joining the anchor's own pixel keeps left and top at 0 or below and right and bottom at 1 or
    // above. The frame is therefore never empty and the anchor lies inside it, even when the hot
    // spot is outside the sprite: a box from 5 to 15 gives a frame 15 wide with the anchor at 0.
    const Box frameBox = tile.box.joined({0, 0, 1, 1});
    // The call is a by-value copy, so placing it here leaves the caller's position unchanged.
    tile.anchorX = call.x = -frameBox.left;
    tile.anchorY = call.y = -frameBox.top;
    const std::string named = (call.member ? "member " + std::to_string(*call.member) + " of group " : "sprite ") +
                              std::to_string(call.number);
    // Checked before the frame is constructed, so an oversized one is reported by name first.
    checkPixels("the frame for " + named, static_cast<uint64_t>(frameBox.width()),
                static_cast<uint64_t>(frameBox.height()), kDefaultMaxPixels);
    Frame frame(mode, static_cast<uint32_t>(frameBox.width()), static_cast<uint32_t>(frameBox.height()));
    frame.fill(background);
    const int32_t result = frame.draw(preparedBank, call);
    if (result != SPR_RESULT_DONE)
        throw InputError(describeCall(call) + " returned " + std::to_string(result) + " for " + named + ": nothing drawn");
    tile.image = frame.image();
    return tile;
}

std::string describeCall(const DrawCall &call) {
    const std::string name = exportName(familyOf(call));
    // Must come before the plain zoom test, because a call with options can carry a zoom too.
    if (call.usesOptions()) {
        std::string s = name + " " + call.effect.name();
        if (call.mirror) s += ", mirrored " + mirrorName(call.mirror);
        if (call.zoom) s += ", at " + std::to_string(call.zoom->width) + "x" + std::to_string(call.zoom->height);
        return s;
    }
    if (call.zoom) return name + " to " + std::to_string(call.zoom->width) + "x" + std::to_string(call.zoom->height);
    const Effect &e = call.effect;
    const auto rgb = [&] { return std::to_string(e.red) + "," + std::to_string(e.green) + "," + std::to_string(e.blue); };
    switch (e.kind) {
    // Trs is described by its single level, Ecl and Omb by three amounts such as "10,20,30"; other
    // kinds need only the name.
    case Effect::Trs: return name + " level " + std::to_string(e.level);
    case Effect::Ecl:
    case Effect::Omb: return name + " amounts " + rgb();
    default: return name;
    }
}

}  // namespace tool
