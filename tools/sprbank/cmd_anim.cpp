// sprbank anim: a range of slots (or members of one SPW group) played as a
// sprite-sheet animation, each frame drawn by the same call with its hot
// spot on the same point, written as an animated PNG.
#include "apng.h"
#include "commands.h"
#include "errors.h"
#include "names.h"
#include "progress.h"
#include "scene.h"

#include <cstdio>

namespace tool {
namespace {

// Turns a range of numbers into drawing calls and the drawn frames into one animation. A first
// pass over the range looks up each sprite and joins the boxes, which settles the picture size and
// the common drawing point. A second pass draws each call into a fresh frame at that point. The
// frames are collected in memory and go to writeApng only once every one has been drawn.
constexpr uint32_t kMaxFrames = 10000;

// "A..B" (either way round: B below A plays backwards) or a single "A".
std::vector<uint32_t> parseRange(const std::string &text) {
    // Without dots this is npos, so the substr below takes the whole text and last equals first.
    const size_t dots = text.find("..");
    const auto number = [&](const std::string &part) {
        const auto v = parseNumbers(part, 1, "range '" + text + "'");
        if (v[0] < 0) throw UsageError("range '" + text + "': numbers are 0 or more");
        return static_cast<uint32_t>(v[0]);
    };
    const uint32_t first = number(text.substr(0, dots));
    const uint32_t last = dots == std::string::npos ? first : number(text.substr(dots + 2));
    // The smaller is taken from the larger, so the unsigned difference cannot wrap. 0..9999 passes
    // as 10000 frames; 0..10000 is refused.
    if ((first > last ? first - last : last - first) >= kMaxFrames)
        throw UsageError("range '" + text + "': at most " + std::to_string(kMaxFrames) + " frames");
    std::vector<uint32_t> out;
    // The end test is equality after the push, so 5..3 gives 5, 4, 3, and a range running down to
    // 0 stops there before n could wrap.
    for (uint32_t n = first;; n = first <= last ? n + 1 : n - 1) {
        out.push_back(n);
        if (n == last) break;
    }
    return out;
}

}  // namespace

int runAnim(const AnimArgs &args) {
    if (args.fps < 1 || args.fps > 100) throw UsageError("--fps is 1..100");
    const std::vector<uint32_t> range = parseRange(args.range);
    // The template for all frames: effect, zoom and mirror are the same throughout, and only
    // number, member and position are filled in per frame.
    DrawCall call = familyCall(args.effect, args.zoom, args.mirror, args.group.has_value());
    const Background background = parseBackground(args.background);

    const LoadedBank bank = loadBank(args.bank);
    const sprbank::BankInfo &info = bank.reader.info();
    if (info.spw && !args.group) throw InputError(args.bank + ": an SPW bank: name the group with --group, the range is its members");
    if (!info.spw && args.group) throw InputError(args.bank + ": not an SPW bank: --group does not apply");
    const sprbank::Target mode = args.mode.empty() ? naturalTarget(info) : parseTarget(args.mode);

    // One frame per number; the frames share one box around the point every
    // sprite's hot spot (a member's origin) is placed at.
    std::vector<DrawCall> calls;
    Box box;
    for (size_t i = 0; i < range.size(); ++i) {
        DrawCall c = call;
        c.number = args.group ? *args.group : range[i];
        // With a group the number stays fixed and the range walks its members.
        if (args.group) c.member = range[i];
        const sprbank::SpriteDesc sprite = spriteAt(bank, args.bank, c.number, c.member);
        // A member's box is widened to take in the unit box at its origin, so the point it is
        // placed at counts towards the size even when the pixels lie away from it.
        const Box b = c.member ? spriteBox(sprite, c).joined({0, 0, 1, 1}) : spriteBox(sprite, c);
        box = i == 0 ? b : box.joined(b);
        calls.push_back(c);
    }
    requireDraws(bank, args.bank, mode, calls[0]);
    Size size{box.width(), box.height()};
    // Puts the left and top edges of the joined box at pixel 0: a box starting at -20 gives x =
    // 20.
    int32_t x = -box.left, y = -box.top;
    // A background image overrides the size of the box, and --size overrides both. The drawing
    // point still comes from the box unless --at is given.
    if (background.image)
        size = {static_cast<int32_t>(background.image->width), static_cast<int32_t>(background.image->height)};
    if (!args.size.empty()) {
        const auto v = parseNumbers(args.size, 2, "--size", 'x');
        if (v[0] < 1 || v[1] < 1 || v[0] > 4096 || v[1] > 4096) throw UsageError("--size is 1..4096 each way");
        size = {v[0], v[1]};
    }
    if (!args.at.empty()) {
        const auto v = parseNumbers(args.at, 2, "--at");
        x = v[0];
        y = v[1];
    }

    // Every frame is kept until the animation is written.
    checkPixels(args.bank + ": the " + plural(calls.size(), "frame") + " together",
                static_cast<uint64_t>(size.width), static_cast<uint64_t>(size.height) * calls.size(), kDefaultMaxPixels);
    // Prepared once for the mode; every frame draws from this copy.
    const std::vector<uint8_t> prepared = prepareBank(bank.bytes, mode);
    std::vector<sprbank::Image> frames;
    {
        Progress bar("drawing frames", calls.size());
        for (DrawCall &c : calls) {
            c.x = x;
            c.y = y;
            Frame frame(mode, static_cast<uint32_t>(size.width), static_cast<uint32_t>(size.height));
            frame.fill(background);
            const int32_t result = frame.draw(prepared, c);
            // One frame that is not drawn ends the command before any output is written.
            if (result != SPR_RESULT_DONE)
                throw InputError(args.bank + ": " + describeCall(c) + " returned " + std::to_string(result) +
                                 " for frame " + std::to_string(frames.size()) + ": nothing drawn");
            frames.push_back(frame.image());
            bar.step();
        }
    }
    // The delay is the fraction 1/fps, so 25 gives 1/25 second. The limit of 100 checked at the
    // start keeps the cast from losing anything.
    writeApng(args.output, frames, 1, static_cast<uint16_t>(args.fps), args.loops);
    const std::string what = args.group ? "members " + args.range + " of group " + std::to_string(*args.group)
                                        : (range.size() == 1 ? "slot " : "slots ") + args.range;
    std::printf("%s: %s (%s) drawn with %s in mode %s, %dx%d at %s per second\n", args.output.c_str(),
                plural(frames.size(), "frame").c_str(), what.c_str(), describeCall(call).c_str(),
                targetName(mode).c_str(), size.width, size.height, plural(args.fps, "frame").c_str());
    return 0;
}

}  // namespace tool
