// sprbank extract: every sprite back to an RGBA PNG, with a manifest that
// builds them into a bank again.
#include "commands.h"
#include "errors.h"
#include "files.h"
#include "manifest.h"

#include <cstdio>
#include <filesystem>

namespace tool {

int runExtract(const std::string &path, const std::string &dir, const std::string &target) {
    const LoadedBank bank = loadBank(path);
    const sprbank::BankReader &reader = bank.reader;
    const sprbank::BankInfo &info = reader.info();
    const sprbank::Target t = target.empty() ? naturalTarget(info) : parseTarget(target);
    const sprbank::EncodeOptions options = reader.options(t);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw InputError(dir + ": cannot create (" + ec.message() + ")");

    std::vector<ManifestEntry> entries;
    const auto save = [&](const sprbank::SpriteDesc &s, ManifestEntry e) {
        writePng((std::filesystem::path(dir) / e.image).string(),
                 sprbank::decodeSprite(s, options, reader.palette(), info.paletteConverted));
        e.hotX = s.hotX;
        e.hotY = s.hotY;
        if (info.storedPositions) {
            e.storedX = s.storedX;
            e.storedY = s.storedY;
        }
        entries.push_back(std::move(e));
    };
    try {
        for (uint32_t i = 0; i < info.count; ++i) {
            char name[64];
            if (!info.spw) {
                const auto s = reader.sprite(i);
                if (!s) continue;
                std::snprintf(name, sizeof name, "sprite-%03u.png", i);
                save(*s, {name, 0, 0, {}, {}, i, {}, {}});
                continue;
            }
            const auto members = reader.group(i);
            for (uint32_t m = 0; m < members.size(); ++m) {
                if (!members[m]) continue;
                std::snprintf(name, sizeof name, "group-%03u-member-%03u.png", i, m);
                save(*members[m], {name, 0, 0, {}, {}, {}, i, m});
            }
        }
    } catch (const sprbank::BankError &e) {
        throw InputError(path + ": " + e.what());
    }
    writeManifest((std::filesystem::path(dir) / "manifest.json").string(), options, info.storedPositions, info.spw,
                  entries);
    std::printf("%s: %zu sprites extracted to %s (colours read for %s)\n", path.c_str(), entries.size(), dir.c_str(),
                targetName(t).c_str());
    return 0;
}

}  // namespace tool
