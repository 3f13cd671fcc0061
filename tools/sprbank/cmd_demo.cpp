// sprbank demo: the sample bank drawn by every family in every display mode,
// a zoom series, and every effect mirrored and at a size, laid out with
// labels in one picture.
#include "commands.h"
#include "errors.h"
#include "files.h"
#include "font.h"
#include "scene.h"

#include "sprbank/sample_bank.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace tool {
namespace {

using sprbank::Image;
using sprbank::Target;

// Composes one large picture from many small drawings. The Gallery constructor prepares a sample
// bank for each display mode; render then works out the heights of its sections, allocates the
// canvas and fills the sections from top to bottom. Each sprite is drawn by tile into a frame of
// its own and copied to its place by paste. A drawing call that fails does not stop the run: its
// tile keeps the bare background and a note goes to stderr.
constexpr int kCell = 52;        // one sprite's tile
constexpr int kLabelWidth = 96;  // left column
constexpr int kGroupGap = 14;    // between the mode groups
constexpr int kRowGap = 6;
constexpr uint8_t kInk[3] = {224, 228, 232}, kHeading[3] = {255, 210, 90};

const Target kModes[] = {Target::Rgb565, Target::Rgb555, Target::Bgra32};

// Copies pixels as they are, alpha included, without blending. Whatever falls outside the target
// is dropped.
void paste(Image &dst, const Image &src, int x, int y) {
    for (uint32_t row = 0; row < src.height; ++row)
        for (uint32_t col = 0; col < src.width; ++col) {
            const int dx = x + static_cast<int>(col), dy = y + static_cast<int>(row);
            // Tested while still signed: a negative position turned unsigned would become a huge
            // index.
            if (dx < 0 || dy < 0 || dx >= static_cast<int>(dst.width) || dy >= static_cast<int>(dst.height)) continue;
            std::copy(src.at(col, row), src.at(col, row) + 4, dst.at(static_cast<uint32_t>(dx), static_cast<uint32_t>(dy)));
        }
}

void text(Image &img, int x, int y, const std::string &s, const uint8_t (&c)[3], int scale = 1) {
    drawText(img, x, y, s, c[0], c[1], c[2], scale);
}

class Gallery {
public:
    Gallery() {
        // The target serves twice, in the options the bank is built with and in its preparation,
        // so a bank is fit for drawing only in the mode it is filed under.
        for (Target t : kModes) banks_[t] = prepareBank(sprbank::sampleBank(sprbank::sampleOptions(t)), t);
        sprites_ = static_cast<uint32_t>(sprbank::sampleSprites().size());
    }

    // One tile: sprite `number` drawn by `call` over the checkerboard.
    Image tile(Target mode, DrawCall call, uint32_t w, uint32_t h) {
        Frame frame(mode, w, h);
        frame.fill(checkerboard(w, h));
        const int32_t result = frame.draw(banks_[mode], call, {});
        if (result != SPR_RESULT_DONE) {
            // Names the failing kind of call and not the sprite, so that all sprites failing in
            // the same way share one text.
            const std::string what = (call.usesOptions() ? describeCall(call) : call.zoom ? std::string("zoom") : call.effect.name()) +
                                     " in mode " + targetName(mode);
            // insert reports true only the first time, which limits the output to one note for
            // each kind of call and mode.
            if (notes_.insert(what).second)
                std::fprintf(stderr, "note: %s returned %d: those tiles show the background only\n", what.c_str(), result);
        }
        return frame.image();
    }

    Image render() {
        const std::vector<Effect> families = {
            parseEffect("plain"),     parseEffect("trs50"), parseEffect("trs:8"),          parseEffect("trs:16"),
            parseEffect("trs:24"),    parseEffect("alpha"), parseEffect("ecl:14,10,2"), parseEffect("omb:16,16,16"),
        };
        const std::vector<int32_t> zooms = {16, 24, 36, 48, 72, 96};
        const int groupWidth = static_cast<int>(sprites_) * kCell;
        // Label column, three mode groups, the two gaps between them and a right margin. Five
        // sprites would make 96 + 3 * 260 + 28 + 8 = 912.
        const int width = kLabelWidth + 3 * groupWidth + 2 * kGroupGap + 8;
        const int top = 44;
        const int familiesHeight = static_cast<int>(families.size()) * (kCell + kRowGap);
        // Each section starts where the one above ends, so a change of height moves everything
        // below. Eight families of 58 pixels take 464, which puts this at 44 + 14 + 464 + 22 =
        // 544.
        const int zoomTop = top + 14 + familiesHeight + 22;
        // Room for the largest zoom of 96, its margin of 4, a caption line and the gap: 118 in
        // all. A larger zoom needs a larger row.
        constexpr int kZoomRow = 96 + 4 + 12 + kRowGap;
        const int zoomHeight = 2 * kZoomRow;
        // Then every effect mirrored and at a size, through SprDraw.
        const int optionsTop = zoomTop + 14 + zoomHeight + 8;
        // As the zoom row, but with two caption lines, for the effect and for mirror and size: 130
        // in all.
        constexpr int kOptionsRow = 96 + 4 + 2 * 12 + kRowGap;
        const int optionsHeight = 2 * kOptionsRow;
        // With the heights above this comes to 802 + 14 + 260 + 24 = 1100; the last 24 hold the
        // footer line.
        Image out(static_cast<uint32_t>(width), static_cast<uint32_t>(optionsTop + 14 + optionsHeight + 24));
        for (size_t i = 0; i < out.rgba.size(); i += 4) {
            out.rgba[i] = 30, out.rgba[i + 1] = 36, out.rgba[i + 2] = 44, out.rgba[i + 3] = 255;
        }
        text(out, 8, 8, "sprbank demo", kHeading, 2);
        text(out, 8, 28, "every drawing family in every display mode, one sample bank per mode", kInk);

        for (size_t m = 0; m < 3; ++m) {
            const int x = kLabelWidth + static_cast<int>(m) * (groupWidth + kGroupGap);
            text(out, x, top, "mode " + targetName(kModes[m]), kHeading);
        }
        for (size_t f = 0; f < families.size(); ++f) {
            const int y = top + 14 + static_cast<int>(f) * (kCell + kRowGap);
            text(out, 8, y + kCell / 2 - 4, families[f].name(), kInk);
            for (size_t m = 0; m < 3; ++m)
                for (uint32_t s = 0; s < sprites_; ++s) {
                    DrawCall call;
                    call.effect = families[f];
                    call.number = s;
                    // The drawing point is the middle of the cell, 26 pixels in.
                    call.x = call.y = kCell / 2;
                    const int x = kLabelWidth + static_cast<int>(m) * (groupWidth + kGroupGap) + static_cast<int>(s) * kCell;
                    paste(out, tile(kModes[m], call, kCell, kCell), x, y);
                }
        }

        text(out, 8, zoomTop, "zoom: sprites drawn at 16 to 96 pixels square", kHeading);
        // Only two of the three modes are shown here; the section on options below uses the same
        // pair.
        const Target zoomModes[] = {Target::Rgb565, Target::Bgra32};
        for (size_t m = 0; m < 2; ++m) {
            const int y = zoomTop + 14 + static_cast<int>(m) * kZoomRow;
            text(out, 8, y + 44, "zoom " + targetName(zoomModes[m]), kInk);
            int x = kLabelWidth;
            for (size_t z = 0; z < zooms.size(); ++z) {
                DrawCall call;
                // Starts again from the first sprite when there are fewer sprites than sizes.
                call.number = static_cast<uint32_t>(z % sprites_);
                call.zoom = Size{zooms[z], zooms[z]};
                // Centres the sprite in a tile 4 pixels larger, which leaves 2 on each side: size
                // 48 is drawn at 26 in a tile of 52.
                call.x = call.y = zooms[z] / 2 + 2;
                const auto side = static_cast<uint32_t>(zooms[z] + 4);
                // Subtracting the size lines up the lower edges: every tile ends at y + 100, where
                // its caption begins.
                paste(out, tile(zoomModes[m], call, side, side), x, y + 96 - zooms[z]);
                text(out, x, y + 96 + 4, std::to_string(zooms[z]), kInk);
                x += zooms[z] + 4 + 10;
            }
        }
        text(out, 8, optionsTop, "SprDraw: every effect, mirrored (x, y, xy) and at a size", kHeading);
        struct Shown {
            const char *effect;
            uint32_t mirror;
            int32_t size;
            uint32_t sprite;
        };
        const Shown shown[] = {{"plain", SPR_MIRROR_X, 64, 1},        {"trs50", SPR_MIRROR_X, 80, 2},
                               {"trs:16", SPR_MIRROR_Y, 56, 0},       {"alpha", SPR_MIRROR_X | SPR_MIRROR_Y, 48, 2},
                               {"ecl:14,10,2", SPR_MIRROR_X, 72, 3},  {"omb:16,16,16", SPR_MIRROR_X, 96, 1},
                               {"trs:24", SPR_MIRROR_X | SPR_MIRROR_Y, 88, 4}};
        for (size_t m = 0; m < 2; ++m) {
            const int y = optionsTop + 14 + static_cast<int>(m) * kOptionsRow;
            text(out, 8, y + 44, "options " + targetName(zoomModes[m]), kInk);
            int x = kLabelWidth;
            for (const Shown &sh : shown) {
                DrawCall call;
                call.effect = parseEffect(sh.effect);
                call.mirror = sh.mirror;
                call.zoom = Size{sh.size, sh.size};
                // Set explicitly so that each of these tiles goes through SprDraw, the call this
                // section is there to show.
                call.options = true;
                // The table's sprite number is wrapped, so it stays valid if the sample bank has
                // fewer sprites.
                call.number = sh.sprite % sprites_;
                call.x = call.y = sh.size / 2 + 2;
                const auto side = static_cast<uint32_t>(sh.size + 4);
                paste(out, tile(zoomModes[m], call, side, side), x, y + 96 - sh.size);
                text(out, x, y + 96 + 4, sh.effect, kInk);
                text(out, x, y + 96 + 16, mirrorName(sh.mirror) + " " + std::to_string(sh.size), kInk);
                // Small tiles still advance by a caption's width, so that neighbouring captions
                // keep apart: size 48 moves on by 78 + 10, not 52 + 10.
                x += std::max(sh.size + 4, 13 * 6) + 10;
            }
        }
        text(out, 8, static_cast<int>(out.height) - 14,
             "565 and 555: 16-bit frames; 32: 4-byte frames. 16-bit pixels are widened to 8 bits for the PNG.", kInk);
        return out;
    }

private:
    // Filled once in the constructor for the modes in kModes. tile looks banks up with operator[],
    // which would quietly add an empty bank for any other mode.
    std::map<Target, std::vector<uint8_t>> banks_;
    uint32_t sprites_ = 0;
    std::set<std::string> notes_;
};

}  // namespace

int runDemo(const std::string &output) {
    Gallery gallery;
    writePng(output, gallery.render());
    std::printf("%s: gallery written\n", output.c_str());
    return 0;
}

}  // namespace tool
