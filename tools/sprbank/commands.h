// The subcommands of the sprbank tool, each given its parsed arguments and
// returning the exit status (errors travel as UsageError and InputError).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "input_limits.h"
#include "names.h"
#include "render.h"
#include "sprbank/bank_reader.h"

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

int runInfo(const std::string &bank, bool json);
int runValidate(const std::string &bank);

struct RenderArgs {
    std::string bank;
    uint32_t number = 0;
    std::optional<uint32_t> member;
    std::string effect = "plain";
    std::string zoom;        // WxH
    std::string mode;        // 565, 555, 32; by default from the bank
    std::string background = "#000000";  // colour or PNG file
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

// "A,B" or "A,B,C,D" (or with 'x' as in WxH) as integers; UsageError if not.
std::vector<int32_t> parseNumbers(const std::string &text, size_t count, const std::string &what,
                                  char separator = ',');

}  // namespace tool
