// sprbank extract: every sprite back to an RGBA PNG, with a manifest that
// builds them into the same bank again.
#include "commands.h"
#include "errors.h"
#include "files.h"
#include "manifest.h"
#include "readback.h"

#include <cstdio>
#include <filesystem>

namespace tool {
namespace {

namespace fs = std::filesystem;

// The folder itself may be made, not a chain of folders leading to it.
void makeFolder(const std::string &dir) {
    const fs::path path(dir);
    std::error_code ec;
    if (fs::is_directory(path, ec)) return;
    if (fs::exists(path, ec)) throw InputError(dir + ": exists and is not a folder");
    const fs::path parent = path.parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec))
        throw InputError(dir + ": cannot create it, its parent folder " + parent.string() +
                         " does not exist (extract makes only the last folder)");
    if (!fs::create_directory(path, ec) && ec) throw InputError(dir + ": cannot create (" + ec.message() + ")");
}

size_t bytesApart(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
    size_t n = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i];
    return n;
}

}  // namespace

int runExtract(const std::string &path, const std::string &dir, const std::string &target, uint64_t maxPixels) {
    const LoadedBank bank = loadBank(path);
    const sprbank::BankInfo &info = bank.reader.info();
    const sprbank::Target t = target.empty() ? naturalTarget(info) : parseTarget(target);
    ReadBack back = readBack(bank, path, t, maxPixels);

    makeFolder(dir);
    std::vector<bool> written(back.images.size());  // each record's image once, named by its first entry
    for (size_t i = 0; i < back.entries.size(); ++i) {
        if (written[back.imageOf[i]]) continue;
        written[back.imageOf[i]] = true;
        writePng((fs::path(dir) / back.entries[i].image).string(), back.images[back.imageOf[i]]);
    }

    // The manifest builds this bank again: checked by building it here. An
    // indexed bank whose palette is not just its colours in order keeps it.
    // A record named more than once cannot come back: a bank built from a
    // manifest gives every slot a record of its own.
    const std::string manifest = (fs::path(dir) / "manifest.json").string();
    if (back.shared()) {
        writeManifest(manifest, back.head, back.entries);
        std::printf("%s: %s (%s) extracted to %s (colours read for %s)\n", path.c_str(),
                    plural(back.entries.size(), "sprite").c_str(), plural(back.images.size(), "image").c_str(),
                    dir.c_str(), targetName(t).c_str());
        std::fprintf(stderr, "note: %s names some records from several slots or members; building %s gives each "
                             "its own, so not this bank\n", path.c_str(), manifest.c_str());
        return 0;
    }
    auto again = makeBank(sheetOf(back.head, back.entries, back.images, back.imageOf));
    if (again != bank.bytes && info.format == sprbank::PixelFormat::Index8) {
        back.head.paletteColours =
            sprbank::paletteColours(bank.reader.palette(), back.head.options, info.paletteConverted);
        again = makeBank(sheetOf(back.head, back.entries, back.images, back.imageOf));
    }
    writeManifest(manifest, back.head, back.entries);
    std::printf("%s: %s extracted to %s (colours read for %s)\n", path.c_str(),
                plural(back.entries.size(), "sprite").c_str(), dir.c_str(), targetName(t).c_str());
    if (again != bank.bytes)
        std::fprintf(stderr, "note: building %s gives a bank that differs from %s in %s%s\n", manifest.c_str(),
                     path.c_str(), plural(bytesApart(again, bank.bytes), "byte").c_str(),
                     target.empty() ? " (if the bank was made for another target, give --target)" : "");
    return 0;
}

}  // namespace tool
