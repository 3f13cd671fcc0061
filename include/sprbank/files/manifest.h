// Manifests: JSON files that describe a bank of many sprites cut from images
// and sprite sheets (see docs/manifest.md).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sprbank/files/input_limits.h"
#include "sprbank/files/options.h"
#include "sprbank/files/png.h"
#include "sprbank/sheet.h"

namespace sprbank {

struct Manifest {
    PartialOptions options;  // what the manifest says; the command line may override it
    SheetDesc sheet;         // images loaded, options not yet resolved
};

// Reads the manifest and every image it names (paths relative to the
// manifest's folder), each image once however many sprites name it. Throws
// FileError saying which entry is wrong: among others an image, or the
// sprites together, above `maxPixels` pixels, a slot, group or member number
// of kManifestNumbers or more, more sprites than that, a cell outside its
// image.
Manifest readManifest(const std::string &path, uint64_t maxPixels = kDefaultMaxPixels);

// The same for manifest text `json` called `name` in messages, its images
// loaded by `load` (given the file an entry names, as written).
using ImageLoader = std::function<Image(const std::string &file)>;
Manifest parseManifest(const std::string &json, const std::string &name, const ImageLoader &load,
                       uint64_t maxPixels = kDefaultMaxPixels);

// One extracted sprite, as a manifest entry.
struct ManifestEntry {
    std::string image;
    int16_t hotX = 0, hotY = 0;
    std::optional<uint16_t> storedX, storedY;
    std::optional<uint32_t> slot, group, member;
};

// What a written manifest says about the whole bank: every option that
// decides how its images are encoded.
struct ManifestHead {
    EncodeOptions options;  // shadow included
    bool storedPositions = false, spw = false, paletteConverted = false;
    std::vector<std::array<uint8_t, 3>> paletteColours;  // written when not empty
};

// Writes a manifest that builds the listed images back into a bank.
void writeManifest(const std::string &path, const ManifestHead &head, const std::vector<ManifestEntry> &entries);

// The same one entry at a time, for lists too long to hold. finish() closes
// the file; FileError when it cannot be opened or written.
class ManifestWriter {
public:
    ManifestWriter(const std::string &path, const ManifestHead &head);
    ~ManifestWriter();
    ManifestWriter(const ManifestWriter &) = delete;
    ManifestWriter &operator=(const ManifestWriter &) = delete;

    void add(const ManifestEntry &entry);
    void finish();

private:
    struct Open;
    std::unique_ptr<Open> open_;
    std::string path_;
};

// "#rrggbb" as R, G, B; nullopt when the text is not of that form.
std::optional<std::array<uint8_t, 3>> parseHexColour(const std::string &text);

}  // namespace sprbank
