// The subcommands of the sprbank tool, each given its parsed arguments and
// returning the exit status (errors travel as UsageError and InputError).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files.h"
#include "names.h"
#include "render.h"
#include "sprbank/bank_reader.h"
#include "sprbank/sheet.h"

namespace tool {

struct BuildArgs {
    std::vector<std::string> images;  // PNG files, one sprite each
    std::string manifest;
    std::string output;
    PartialOptions options;
    std::string hot;   // X,Y or "center", for sprites from image files
    bool storedPositions = false;
    unsigned jobs = 0;
    uint64_t maxPixels = kDefaultMaxPixels;  // of an image, and of all sprites together
};
int runBuild(const BuildArgs &args);

// Encodes a sheet (options resolved) on `jobs` threads (0: every core) and
// lays out the bank.
std::vector<uint8_t> makeBank(const sprbank::SheetDesc &sheet, unsigned jobs = 0);

int runInfo(const std::string &bank, bool json);
int runValidate(const std::string &bank);

struct RenderArgs {
    std::string bank;
    uint32_t number = 0;
    std::optional<uint32_t> member;
    std::string effect = "plain";
    std::string zoom;        // WxH
    std::string mirror;      // x, y, xy
    std::string mode;        // 565, 555, 32; by default from the bank
    std::string background = "#000000";  // colour, checker or PNG file
    std::string size;        // WxH
    std::string at;          // X,Y
    std::string clip;        // L,T,R,B
    std::string output;
    uint64_t maxPixels = kDefaultMaxPixels;  // of the frame and the background image
};
int runRender(const RenderArgs &args);

// Each sprite (a record named by several slots or members once) to a PNG of
// at most maxPixels pixels.
int runExtract(const std::string &bank, const std::string &dir, const std::string &target,
               uint64_t maxPixels = kDefaultMaxPixels);

struct SheetArgs {
    std::string bank;
    std::string output;
    std::string mode;                   // by default from the bank
    std::string background = "checker";
    uint32_t scale = 1;
    uint32_t columns = 0;               // 0: about square
};
int runSheet(const SheetArgs &args);

// The options of one drawing family are those of render; each frame is one
// slot (one member of `group` in an SPW bank). Mirroring joins here once the
// library draws mirrored sprites: one more DrawCall field.
struct AnimArgs {
    std::string bank;
    std::string range;                  // FIRST..LAST
    uint32_t fps = 10;
    std::string effect = "plain";
    std::string zoom;
    std::string mirror;
    std::string mode;
    std::string background = "checker";
    std::string size, at;
    std::optional<uint32_t> group;
    uint32_t loops = 0;                 // 0: for ever
    std::string output;
};
int runAnim(const AnimArgs &args);

struct ConvertArgs {
    std::string bank, output;
    bool to565 = false;                 // CONV_SPR32_64
    std::string paletteFor;             // 565 or 555: SPR_CONVPAL16 / SPR_CONVPAL32
    std::vector<std::string> hot;       // N=X,Y, MOD_SPROFF
    std::string hotFrom;                // manifest giving hot spots by slot
    PartialOptions options;             // re-encoding, over the bank's own
    std::string fromTarget;             // what the bank's colours were made for
    unsigned jobs = 0;
};
int runConvert(const ConvertArgs &args);

// The table of formats, families and modes, probed through the library.
int runFormats();

int runDemo(const std::string &output);

// A bank file read and checked, with its reader.
struct LoadedBank {
    std::vector<uint8_t> bytes;
    sprbank::BankReader reader;
};
LoadedBank loadBank(const std::string &path);

// The display mode a bank is meant for when none is named: 4-byte for
// 32-bit colours and unconverted 4-byte palettes, 565 otherwise.
sprbank::Target naturalTarget(const sprbank::BankInfo &info);

// "1 sprite", "2 sprites": a count with its noun, plural by an added s.
std::string plural(size_t n, const std::string &noun);

// "A,B" or "A,B,C,D" (or with 'x' as in WxH) as integers; UsageError if not.
std::vector<int32_t> parseNumbers(const std::string &text, size_t count, const std::string &what,
                                  char separator = ',');

}  // namespace tool
