// The sprbank command's jobs beyond building and reading banks: contact
// sheets, animated PNGs (parsed chunk by chunk and compared frame by frame
// with single renders), the bank-changing calls on files (compared with the
// same calls made here), re-encoding, and the table of formats in the docs.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sprbank.h>

#include "support/library.h"
#include "support/png_image.h"
#include "support/tool_run.h"

#ifdef SPRBANK_TOOL

namespace {

namespace fs = std::filesystem;
using namespace sprtest;
using ToolJobs = ToolTest;

std::vector<uint8_t> bytesOf(const std::string &text) { return {text.begin(), text.end()}; }

uint32_t be32(const uint8_t *p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

// The chunks of a PNG file, each CRC checked.
std::vector<Chunk> chunksOf(const std::vector<uint8_t> &file) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<Chunk> out;
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) {
        ADD_FAILURE() << "no PNG signature";
        return out;
    }
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t n = be32(&file[at]);
        if (at + 12 + n > file.size()) {
            ADD_FAILURE() << "chunk past the end";
            break;
        }
        Chunk c{std::string(file.begin() + static_cast<std::ptrdiff_t>(at + 4), file.begin() + static_cast<std::ptrdiff_t>(at + 8)),
                {file.begin() + static_cast<std::ptrdiff_t>(at + 8), file.begin() + static_cast<std::ptrdiff_t>(at + 8 + n)}};
        const auto crc = static_cast<uint32_t>(crc32(0, &file[at + 4], static_cast<uInt>(n + 4)));
        EXPECT_EQ(crc, be32(&file[at + 8 + n])) << c.type;
        out.push_back(std::move(c));
        at += 12 + n;
    }
    return out;
}

uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Inflated and unfiltered 8-bit RGB rows, as RGBA with alpha 255.
sprbank::Image unpackRgb(const std::vector<uint8_t> &deflated, uint32_t w, uint32_t h) {
    const size_t stride = size_t{w} * 3;
    std::vector<uint8_t> raw((stride + 1) * h);
    uLongf size = static_cast<uLongf>(raw.size());
    EXPECT_EQ(uncompress(raw.data(), &size, deflated.data(), static_cast<uLong>(deflated.size())), Z_OK);
    EXPECT_EQ(size, raw.size());
    sprbank::Image img(w, h);
    std::vector<uint8_t> prev(stride, 0), row(stride);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t filter = raw[y * (stride + 1)];
        const uint8_t *in = &raw[y * (stride + 1) + 1];
        for (size_t i = 0; i < stride; ++i) {
            const int a = i >= 3 ? row[i - 3] : 0, b = prev[i], c = i >= 3 ? prev[i - 3] : 0;
            const int predicted = filter == 0 ? 0 : filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : paeth(a, b, c);
            row[i] = static_cast<uint8_t>(in[i] + predicted);
        }
        for (uint32_t x = 0; x < w; ++x) {
            std::copy_n(&row[3 * x], 3, img.at(x, y));
            img.at(x, y)[3] = 255;
        }
        prev = row;
    }
    return img;
}

struct Animation {
    uint32_t width = 0, height = 0, frames = 0, plays = 0;
    std::vector<sprbank::Image> images;
    std::vector<std::pair<uint16_t, uint16_t>> delays;
};

// An APNG read by its chunks: IHDR, acTL, then fcTL and IDAT (first frame) or
// fdAT, their sequence numbers counting up from 0.
Animation readApng(const std::vector<uint8_t> &file) {
    Animation a;
    uint32_t sequence = 0;
    uint32_t frameWidth = 0, frameHeight = 0;  // of the frame whose fcTL came last, until its data
    for (const Chunk &c : chunksOf(file)) {
        if (c.type == "IHDR") {
            a.width = be32(&c.data[0]);
            a.height = be32(&c.data[4]);
            EXPECT_EQ(c.data[8], 8);  // bit depth
            EXPECT_EQ(c.data[9], 2);  // RGB
        } else if (c.type == "acTL") {
            a.frames = be32(&c.data[0]);
            a.plays = be32(&c.data[4]);
        } else if (c.type == "fcTL") {
            EXPECT_EQ(be32(&c.data[0]), sequence++);
            frameWidth = be32(&c.data[4]);
            frameHeight = be32(&c.data[8]);
            EXPECT_EQ(be32(&c.data[12]), 0u);
            EXPECT_EQ(be32(&c.data[16]), 0u);
            a.delays.emplace_back(static_cast<uint16_t>(c.data[20] << 8 | c.data[21]),
                                  static_cast<uint16_t>(c.data[22] << 8 | c.data[23]));
        } else if (c.type == "IDAT" || c.type == "fdAT") {
            EXPECT_NE(frameWidth, 0u) << c.type << " without fcTL";
            if (frameWidth == 0) continue;
            std::vector<uint8_t> data = c.data;
            if (c.type == "fdAT") {
                EXPECT_EQ(be32(&c.data[0]), sequence++);
                data.erase(data.begin(), data.begin() + 4);
            }
            EXPECT_EQ(c.type == "IDAT", a.images.empty());
            a.images.push_back(unpackRgb(data, frameWidth, frameHeight));
            frameWidth = frameHeight = 0;
        }
    }
    return a;
}

const std::string kThree = icon("camera-48.png") + " " + icon("foot-48.png") + " " + icon("joystick-48.png");

// Each frame is the slot's render at the same place: hot spots (the icons'
// centres) on one point, frames as large as the sprites reach around it; a
// falling range plays backwards.
TEST_F(ToolJobs, AnimFramesAreTheRenderedSlots) {
    ASSERT_EQ(run("build " + kThree + " " + icon("trash-32.png") + " --format index8 --hot center -o b.spr").status, 0);
    struct Case {
        std::string args;
        std::vector<uint32_t> slots;
        uint16_t fps;
    };
    const Case cases[] = {
        {"0..3 --fps 5", {0, 1, 2, 3}, 5},
        {"3..1 --fps 12 --effect trs:12 --background '#204060'", {3, 2, 1}, 12},
        {"2 --zoom 30x20 --loops 3", {2}, 10},
        {"1..2 --mirror x --effect trs:12", {1, 2}, 10},
    };
    for (const Case &c : cases) {
        const Outcome r = run("anim b.spr " + c.args + " -o a.png");
        ASSERT_EQ(r.status, 0) << c.args << "\n" << r.err;
        const Animation a = readApng(bytesOf(slurp(path("a.png"))));
        ASSERT_EQ(a.frames, c.slots.size()) << c.args;
        ASSERT_EQ(a.images.size(), c.slots.size()) << c.args;
        EXPECT_EQ(a.plays, c.args.find("--loops 3") != std::string::npos ? 3u : 0u);
        const bool zoomed = c.args.find("--zoom") != std::string::npos;
        EXPECT_EQ(a.width, zoomed ? 30u : 48u);
        EXPECT_EQ(a.height, zoomed ? 20u : 48u);
        // The render of each slot with the same options, hot spot on the
        // same point.
        for (size_t f = 0; f < c.slots.size(); ++f) {
            EXPECT_EQ(a.delays[f], (std::pair<uint16_t, uint16_t>{1, c.fps}));
            const std::string extra = c.args.find("--background") != std::string::npos ? " --background '#204060'"
                                                                                         : " --background checker";
            std::string effect = c.args.find("trs:12") != std::string::npos ? " --effect trs:12" : "";
            if (c.args.find("--mirror x") != std::string::npos) effect += " --mirror x";
            // Zoomed, the hot spot (24, 24) lands at 24 * floor(30 * 65536 / 48) >> 16 = 15 and
            // 24 * floor(20 * 65536 / 48) >> 16 = 9.
            // Mirrored, column i lands at x + 24 - i: the frame (the sprite's box) starts at x - 23.
            const std::string at = c.args.find("--mirror x") != std::string::npos ? "23,24" : "24,24";
            const std::string zoom = zoomed ? " --zoom 30x20 --size 30x20 --at 15,9" : " --size 48x48 --at " + at;
            ASSERT_EQ(run("render b.spr " + std::to_string(c.slots[f]) + effect + zoom + extra + " -o r.png").status, 0);
            EXPECT_EQ(a.images[f].rgba, loadPng(path("r.png")).rgba) << c.args << " frame " << f;
        }
    }
    // Refusals: an effect the bank's format has no worker for, a slot past
    // the end, an SPW bank without --group.
    ASSERT_EQ(run("build " + kThree + " -o c32.spr").status, 0);
    EXPECT_EQ(run("anim c32.spr 0..2 --effect trs50 -o a.png").status, 2);
    EXPECT_EQ(run("anim b.spr 2..4 -o a.png").status, 2);
    EXPECT_EQ(run("anim b.spr 0..1 --fps 0 -o a.png").status, 1);
}

// render with --mirror, and with --effect and --zoom together, draws what
// SprDraw draws with those options: the frames compared with one drawn here
// through the library, hot spot at --at, on a black frame of --size.
TEST_F(ToolJobs, RenderWithOptionsIsSprDraw) {
    ASSERT_EQ(run("build " + kThree + " --format color32 --hot center -o c32.spr").status, 0);
    // 2-byte palettes draw in mode 32 with the effects whose own calls draw them.
    ASSERT_EQ(run("build " + kThree + " --format index8 --palette 2 --encoding halving -o p2.spr").status, 0);
    struct Case {
        std::string bank, args;
        SprDrawOptions options;
    };
    const Case cases[] = {
        {"c32.spr", "--mirror x", {SPR_EFFECT_PLAIN, 0, 0, 0, 0, SPR_MIRROR_X, 0, 0}},
        {"c32.spr", "--mirror y --effect alpha", {SPR_EFFECT_ALPHA, 0, 0, 0, 0, SPR_MIRROR_Y, 0, 0}},
        {"c32.spr", "--mirror xy --effect trs:12 --zoom 60x40", {SPR_EFFECT_TRS, 12, 0, 0, 0, 3, 60, 40}},
        {"c32.spr", "--effect omb:9,20,31 --zoom 30x70", {SPR_EFFECT_OMB, 0, 9, 20, 31, 0, 30, 70}},
        {"p2.spr", "--mirror y --effect alpha", {SPR_EFFECT_ALPHA, 0, 0, 0, 0, SPR_MIRROR_Y, 0, 0}},
        {"p2.spr", "--effect ecl:5,6,7 --zoom 50x20", {SPR_EFFECT_ECL, 0, 5, 6, 7, 0, 50, 20}},
    };
    const Outcome refused = run("render p2.spr 1 --mirror x --mode 32 -o r.png");
    EXPECT_NE(refused.err.find("SprDraw draws nothing from a bank of indices, 2-byte palette"), std::string::npos)
        << refused.err;
    constexpr uint32_t kW = 80, kH = 90;
    for (const Case &c : cases) {
        const std::string bank = slurp(path(c.bank));
        const Outcome r = run("render " + c.bank + " 1 " + c.args + " --at 40,45 --size 80x90 --mode 32 --background '#808080' -o r.png");
        ASSERT_EQ(r.status, 0) << c.args << "\n" << r.err;
        ASSERT_EQ(initMode(2), SPR_INIT_OK);
        std::vector<uint32_t> frame(kW * kH, 0x808080);
        const SprSurface s{frame.data(), kW, 0, static_cast<int32_t>(kH), 0, static_cast<int32_t>(kW)};
        ASSERT_EQ(SprDraw(bank.data(), &s, 40, 45, 1, &c.options), SPR_DRAWN) << c.args;
        EXPECT_NE(std::count(frame.begin(), frame.end(), 0x808080u), static_cast<ptrdiff_t>(frame.size())) << c.args;
        const sprbank::Image drawn = loadPng(path("r.png"));
        ASSERT_EQ(drawn.width, kW);
        ASSERT_EQ(drawn.height, kH);
        for (uint32_t i = 0; i < kW * kH; ++i) {
            const uint32_t p = frame[i];
            const uint8_t want[4] = {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
                                     255};
            ASSERT_EQ(std::memcmp(drawn.rgba.data() + 4 * size_t{i}, want, 4), 0) << c.args << " pixel " << i;
        }
    }
}

// Every sprite in a cell, scaled, over a checkerboard: the same pixels as
// its render, apart from the hot spot's cross.
TEST_F(ToolJobs, SheetShowsEverySpriteAsRendered) {
    ASSERT_EQ(run("build " + kThree + " --format index8 --palette 2 --hot center -o b.spr").status, 0);
    const Outcome r = run("sheet b.spr --scale 2 --columns 3 -o s.png");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("3 sprites in 1 row of 3, drawn in mode 565 at scale 2"), std::string::npos) << r.out;
    const sprbank::Image sheet = loadPng(path("s.png"));
    constexpr uint32_t kGap = 8, kCell = 96;  // 48 pixels at scale 2, wider than the labels
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(run("render b.spr " + std::to_string(i) + " --background checker -o r.png").status, 0);
        const sprbank::Image one = loadPng(path("r.png"));
        const uint32_t x0 = kGap + i * (kCell + kGap), y0 = kGap;
        size_t marks = 0;
        for (uint32_t y = 0; y < kCell; ++y)
            for (uint32_t x = 0; x < kCell; ++x) {
                const uint8_t *got = sheet.at(x0 + x, y0 + y), *want = one.at(x / 2, y / 2);
                if (std::equal(got, got + 3, want)) continue;
                EXPECT_TRUE(got[0] == 255 && got[1] == 0 && got[2] == 255) << "sprite " << i << " at " << x << "," << y;
                ++marks;
            }
        // The cross: arms of 4 pixels around the hot spot's pixel (49, 49).
        EXPECT_GT(marks, 0u) << i;
        EXPECT_EQ(sheet.at(x0 + 49 + 3, y0 + 49)[1], 0) << i;
        EXPECT_EQ(sheet.at(x0 + 49, y0 + 49 - 4)[1], 0) << i;
    }
    // Two-level banks show every member; a bank mode that draws nothing is
    // refused as render refuses it.
    std::ofstream(path("spw.json")) << R"({"spw": true, "format": "index8", "sprites": [
        {"image": ")" << dataFile("foot-48.png") << R"(", "hot": [-5, -6]},
        {"image": ")" << dataFile("trash-32.png") << R"(", "group": 2, "member": 1}]})";
    ASSERT_EQ(run("build -m spw.json -o spw.spr").status, 0);
    const Outcome spw = run("sheet spw.spr -o s.png");
    EXPECT_EQ(spw.status, 0) << spw.err;
    EXPECT_NE(spw.out.find("2 members"), std::string::npos) << spw.out;
    EXPECT_EQ(run("sheet b.spr --mode 32 -o s.png").status, 2);
}

std::vector<uint8_t> fileBytes(const ToolJobs &t, const std::string &name) { return bytesOf(t.slurp(t.path(name))); }

// convert makes the library's own calls on the file: the bytes are those of
// the same calls made here on the same bank.
TEST_F(ToolJobs, ConvertMakesTheLibraryCalls) {
    ASSERT_EQ(run("build " + kThree + " --format color16 --target 555 -o c555.spr").status, 0);
    ASSERT_EQ(run("build " + kThree + " --format index8 --palette 4 --target 565 -o p4.spr").status, 0);
    ASSERT_EQ(run("build " + kThree + " --format index8 --palette 2 --target 555 -o p2.spr").status, 0);
    std::ofstream(path("hot.json")) << R"({"sprites": [{"image": ")" << dataFile("foot-48.png")
                                    << R"(", "hot": [7, -8], "slot": 1}, {"image": ")" << dataFile("foot-48.png")
                                    << R"(", "hot": [1, 2]}]})";
    struct Case {
        std::string bank, args;
        int mode;  // the display the calls are made for
        void (*call)(std::vector<uint8_t> &);
    };
    const Case cases[] = {
        {"c555.spr", "--to-565", 0, [](std::vector<uint8_t> &b) { CONV_SPR32_64(b.data()); }},
        {"p4.spr", "--palette-for 565", 0, [](std::vector<uint8_t> &b) { SPR_CONVPAL16(b.data()); }},
        {"p4.spr", "--palette-for 555", 1, [](std::vector<uint8_t> &b) { SPR_CONVPAL16(b.data()); }},
        {"p2.spr", "--palette-for 565", 0, [](std::vector<uint8_t> &b) { SPR_CONVPAL32(b.data()); }},
        {"c555.spr", "--hot 2=-1,300 --hot 0=5,6", 0,
         [](std::vector<uint8_t> &b) {
             MOD_SPROFF(b.data(), -1, 300, 2);
             MOD_SPROFF(b.data(), 5, 6, 0);
         }},
        {"p2.spr", "--hot-from hot.json --to-565", 0, nullptr},
        {"p2.spr", "--hot-from hot.json", 0,
         [](std::vector<uint8_t> &b) {
             MOD_SPROFF(b.data(), 7, -8, 1);
             MOD_SPROFF(b.data(), 1, 2, 2);
         }},
    };
    for (const Case &c : cases) {
        fs::remove(path("out.spr"));
        const Outcome r = run("convert " + c.bank + " " + c.args + " -o out.spr");
        if (!c.call) {
            EXPECT_EQ(r.status, 2) << c.args;  // --to-565 takes 16-bit colours only
            continue;
        }
        ASSERT_EQ(r.status, 0) << c.args << "\n" << r.err;
        EXPECT_NE(r.out.find("the bank passes the check"), std::string::npos) << r.out;
        std::vector<uint8_t> want = fileBytes(*this, c.bank);
        ASSERT_EQ(initMode(c.mode), 0);
        c.call(want);
        EXPECT_EQ(fileBytes(*this, "out.spr"), want) << c.bank << " " << c.args;
    }
    // What cannot be done says so: no palette, a palette converted already,
    // an SPW bank's hot spots, an empty slot, nothing asked for.
    ASSERT_EQ(run("convert p4.spr --palette-for 565 -o conv.spr").status, 0);
    std::ofstream(path("spw.json")) << R"({"spw": true, "sprites": [{"image": ")" << dataFile("foot-48.png")
                                    << R"("}]})";
    ASSERT_EQ(run("build -m spw.json -o spw.spr").status, 0);
    const std::pair<std::string, int> refused[] = {
        {"c555.spr --palette-for 565", 2}, {"conv.spr --palette-for 565", 2}, {"spw.spr --hot 0=1,1", 2},
        {"c555.spr --hot 7=1,1", 2},       {"p4.spr --palette-for 32", 1},   {"p4.spr", 1},
        {"c555.spr --hot 1", 1},
    };
    for (const auto &[args, status] : refused) {
        const Outcome r = run("convert " + args + " -o out.spr");
        EXPECT_EQ(r.status, status) << args << "\n" << r.err;
        EXPECT_FALSE(r.err.empty()) << args;
    }
}

// Re-encoding reads the sprites back and builds them again with the options
// given over the bank's own, then says how far the drawn result strays from
// what it read, within the encoder's bound.
TEST_F(ToolJobs, ConvertReencodesWithinTheEncodersBound) {
    ASSERT_EQ(run("build " + kThree + " --shadow -o c32.spr").status, 0);
    struct Case {
        std::string args, info;  // what `info --json` then says
    };
    const Case cases[] = {
        {"--format index8 --target 565", "\"format\": \"index8\""},
        {"--format color16 --target 555 --encoding halving", "\"encoding\": \"halving\""},
        {"--palette 4 --no-shadow", "\"palette\": \"4\""},
    };
    for (const Case &c : cases) {
        const Outcome r = run("convert c32.spr " + c.args + " -o out.spr");
        ASSERT_EQ(r.status, 0) << c.args << "\n" << r.err;
        double error = -1, bound = -1;
        const size_t at = r.out.find("largest channel error drawn over black and over white: ");
        ASSERT_NE(at, std::string::npos) << r.out;
        ASSERT_EQ(std::sscanf(r.out.c_str() + at, "largest channel error drawn over black and over white: %lf of 255 "
                                                  "(the encoder keeps within %lf",
                              &error, &bound),
                  2)
            << r.out;
        EXPECT_LE(error, bound + 4) << c.args;  // the icons' palette is quantized
        EXPECT_EQ(run("validate out.spr").status, 0);
        EXPECT_NE(run("info --json out.spr").out.find(c.info), std::string::npos) << c.args;
    }
}

// docs/formats.md holds the tables `sprbank formats` probes from the library.
TEST_F(ToolJobs, FormatsTableInTheDocsIsWhatTheLibraryDoes) {
    const Outcome r = run("formats");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string docs = slurp(dataFile("../../docs/formats.md"));
    EXPECT_NE(docs.find(r.out), std::string::npos)
        << "docs/formats.md does not hold the tables `sprbank formats` prints now:\n"
        << r.out;
    // Modes 0 and 1 agree, and so do 2 and 3, or the tables would say.
    EXPECT_EQ(r.out.find("only)"), std::string::npos);
}

}  // namespace

#endif
