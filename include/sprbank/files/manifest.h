// Manifests: JSON files that describe a bank of many sprites cut from images
// and sprite sheets (see docs/manifest.md).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sprbank/files/options.h"
#include "sprbank/files/png.h"
#include "sprbank/sheet.h"

namespace sprbank {

struct Manifest {
    PartialOptions options;  // what the manifest says; the command line may override it
    SheetDesc sheet;         // images loaded, options not yet resolved
};

// Reads the manifest and every image it names (paths relative to the
// manifest's folder). Throws FileError saying which entry is wrong.
Manifest readManifest(const std::string &path);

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

// "#rrggbb" as R, G, B; nullopt when the text is not of that form.
std::optional<std::array<uint8_t, 3>> parseHexColour(const std::string &text);

}  // namespace sprbank
