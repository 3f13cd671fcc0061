// sprbank info and sprbank validate: what a bank holds, and whether it holds
// together. Each record is read once and the listing streamed, however many
// slots or members name it.
#include "check_bank.h"
#include "commands.h"
#include "errors.h"
#include "files.h"

#include <sprbank/files/json_stream.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

namespace tool {
namespace {

using nlohmann::json;
using sprbank::JsonArrayWriter;
using sprbank::JsonDocumentWriter;
using sprbank::RunKind;

// Reads a sprite bank and reports it as JSON or as a text table, or only tells whether the bank
// passes its check. The report first walks all slots or group members to count sprites, gather run
// statistics and collect palette indices, then walks them again in the same order to print. A
// cache keyed by record offset links the walks, so the second finds its records already read. The
// totals and the palette count are complete only when the first walk has ended, so it must stay
// ahead of the output. The check alone needs no cache and prints one verdict line.
struct FlagBit {
    uint32_t bit;
    const char *meaning;
};

// The order here is the order in which both listings print the bits. The twelve masks fill the low
// 12 bits, which the 0x0FFF mask in runInfo relies on: a bit added here must be added there too,
// or it would also be listed as having no meaning.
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

// Pads with zeros to at least `digits` digits: hex(0x21, 4) gives 0x0021, and a wider value is
// printed in full.
std::string hex(uint32_t v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
    return buf;
}

// Each chain ends in a catch-all: a format that is neither Index8 nor Color16 reads as 32-bit, an
// encoding that is neither Simple nor Alpha as halving. A new enum value needs its own branch
// here.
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

// `indices` is added to and not cleared, so one set passed for a whole bank ends up with the
// distinct palette indices of all its sprites. The counts returned are this sprite's alone.
Stats statsOf(const sprbank::SpriteDesc &s, std::set<uint32_t> &indices, bool indexed) {
    Stats st;
    for (const sprbank::Line &line : s.lines) {
        if (line.empty()) ++st.emptyLines;
        for (const sprbank::Run &r : line) {
            // The kind is used as the array index, so its values must stay within 0..3, in the
            // order skip, copy, blend, shade by which spriteJson names them.
            const auto k = static_cast<size_t>(r.kind);
            ++st.runs[k];
            // Skip runs count as well: a line of skip 3, copy 5, copy 2 gives runs[0] = 1, runs[1]
            // = 2, pixels[0] = 3 and pixels[1] = 7.
            st.pixels[k] += r.length;
            if (indexed) indices.insert(r.pixels.begin(), r.pixels.end());
        }
    }
    return st;
}

json spriteJson(const sprbank::SpriteDesc &s, const Stats &st, bool stored) {
    json j = {{"width", s.width}, {"height", s.height}, {"hotX", s.hotX}, {"hotY", s.hotY}};
    // The key is left out altogether when the bank stores no positions.
    if (stored) j["stored"] = {s.storedX, s.storedY};
    const char *names[4] = {"skip", "copy", "blend", "shade"};
    for (size_t k = 0; k < 4; ++k) {
        j["runs"][names[k]] = st.runs[k];
        j["pixels"][names[k]] = st.pixels[k];
    }
    j["emptyLines"] = st.emptyLines;
    return j;
}

// A sprite's row of the table, after its place.
std::string rowText(const sprbank::SpriteDesc &s, const Stats &st, bool stored) {
    const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    const std::string hot = std::to_string(s.hotX) + "," + std::to_string(s.hotY);
    const std::string at = stored ? std::to_string(s.storedX) + "," + std::to_string(s.storedY) : "-";
    char row[160];
    // All four run counts are printed, but pixel counts only from copy on; the skipped pixels in
    // pixels[0] appear in the JSON alone.
    std::snprintf(row, sizeof row, "%-11s %-13s %-11s %6u %6u %6u %6u   %7u %7u %7u", size.c_str(), hot.c_str(),
                  at.c_str(), st.runs[0], st.runs[1], st.runs[2], st.runs[3], st.pixels[1], st.pixels[2],
                  st.pixels[3]);
    return row;
}

// The sprites of a bank as info shows them, each read once, however many
// slots or members name it; what is shown of it is kept, its lines are not.
class Sprites {
public:
    // Holds the reader by reference, so the reader must outlive this object.
    Sprites(const sprbank::BankReader &reader, bool indexed) : reader_(reader), indexed_(indexed) {}

    struct Shown {
        sprbank::SpriteDesc sprite;  // without its lines
        Stats stats;
        std::string json, row;  // rendered when first asked for
    };

    // Slot `number`, or member `member` of group `number`; null when empty.
    Shown *get(uint32_t number, std::optional<uint32_t> member = {}) {
        // The offset stands for the record: two slots that name the same record give the same
        // offset and so share one entry.
        const std::optional<size_t> at = member ? reader_.memberOffset(number, *member) : reader_.spriteOffset(number);
        if (!at) return nullptr;
        // Elements of an unordered_map stay where they are when it rehashes, so a pointer returned
        // earlier remains valid while more records are added.
        const auto [it, fresh] = seen_.try_emplace(*at);
        if (fresh) {
            std::optional<sprbank::SpriteDesc> s = member ? reader_.member(number, *member) : reader_.sprite(number);
            it->second.stats = statsOf(*s, indices_, indexed_);
            // Must come after statsOf, which counts from these lines.
            s->lines = {};
            it->second.sprite = std::move(*s);
        }
        return &it->second;
    }

    size_t paletteEntriesUsed() const { return indices_.size(); }

private:
    const sprbank::BankReader &reader_;
    bool indexed_;
    std::unordered_map<size_t, Shown> seen_;
    std::set<uint32_t> indices_;
};

}  // namespace

int runInfo(const std::string &path, bool asJson) {
    const LoadedBank bank = loadBank(path);
    const sprbank::BankReader &reader = bank.reader;
    const sprbank::BankInfo &info = reader.info();
    const bool indexed = info.format == sprbank::PixelFormat::Index8;
    const bool stored = info.storedPositions;
    Sprites sprites(reader, indexed);

    // Reading errors name the file. Every entry is met in the first pass, so
    // later passes read nothing new.
    const auto guarded = [&](const std::function<void()> &f) {
        try {
            f();
        } catch (const sprbank::BankError &e) {
            throw InputError(path + ": " + e.what());
        }
    };
    size_t shown = 0, empty = 0;
    guarded([&] {
        for (uint32_t i = 0; i < info.count; ++i) {
            // Counts places, not records: three slots naming one sprite add 3 to `shown`. Empty
            // members of a group are passed over without adding to `empty`, so the text output
            // gives an empty count for slots only.
            if (!info.spw) ++(sprites.get(i) ? shown : empty);
            else
                for (uint32_t m = 0, n = reader.groupSize(i); m < n; ++m) shown += sprites.get(i, m) != nullptr;
        }
    });

    if (asJson) {
        json out = {{"file", path},
                    {"size", info.size},
                    {"flags", info.flags},
                    {"formatKey", info.formatKey},
                    {"format", formatName(info.format)},
                    {"palette", paletteName(info.palette)},
                    {"paletteConverted", info.paletteConverted},
                    {"encoding", encodingName(info.encoding)},
                    {"spw", info.spw},
                    {"storedPositions", stored},
                    {"count", info.count}};
        out["flagBits"] = json::array();
        for (const FlagBit &f : kFlagBits)
            if (info.flags & f.bit) out["flagBits"].push_back({{"bit", f.bit}, {"meaning", f.meaning}});
        if (indexed) out["paletteEntriesUsed"] = sprites.paletteEntriesUsed();
        if (info.count == 0) {
            std::printf("%s\n", out.dump(2).c_str());
            return 0;
        }
        // Written as it goes: a bank may name its sprites millions of times.
        const auto element = [&](JsonArrayWriter &array, Sprites::Shown *s) {
            // An empty place is written as null, so an element's position in its array stays equal
            // to its slot or member number.
            if (!s) return array.element(json(nullptr));
            // An empty string means not rendered yet. The sprites of one document all sit at the
            // same depth, so the text made for one place serves wherever else the record is named.
            if (s->json.empty()) s->json = array.render(spriteJson(s->sprite, s->stats, stored));
            array.renderedElement(s->json);
        };
        // `out` is moved into the document here and must not be used afterwards.
        JsonDocumentWriter doc([](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); },
                               std::move(out), info.spw ? "groups" : "sprites");
        guarded([&] {
            for (uint32_t i = 0; i < info.count; ++i) {
                if (!info.spw) {
                    element(doc.array(), sprites.get(i));
                    continue;
                }
                JsonArrayWriter group = doc.array().nested();
                for (uint32_t m = 0, n = reader.groupSize(i); m < n; ++m) element(group, sprites.get(i, m));
                group.finish();
            }
        });
        doc.finish();
        return 0;
    }
    std::printf("%s: %s, flags %s\n", path.c_str(), plural(info.size, "byte").c_str(), hex(info.flags, 4).c_str());
    for (const FlagBit &f : kFlagBits)
        if (info.flags & f.bit) std::printf("  %s  %s\n", hex(f.bit, 4).c_str(), f.meaning);
    // With flags 0x1021, the loop above lists 0x0001 and 0x0020, and this line reports the
    // remaining 0x1000.
    if (const uint32_t unknown = info.flags & ~0x0FFFu) std::printf("  %s  (no meaning)\n", hex(unknown, 4).c_str());
    std::printf("format key %u: %s\n", info.formatKey, describeFormat(info).c_str());
    if (indexed)
        std::printf("palette: %s-byte entries%s, %zu of 256 used\n", paletteName(info.palette).c_str(),
                    info.paletteConverted ? " (converted for 16-bit drawing)" : "", sprites.paletteEntriesUsed());
    else
        std::printf("palette: none\n");
    if (info.spw)
        std::printf("groups: %u, %s\n", info.count, plural(shown, "member").c_str());
    else
        std::printf("slots: %u (%s, %zu empty)%s\n", info.count, plural(shown, "sprite").c_str(), empty,
                    stored ? ", stored positions" : "");
    if (shown == 0) return 0;
    // The 27 columns under "runs" are four fields of 6 and the three spaces between them. Both
    // heading lines and rowText share these widths and must change together.
    std::printf("\n%-8s %-11s %-13s %-11s %-27s   %s\n", "", "", "", "", "runs", "pixels");
    std::printf("%-8s %-11s %-13s %-11s %6s %6s %6s %6s   %7s %7s %7s\n", info.spw ? "member" : "slot", "size",
                "hot spot", "stored", "skip", "copy", "blend", "shade", "copy", "blend", "shade");
    const auto row = [&](const std::string &place, Sprites::Shown *s) {
        if (!s) return;
        // The place is left out of the kept text, because the same record can be listed under
        // several places.
        if (s->row.empty()) s->row = rowText(s->sprite, s->stats, stored);
        std::printf("%-8s %s\n", place.c_str(), s->row.c_str());
    };
    guarded([&] {
        for (uint32_t i = 0; i < info.count; ++i) {
            if (!info.spw) row(std::to_string(i), sprites.get(i));
            else
                for (uint32_t m = 0, n = reader.groupSize(i); m < n; ++m)
                    row(std::to_string(i) + "." + std::to_string(m), sprites.get(i, m));
        }
    });
    return 0;
}

int runValidate(const std::string &path) {
    const std::vector<uint8_t> bytes = readFile(path);
    // The problem is printed and turned into an exit status here, whereas loadBank throws the same
    // finding as an InputError.
    if (const auto problem = checkBank(bytes)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), problem->c_str());
        return kInputError;
    }
    std::printf("%s: ok\n", path.c_str());
    return 0;
}

}  // namespace tool
