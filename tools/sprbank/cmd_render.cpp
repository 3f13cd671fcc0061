// sprbank render: one sprite drawn by any family into a frame of any mode,
// written as a PNG.
#include "commands.h"
#include "errors.h"
#include "files.h"
#include "names.h"
#include "scene.h"

#include <cstdio>

namespace tool {

// Draws one sprite into a fresh frame and saves the frame as an image. The draw call is built from
// the options, then completed with the sprite's number and a position that depends on its box;
// frame size and clip follow, each with a default that an option can replace. The size is checked
// before the frame is allocated, and the file is written only after the draw has reported success.
int runRender(const RenderArgs &args) {
    DrawCall call = familyCall(args.effect, args.zoom, args.mirror, args.member.has_value());
    const Background background = parseBackground(args.background, args.maxPixels);

    const LoadedBank bank = loadBank(args.bank);
    const sprbank::BankInfo &info = bank.reader.info();
    const sprbank::Target mode = args.mode.empty() ? naturalTarget(info) : parseTarget(args.mode);
    const sprbank::SpriteDesc sprite = spriteAt(bank, args.bank, args.number, args.member);
    requireDraws(bank, args.bank, mode, call);

    // By default the frame is just the (zoomed) sprite, placed at the frame's
    // top-left corner; an SPW member keeps its origin at the corner, so that
    // its offset shows, and the frame reaches to its far edges.
    call.number = args.number;
    call.member = args.member;
    Box box = spriteBox(sprite, call);
    // Joining with the origin's pixel keeps the member's offset: a box from 10,4 to 30,20 grows to
    // start at 0,0, so the frame is 30x20 and the member lands at 10,4. A box starting at -12
    // instead moves x to 12, so its left part is kept.
    if (call.member) box = box.joined({0, 0, 1, 1});
    call.x = -box.left;
    call.y = -box.top;
    // Moves the sprite only; the default frame size still comes from the box.
    if (!args.at.empty()) {
        const auto v = parseNumbers(args.at, 2, "--at");
        call.x = v[0];
        call.y = v[1];
    }
    Size size{box.width(), box.height()};
    // A background image sets the frame size in place of the box, and --size below overrides both.
    if (background.image)
        size = {static_cast<int32_t>(background.image->width), static_cast<int32_t>(background.image->height)};
    if (!args.size.empty()) {
        const auto v = parseNumbers(args.size, 2, "--size", 'x');
        // Bounds each side alone; the product is held to maxPixels by checkPixels further down.
        if (v[0] < 1 || v[1] < 1 || v[0] > 16384 || v[1] > 16384) throw UsageError("--size is 1..16384 each way");
        size = {v[0], v[1]};
    }
    std::optional<Clip> clip;
    if (!args.clip.empty()) {
        const auto v = parseNumbers(args.clip, 4, "--clip");
        clip = Clip{v[0], v[1], v[2], v[3]};
    }

    // The member is dereferenced for any SPW bank, so it must be set by this point.
    const std::string what = (info.spw ? "member " + std::to_string(*args.member) + " of group " : "sprite ") +
                             std::to_string(args.number);
    checkPixels(args.bank + ": the frame for " + what + " (" + std::to_string(sprite.width) + "x" +
                    std::to_string(sprite.height) + ")",
                static_cast<uint64_t>(size.width), static_cast<uint64_t>(size.height), args.maxPixels);
    Frame frame(mode, static_cast<uint32_t>(size.width), static_cast<uint32_t>(size.height));
    frame.fill(background);
    // Copied after the fill and before the draw, so that the comparison at the end shows the
    // draw's effect alone. An unchanged frame brings a note on stderr, but the file is still
    // written and the status stays 0.
    const std::vector<uint32_t> before = frame.pixels();
    const int32_t result = frame.draw(prepareBank(bank.bytes, mode), call, clip);
    if (result != SPR_RESULT_DONE)
        throw InputError(args.bank + ": " + describeCall(call) + " returned " + std::to_string(result) + " for " + what +
                         " in mode " + targetName(mode) + ": nothing drawn");
    writePng(args.output, frame.image());
    std::printf("%s: %s (%ux%u) drawn with %s in mode %s, %dx%d frame\n", args.output.c_str(), what.c_str(),
                sprite.width, sprite.height, describeCall(call).c_str(), targetName(mode).c_str(), size.width,
                size.height);
    if (frame.pixels() == before)
        std::fprintf(stderr, "note: no pixel of the frame changed: %s lies outside the frame or clip rectangle, "
                             "or it changes nothing there\n", what.c_str());
    return 0;
}

}  // namespace tool
