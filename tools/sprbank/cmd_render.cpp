// sprbank render: one sprite drawn by any family into a frame of any mode,
// written as a PNG.
#include "commands.h"
#include "errors.h"
#include "files.h"

#include <cstdio>

namespace tool {
namespace {

// #rrggbb, or else (no '#') the name of a PNG file.
std::optional<std::array<uint8_t, 3>> parseColour(const std::string &text) {
    if (text.empty() || text[0] != '#') return std::nullopt;
    if (text.size() != 7) throw UsageError("background '" + text + "': expected #rrggbb");
    std::array<uint8_t, 3> c{};
    for (size_t i = 0; i < 3; ++i) {
        const std::string part = text.substr(1 + 2 * i, 2);
        if (part.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            throw UsageError("background '" + text + "': expected #rrggbb");
        c[i] = static_cast<uint8_t>(std::stoul(part, nullptr, 16));
    }
    return c;
}

}  // namespace

int runRender(const RenderArgs &args) {
    const Effect effect = parseEffect(args.effect);
    std::optional<Size> zoom;
    if (!args.zoom.empty()) {
        const auto v = parseNumbers(args.zoom, 2, "--zoom", 'x');
        if (v[0] < 1 || v[1] < 1 || v[0] > 0xFFFF || v[1] > 0xFFFF) throw UsageError("--zoom sizes are 1..65535");
        zoom = Size{v[0], v[1]};
    }
    if (zoom && effect.kind != Effect::Plain) throw UsageError("--zoom draws plainly: it takes no --effect");
    if (args.member && (zoom || effect.kind != Effect::Plain))
        throw UsageError("--member draws an SPW member plainly: no --zoom or --effect");
    const auto colour = parseColour(args.background);
    const auto background =
        colour ? std::nullopt : std::optional<sprbank::Image>(readPng(args.background, args.maxPixels));

    const LoadedBank bank = loadBank(args.bank);
    const sprbank::BankInfo &info = bank.reader.info();
    const sprbank::Target mode = args.mode.empty() ? naturalTarget(info) : parseTarget(args.mode);
    if (info.spw != args.member.has_value())
        throw InputError(args.bank + (info.spw ? ": an SPW bank: name the member with --member"
                                               : ": not an SPW bank: --member does not apply"));
    std::optional<sprbank::SpriteDesc> sprite;
    try {
        if (!info.spw) sprite = bank.reader.sprite(args.number);
        else if (*args.member < bank.reader.groupSize(args.number))
            sprite = bank.reader.member(args.number, *args.member);
    } catch (const sprbank::BankError &e) {
        throw InputError(args.bank + ": " + e.what());
    }
    if (!sprite) throw InputError(args.bank + ": sprite " + std::to_string(args.number) + " is empty");
    const std::string named = info.spw ? "group " + std::to_string(args.number) + ", member " +
                                             std::to_string(*args.member)
                                       : "sprite " + std::to_string(args.number);

    // By default the frame is just the (zoomed) sprite, its hot spot placed so
    // that the sprite's top-left corner lands on the frame's.
    const int32_t w = zoom ? zoom->width : sprite->width, h = zoom ? zoom->height : sprite->height;
    DrawCall call;
    call.effect = effect;
    call.zoom = zoom;
    call.member = args.member;
    call.number = args.number;
    call.x = zoom ? scaledHot(sprite->hotX, sprite->width, w) : sprite->hotX;
    call.y = zoom ? scaledHot(sprite->hotY, sprite->height, h) : sprite->hotY;
    if (!args.at.empty()) {
        const auto v = parseNumbers(args.at, 2, "--at");
        call.x = v[0];
        call.y = v[1];
    }
    Size size{info.spw ? std::max(1, w - sprite->hotX) : w, info.spw ? std::max(1, h - sprite->hotY) : h};
    if (background) size = {static_cast<int32_t>(background->width), static_cast<int32_t>(background->height)};
    if (!args.size.empty()) {
        const auto v = parseNumbers(args.size, 2, "--size", 'x');
        if (v[0] < 1 || v[1] < 1 || v[0] > 16384 || v[1] > 16384) throw UsageError("--size is 1..16384 each way");
        size = {v[0], v[1]};
    }
    std::optional<Clip> clip;
    if (!args.clip.empty()) {
        const auto v = parseNumbers(args.clip, 4, "--clip");
        clip = Clip{v[0], v[1], v[2], v[3]};
    }

    checkPixels(args.bank + ": the frame for " + named + " (" + std::to_string(sprite->width) + "x" +
                    std::to_string(sprite->height) + ")",
                static_cast<uint64_t>(size.width), static_cast<uint64_t>(size.height), args.maxPixels);
    Frame frame(mode, static_cast<uint32_t>(size.width), static_cast<uint32_t>(size.height));
    if (colour) frame.fill((*colour)[0], (*colour)[1], (*colour)[2]);
    else frame.fill(*background);
    const int32_t result = frame.draw(prepareBank(bank.bytes, mode), call, clip);
    if (result != 1)
        std::fprintf(stderr, "note: the drawing call returned %d: nothing drawn (%s in mode %s)\n", result,
                     args.member ? "AFF_SPW" : zoom ? "AFF_SPRZOOM" : effect.name().c_str(), targetName(mode).c_str());
    writePng(args.output, frame.image());
    return 0;
}

}  // namespace tool
