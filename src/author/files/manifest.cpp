// Manifest reading and writing with nlohmann::json; every field is checked
// for its type and range, and errors name the entry. Manifests are written
// entry by entry.
#include "sprbank/files/manifest.h"

#include "sprbank/files/json_stream.h"
#include "stream.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace sprbank {
namespace {

using nlohmann::json;

// Carries the manifest's name, so that each check need only say which entry is wrong and why. The
// checks either return a value in range or throw FileError.
class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    [[noreturn]] void fail(const std::string &where, const std::string &what) const {
        throw FileError(file_ + ": " + where + ": " + what);
    }

    int64_t integer(const json &j, const std::string &where, int64_t lo, int64_t hi) const {
        // A number written as 1.0 is a float to the JSON library and is refused, even though its
        // value is whole.
        if (!j.is_number_integer()) fail(where, "expected an integer");
        const auto v = j.get<int64_t>();
        if (v < lo || v > hi) fail(where, "expected " + std::to_string(lo) + ".." + std::to_string(hi));
        return v;
    }

    std::vector<int64_t> integers(const json &j, const std::string &where, size_t n, int64_t lo, int64_t hi) const {
        if (!j.is_array() || j.size() != n) fail(where, "expected an array of " + std::to_string(n) + " integers");
        std::vector<int64_t> out;
        // Elements are named by position, so a bad second value of a hot spot is reported as
        // sprites[3].hot[1].
        for (size_t i = 0; i < n; ++i) out.push_back(integer(j[i], where + "[" + std::to_string(i) + "]", lo, hi));
        return out;
    }

    std::string text(const json &j, const std::string &where) const {
        if (j.is_string()) return j.get<std::string>();
        // Integers are taken as their decimal text, so a palette written as a bare number parses
        // like the quoted word. ManifestWriter writes it bare.
        if (j.is_number_integer()) return std::to_string(j.get<int64_t>());
        fail(where, "expected a string");
    }

    // Runs an option parser on the field's text and turns its OptionError into a FileError that
    // names the file and field.
    template <class Parse>
    auto word(const json &j, const std::string &where, Parse parse) const {
        try {
            return parse(text(j, where));
        } catch (const OptionError &e) {
            fail(where, e.what());
        }
    }

private:
    std::string file_;
};

constexpr int64_t kMax16 = 0xFFFF, kMaxS16 = 0x7FFF, kMinS16 = -0x8000;

}  // namespace

// Image names are resolved against the manifest's own directory, not the working directory. The
// same pixel limit goes to each image read and to the sum over all sprites.
Manifest readManifest(const std::string &path, uint64_t maxPixels) {
    const std::vector<uint8_t> bytes = readFileBytes(path);
    const std::filesystem::path dir = std::filesystem::path(path).parent_path();
    return parseManifest(std::string(bytes.begin(), bytes.end()), path,
                         [&](const std::string &file) { return readPng((dir / file).string(), maxPixels); },
                         maxPixels);
}

// Settings are read first, then image aliases, then sprites, which load images as they name them.
// The first fault throws, so a caller never sees a half-filled Manifest.
Manifest parseManifest(const std::string &text, const std::string &path, const ImageLoader &load,
                       uint64_t maxPixels) {
    const Reader r(path);
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception &e) {
        throw FileError(path + ": not valid JSON (" + e.what() + ")");
    }
    if (!root.is_object()) r.fail("top level", "expected an object");
    static const std::vector<std::string> known = {"format",          "palette", "encoding",         "target",
                                                   "shadow",          "storedPositions", "spw",     "paletteColours",
                                                   "paletteConverted", "images",  "sprites"};
    // Unknown keys are errors, so that a misspelt option is reported instead of quietly leaving
    // its default in force.
    for (const auto &[key, value] : root.items())
        if (std::find(known.begin(), known.end(), key) == known.end()) r.fail(key, "unknown field");

    Manifest m;
    if (root.contains("format")) m.options.format = r.word(root["format"], "format", parseFormat);
    if (root.contains("palette")) m.options.palette = r.word(root["palette"], "palette", parsePalette);
    if (root.contains("encoding")) m.options.encoding = r.word(root["encoding"], "encoding", parseEncoding);
    if (root.contains("target")) m.options.target = r.word(root["target"], "target", parseTarget);
    // A missing key reads as false; a present one must be a real boolean, not 0 or 1.
    const auto flag = [&](const char *key) {
        if (!root.contains(key)) return false;
        if (!root[key].is_boolean()) r.fail(key, "expected true or false");
        return root[key].get<bool>();
    };
    // Guarded by contains because flag would turn a missing key into false and overwrite the
    // default held in options.
    if (root.contains("shadow")) m.options.shadow = flag("shadow");
    m.sheet.storedPositions = flag("storedPositions");
    m.sheet.spw = flag("spw");
    m.sheet.paletteConverted = flag("paletteConverted");
    if (root.contains("paletteColours")) {
        const json &p = root["paletteColours"];
        if (!p.is_array() || p.size() > 256) r.fail("paletteColours", "expected an array of at most 256 \"#rrggbb\"");
        for (size_t i = 0; i < p.size(); ++i) {
            const std::string where = "paletteColours[" + std::to_string(i) + "]";
            const auto c = parseHexColour(r.text(p[i], where));
            if (!c) r.fail(where, "expected \"#rrggbb\"");
            m.sheet.paletteColours.push_back(*c);
        }
    }

    std::map<std::string, std::string> aliases;
    if (root.contains("images")) {
        if (!root["images"].is_object()) r.fail("images", "expected an object of names and files");
        for (const auto &[name, file] : root["images"].items()) aliases[name] = r.text(file, "images." + name);
    }
    std::map<std::string, size_t> loaded;
    // Returns the index of an image, loading it on first use. The map is keyed by the file after
    // alias lookup, so two aliases of one file share a single image. The index handed to emplace
    // is the size before push_back, which is exactly where the new image lands. Aliases are
    // followed one step only.
    const auto imageIndex = [&](const std::string &name) {
        const std::string file = aliases.count(name) ? aliases[name] : name;
        const auto [it, fresh] = loaded.emplace(file, m.sheet.images.size());
        if (fresh) m.sheet.images.push_back(load(file));
        return it->second;
    };
    // Every sprite costs memory and time by its pixels: their sum is bounded
    // like the size of one image, and so is their number.
    uint64_t pixels = 0;
    // Every sprite, whether whole image, single cell or grid cell, enters the sheet through here,
    // so the limits on number and pixels hold for all of them. Its image must already be loaded.
    const auto add = [&](const SheetSprite &s, const std::string &where) {
        if (m.sheet.sprites.size() == kManifestNumbers)
            r.fail(where, "more than " + std::to_string(kManifestNumbers) + " sprites");
        const Image &img = m.sheet.images[s.image];
        if (s.cell) {
            try {
                // Called only for its check: a cell it refuses throws, and the error is passed on
                // with the entry's name.
                cellView(img, *s.cell);
            } catch (const std::invalid_argument &e) {
                r.fail(where, e.what());
            }
        }
        // Widened before multiplying, since the product of two 32-bit sizes may need 64 bits. An
        // image used by two sprites counts twice.
        pixels += s.cell ? uint64_t{s.cell->width} * s.cell->height : uint64_t{img.width} * img.height;
        if (pixels > maxPixels) r.fail(where, "the sprites up to here come to " + pixelsAbove(pixels, maxPixels));
        m.sheet.sprites.push_back(s);
    };

    // The array itself is required, but it may be empty.
    if (!root.contains("sprites") || !root["sprites"].is_array()) r.fail("sprites", "expected an array of sprites");
    const json &sprites = root["sprites"];
    for (size_t i = 0; i < sprites.size(); ++i) {
        const json &e = sprites[i];
        const std::string where = "sprites[" + std::to_string(i) + "]";
        if (!e.is_object()) r.fail(where, "expected an object");
        for (const auto &[key, value] : e.items())
            if (key != "image" && key != "cell" && key != "grid" && key != "hot" && key != "stored" && key != "slot" &&
                key != "group" && key != "member")
                r.fail(where + "." + key, "unknown field");
        if (!e.contains("image")) r.fail(where, "names no image");
        SheetSprite s;
        // Loads the image before the remaining fields are looked at; the grid code below depends
        // on its size.
        s.image = imageIndex(r.text(e["image"], where + ".image"));
        if (e.contains("hot")) {
            const auto v = r.integers(e["hot"], where + ".hot", 2, kMinS16, kMaxS16);
            s.hotX = static_cast<int16_t>(v[0]);
            s.hotY = static_cast<int16_t>(v[1]);
        }
        if (e.contains("stored")) {
            const auto v = r.integers(e["stored"], where + ".stored", 2, 0, kMax16);
            s.storedX = static_cast<uint16_t>(v[0]);
            s.storedY = static_cast<uint16_t>(v[1]);
        }
        // An absent key stays nullopt, which keeps "not given" distinct from an explicit 0. Given
        // numbers must be below kManifestNumbers.
        const auto index = [&](const char *key) -> std::optional<uint32_t> {
            if (!e.contains(key)) return std::nullopt;
            return static_cast<uint32_t>(r.integer(e[key], where + "." + key, 0, kManifestNumbers - 1));
        };
        s.slot = index("slot");
        s.group = index("group");
        s.member = index("member");
        if (e.contains("cell") && e.contains("grid")) r.fail(where, "takes a cell or a grid, not both");
        if (e.contains("cell")) {
            // This checks only that the numbers fit 16 bits; whether the cell suits the image is
            // settled in add.
            const auto v = r.integers(e["cell"], where + ".cell", 4, 0, kMax16);
            s.cell = Cell{static_cast<uint32_t>(v[0]), static_cast<uint32_t>(v[1]),
                                   static_cast<uint32_t>(v[2]), static_cast<uint32_t>(v[3])};
        }
        if (!e.contains("grid")) {
            add(s, where);
            continue;
        }
        // A grid: cells of one size, row by row from an origin; only the
        // first takes the slot or member given, the rest follow it.
        const json &g = e["grid"];
        const std::string gw = where + ".grid";
        if (!g.is_object() || !g.contains("cell")) r.fail(gw, "expected {\"cell\": [w, h], ...}");
        // Sizes start at 1, which also keeps the divisions below from dividing by zero.
        const auto cell = r.integers(g["cell"], gw + ".cell", 2, 1, kMax16);
        const auto origin = g.contains("origin") ? r.integers(g["origin"], gw + ".origin", 2, 0, kMax16)
                                                 : std::vector<int64_t>{0, 0};
        // The reference stays valid through the loop below because add appends sprites, never
        // images.
        const Image &img = m.sheet.images[s.image];
        // Whole cells that fit to the right of the origin: width 100, origin 10 and cell width 32
        // give 90 / 32 = 2. The arithmetic is signed because an origin beyond the edge makes the
        // difference negative.
        const int64_t across = (static_cast<int64_t>(img.width) - origin[0]) / cell[0];
        const int64_t down = (static_cast<int64_t>(img.height) - origin[1]) / cell[1];
        // As many columns as fit, and at least one: with none fitting, the
        // first cell already lies outside the image and is refused.
        const int64_t columns =
            g.contains("columns") ? r.integer(g["columns"], gw + ".columns", 1, kMax16) : std::max<int64_t>(1, across);
        // Each factor is raised to at least 0 on its own; otherwise an origin far outside in both
        // directions, say -2 across and -3 down, would multiply to 6 cells. A count that is given
        // is taken as it stands, and add refuses any cell that cellView does not accept.
        const int64_t count = g.contains("count") ? r.integer(g["count"], gw + ".count", 1, kMax16)
                                                  : std::max<int64_t>(0, across) * std::max<int64_t>(0, down);
        for (int64_t k = 0; k < count; ++k) {
            SheetSprite c = s;
            // With 3 columns, cell 4 falls in column 1 of row 1; origin 10, 0 and cells of 32 by
            // 32 put it at 42, 32. The sums stay in 64 bits until the cast.
            c.cell = Cell{static_cast<uint32_t>(origin[0] + (k % columns) * cell[0]),
                                   static_cast<uint32_t>(origin[1] + (k / columns) * cell[1]),
                                   static_cast<uint32_t>(cell[0]), static_cast<uint32_t>(cell[1])};
            // Only the slot and member are dropped; group, hot spot and stored position are copied
            // to every cell, so a grid's cells stay in one group.
            if (k > 0) c.slot = c.member = std::nullopt;
            add(c, gw + " cell " + std::to_string(k));
        }
    }
    return m;
}

// Takes exactly "#" and six hex digits of either case and gives nullopt for anything else.
// "#ff8000" becomes 255, 128, 0.
std::optional<std::array<uint8_t, 3>> parseHexColour(const std::string &text) {
    if (text.size() != 7 || text[0] != '#' || text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        return std::nullopt;
    std::array<uint8_t, 3> c{};
    // The test above has left only hex digits, so stoul can neither throw nor exceed 255 on two of
    // them.
    for (size_t i = 0; i < 3; ++i) c[i] = static_cast<uint8_t>(std::stoul(text.substr(1 + 2 * i, 2), nullptr, 16));
    return c;
}

// The order of the members matters: doc writes through a raw pointer to file's stream, and being
// declared second it is destroyed first.
struct ManifestWriter::Open {
    detail::Stream file;
    std::optional<JsonDocumentWriter> doc;
};

// Builds the head in memory, then opens the file and writes everything up to the sprites array.
// Entries can follow straight away through add.
ManifestWriter::ManifestWriter(const std::string &path, const ManifestHead &head)
    : open_(std::make_unique<Open>()), path_(path) {
    const EncodeOptions &options = head.options;
    json root;
    root["format"] = formatName(options.format);
    // None is expressed by leaving the key out. Other kinds are written as a number, which needs
    // paletteName to give digits for them; the reader turns the number back into text.
    if (options.palette != PaletteKind::None) root["palette"] = std::stoi(paletteName(options.palette));
    root["encoding"] = encodingName(options.encoding);
    root["target"] = targetName(options.target);
    root["shadow"] = options.shadow;
    // These three are written only when true, since the reader takes a missing key as false.
    if (head.storedPositions) root["storedPositions"] = true;
    if (head.spw) root["spw"] = true;
    if (head.paletteConverted) root["paletteConverted"] = true;
    if (!head.paletteColours.empty()) {
        root["paletteColours"] = json::array();
        for (const auto &c : head.paletteColours) {
            // Room for "#", six digits and the terminating zero.
            char hex[8];
            std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c[0], c[1], c[2]);
            root["paletteColours"].push_back(hex);
        }
    }
    open_->file = detail::openStream(path, "wb");
    std::FILE *f = open_->file.get();
    // Must come after the stream is opened, because constructing the document already writes to f.
    // The pointer stays good for as long as open_->file owns the stream.
    open_->doc.emplace([f](std::string_view text) { std::fwrite(text.data(), 1, text.size(), f); }, std::move(root),
                       "sprites");
}

// Defined here, where Open is complete, because destroying the unique_ptr needs the full type. It
// does not call finish, so a writer dropped early leaves the array and the document unclosed.
ManifestWriter::~ManifestWriter() = default;

// Each entry goes to the stream as it is added, so memory use does not grow with their number.
// Unset options leave out their keys, which the reader turns back into nullopt.
void ManifestWriter::add(const ManifestEntry &e) {
    json s;
    s["image"] = e.image;
    s["hot"] = {e.hotX, e.hotY};
    // storedX decides for the pair, so an entry that sets it must set storedY as well.
    if (e.storedX) s["stored"] = {*e.storedX, *e.storedY};
    if (e.slot) s["slot"] = *e.slot;
    if (e.group) s["group"] = *e.group;
    if (e.member) s["member"] = *e.member;
    open_->doc->array().element(s);
}

// To be called once, after the last add: it closes the array, writes the rest of the document and
// gives the stream away, so nothing can be added afterwards.
void ManifestWriter::finish() {
    open_->doc->finish();
    detail::finishStream(std::move(open_->file), path_);
}

void writeManifest(const std::string &path, const ManifestHead &head, const std::vector<ManifestEntry> &entries) {
    ManifestWriter writer(path, head);
    for (const ManifestEntry &e : entries) writer.add(e);
    writer.finish();
}

}  // namespace sprbank
