// sprbank: make, inspect, check, draw and take apart sprite banks.
// Exit status: 0 done, 1 wrong command line, 2 unusable input.
#include "commands.h"
#include "errors.h"
#include "formats.h"

#include <CLI/CLI.hpp>
#include <sprbank.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>

namespace {

using namespace tool;

// Adds the encoder options of build and convert; each fills `options` when given.
void encoderOptions(CLI::App &cmd, PartialOptions &options) {
    // CLI11 runs these functions just for options that were given, so a field left out stays unset
    // and can be told from a chosen value. They hold a reference to the caller's options, which
    // therefore must live until parsing is over.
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

// The options render and anim share: the family and the frame.
void drawingOptions(CLI::App &cmd, std::string &effect, std::string &zoom, std::string &mirror, std::string &mode,
                    std::string &background, std::string &size, std::string &at) {
    // These values are stored as plain text; runRender and runAnim receive them unparsed.
    // capture_default_str copies the variable's present value into the help, so a default must be
    // in place before this is called.
    cmd.add_option("--effect", effect, "plain, trs50, trs:L, alpha, ecl:R,G,B or omb:R,G,B (0..31)")
        ->capture_default_str();
    cmd.add_option("--zoom", zoom, "draw scaled to WxH pixels, with any effect")->type_name("WxH");
    cmd.add_option("--mirror", mirror, "turn the sprite round its hot spot: x (left-right), y (top-bottom) or xy")
        ->type_name("x|y|xy");
    cmd.add_option("--mode", mode, "display mode: 565, 555 or 32 (default: what the bank is for)")->type_name("MODE");
    cmd.add_option("--background", background, "#rrggbb, checker or a PNG file")->capture_default_str();
    cmd.add_option("--size", size, "frame size (default: the sprite, or the background PNG)")->type_name("WxH");
    cmd.add_option("--at", at, "where the hot spot goes (default: the sprite at the top-left corner)")
        ->type_name("X,Y");
}

// Levenshtein distance, the number of letters to insert, delete or replace, in a single row. After
// round i, row[j] is the distance between the first i letters of `a` and the first j of `b`.
// "rendr" and "render" are 1 apart; a swap of neighbours, as in "biuld", costs 2.
size_t editDistance(const std::string &a, const std::string &b) {
    std::vector<size_t> row(b.size() + 1);
    // With nothing of `a` used yet, reaching j letters of `b` takes j insertions. An empty `a`
    // thus gives the length of `b`.
    std::iota(row.begin(), row.end(), size_t{0});
    for (size_t i = 1; i <= a.size(); ++i) {
        // The row is overwritten in place, so the value up and to the left must be saved before it
        // is lost.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            // In order: drop a letter of `a`, insert a letter of `b`, or go on from the diagonal,
            // free when the letters match. Here row[j] is still the previous round's value and
            // row[j - 1] already this round's.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// A first word that names no subcommand: say so, with the nearest name when
// one is close (a letter or two off, or letters swapped).
std::optional<std::string> unknownCommand(const CLI::App &app, int argc, char **argv) {
    // No word at all, or an option such as --help in first place, is left to the parser.
    if (argc < 2 || argv[1][0] == '-') return std::nullopt;
    const std::string word = argv[1];
    std::vector<std::string> names;
    // The empty filter matters: it selects the overload that returns the registered subcommands,
    // whereas the call without arguments returns those parsed so far, none at this point.
    for (const CLI::App *sub : app.get_subcommands({})) names.push_back(sub->get_name());
    if (std::find(names.begin(), names.end(), word) != names.end()) return std::nullopt;
    std::string nearest;
    size_t best = SIZE_MAX;
    for (const std::string &n : names) {
        std::string sortedWord = word, sortedName = n;
        std::sort(sortedWord.begin(), sortedWord.end());
        std::sort(sortedName.begin(), sortedName.end());
        // Words with the same letters in another order count as one slip: "biuld" and "build" both
        // sort to "bdilu" and get 1 instead of 2, which keeps them within the limit for short
        // words.
        const size_t d = sortedWord == sortedName ? 1 : editDistance(word, n);
        // The strict comparison means that on a tie the command registered first is suggested.
        if (d < best) best = d, nearest = n;
    }
    std::string message = "unknown command '" + word + "'";
    // Allows one slip per three letters and at least one: 1 for "rendr", 2 for "validat". An empty
    // word is too far from every name and gets the list instead.
    if (best <= std::max<size_t>(1, word.size() / 3)) return message + "; did you mean '" + nearest + "'?";
    message += "; the commands are";
    for (size_t i = 0; i < names.size(); ++i) message += (i ? ", " : " ") + names[i];
    return message;
}

// --max-pixels: the largest image or frame, in pixels, that the command takes on.
void maxPixelsOption(CLI::App &cmd, uint64_t &maxPixels, const char *what) {
    // Zero and negative numbers are refused while parsing, so they end as a wrong command line.
    // The default shown in the help is what `maxPixels` holds now.
    cmd.add_option("--max-pixels", maxPixels, what)->capture_default_str()->check(CLI::PositiveNumber);
}

}  // namespace

// Registers the subcommands, checks the first word, then parses; the chosen command runs from its
// callback inside app.parse. Callbacks and options refer to the locals declared beside them, so
// these must stay in this scope, outliving the parse.
int main(int argc, char **argv) {
    CLI::App app{"sprbank: build, inspect, check, draw and extract sprite banks"};
    // Exactly one subcommand per run, which is why a single `status` is enough.
    app.require_subcommand(1);
    app.footer("Exit status: 0 done, 1 wrong command line, 2 unusable input (image, manifest or bank).");
    // The text comes from a function, so the library is asked for its kernels just when --version
    // is given. CLI11 then leaves the parse by an exception whose exit code is 0.
    app.set_version_flag("--version", [] { return std::string("sprbank " SPRBANK_VERSION ", run kernels ") + SprDll_Kernels(); },
                         "print the version and the run kernels that draw, and exit");
    // Set by the callback of the chosen command and returned at the end when nothing was thrown.
    int status = 0;

    BuildArgs build;
    CLI::App *cmdBuild = app.add_subcommand("build", "build a bank from PNG files or a manifest");
    // ExistingFile makes a missing image a wrong command line, found before any work starts.
    // Neither the images nor the manifest is marked required, so a command line with both or with
    // neither still reaches runBuild.
    cmdBuild->add_option("images", build.images, "PNG files, one sprite each, in slot order")->check(CLI::ExistingFile);
    cmdBuild->add_option("-m,--manifest", build.manifest, "JSON manifest of images, sheet cells and hot spots")
        ->check(CLI::ExistingFile);
    cmdBuild->add_option("-o,--output", build.output, "bank file to write")->required();
    encoderOptions(*cmdBuild, build.options);
    cmdBuild->add_option("--hot", build.hot, "hot spot of sprites from image files: X,Y or center");
    cmdBuild->add_flag("--stored", build.storedPositions, "give every slot a stored position (flag 0x0800)");
    cmdBuild->add_option("-j,--jobs", build.jobs, "threads to encode with (default: one per core)");
    maxPixelsOption(*cmdBuild, build.maxPixels, "largest image read, and the most pixels of all sprites together");
    // Runs during app.parse, so whatever runBuild throws arrives at the handlers at the end of
    // main. The other commands work the same way.
    cmdBuild->callback([&] { status = runBuild(build); });

    std::string infoBank;
    bool infoJson = false;
    CLI::App *cmdInfo = app.add_subcommand("info", "show a bank's flags, format, palette and sprites");
    // Banks have no ExistingFile check, so a missing one passes the parser and comes up in the
    // command itself.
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
    // All seven are strings passed by reference, so a swapped pair would compile without complaint
    // and send values to the wrong option. Keep the order of the parameter list, here and for
    // anim.
    drawingOptions(*cmdRender, render.effect, render.zoom, render.mirror, render.mode, render.background, render.size,
                   render.at);
    cmdRender->add_option("--clip", render.clip, "clip rectangle, right and bottom exclusive")->type_name("L,T,R,B");
    cmdRender->add_option("-o,--output", render.output, "PNG file to write")->required();
    maxPixelsOption(*cmdRender, render.maxPixels, "largest frame drawn and background image read");
    cmdRender->callback([&] { status = runRender(render); });

    SheetArgs sheet;
    CLI::App *cmdSheet =
        app.add_subcommand("sheet", "draw every sprite with its number, size and hot spot into one PNG");
    cmdSheet->add_option("bank", sheet.bank, "bank file")->required();
    cmdSheet->add_option("-o,--output", sheet.output, "PNG file to write")->required();
    cmdSheet->add_option("--scale", sheet.scale, "pixels per sprite pixel, 1..16")->capture_default_str();
    cmdSheet->add_option("--columns", sheet.columns, "sprites per row (default: about square)");
    // Sheet takes no effect, zoom or position, so it declares --mode and --background itself; a
    // change to their wording in drawingOptions does not reach it.
    cmdSheet->add_option("--mode", sheet.mode, "display mode: 565, 555 or 32 (default: what the bank is for)")
        ->type_name("MODE");
    cmdSheet->add_option("--background", sheet.background, "#rrggbb, checker or a PNG file under each sprite")
        ->capture_default_str();
    cmdSheet->callback([&] { status = runSheet(sheet); });

    AnimArgs anim;
    CLI::App *cmdAnim = app.add_subcommand("anim", "play a range of slots as an animated PNG");
    cmdAnim->add_option("bank", anim.bank, "bank file")->required();
    cmdAnim->add_option("range", anim.range, "slots FIRST..LAST (members of --group in an SPW bank)")->required();
    cmdAnim->add_option("--fps", anim.fps, "frames per second, 1..100")->capture_default_str();
    cmdAnim->add_option("--group", anim.group, "the group whose members are the frames, for SPW banks");
    cmdAnim->add_option("--loops", anim.loops, "times to play (0: for ever)")->capture_default_str();
    drawingOptions(*cmdAnim, anim.effect, anim.zoom, anim.mirror, anim.mode, anim.background, anim.size, anim.at);
    cmdAnim->add_option("-o,--output", anim.output, "animated PNG file to write")->required();
    cmdAnim->callback([&] { status = runAnim(anim); });

    ConvertArgs convert;
    CLI::App *cmdConvert = app.add_subcommand(
        "convert", "change a bank with the library's calls (each checked after), or re-encode it");
    cmdConvert->add_option("bank", convert.bank, "bank file")->required();
    cmdConvert->add_option("-o,--output", convert.output, "bank file to write")->required();
    cmdConvert->add_flag("--to-565", convert.to565, "16-bit colours from 5-5-5 to 5-6-5 (CONV_SPR32_64)");
    cmdConvert->add_option("--palette-for", convert.paletteFor,
                           "convert the palette for a 16-bit display (SPR_CONVPAL16 for 4-byte palettes, "
                           "SPR_CONVPAL32 for 2-byte 5-5-5 ones)")
        ->type_name("565|555");
    // Takes a slot number as well, N=X,Y, unlike the --hot of build, which is one X,Y or "center"
    // for sprites from image files.
    cmdConvert->add_option("--hot", convert.hot, "new hot spot of a slot (MOD_SPROFF), repeatable")
        ->type_name("N=X,Y");
    cmdConvert->add_option("--hot-from", convert.hotFrom, "take every hot spot a manifest gives, by slot")
        ->check(CLI::ExistingFile);
    encoderOptions(*cmdConvert, convert.options);
    // The counterpart of --shadow from encoderOptions. With neither given the field stays unset,
    // so runConvert can tell "no" from "not said".
    cmdConvert->add_flag_function("--no-shadow", [&](int64_t) { convert.options.shadow = false; },
                                  "re-encode translucent black as blends, not shade runs");
    cmdConvert->add_option("--from-target", convert.fromTarget,
                           "display the bank's colours were made for, when re-encoding (default: from the bank)")
        ->type_name("565|555|32");
    cmdConvert->add_option("-j,--jobs", convert.jobs, "threads to encode with (default: one per core)");
    cmdConvert->callback([&] { status = runConvert(convert); });

    std::string extractBank, extractDir, extractTarget;
    CLI::App *cmdExtract = app.add_subcommand("extract", "write every sprite as an RGBA PNG, with a manifest");
    cmdExtract->add_option("bank", extractBank, "bank file")->required();
    cmdExtract->add_option("dir", extractDir, "folder for the PNG files and manifest.json (made if missing)")
        ->required();
    cmdExtract->add_option("--target", extractTarget, "display the colours were chosen for (default: from the bank)")
        ->type_name("565|555|32");
    // Set before the option is added, because the help shows the value found at that moment. Being
    // the shared default, it is 2^28 = 268435456 pixels.
    uint64_t extractMaxPixels = kDefaultMaxPixels;
    maxPixelsOption(*cmdExtract, extractMaxPixels, "largest sprite written as an image");
    cmdExtract->callback([&] { status = runExtract(extractBank, extractDir, extractTarget, extractMaxPixels); });

    CLI::App *cmdFormats = app.add_subcommand(
        "formats", "print which bank formats each drawing call draws in each display mode (Markdown)");
    cmdFormats->callback([&] { status = runFormats(); });

    std::string demoOutput = "gallery.png";
    CLI::App *cmdDemo = app.add_subcommand("demo", "draw a labelled gallery of every family, zoom and mode");
    cmdDemo->add_option("-o,--output", demoOutput, "PNG file to write")->capture_default_str();
    cmdDemo->callback([&] { status = runDemo(demoOutput); });

    // Comes after the last add_subcommand, since the names are read from `app`, and before the
    // parse, so that a mistyped command gets this message instead of the parser's own.
    if (const auto unknown = unknownCommand(app, argc, argv)) {
        std::fprintf(stderr, "sprbank: %s (sprbank --help lists them)\n", unknown->c_str());
        return kUsageError;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        // app.exit prints the help, the version or the error and returns CLI11's own code. Help
        // and version give 0; the various error codes are folded into the one status for a wrong
        // command line.
        const int code = app.exit(e);
        return code == 0 ? 0 : kUsageError;
    } catch (const UsageError &e) {
        // The order of the handlers matters: std::exception at the end would also match derived
        // types, so the ones that mean a wrong command line must be tried before it.
        std::fprintf(stderr, "sprbank: %s\n", e.what());
        return kUsageError;
    } catch (const sprbank::OptionError &e) {
        std::fprintf(stderr, "sprbank: %s\n", e.what());
        return kUsageError;
    } catch (const InputError &e) {
        std::fprintf(stderr, "sprbank: %s\n", e.what());
        return kInputError;
    } catch (const std::exception &e) {
        // Whatever has no handler of its own, std::bad_alloc for instance, is reported like
        // unusable input, so the exit status stays within the documented three.
        std::fprintf(stderr, "sprbank: %s\n", e.what());
        return kInputError;
    }
    return status;
}
