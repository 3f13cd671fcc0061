// The sprbank command run as a user runs it: help, the version line, exit
// statuses and messages, refused banks and renders, build -> info -> render
// -> extract -> build again on the test icons with the drawn pixels compared
// to an ordinary alpha composite, and extract then build giving back the same
// bank bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/hostile_banks.h"
#include "support/png_image.h"
#include "support/tool_run.h"

#include <sprbank.h>
#include <sprbank/sample_bank.h>

#ifdef SPRBANK_TOOL

namespace {

namespace fs = std::filesystem;
using namespace sprtest;
using Tool = ToolTest;

const char *const kIcons[] = {"camera-48.png", "foot-48.png", "joystick-48.png", "trash-32.png"};

std::string allIcons() {
    std::string s;
    for (const char *i : kIcons) s += icon(i) + " ";
    return s;
}

// Largest channel difference between a render over `bg` and the composite of
// `img` over the same colour.
double compositeError(const sprbank::Image &drawn, const sprbank::Image &img, const int (&bg)[3]) {
    EXPECT_EQ(drawn.width, img.width);
    EXPECT_EQ(drawn.height, img.height);
    if (drawn.rgba.size() != img.rgba.size()) return 1e9;
    double worst = 0;
    for (size_t p = 0; p < img.rgba.size(); p += 4) {
        const double a = img.rgba[p + 3] / 255.0;
        for (size_t k = 0; k < 3; ++k)
            worst = std::max(worst, std::fabs(drawn.rgba[p + k] - (a * img.rgba[p + k] + (1 - a) * bg[k])));
    }
    return worst;
}

TEST_F(Tool, HelpOnEverySubcommandExitsZero) {
    for (const char *sub :
         {"", "build", "info", "validate", "render", "sheet", "anim", "convert", "extract", "formats", "demo"}) {
        const Outcome r = run(std::string(sub) + " --help");
        EXPECT_EQ(r.status, 0) << sub;
        EXPECT_NE(r.out.find("Usage:"), std::string::npos) << sub;
    }
}

// The tool draws with the library's kernels, chosen as in this process (it
// sees the same processor and environment).
TEST_F(Tool, VersionNamesTheRunKernels) {
    const Outcome r = run("--version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("sprbank ", 0), 0u) << r.out;
    const std::string tail = std::string(", run kernels ") + SprDll_Kernels() + "\n";
    ASSERT_GE(r.out.size(), tail.size()) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
}

TEST_F(Tool, BadArgumentsExitOne) {
    ASSERT_EQ(run(icon("foot-48.png") + " -o " + path("ok.spr")).status, 1);  // no subcommand
    ASSERT_EQ(run("build " + icon("foot-48.png") + " -o '" + path("b.spr") + "'").status, 0);
    const std::string bank = "'" + path("b.spr") + "'";
    const std::vector<std::string> bad = {
        "frobnicate",
        "build -o '" + path("x.spr") + "'",                      // nothing to build from
        "build " + icon("foot-48.png"),                           // no output
        "build " + icon("foot-48.png") + " -o x --format bmp",    // unknown format
        "build " + icon("foot-48.png") + " -o x --format color16 --target 32",
        "build " + icon("foot-48.png") + " -o x --hot 1",
        "info",
        "render " + bank,                                         // no number
        "render " + bank + " 0 -o x.png --effect glow",
        "render " + bank + " 0 -o x.png --effect trs:40",
        "render " + bank + " 0 -o x.png --zoom 0x10",
        "render " + bank + " 0 -o x.png --mirror z",
        "render " + bank + " 0 -o x.png --clip 0,0,500,500",
        "render " + bank + " 0 -o x.png --background '#12345'",
        "extract " + bank,
    };
    for (const std::string &args : bad) {
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 1) << args << "\n" << r.err;
        EXPECT_FALSE(r.err.empty()) << args;
    }
}

TEST_F(Tool, UnusableInputExitsTwoWithAClearError) {
    ASSERT_EQ(run("build " + allIcons() + "-o '" + path("icons.spr") + "'").status, 0);
    std::ifstream in(path("icons.spr"), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto cut = [&](const std::string &name, size_t n) {
        std::ofstream(path(name), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(n));
        return std::string("'") + path(name) + "'";
    };
    const std::string header = cut("header.spr", 6), half = cut("half.spr", bytes.size() / 2);
    // A whole bank with a flag bit no bank may carry: only the validator sees it.
    std::vector<char> flagged = bytes;
    flagged[1] = static_cast<char>(flagged[1] | 0x10);
    std::ofstream(path("flagged.spr"), std::ios::binary).write(flagged.data(), static_cast<std::streamsize>(flagged.size()));
    const std::string badFlags = "'" + path("flagged.spr") + "'";
    std::ofstream(path("not.png")) << "not a picture";
    std::ofstream(path("bad.json")) << "{\"sprites\": [{\"image\": \"missing.png\"}]}";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"validate " + header, "header.spr"},
        {"validate " + badFlags, "SPR_CHECK_UNKNOWN_FLAGS"},
        {"render " + badFlags + " 0 -o '" + path("x.png") + "'", "flagged.spr: invalid bank at byte 0"},
        {"info " + badFlags, "SPR_CHECK_UNKNOWN_FLAGS"},
        {"info " + header, "header.spr"},
        {"info " + half, "half.spr"},
        {"render " + half + " 3 -o '" + path("x.png") + "'", "half.spr"},
        {"extract " + half + " '" + path("out") + "'", "half.spr"},
        {"render '" + path("icons.spr") + "' 9 -o '" + path("x.png") + "'", "out of range"},
        {"build '" + path("not.png") + "' -o '" + path("x.spr") + "'", "not.png"},
        {"build -m '" + path("bad.json") + "' -o '" + path("x.spr") + "'", "missing.png"},
        {"info '" + path("nothing-here.spr") + "'", "nothing-here.spr"},
    };
    for (const auto &[args, mention] : cases) {
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << args << "\n" << r.err;
        EXPECT_NE(r.err.find(mention), std::string::npos) << args << "\n" << r.err;
    }
    EXPECT_EQ(run("validate '" + path("icons.spr") + "'").status, 0);
}

// For each target: build the icons, render each over a colour and compare
// with the composite, extract them, and build and render the extracted
// images again.
TEST_F(Tool, BuildInfoRenderExtractRoundTrip) {
    const int bg[3] = {48, 80, 192};
    struct Case {
        std::string options, mode;
        double tolerance;  // 8 steps of 255, plus the 5-bit channel step on 16-bit modes
    };
    const std::vector<Case> cases = {
        {"--format color32", "32", 8},
        {"--format color16 --target 565", "565", 16.3},
        {"--format index8 --palette 2 --target 555", "555", 16.3 + 4},
        {"--format index8 --palette 4 --target 565", "565", 16.3 + 4},
    };
    for (const Case &c : cases) {
        const std::string bank = "'" + path("icons.spr") + "'";
        ASSERT_EQ(run("build " + allIcons() + c.options + " --hot center -o " + bank).status, 0) << c.options;
        const Outcome info = run("info --json " + bank);
        ASSERT_EQ(info.status, 0);
        EXPECT_NE(info.out.find("\"count\": 4"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("\"hotX\": 24"), std::string::npos) << info.out;
        EXPECT_EQ(run("info " + bank).status, 0);

        const std::string out = path("extracted");
        fs::remove_all(out);
        ASSERT_EQ(run("extract " + bank + " '" + out + "' --target " + c.mode).status, 0) << c.options;
        ASSERT_EQ(run("build -m '" + out + "/manifest.json' -o '" + path("again.spr") + "'").status, 0);
        for (size_t i = 0; i < 4; ++i) {
            const sprbank::Image original = sprtest::loadPng(sprtest::dataFile(kIcons[i]));
            for (const std::string &which : {std::string("icons.spr"), std::string("again.spr")}) {
                const std::string png = path("drawn.png");
                ASSERT_EQ(run("render '" + path(which) + "' " + std::to_string(i) + " --mode " + c.mode +
                              " --background '#3050c0' -o '" + png + "'")
                              .status,
                          0);
                // Drawing the extracted images again adds their own rounding.
                const double tol = c.tolerance + (which == "again.spr" ? 8 : 0);
                EXPECT_LE(compositeError(sprtest::loadPng(png), original, bg), tol) << c.options << " " << which << " " << i;
            }
            char name[32];
            std::snprintf(name, sizeof name, "sprite-%03zu.png", i);
            const sprbank::Image back = sprtest::loadPng(out + "/" + name);
            sprbank::Image flat = back;  // the extracted image over the background
            for (size_t p = 0; p < flat.rgba.size(); p += 4) {
                const double a = back.rgba[p + 3] / 255.0;
                for (size_t k = 0; k < 3; ++k)
                    flat.rgba[p + k] = static_cast<uint8_t>(std::lround(a * back.rgba[p + k] + (1 - a) * bg[k]));
            }
            EXPECT_LE(compositeError(flat, original, bg), c.tolerance) << c.options << " extracted " << i;
        }
    }
}

// A manifest with an image alias, a cell, a grid of a sheet, slots and
// stored positions; and a two-level bank of groups and members.
TEST_F(Tool, ManifestsPlaceCellsSlotsAndGroups) {
    const std::string foot = sprtest::dataFile("foot-48.png");
    std::ofstream(path("bank.json")) << R"({
      "format": "color32", "storedPositions": true,
      "images": {"foot": ")" << foot << R"("},
      "sprites": [
        {"image": "foot", "cell": [8, 8, 20, 10], "hot": [-3, 4], "stored": [100, 7]},
        {"image": "foot", "grid": {"cell": [16, 16], "count": 5, "columns": 3, "origin": [0, 0]}, "slot": 4}
      ]})";
    ASSERT_EQ(run("build -m '" + path("bank.json") + "' -o '" + path("m.spr") + "'").status, 0);
    Outcome info = run("info --json '" + path("m.spr") + "'");
    ASSERT_EQ(info.status, 0) << info.err;
    // Slot 0, slots 1 to 3 empty, then the five grid cells in slots 4 to 8.
    EXPECT_NE(info.out.find("\"count\": 9"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("\"hotX\": -3"), std::string::npos);
    EXPECT_NE(info.out.find("\"stored\": [\n        100,\n        7\n      ]"), std::string::npos) << info.out;
    EXPECT_EQ(run("render '" + path("m.spr") + "' 2 -o '" + path("x.png") + "'").status, 2);  // empty slot
    // Cell (16, 16) of the sheet, drawn alone, is the same pixels as the
    // whole sheet drawn with that cell at the frame's corner.
    ASSERT_EQ(run("render '" + path("m.spr") + "' 8 --background '#204060' -o '" + path("cell.png") + "'").status, 0);
    ASSERT_EQ(run("build '" + foot + "' --format color32 -o '" + path("whole.spr") + "'").status, 0);
    ASSERT_EQ(run("render '" + path("whole.spr") + "' 0 --background '#204060' --at -16,-16 --size 16x16 -o '" +
                  path("shifted.png") + "'").status, 0);
    EXPECT_EQ(sprtest::loadPng(path("cell.png")).rgba, sprtest::loadPng(path("shifted.png")).rgba);

    std::ofstream(path("spw.json")) << R"({"spw": true, "format": "index8", "sprites": [
        {"image": ")" << foot << R"(", "group": 1, "member": 2, "hot": [-5, -6]},
        {"image": ")" << foot << R"(", "cell": [0, 0, 4, 4]}]})";
    ASSERT_EQ(run("build -m '" + path("spw.json") + "' -o '" + path("s.spr") + "'").status, 0);
    info = run("info '" + path("s.spr") + "'");
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("groups: 2, 2 members"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("1.3 "), std::string::npos) << info.out;
    EXPECT_EQ(run("render '" + path("s.spr") + "' 1 --member 2 -o '" + path("m.png") + "'").status, 0);
    EXPECT_EQ(sprtest::loadPng(path("m.png")).width, 53u);  // drawn at (5, 6), 48 wide
}

// Images with every kind of pixel the encoder meets: the icons' soft edges,
// the sample sprites' translucent parts and black drop shadows, and noise of
// many colours (so indexed banks get a quantized palette) with translucent
// black among it. Written into the scratch folder; returns their arguments.
std::string everyKindOfPixel(const Tool &t) {
    std::string args = allIcons();
    for (const sprbank::SampleSprite &s : sprbank::sampleSprites()) {
        savePng(t.path(s.name + ".png"), s.image);
        args += t.arg(s.name + ".png") + " ";
    }
    std::mt19937 rng(7);
    sprbank::Image noise(40, 40);
    for (size_t p = 0; p < noise.rgba.size(); p += 4) {
        const uint32_t r = static_cast<uint32_t>(rng());
        const bool black = r % 5 == 0;
        for (size_t k = 0; k < 3; ++k) noise.rgba[p + k] = black ? 0 : static_cast<uint8_t>(rng());
        const uint8_t alphas[4] = {0, 255, static_cast<uint8_t>(r >> 8), static_cast<uint8_t>(r >> 16)};
        noise.rgba[p + 3] = alphas[(r >> 4) % 4];
    }
    savePng(t.path("noise.png"), noise);
    return args + t.arg("noise.png");
}

// The manifest extract writes names every option that decides the encoding
// (shadow included) and, where the bank's palette is not just its colours in
// order, the palette: building from it gives the bank back byte for byte, for
// every pixel format, palette and target the tool builds, every line
// encoding, with and without shadow runs; and for stored positions, gaps
// between slots, two-level banks and converted palettes.
TEST_F(Tool, ExtractThenBuildGivesTheSameBank) {
    const std::string images = everyKindOfPixel(*this);
    struct Format {
        std::string options, target;
    };
    const Format formats[] = {
        {"--format color32", "32"},
        {"--format color16 --target 565", "565"},
        {"--format color16 --target 555", "555"},
        {"--format index8 --palette 2 --target 565", "565"},
        {"--format index8 --palette 2 --target 555", "555"},
        {"--format index8 --palette 4 --target 32", "32"},
        {"--format index8 --palette 4 --target 565", "565"},
        {"--format index8 --palette 4 --target 555", "555"},
    };
    const auto roundTrip = [&](const std::string &bank, const std::string &target, const std::string &what) {
        fs::remove_all(path("out"));
        const Outcome ex = run("extract " + arg(bank) + " " + arg("out") + " --target " + target);
        ASSERT_EQ(ex.status, 0) << what << "\n" << ex.err;
        EXPECT_EQ(ex.err, "") << what;
        const Outcome b = run("build -m " + arg("out/manifest.json") + " -o " + arg("again.spr"));
        ASSERT_EQ(b.status, 0) << what << "\n" << b.err;
        EXPECT_TRUE(slurp(path(bank)) == slurp(path("again.spr"))) << what;
    };
    for (const Format &f : formats)
        for (const char *encoding : {"simple", "alpha", "halving"})
            for (const char *shadow : {"", " --shadow"}) {
                const std::string options = f.options + " --encoding " + encoding + shadow;
                const Outcome b = run("build " + images + " " + options + " --hot center -o " + arg("a.spr"));
                ASSERT_EQ(b.status, 0) << options << "\n" << b.err;
                roundTrip("a.spr", f.target, options);
            }

    // Stored positions and slots left empty; a two-level bank with an empty
    // group and empty members; a 4-byte palette converted for 555.
    std::ofstream(path("stored.json")) << R"({"storedPositions": true, "shadow": true, "sprites": [
        {"image": "orb.png", "hot": [3, -4], "stored": [100, 7], "slot": 1},
        {"image": "ghost.png", "stored": [65535, 0], "slot": 4}, {"image": "noise.png"}]})";
    std::ofstream(path("spw.json")) << R"({"spw": true, "format": "index8", "target": "565", "encoding": "halving",
        "shadow": true, "sprites": [{"image": "ring.png", "group": 0, "member": 1, "hot": [-5, -6]},
        {"image": "star.png", "group": 2, "member": 0}, {"image": "noise.png", "member": 3}]})";
    for (const auto &[manifest, target] : {std::pair{"stored.json", "32"}, std::pair{"spw.json", "565"}}) {
        ASSERT_EQ(run("build -m " + arg(manifest) + " -o " + arg("m.spr")).status, 0) << manifest;
        roundTrip("m.spr", target, manifest);
    }
    ASSERT_EQ(run("build " + images + " --format index8 --palette 4 --target 555 --shadow -o " + arg("p.spr")).status, 0);
    ASSERT_EQ(run("convert " + arg("p.spr") + " --palette-for 555 -o " + arg("c.spr")).status, 0);
    roundTrip("c.spr", "555", "converted palette");
}

// A render that cannot show the sprite says why and exits 2, writing no
// picture; one that is asked to draw nowhere visible writes the background
// and says so.
TEST_F(Tool, RenderSaysWhenNothingIsDrawn) {
    ASSERT_EQ(run("build " + allIcons() + " -o " + arg("c32.spr")).status, 0);  // 32-bit colours
    ASSERT_EQ(run("build " + allIcons() + " --format index8 --target 565 --encoding simple -o " + arg("i16.spr")).status, 0);
    std::ofstream(path("gaps.json")) << R"({"sprites": [{"image": ")" << dataFile("foot-48.png")
                                     << R"(", "slot": 1}]})";
    ASSERT_EQ(run("build -m " + arg("gaps.json") + " -o " + arg("gaps.spr")).status, 0);
    std::ofstream(path("spw.json")) << R"({"spw": true, "sprites": [{"image": ")" << dataFile("foot-48.png")
                                    << R"(", "member": 1}]})";
    ASSERT_EQ(run("build -m " + arg("spw.json") + " -o " + arg("spw.spr")).status, 0);
    struct Case {
        std::string args;
        int status;
        std::string mention;  // in stderr
    };
    const Case cases[] = {
        {"c32.spr 0 --mode 565", 2, "AFF_SPR draws nothing from a bank of 32-bit colours"},
        {"c32.spr 0 --mode 555", 2, "it draws in mode 32"},
        {"c32.spr 0 --effect trs50", 2, "no display mode draws it that way"},
        {"c32.spr 0 --zoom 20x20", 2, "AFF_SPRZOOM draws nothing"},
        {"i16.spr 0 --mode 32", 2, "it draws in mode 565 and 555"},
        {"i16.spr 0 --effect alpha", 2, "AFF_SPRALPHA draws nothing"},
        {"gaps.spr 0", 2, "slot 0 is empty"},
        {"gaps.spr 2", 2, "sprite 2 is out of range (the bank has 2 slots, 0..1)"},
        {"spw.spr 0 --member 0", 2, "member 0 of group 0 is empty"},
        {"spw.spr 0 --member 5", 2, "group 0 has 2 members (0..1): member 5 is beyond it"},
        {"spw.spr 1 --member 0", 2, "group 1 is out of range"},
        {"c32.spr 0 --at 500,500", 0, "note: no pixel of the frame changed"},
        {"c32.spr 0 --clip 0,0,0,0", 0, "note: no pixel of the frame changed"},
        {"c32.spr 0 --effect ecl:0,0,0", 0, "note: no pixel of the frame changed"},
        {"c32.spr 0 --effect ecl:4,0,0", 0, ""},
    };
    for (const Case &c : cases) {
        fs::remove(path("out.png"));
        const Outcome r = run("render " + c.args + " -o out.png");
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << c.args << "\n" << r.err;
        if (c.mention.empty()) {
            EXPECT_EQ(r.err, "") << c.args;
        }
        EXPECT_EQ(fs::exists(path("out.png")), c.status == 0) << c.args;
        if (c.status == 0) {
            EXPECT_NE(r.out.find("out.png: sprite 0 (48x48) drawn with"), std::string::npos) << r.out;
        }
    }
}

// Messages a user relies on: the command meant, what an option accepts, the
// system's reason for a file that cannot be read or written, and counts with
// their plurals.
TEST_F(Tool, MessagesSayWhatIsWrong) {
    struct Case {
        std::string args;
        int status;
        std::string mention;  // in stdout or stderr
    };
    const Case cases[] = {
        {"biuld x", 1, "unknown command 'biuld'; did you mean 'build'?"},
        {"extarct x", 1, "did you mean 'extract'?"},
        {"shet x", 1, "did you mean 'sheet'?"},
        {"frobnicate", 1, "the commands are build, info"},
        {"build " + icon("foot-48.png") + " --hot middle -o x.spr", 1, "--hot 'middle': expected X,Y (two integers) or center"},
        {"info missing.spr", 2, "missing.spr: cannot open (No such file or directory)"},
        {"build " + icon("foot-48.png") + " -o nowhere/x.spr", 2, "nowhere/x.spr: cannot write (No such file or directory)"},
        {"render one.spr 0 -o nowhere/x.png", 2, "nowhere/x.png: cannot write (No such file or directory)"},
        {"render one.spr 0 --background nothing.png -o x.png", 2, "nothing.png: cannot open (No such file or directory)"},
        {"extract one.spr a/b", 2, "a/b: cannot create it, its parent folder a does not exist"},
        {"build " + icon("foot-48.png") + " -o y.spr", 0, "y.spr: 1 sprite, "},
        {"extract one.spr made", 0, "one.spr: 1 sprite extracted to made"},
        {"info one.spr", 0, "slots: 1 (1 sprite, 0 empty)"},
        {"build " + allIcons() + "-o z.spr", 0, "z.spr: 4 sprites, "},
    };
    ASSERT_EQ(run("build " + icon("foot-48.png") + " -o one.spr").status, 0);
    for (const Case &c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE((r.out + r.err).find(c.mention), std::string::npos) << c.args << "\n" << r.out << r.err;
    }
    EXPECT_TRUE(fs::is_directory(path("made")));
    EXPECT_FALSE(fs::exists(path("a")));
}

// Long jobs draw a progress bar on a terminal, and nothing when stderr is a
// file.
TEST_F(Tool, ProgressBarsOnlyOnATerminal) {
    std::string many;
    for (int i = 0; i < 20; ++i) many += icon(kIcons[i % 4]) + " ";
    const std::string jobs[] = {
        "build " + many + "-o many.spr",
        "extract many.spr out",
        "sheet many.spr -o sheet.png",
        "anim many.spr 0..19 -o anim.png",
    };
    for (const std::string &job : jobs) {
        const Outcome quiet = run(job);
        ASSERT_EQ(quiet.status, 0) << job << "\n" << quiet.err;
        EXPECT_EQ(quiet.err.find('\r'), std::string::npos) << job;
        const Outcome shown = runOnTerminal(job);
        ASSERT_EQ(shown.status, 0) << job << "\n" << shown.err;
        EXPECT_NE(shown.err.find("\r"), std::string::npos) << job;
        EXPECT_NE(shown.err.find("] 20/20"), std::string::npos) << job << "\n" << shown.err;
    }
}

// ---- Valid banks and images of hostile shapes, under the memory cap --------

void writeBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

size_t count(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// 2,000 slots naming one sprite of 1x65535 (a 336 KB bank), 20,000 groups
// naming one table (80 KB): each record is read once, each group table's
// size found once, and extract writes each record once, every entry naming
// its file.
TEST_F(Tool, SharedRecordsAndTablesAreReadOnce) {
    const std::string tall = path("tall.spr"), groups = path("groups.spr");
    writeBytes(tall, sprtest::sharedRecordBank(2000, 1, 65535));
    writeBytes(groups, sprtest::sharedGroupTableBank(20000, 2));

    Outcome r = run("info '" + tall + "'", true);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("slots: 2000 (2000 sprites, 0 empty)"), std::string::npos) << r.out.substr(0, 600);
    EXPECT_NE(r.out.find("\n1999     1x65535     0,0           -                0      0      0      0"),
              std::string::npos);
    r = run("info --json '" + tall + "'", true);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count(r.out, "\"emptyLines\": 65535"), 2000u);
    EXPECT_EQ(run("render '" + tall + "' 1999 -o '" + path("tall.png") + "'", true).status, 0);
    EXPECT_EQ(sprtest::loadPng(path("tall.png")).height, 65535u);
    r = run("extract '" + tall + "' '" + path("tall") + "'", true);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("2000 sprites (1 image) extracted"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("names some records from several slots or members"), std::string::npos) << r.err;
    std::string manifest = slurp(path("tall") + "/manifest.json");
    EXPECT_EQ(count(manifest, "\"image\": \"sprite-000.png\""), 2000u);
    EXPECT_EQ(std::distance(fs::directory_iterator(path("tall")), fs::directory_iterator()), 2);

    EXPECT_EQ(run("validate '" + groups + "'", true).status, 0);
    r = run("info '" + groups + "'", true);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("groups: 20000, 40000 members"), std::string::npos) << r.out.substr(0, 600);
    EXPECT_NE(r.out.find("\n19999.1  1x1 "), std::string::npos);
    EXPECT_EQ(run("render '" + groups + "' 19999 --member 1 -o '" + path("member.png") + "'", true).status, 0);
    r = run("extract '" + groups + "' '" + path("groups") + "'", true);
    ASSERT_EQ(r.status, 0) << r.err;
    manifest = slurp(path("groups") + "/manifest.json");
    EXPECT_EQ(count(manifest, "\"image\": \"group-000-member-000.png\""), 40000u);
    EXPECT_NE(manifest.find("\"group\": 19999,"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(path("groups")), fs::directory_iterator()), 2);
}

// Frames and images above --max-pixels, and manifests beyond their limits,
// are refused with exit status 2 and a message naming what and how large,
// before room is made for them.
TEST_F(Tool, ImagesFramesAndManifestsAboveTheLimitsAreRefused) {
    writeBytes(path("huge.spr"), sprtest::sharedRecordBank(1, 65535, 65535));
    writeBytes(path("small.spr"), sprtest::sharedRecordBank(1, 40, 30));
    writeBytes(path("many.spr"), sprtest::sharedGroupTableBank(40, 2000));    // 80,000 members
    writeBytes(path("tall.spr"), sprtest::sharedRecordBank(5000, 1, 65535));  // 5,000 x 65,535 pixels
    writeBytes(path("huge.png"), sprtest::greyPng(65535, 65535, 1, 2));
    writeBytes(path("sheet.png"), sprtest::greyPng(4096, 4096, 1, 4096));
    std::ofstream(path("slot.json")) << R"({"sprites": [{"image": "sheet.png", "slot": 100000000}]})";
    std::ofstream(path("member.json")) << R"({"spw": true, "sprites": [{"image": "sheet.png", "member": 65536}]})";
    std::ofstream(path("hundred.json")) << "{\"sprites\": [" << [] {
        std::string list;
        for (int i = 0; i < 100; ++i) list += i ? ", {\"image\": \"sheet.png\"}" : "{\"image\": \"sheet.png\"}";
        return list;
    }() << "]}";
    const std::string huge = "'" + path("huge.spr") + "'", out = " -o '" + path("x.png") + "'";
    const std::string above = ", 4294836225 pixels, above the limit of 268435456 (--max-pixels)";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"render " + huge + " 0" + out, "huge.spr: the frame for sprite 0 (65535x65535) is 65535x65535" + above},
        {"extract " + huge + " '" + path("out") + "'", "huge.spr: sprite 0 is 65535x65535" + above},
        {"extract '" + path("many.spr") + "' '" + path("out") + "'",
         "many.spr: the bank names more sprites than a manifest holds (65536)"},
        {"extract '" + path("tall.spr") + "' '" + path("out") + "'",
         "tall.spr: the sprites up to sprite 4096 come to 268496895 pixels, above the limit of 268435456"},
        {"render '" + path("small.spr") + "' 0 --zoom 65535x65535" + out,
         "small.spr: the frame for sprite 0 (40x30) is 65535x65535" + above},
        {"render '" + path("small.spr") + "' 0 --max-pixels 1199" + out, "is 40x30, 1200 pixels, above the limit of 1199"},
        {"render '" + path("small.spr") + "' 0 --background '" + path("huge.png") + "'" + out,
         "huge.png: the image is 65535x65535" + above},
        {"build '" + path("huge.png") + "' -j 2 -o '" + path("x.spr") + "'", "huge.png: the image is 65535x65535" + above},
        {"build -m '" + path("slot.json") + "' -j 2 -o '" + path("x.spr") + "'", "slot.json: sprites[0].slot: expected 0..65535"},
        {"build -m '" + path("member.json") + "' -j 2 -o '" + path("x.spr") + "'",
         "member.json: sprites[0].member: expected 0..65535"},
        {"build -m '" + path("hundred.json") + "' -j 2 -o '" + path("x.spr") + "'",
         "hundred.json: sprites[16]: the sprites up to here come to 285212672 pixels, above the limit of 268435456"},
    };
    for (const auto &[args, mention] : cases) {
        const Outcome r = run(args, true);
        EXPECT_EQ(r.status, 2) << args << "\n" << r.err;
        EXPECT_NE(r.err.find(mention), std::string::npos) << args << "\n" << r.err;
    }
    EXPECT_FALSE(fs::exists(path("x.spr")));
    EXPECT_EQ(run("render '" + path("small.spr") + "' 0 --max-pixels 1200" + out, true).status, 0);
}

TEST_F(Tool, DemoWritesTheGallery) {
    const Outcome r = run("demo -o '" + path("gallery.png") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const sprbank::Image g = sprtest::loadPng(path("gallery.png"));
    EXPECT_GT(g.width, 400u);
    EXPECT_GT(g.height, 400u);
}

}  // namespace

#endif
