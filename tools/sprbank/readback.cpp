// Reading a bank back: sprites decoded so that encoding them again with the
// same options gives the same runs, and the options found in the bank.
#include "readback.h"

#include "errors.h"
#include "progress.h"

#include <cstdio>

namespace tool {
namespace {

bool hasShadeRuns(const sprbank::SpriteDesc &s) {
    for (const sprbank::Line &line : s.lines)
        for (const sprbank::Run &r : line)
            if (r.kind == sprbank::RunKind::Shade) return true;
    return false;
}

}  // namespace

ReadBack readBack(const LoadedBank &bank, const std::string &path, sprbank::Target t) {
    const sprbank::BankReader &reader = bank.reader;
    const sprbank::BankInfo &info = reader.info();
    std::vector<sprbank::SpriteDesc> sprites;
    ReadBack out;
    try {
        for (uint32_t i = 0; i < info.count; ++i) {
            char name[64];
            if (!info.spw) {
                auto s = reader.sprite(i);
                if (!s) continue;
                std::snprintf(name, sizeof name, "sprite-%03u.png", i);
                sprites.push_back(std::move(*s));
                out.entries.push_back({name, 0, 0, {}, {}, i, {}, {}});
                continue;
            }
            auto members = reader.group(i);
            for (uint32_t m = 0; m < members.size(); ++m) {
                if (!members[m]) continue;
                std::snprintf(name, sizeof name, "group-%03u-member-%03u.png", i, m);
                sprites.push_back(std::move(*members[m]));
                out.entries.push_back({name, 0, 0, {}, {}, {}, i, m});
            }
        }
    } catch (const sprbank::BankError &e) {
        throw InputError(path + ": " + e.what());
    }

    // Every option that decides how the images are encoded: shade runs come
    // only from translucent black under `shadow`.
    ManifestHead &head = out.head;
    head.options = reader.options(t);
    for (const sprbank::SpriteDesc &s : sprites) head.options.shadow = head.options.shadow || hasShadeRuns(s);
    head.storedPositions = info.storedPositions;
    head.spw = info.spw;
    head.paletteConverted = info.paletteConverted;

    Progress bar("reading sprites", sprites.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
        const sprbank::SpriteDesc &s = sprites[i];
        out.images.push_back(sprbank::decodeSprite(s, head.options, reader.palette(), info.paletteConverted));
        ManifestEntry &e = out.entries[i];
        e.hotX = s.hotX;
        e.hotY = s.hotY;
        if (info.storedPositions) {
            e.storedX = s.storedX;
            e.storedY = s.storedY;
        }
        bar.step();
    }
    return out;
}

sprbank::SheetDesc sheetOf(const ManifestHead &head, const std::vector<ManifestEntry> &entries,
                           std::vector<sprbank::Image> images) {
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
        s.image = i;
        s.hotX = e.hotX;
        s.hotY = e.hotY;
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
