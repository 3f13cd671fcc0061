// sprbank extract: every sprite back to an RGBA PNG, with a manifest that
// builds them into a bank again, streamed entry by entry.
#include "commands.h"
#include "errors.h"
#include "files.h"
#include "manifest.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <unordered_map>

namespace tool {

int runExtract(const std::string &path, const std::string &dir, const std::string &target, uint64_t maxPixels) {
    const LoadedBank bank = loadBank(path);
    const sprbank::BankReader &reader = bank.reader;
    const sprbank::BankInfo &info = reader.info();
    const sprbank::Target t = target.empty() ? naturalTarget(info) : parseTarget(target);
    const sprbank::EncodeOptions options = reader.options(t);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw InputError(dir + ": cannot create (" + ec.message() + ")");

    // One sprite at a time, each record once: slots or members naming a
    // record already written name its file.
    ManifestWriter manifest((std::filesystem::path(dir) / "manifest.json").string(), options, info.storedPositions,
                            info.spw);
    std::unordered_map<size_t, ManifestEntry> written;  // by where the record lies: its file, hot spot, position
    size_t entries = 0;
    const auto save = [&](size_t at, const std::function<std::optional<sprbank::SpriteDesc>()> &read,
                          const std::string &named, const char *fileName, ManifestEntry e) {
        const auto [it, fresh] = written.try_emplace(at);
        ManifestEntry &done = it->second;
        if (fresh) {
            const std::optional<sprbank::SpriteDesc> s = read();
            checkPixels(path + ": " + named, s->width, s->height, maxPixels);
            writePng((std::filesystem::path(dir) / fileName).string(),
                     sprbank::decodeSprite(*s, options, reader.palette(), info.paletteConverted));
            done.image = fileName;
            done.hotX = s->hotX;
            done.hotY = s->hotY;
            if (info.storedPositions) {
                done.storedX = s->storedX;
                done.storedY = s->storedY;
            }
        }
        e.image = done.image;
        e.hotX = done.hotX;
        e.hotY = done.hotY;
        e.storedX = done.storedX;
        e.storedY = done.storedY;
        manifest.add(e);
        ++entries;
    };
    try {
        for (uint32_t i = 0; i < info.count; ++i) {
            char name[64];
            if (!info.spw) {
                const auto at = reader.spriteOffset(i);
                if (!at) continue;
                std::snprintf(name, sizeof name, "sprite-%03u.png", i);
                save(*at, [&] { return reader.sprite(i); }, "sprite " + std::to_string(i), name,
                     {{}, 0, 0, {}, {}, i, {}, {}});
                continue;
            }
            for (uint32_t m = 0, n = reader.groupSize(i); m < n; ++m) {
                const auto at = reader.memberOffset(i, m);
                if (!at) continue;
                std::snprintf(name, sizeof name, "group-%03u-member-%03u.png", i, m);
                save(*at, [&] { return reader.member(i, m); },
                     "group " + std::to_string(i) + ", member " + std::to_string(m), name,
                     {{}, 0, 0, {}, {}, {}, i, m});
            }
        }
    } catch (const sprbank::BankError &e) {
        throw InputError(path + ": " + e.what());
    }
    manifest.finish();
    std::printf("%s: %zu sprites extracted to %s (colours read for %s)\n", path.c_str(), entries, dir.c_str(),
                targetName(t).c_str());
    return 0;
}

}  // namespace tool
