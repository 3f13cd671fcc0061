// sprbank: make, inspect, check, draw and take apart sprite banks.
// Exit status: 0 done, 1 wrong command line, 2 unusable input.
#include "commands.h"
#include "errors.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace {

using namespace tool;

// Adds the encoder options shared by build; each fills `options` when given.
void encoderOptions(CLI::App &cmd, PartialOptions &options) {
    cmd.add_option_function<std::string>(
           "--format", [&](const std::string &w) { options.format = parseFormat(w); },
           "pixel format: index8, color16 or color32")
        ->type_name("FORMAT");
    cmd.add_option_function<std::string>(
           "--palette", [&](const std::string &w) { options.palette = parsePalette(w); },
           "palette entry size for index8: 2 or 4 bytes")
        ->type_name("2|4");
    cmd.add_option_function<std::string>(
           "--encoding", [&](const std::string &w) { options.encoding = parseEncoding(w); },
           "line encoding: simple (skip and copy), alpha (level shades) or halving")
        ->type_name("ENCODING");
    cmd.add_option_function<std::string>(
           "--target", [&](const std::string &w) { options.target = parseTarget(w); },
           "display the colours are chosen for: 565, 555 or 32")
        ->type_name("565|555|32");
    cmd.add_flag_function(
        "--shadow", [&](int64_t) { options.shadow = true; },
        "translucent black pixels become shade runs (drop shadows)");
}

// --max-pixels: the largest image or frame, in pixels, that the command takes on.
void maxPixelsOption(CLI::App &cmd, uint64_t &maxPixels, const char *what) {
    cmd.add_option("--max-pixels", maxPixels, what)->capture_default_str()->check(CLI::PositiveNumber);
}

}  // namespace

int main(int argc, char **argv) {
    CLI::App app{"sprbank: build, inspect, check, draw and extract sprite banks"};
    app.require_subcommand(1);
    app.footer("Exit status: 0 done, 1 wrong command line, 2 unusable input (image, manifest or bank).");
    int status = 0;

    BuildArgs build;
    CLI::App *cmdBuild = app.add_subcommand("build", "build a bank from PNG files or a manifest");
    cmdBuild->add_option("images", build.images, "PNG files, one sprite each, in slot order")->check(CLI::ExistingFile);
    cmdBuild->add_option("-m,--manifest", build.manifest, "JSON manifest of images, sheet cells and hot spots")
        ->check(CLI::ExistingFile);
    cmdBuild->add_option("-o,--output", build.output, "bank file to write")->required();
    encoderOptions(*cmdBuild, build.options);
    cmdBuild->add_option("--hot", build.hot, "hot spot of sprites from image files: X,Y or center");
    cmdBuild->add_flag("--stored", build.storedPositions, "give every slot a stored position (flag 0x0800)");
    cmdBuild->add_option("-j,--jobs", build.jobs, "threads to encode with (default: one per core)");
    maxPixelsOption(*cmdBuild, build.maxPixels, "largest image read, and the most pixels of all sprites together");
    cmdBuild->callback([&] { status = runBuild(build); });

    std::string infoBank;
    bool infoJson = false;
    CLI::App *cmdInfo = app.add_subcommand("info", "show a bank's flags, format, palette and sprites");
    cmdInfo->add_option("bank", infoBank, "bank file")->required();
    cmdInfo->add_flag("--json", infoJson, "print JSON for scripts");
    cmdInfo->callback([&] { status = runInfo(infoBank, infoJson); });

    std::string validateBank;
    CLI::App *cmdValidate = app.add_subcommand("validate", "check that a bank is well formed");
    cmdValidate->add_option("bank", validateBank, "bank file")->required();
    cmdValidate->callback([&] { status = runValidate(validateBank); });

    RenderArgs render;
    CLI::App *cmdRender = app.add_subcommand("render", "draw one sprite into a PNG");
    cmdRender->add_option("bank", render.bank, "bank file")->required();
    cmdRender->add_option("number", render.number, "sprite number (group of an SPW bank)")->required();
    cmdRender->add_option("--member", render.member, "member within the group, for SPW banks");
    cmdRender->add_option("--effect", render.effect, "plain, trs50, trs:L, alpha, ecl:R,G,B or omb:R,G,B (0..31)")
        ->capture_default_str();
    cmdRender->add_option("--zoom", render.zoom, "draw scaled to WxH pixels")->type_name("WxH");
    cmdRender->add_option("--mode", render.mode, "display mode: 565, 555 or 32 (default: what the bank is for)")
        ->type_name("MODE");
    cmdRender->add_option("--background", render.background, "#rrggbb colour or PNG file")->capture_default_str();
    cmdRender->add_option("--size", render.size, "frame size (default: the sprite, or the background PNG)")
        ->type_name("WxH");
    cmdRender->add_option("--at", render.at, "hot spot position (default: sprite at the top-left corner)")
        ->type_name("X,Y");
    cmdRender->add_option("--clip", render.clip, "clip rectangle, right and bottom exclusive")->type_name("L,T,R,B");
    cmdRender->add_option("-o,--output", render.output, "PNG file to write")->required();
    maxPixelsOption(*cmdRender, render.maxPixels, "largest frame drawn and background image read");
    cmdRender->callback([&] { status = runRender(render); });

    std::string extractBank, extractDir, extractTarget;
    CLI::App *cmdExtract = app.add_subcommand("extract", "write every sprite as an RGBA PNG, with a manifest");
    cmdExtract->add_option("bank", extractBank, "bank file")->required();
    cmdExtract->add_option("dir", extractDir, "folder for the PNG files and manifest.json")->required();
    cmdExtract->add_option("--target", extractTarget, "display the colours were chosen for (default: from the bank)")
        ->type_name("565|555|32");
    uint64_t extractMaxPixels = kDefaultMaxPixels;
    maxPixelsOption(*cmdExtract, extractMaxPixels, "largest sprite written as an image");
    cmdExtract->callback([&] { status = runExtract(extractBank, extractDir, extractTarget, extractMaxPixels); });

    std::string demoOutput = "gallery.png";
    CLI::App *cmdDemo = app.add_subcommand("demo", "draw a labelled gallery of every family, zoom and mode");
    cmdDemo->add_option("-o,--output", demoOutput, "PNG file to write")->capture_default_str();
    cmdDemo->callback([&] { status = runDemo(demoOutput); });

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : kUsageError;
    } catch (const UsageError &e) {
        std::fprintf(stderr, "sprbank: %s\n", e.what());
        return kUsageError;
    } catch (const InputError &e) {
        std::fprintf(stderr, "sprbank: %s\n", e.what());
        return kInputError;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "sprbank: %s\n", e.what());
        return kInputError;
    }
    return status;
}
