// Reading a bank back: sprites decoded so that encoding them again with the
// same options gives the same runs, and the options found in the bank.
#include "readback.h"

#include "errors.h"
#include "progress.h"

#include <cstdio>
#include <unordered_map>

namespace tool {
namespace {

// Turns a loaded bank into manifest entries and decoded images, and turns such entries back into a
// sheet for the encoder. readBack first walks the slots or group members, reading each distinct
// record once and checking the limits, then settles the options, and only then decodes, because
// decoding needs those options. imageOf ties the two lists together: entry i uses image
// imageOf[i], in readBack's result as in sheetOf's input.
bool hasShadeRuns(const sprbank::SpriteDesc &s) {
    for (const sprbank::Line &line : s.lines)
        for (const sprbank::Run &r : line)
            if (r.kind == sprbank::RunKind::Shade) return true;
    return false;
}

}  // namespace

ReadBack readBack(const LoadedBank &bank, const std::string &path, sprbank::Target t, uint64_t maxPixels) {
    const sprbank::BankReader &reader = bank.reader;
    const sprbank::BankInfo &info = reader.info();
    std::vector<sprbank::SpriteDesc> sprites;  // one per record
    std::unordered_map<size_t, size_t> spriteAt;  // where a record lies -> its sprite
    ReadBack out;
    uint64_t pixels = 0;
    // Reads the sprite an entry names, the first time its record is met.
    const auto entry = [&](size_t at, const auto &read, const std::string &named, ManifestEntry e) {
        if (out.entries.size() == sprbank::kManifestNumbers)
            throw InputError(path + ": the bank names more sprites than a manifest holds (" +
                             std::to_string(sprbank::kManifestNumbers) + ")");
        // Keyed by the record's offset, with the index the sprite is about to get. A second slot
        // with the same offset finds the first one's index and reads nothing.
        const auto [it, fresh] = spriteAt.try_emplace(at, sprites.size());
        if (fresh) {
            sprites.push_back(*read());
            checkPixels(path + ": " + named, sprites.back().width, sprites.back().height, maxPixels);
        }
        const sprbank::SpriteDesc &s = sprites[it->second];
        // Added per entry, not per record: two slots naming one 100 x 50 record count 10000 pixels
        // towards the limit.
        pixels += uint64_t{s.width} * s.height;
        if (pixels > maxPixels)
            throw InputError(path + ": the sprites up to " + named + " come to " + pixelsAbove(pixels, maxPixels));
        out.entries.push_back(std::move(e));
        out.imageOf.push_back(it->second);
    };
    try {
        for (uint32_t i = 0; i < info.count; ++i) {
            char name[64];
            if (!info.spw) {
                const auto at = reader.spriteOffset(i);
                // An empty slot makes no entry, so an entry's index may differ from its slot
                // number; the slot is kept in the entry itself.
                if (!at) continue;
                std::snprintf(name, sizeof name, "sprite-%03u.png", i);
                entry(*at, [&] { return reader.sprite(i); }, "sprite " + std::to_string(i),
                      {name, 0, 0, {}, {}, i, {}, {}});
                continue;
            }
            for (uint32_t m = 0, n = reader.groupSize(i); m < n; ++m) {
                const auto at = reader.memberOffset(i, m);
                if (!at) continue;
                std::snprintf(name, sizeof name, "group-%03u-member-%03u.png", i, m);
                entry(*at, [&] { return reader.member(i, m); },
                      "member " + std::to_string(m) + " of group " + std::to_string(i), {name, 0, 0, {}, {}, {}, i, m});
            }
        }
    } catch (const sprbank::BankError &e) {
        throw InputError(path + ": " + e.what());
    }

    // Every option that decides how the images are encoded: shade runs come
    // only from translucent black under `shadow`.
    ManifestHead &head = out.head;
    head.options = reader.options(t);
    // One sprite with shade runs turns shadow on for the whole bank. This must come before the
    // decoding loop, which is given these options.
    for (const sprbank::SpriteDesc &s : sprites) head.options.shadow = head.options.shadow || hasShadeRuns(s);
    head.storedPositions = info.storedPositions;
    head.spw = info.spw;
    head.paletteConverted = info.paletteConverted;

    Progress bar("reading sprites", sprites.size());
    for (const sprbank::SpriteDesc &s : sprites) {
        out.images.push_back(sprbank::decodeSprite(s, head.options, reader.palette(), info.paletteConverted));
        bar.step();
    }
    // One file name per record, set by the first entry that uses it. If slots 0 and 3 share a
    // record, both entries end up naming sprite-000.png.
    std::vector<std::string> files(sprites.size());
    for (size_t i = 0; i < out.entries.size(); ++i) {
        ManifestEntry &e = out.entries[i];
        const sprbank::SpriteDesc &s = sprites[out.imageOf[i]];
        std::string &file = files[out.imageOf[i]];
        if (file.empty()) file = e.image;
        e.image = file;
        e.hotX = s.hotX;
        e.hotY = s.hotY;
        // Stored positions are set only when the bank has them; otherwise the entries' optional
        // fields stay empty.
        if (info.storedPositions) {
            e.storedX = s.storedX;
            e.storedY = s.storedY;
        }
    }
    return out;
}

// Joins each entry with its image index and copies the head's settings into the sheet. imageOf
// needs at least as many elements as entries, and its values must be indices into images, which
// the sheet takes over.
sprbank::SheetDesc sheetOf(const ManifestHead &head, const std::vector<ManifestEntry> &entries,
                           std::vector<sprbank::Image> images, const std::vector<size_t> &imageOf) {
    sprbank::SheetDesc sheet;
    sheet.options = head.options;
    sheet.storedPositions = head.storedPositions;
    sheet.spw = head.spw;
    sheet.paletteColours = head.paletteColours;
    sheet.paletteConverted = head.paletteConverted;
    sheet.images = std::move(images);
    for (size_t i = 0; i < entries.size(); ++i) {
        const ManifestEntry &e = entries[i];
        sprbank::SheetSprite s;
        s.image = imageOf[i];
        s.hotX = e.hotX;
        s.hotY = e.hotY;
        // An entry without a stored position gets 0, as the sheet's field isn't optional here.
        s.storedX = e.storedX.value_or(0);
        s.storedY = e.storedY.value_or(0);
        s.slot = e.slot;
        s.group = e.group;
        s.member = e.member;
        sheet.sprites.push_back(s);
    }
    return sheet;
}

}  // namespace tool
