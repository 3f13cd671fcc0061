// Fuzz target: the manifest reader on arbitrary text, with small images for
// whatever files it names (a name with "missing" in it cannot be read). A
// manifest it accepts is built into a bank, which must pass the check.
// Sprites come to at most 2^14 pixels, so that each input is quick.
#include <sprbank.h>
#include <sprbank/files/manifest.h>
#include <sprbank/sheet.h>
#include <sprbank/validate.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

constexpr uint64_t kMaxPixels = uint64_t{1} << 14;

// An image whose size and pixels follow from its name: 1 to 64 pixels each
// way, every run kind the encoder may choose.
sprbank::Image imageNamed(const std::string &file) {
    if (file.find("missing") != std::string::npos) throw sprbank::FileError(file + ": cannot open");
    uint32_t h = 2166136261u;
    for (const char c : file) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    sprbank::Image image(1 + h % 64, 1 + (h >> 8) % 64);
    for (size_t i = 0; i < image.rgba.size(); ++i) {
        h = h * 1103515245u + 12345u;
        image.rgba[i] = static_cast<uint8_t>(h >> 24);
    }
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    sprbank::Manifest m;
    try {
        m = sprbank::parseManifest(std::string(reinterpret_cast<const char *>(data), size), "fuzz.json", imageNamed,
                                   kMaxPixels);
        m.sheet.options = m.options.resolve();
    } catch (const sprbank::FileError &) {
        return 0;
    } catch (const sprbank::OptionError &) {
        return 0;
    }
    sprbank::BankDesc desc;
    try {
        desc = sprbank::sheetBank(m.sheet);
    } catch (const std::invalid_argument &) {
        return 0;  // two sprites in one place, stored positions in an SPW bank
    }
    const std::vector<uint8_t> bank = sprbank::buildBank(desc);
    std::vector<uint32_t> counts;
    for (const auto &group : desc.groups) counts.push_back(static_cast<uint32_t>(group.size()));
    const SprCheck report = sprbank::validateSpwBank(bank, counts);
    if (report.code != SPR_CHECK_OK) {
        std::fprintf(stderr, "a bank built from an accepted manifest fails the check: %s\n", report.message);
        std::abort();
    }
    return 0;
}
