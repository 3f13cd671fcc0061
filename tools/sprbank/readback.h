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
    std::vector<ManifestEntry> entries;  // image names sprite-NNN.png, group-NNN-member-NNN.png
    std::vector<sprbank::Image> images;  // one per entry
};

// Every sprite of the bank decoded for target `t`, in slot (group, member)
// order, with a progress bar when there are many.
ReadBack readBack(const LoadedBank &bank, const std::string &path, sprbank::Target t);

// The sheet a manifest of `head` and `entries` describes, images given.
sprbank::SheetDesc sheetOf(const ManifestHead &head, const std::vector<ManifestEntry> &entries,
                           std::vector<sprbank::Image> images);

}  // namespace tool
