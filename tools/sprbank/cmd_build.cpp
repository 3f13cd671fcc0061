// sprbank build: PNG files or a manifest to a bank file.
#include "commands.h"
#include "errors.h"
#include "files.h"
#include "manifest.h"
#include "parallel.h"

#include <cstdio>

namespace tool {

int runBuild(const BuildArgs &args) {
    if (args.images.empty() == args.manifest.empty())
        throw UsageError("give either image files or --manifest, not both and not neither");

    sprbank::SheetDesc sheet;
    PartialOptions options = args.options;
    if (!args.manifest.empty()) {
        if (!args.hot.empty()) throw UsageError("--hot is for image files; a manifest gives each sprite's hot spot");
        Manifest m = readManifest(args.manifest, args.maxPixels);
        sheet = std::move(m.sheet);
        options = m.options.overriddenBy(args.options);
        sheet.storedPositions = sheet.storedPositions || args.storedPositions;
    } else {
        const bool centre = args.hot == "center";
        const std::vector<int32_t> hot =
            args.hot.empty() || centre ? std::vector<int32_t>{0, 0} : parseNumbers(args.hot, 2, "--hot");
        uint64_t pixels = 0;
        for (const std::string &file : args.images) {
            sprbank::SheetSprite s;
            s.image = sheet.images.size();
            sheet.images.push_back(readPng(file, args.maxPixels));
            const sprbank::Image &img = sheet.images.back();
            pixels += uint64_t{img.width} * img.height;
            if (pixels > args.maxPixels)
                throw InputError(file + ": the images up to here come to " + pixelsAbove(pixels, args.maxPixels));
            s.hotX = static_cast<int16_t>(centre ? static_cast<int32_t>(img.width / 2) : hot[0]);
            s.hotY = static_cast<int16_t>(centre ? static_cast<int32_t>(img.height / 2) : hot[1]);
            sheet.sprites.push_back(s);
        }
        sheet.storedPositions = args.storedPositions;
    }
    sheet.options = options.resolve();
    sprbank::BankDesc desc;
    try {
        desc = sprbank::sheetBank(sheet, parallelForEach(args.jobs));
    } catch (const std::invalid_argument &e) {
        throw InputError(e.what());
    }
    const std::vector<uint8_t> bank = sprbank::buildBank(desc);
    writeFile(args.output, bank);
    std::printf("%s: %zu sprites, %zu bytes (%s, palette %s, %s lines, for %s)\n", args.output.c_str(),
                sheet.sprites.size(), bank.size(), formatName(sheet.options.format).c_str(),
                paletteName(sheet.options.palette).c_str(), encodingName(sheet.options.encoding).c_str(),
                targetName(sheet.options.target).c_str());
    return 0;
}

}  // namespace tool
