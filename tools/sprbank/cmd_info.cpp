// sprbank info and sprbank validate: what a bank holds, and whether it holds
// together.
#include "check_bank.h"
#include "commands.h"
#include "errors.h"
#include "files.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <set>

namespace tool {
namespace {

using nlohmann::json;
using sprbank::RunKind;

struct FlagBit {
    uint32_t bit;
    const char *meaning;
};

constexpr FlagBit kFlagBits[] = {
    {0x0001, "two-level index (SPW): groups of members"},
    {0x0002, "lowest palette kind (no drawing worker)"},
    {0x0004, "palette of 256 two-byte colours"},
    {0x0008, "palette of 256 four-byte entries (B, G, R, 4th)"},
    {0x0010, "lines carry blend and shade runs"},
    {0x0020, "lines are run-length encoded"},
    {0x0040, "pixels are 8-bit palette indices"},
    {0x0080, "pixels are 16-bit colours"},
    {0x0100, "pixels are 32-bit colours"},
    {0x0200, "shade runs halve (four run kinds)"},
    {0x0400, "4-byte palette converted for 16-bit drawing"},
    {0x0800, "slots start with a stored position"},
};

std::string hex(uint32_t v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
    return buf;
}

std::string describeFormat(const sprbank::BankInfo &i) {
    std::string s = i.format == sprbank::PixelFormat::Index8    ? "8-bit indices, " + paletteName(i.palette) + "-byte palette"
                    : i.format == sprbank::PixelFormat::Color16 ? "16-bit colours"
                                                                : "32-bit colours";
    s += i.encoding == sprbank::LineEncoding::Simple  ? ", skip and copy runs (flag 0x0020)"
         : i.encoding == sprbank::LineEncoding::Alpha ? ", four run kinds with level bytes (flags 0x0030)"
                                                      : ", four run kinds with halving shades (flag 0x0200)";
    return s;
}

// Runs and pixels by kind, over a sprite's lines.
struct Stats {
    uint32_t runs[4] = {0, 0, 0, 0}, pixels[4] = {0, 0, 0, 0};
    uint32_t emptyLines = 0;
};

Stats statsOf(const sprbank::SpriteDesc &s, std::set<uint32_t> &indices, bool indexed) {
    Stats st;
    for (const sprbank::Line &line : s.lines) {
        if (line.empty()) ++st.emptyLines;
        for (const sprbank::Run &r : line) {
            const auto k = static_cast<size_t>(r.kind);
            ++st.runs[k];
            st.pixels[k] += r.length;
            if (indexed) indices.insert(r.pixels.begin(), r.pixels.end());
        }
    }
    return st;
}

json spriteJson(const sprbank::SpriteDesc &s, const Stats &st, bool stored) {
    json j = {{"width", s.width}, {"height", s.height}, {"hotX", s.hotX}, {"hotY", s.hotY}};
    if (stored) j["stored"] = {s.storedX, s.storedY};
    const char *names[4] = {"skip", "copy", "blend", "shade"};
    for (size_t k = 0; k < 4; ++k) {
        j["runs"][names[k]] = st.runs[k];
        j["pixels"][names[k]] = st.pixels[k];
    }
    j["emptyLines"] = st.emptyLines;
    return j;
}

void printSprite(const std::string &place, const sprbank::SpriteDesc &s, const Stats &st, bool stored) {
    const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    const std::string hot = std::to_string(s.hotX) + "," + std::to_string(s.hotY);
    const std::string at = stored ? std::to_string(s.storedX) + "," + std::to_string(s.storedY) : "-";
    std::printf("%-8s %-11s %-13s %-11s %6u %6u %6u %6u   %7u %7u %7u\n", place.c_str(), size.c_str(), hot.c_str(),
                at.c_str(), st.runs[0], st.runs[1], st.runs[2], st.runs[3], st.pixels[1], st.pixels[2], st.pixels[3]);
}

}  // namespace

int runInfo(const std::string &path, bool asJson) {
    const LoadedBank bank = loadBank(path);
    const sprbank::BankReader &reader = bank.reader;
    const sprbank::BankInfo &info = reader.info();
    const bool indexed = info.format == sprbank::PixelFormat::Index8;
    std::set<uint32_t> indices;

    json out = {{"file", path},
                {"size", info.size},
                {"flags", info.flags},
                {"formatKey", info.formatKey},
                {"format", formatName(info.format)},
                {"palette", paletteName(info.palette)},
                {"paletteConverted", info.paletteConverted},
                {"encoding", encodingName(info.encoding)},
                {"spw", info.spw},
                {"storedPositions", info.storedPositions},
                {"count", info.count}};
    out["flagBits"] = json::array();
    for (const FlagBit &f : kFlagBits)
        if (info.flags & f.bit) out["flagBits"].push_back({{"bit", f.bit}, {"meaning", f.meaning}});

    struct Row {
        std::string place;
        sprbank::SpriteDesc sprite;
        Stats stats;
    };
    std::vector<Row> rows;
    uint32_t empty = 0;
    try {
        for (uint32_t i = 0; i < info.count; ++i) {
            if (!info.spw) {
                auto s = reader.sprite(i);
                if (!s) {
                    ++empty;
                    out["sprites"].push_back(nullptr);
                    continue;
                }
                const Stats st = statsOf(*s, indices, indexed);
                out["sprites"].push_back(spriteJson(*s, st, info.storedPositions));
                rows.push_back({std::to_string(i), std::move(*s), st});
                continue;
            }
            json group = json::array();
            const auto members = reader.group(i);
            for (size_t m = 0; m < members.size(); ++m) {
                if (!members[m]) {
                    group.push_back(nullptr);
                    continue;
                }
                const Stats st = statsOf(*members[m], indices, indexed);
                group.push_back(spriteJson(*members[m], st, false));
                rows.push_back({std::to_string(i) + "." + std::to_string(m), *members[m], st});
            }
            out["groups"].push_back(group);
        }
    } catch (const sprbank::BankError &e) {
        throw InputError(path + ": " + e.what());
    }
    if (indexed) out["paletteEntriesUsed"] = indices.size();

    if (asJson) {
        std::printf("%s\n", out.dump(2).c_str());
        return 0;
    }
    std::printf("%s: %s, flags %s\n", path.c_str(), plural(info.size, "byte").c_str(), hex(info.flags, 4).c_str());
    for (const FlagBit &f : kFlagBits)
        if (info.flags & f.bit) std::printf("  %s  %s\n", hex(f.bit, 4).c_str(), f.meaning);
    if (const uint32_t unknown = info.flags & ~0x0FFFu) std::printf("  %s  (no meaning)\n", hex(unknown, 4).c_str());
    std::printf("format key %u: %s\n", info.formatKey, describeFormat(info).c_str());
    if (indexed)
        std::printf("palette: %s-byte entries%s, %zu of 256 used\n", paletteName(info.palette).c_str(),
                    info.paletteConverted ? " (converted for 16-bit drawing)" : "", indices.size());
    else
        std::printf("palette: none\n");
    if (info.spw)
        std::printf("groups: %u, %s\n", info.count, plural(rows.size(), "member").c_str());
    else
        std::printf("slots: %u (%s, %u empty)%s\n", info.count, plural(rows.size(), "sprite").c_str(), empty,
                    info.storedPositions ? ", stored positions" : "");
    if (rows.empty()) return 0;
    std::printf("\n%-8s %-11s %-13s %-11s %-27s   %s\n", "", "", "", "", "runs", "pixels");
    std::printf("%-8s %-11s %-13s %-11s %6s %6s %6s %6s   %7s %7s %7s\n", info.spw ? "member" : "slot", "size",
                "hot spot", "stored", "skip", "copy", "blend", "shade", "copy", "blend", "shade");
    for (const Row &r : rows) printSprite(r.place, r.sprite, r.stats, info.storedPositions);
    return 0;
}

int runValidate(const std::string &path) {
    const std::vector<uint8_t> bytes = readFile(path);
    if (const auto problem = checkBank(bytes)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), problem->c_str());
        return kInputError;
    }
    std::printf("%s: ok\n", path.c_str());
    return 0;
}

}  // namespace tool
