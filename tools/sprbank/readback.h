// A bank read back into what builds it: RGBA images, one manifest entry per
// sprite and every option that decides the encoding. extract writes this
// out; convert re-encodes it.
#pragma once

#include <vector>

#include "commands.h"
#include "manifest.h"

namespace tool {

struct ReadBack {
    ManifestHead head;
    // Image names sprite-NNN.png, group-NNN-member-NNN.png; entries naming one
    // record name the file of the first of them.
    std::vector<ManifestEntry> entries;
    std::vector<sprbank::Image> images;  // one per record
    std::vector<size_t> imageOf;         // per entry, its record's image
    bool shared() const { return images.size() < entries.size(); }
};

// Every sprite of the bank decoded for target `t`, in slot (group, member)
// order, each record once however many slots or members name it, with a
// progress bar when there are many. InputError (exit status 2) for more
// sprites than a manifest holds, a sprite above maxPixels pixels (named) or
// sprites above maxPixels pixels together, before they are decoded.
ReadBack readBack(const LoadedBank &bank, const std::string &path, sprbank::Target t,
                  uint64_t maxPixels = kDefaultMaxPixels);

// The sheet a manifest of `head` and `entries` describes, images given (entry
// i takes images[imageOf[i]]).
sprbank::SheetDesc sheetOf(const ManifestHead &head, const std::vector<ManifestEntry> &entries,
                           std::vector<sprbank::Image> images, const std::vector<size_t> &imageOf);

}  // namespace tool
