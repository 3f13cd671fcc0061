// sprbank build: PNG files or a manifest to a bank file.
#include "commands.h"
#include "errors.h"
#include "files.h"
#include "manifest.h"
#include "parallel.h"

#include <cstdio>

namespace tool {

// Gathers sprites, images and options into one sheet, from a manifest or from a list of PNG files,
// and encodes it to a bank that is then written. makeBank is the step other commands share: it
// reports an invalid argument from sheetBank as an input error, while whatever buildBank throws
// passes through unchanged.
std::vector<uint8_t> makeBank(const sprbank::SheetDesc &sheet, unsigned jobs) {
    sprbank::BankDesc desc;
    try {
        desc = sprbank::sheetBank(sheet, parallelForEach(jobs));
    } catch (const std::invalid_argument &e) {
        throw InputError(e.what());
    }
    return sprbank::buildBank(desc);
}

int runBuild(const BuildArgs &args) {
    // The two tests are equal both when neither source is given and when both are, so one
    // comparison refuses either case.
    if (args.images.empty() == args.manifest.empty())
        throw UsageError("give either image files or --manifest, not both and not neither");

    sprbank::SheetDesc sheet;
    PartialOptions options = args.options;
    if (!args.manifest.empty()) {
        if (!args.hot.empty()) throw UsageError("--hot is for image files; a manifest gives each sprite's hot spot");
        Manifest m = readManifest(args.manifest, args.maxPixels);
        sheet = std::move(m.sheet);
        // Options from the command line win over those of the manifest. Stored positions are
        // joined with "or" instead, so the command line can switch them on but not off.
        options = m.options.overriddenBy(args.options);
        sheet.storedPositions = sheet.storedPositions || args.storedPositions;
    } else {
        const bool centre = args.hot == "center";
        std::vector<int32_t> hot{0, 0};
        if (!args.hot.empty() && !centre) {
            try {
                hot = parseNumbers(args.hot, 2, "--hot");
            } catch (const UsageError &) {
                throw UsageError("--hot '" + args.hot + "': expected X,Y (two integers) or center");
            }
        }
        // The limit holds for the images together as well as for each one, and it is tested after
        // each file so that reading stops at the first one to pass it.
        uint64_t pixels = 0;
        for (const std::string &file : args.images) {
            sprbank::SheetSprite s;
            // Taken before the push, so it is the index the image is about to get.
            s.image = sheet.images.size();
            sheet.images.push_back(readPng(file, args.maxPixels));
            const sprbank::Image &img = sheet.images.back();
            pixels += uint64_t{img.width} * img.height;
            if (pixels > args.maxPixels)
                throw InputError(file + ": the images up to here come to " + pixelsAbove(pixels, args.maxPixels));
            // Halves round down: an image of 33x20 gets its centre at 16,10.
            s.hotX = static_cast<int16_t>(centre ? static_cast<int32_t>(img.width / 2) : hot[0]);
            s.hotY = static_cast<int16_t>(centre ? static_cast<int32_t>(img.height / 2) : hot[1]);
            sheet.sprites.push_back(s);
        }
        sheet.storedPositions = args.storedPositions;
    }
    sheet.options = options.resolve();
    const std::vector<uint8_t> bank = makeBank(sheet, args.jobs);
    writeFile(args.output, bank);
    std::printf("%s: %s, %s (%s, palette %s, %s lines, for %s)\n", args.output.c_str(),
                plural(sheet.sprites.size(), "sprite").c_str(), plural(bank.size(), "byte").c_str(),
                formatName(sheet.options.format).c_str(), paletteName(sheet.options.palette).c_str(),
                encodingName(sheet.options.encoding).c_str(), targetName(sheet.options.target).c_str());
    return 0;
}

}  // namespace tool
