// sprbank convert: the calls that change a bank, applied to a bank file, each
// followed by the check; and re-encoding a bank for another format, line
// encoding or target by reading it back and building it again.
#include "check_bank.h"
#include "commands.h"
#include "errors.h"
#include "files.h"
#include "manifest.h"
#include "names.h"
#include "readback.h"
#include "scene.h"

#include <sprbank.h>

#include <cmath>
#include <cstdio>
#include <map>

namespace tool {
namespace {

using sprbank::Target;

// Applies the requested changes to a bank in memory and writes the file only after the last one.
// runConvert fixes the order: re-encoding first, then the 16-bit colour conversion, the hot spots
// and the palette, each working on the bytes the step before left. Re-encoding reads the bank back
// to images, builds a new bank and measures how far its drawn pixels stray from those images.
// Every step ends in checked, which throws on a bank that fails, so a failed step leaves the
// output unwritten.
void checked(const std::vector<uint8_t> &bank, const std::string &what) {
    if (const auto problem = checkBank(bank))
        throw InputError("after " + what + " the bank fails the check: " + *problem);
    std::printf("%s; the bank passes the check\n", what.c_str());
}

// The encoder's bound on the error of a drawn pixel, in 8-bit steps: 8, plus
// one step of the target's coarsest channel.
double encoderBound(Target t) { return t == Target::Bgra32 ? 8 : 8 + 255.0 / 31; }

// Largest channel error of every sprite of `bank` drawn in its target's mode
// over black and over white, against the images it was encoded from.
double drawnError(const std::vector<uint8_t> &bank, const ReadBack &source, Target mode) {
    const sprbank::BankReader reader(bank);
    const std::vector<uint8_t> prepared = prepareBank(bank, mode);
    double worst = 0;
    for (size_t i = 0; i < source.entries.size(); ++i) {
        const ManifestEntry &e = source.entries[i];
        DrawCall call;
        // An entry names either a slot of a one-level bank or a group with a member, so without a
        // slot the group must be there.
        call.number = e.slot ? *e.slot : *e.group;
        std::optional<sprbank::SpriteDesc> sprite;
        if (e.slot) {
            sprite = reader.sprite(*e.slot);
        } else {
            call.member = e.member;
            sprite = reader.member(*e.group, *e.member);
        }
        const sprbank::Image &want = source.images[source.imageOf[i]];
        // Two backgrounds are needed to see every error: a black pixel of wrong opacity looks
        // right over black and shows only over white, and a white one the other way round.
        for (const uint8_t bg : {uint8_t{0}, uint8_t{255}}) {
            Background fill;
            fill.colour = {bg, bg, bg};
            const Tile t = drawTile(prepared, mode, call, *sprite, fill);
            for (uint32_t y = 0; y < want.height; ++y)
                for (uint32_t x = 0; x < want.width; ++x) {
                    const uint8_t *w = want.at(x, y);
                    // Anchor plus the box's corner is where the sprite's first pixel lands in the
                    // tile: an anchor of 20 and a left edge of -8 give column 12.
                    const uint8_t *d = t.image.at(static_cast<uint32_t>(t.anchorX + t.box.left) + x,
                                                  static_cast<uint32_t>(t.anchorY + t.box.top) + y);
                    // The expected value is the source blended by its own alpha: 200 at alpha 128
                    // gives about 100.4 over black and 227.4 over white.
                    const double a = w[3] / 255.0;
                    for (size_t k = 0; k < 3; ++k) worst = std::max(worst, std::fabs(a * w[k] + (1 - a) * bg - d[k]));
                }
        }
    }
    return worst;
}

// Re-encodes the bank read back for `from` with the options given over its
// own; encoding and shadow stay unless given, format, palette and target
// too when they go with what is given.
std::vector<uint8_t> reencode(const LoadedBank &bank, const ConvertArgs &args) {
    const sprbank::BankInfo &info = bank.reader.info();
    const Target from = args.fromTarget.empty() ? naturalTarget(info) : parseTarget(args.fromTarget);
    const ReadBack back = readBack(bank, args.bank, from);
    PartialOptions own;
    own.format = back.head.options.format;
    // A bank without a palette leaves this unset, so that None does not count as a choice when the
    // options given ask for indexed colours.
    if (back.head.options.palette != sprbank::PaletteKind::None) own.palette = back.head.options.palette;
    own.encoding = back.head.options.encoding;
    own.target = back.head.options.target;
    own.shadow = back.head.options.shadow;
    ManifestHead head = back.head;
    // The colours read back belong to the old palette and must not be carried into a bank whose
    // options may differ.
    head.paletteColours.clear();
    head.paletteConverted = false;
    try {
        // The first attempt keeps every setting of the old bank that is not overridden.
        head.options = own.overriddenBy(args.options).resolve();
    } catch (const sprbank::OptionError &) {
        // The old settings and the new ones do not go together, so format, palette and target are
        // now left to the given options and the defaults. If this attempt fails too, the error
        // goes to the caller.
        PartialOptions kept;
        kept.encoding = own.encoding;
        kept.shadow = own.shadow;
        head.options = kept.overriddenBy(args.options).resolve();
    }
    const std::vector<uint8_t> out = makeBank(sheetOf(head, back.entries, back.images, back.imageOf), args.jobs);
    const sprbank::EncodeOptions &o = head.options;
    std::printf("re-encoded from %s colours to %s, palette %s, %s lines, for %s\n", targetName(from).c_str(),
                formatName(o.format).c_str(), paletteName(o.palette).c_str(), encodingName(o.encoding).c_str(),
                targetName(o.target).c_str());
    // Drawn in the mode of the new target, which may differ from the one the colours were read
    // for.
    const double error = drawnError(out, back, o.target);
    char bound[160];
    if (o.encoding == sprbank::LineEncoding::Simple)
        std::snprintf(bound, sizeof bound, "simple lines keep no translucency: pixels are cut at half opacity");
    else
        std::snprintf(bound, sizeof bound, "the encoder keeps within %.1f, %.1f with a palette of more than 256 colours",
                      encoderBound(o.target), encoderBound(o.target) + 4);
    std::printf("largest channel error drawn over black and over white: %.1f of 255 (%s)\n", error, bound);
    checked(out, "the new bank built");
    return out;
}

void newHotSpots(std::vector<uint8_t> &bank, const LoadedBank &loaded, const ConvertArgs &args) {
    const sprbank::BankInfo &info = loaded.reader.info();
    if (info.spw) throw InputError(args.bank + ": an SPW bank: MOD_SPROFF changes the hot spots of one-level banks only");
    // Keyed by slot, so a slot named twice keeps the later value. The manifest is read after the
    // --hot options and therefore replaces them where both name a slot.
    std::map<uint32_t, std::pair<int32_t, int32_t>> hot;
    for (const std::string &h : args.hot) {
        const size_t eq = h.find('=');
        // Left empty when there is no equals sign; the next line throws before it is read.
        const auto at = eq == std::string::npos ? std::vector<int32_t>{} : parseNumbers(h.substr(eq + 1), 2, "--hot");
        if (eq == std::string::npos) throw UsageError("--hot '" + h + "': expected N=X,Y");
        const auto n = parseNumbers(h.substr(0, eq), 1, "--hot '" + h + "' slot");
        if (n[0] < 0) throw UsageError("--hot '" + h + "': slots are 0 or more");
        hot[static_cast<uint32_t>(n[0])] = {at[0], at[1]};
    }
    if (!args.hotFrom.empty()) {
        // Slots as a manifest places its sprites: given, or the one after
        // the previous sprite's.
        const Manifest m = readManifest(args.hotFrom);
        uint32_t next = 0;
        for (const sprbank::SheetSprite &s : m.sheet.sprites) {
            // Sprites with no slot, slot 5 and no slot land in 0, 5 and 6.
            const uint32_t slot = s.slot.value_or(next);
            hot[slot] = {s.hotX, s.hotY};
            next = slot + 1;
        }
    }
    // A missing sprite may stop this loop after some slots have been changed, but only in memory:
    // the exception keeps the bank from being written.
    for (const auto &[slot, xy] : hot) {
        if (slot >= info.count || !loaded.reader.sprite(slot))
            throw InputError(args.bank + ": no sprite in slot " + std::to_string(slot) + " to give a hot spot");
        MOD_SPROFF(bank.data(), xy.first, xy.second, slot);
    }
    checked(bank, "MOD_SPROFF: " + plural(hot.size(), "hot spot") + " set");
}

}  // namespace

int runConvert(const ConvertArgs &args) {
    // Any one of the encoding options is enough to have the whole bank rebuilt.
    const bool reencoding = args.options.format || args.options.palette || args.options.encoding ||
                            args.options.target || args.options.shadow;
    if (!reencoding && !args.to565 && args.paletteFor.empty() && args.hot.empty() && args.hotFrom.empty())
        throw UsageError("nothing to do: give --to-565, --palette-for, --hot, --hot-from or options to re-encode with");
    if (!args.fromTarget.empty() && !reencoding) throw UsageError("--from-target is for re-encoding");
    const bool convertPalette = !args.paletteFor.empty();
    // Without --palette-for the 565 value is only a filler that passes the test below; it is not
    // used later.
    const Target display = convertPalette ? parseTarget(args.paletteFor) : Target::Rgb565;
    if (display == Target::Bgra32) throw UsageError("--palette-for converts palettes for 16-bit displays: 565 or 555");

    const LoadedBank loaded = loadBank(args.bank);
    std::vector<uint8_t> bank = reencoding ? reencode(loaded, args) : loaded.bytes;
    // Described from the bytes after any re-encoding, so the tests below judge the new format and
    // palette and not those of the input file.
    const LoadedBank current{bank, sprbank::BankReader(bank)};
    const sprbank::BankInfo &info = current.reader.info();

    if (args.to565) {
        if (info.format != sprbank::PixelFormat::Color16 || info.spw)
            throw InputError(args.bank + ": CONV_SPR32_64 converts one-level banks of 16-bit colours");
        CONV_SPR32_64(bank.data());
        checked(bank, "CONV_SPR32_64: 5-5-5 colours turned into 5-6-5");
    }
    if (!args.hot.empty() || !args.hotFrom.empty()) newHotSpots(bank, current, args);
    if (convertPalette) {
        // The conversion calls receive only the bank, so the display they convert for has to be
        // set beforehand.
        useMode(display);
        // The number in a call's name is not the size of the palette entries: 4-byte palettes go
        // to SPR_CONVPAL16 and 2-byte ones to SPR_CONVPAL32.
        if (info.palette == sprbank::PaletteKind::FourByte) {
            if (info.paletteConverted) throw InputError(args.bank + ": the 4-byte palette is converted already");
            SPR_CONVPAL16(bank.data());
            checked(bank, "SPR_CONVPAL16: the 4-byte palette converted for " + targetName(display));
        } else if (info.palette == sprbank::PaletteKind::TwoByte) {
            SPR_CONVPAL32(bank.data());
            checked(bank, "SPR_CONVPAL32: the 2-byte palette converted from 5-5-5 to " + targetName(display));
        } else {
            throw InputError(args.bank + ": a bank of colours has no palette to convert");
        }
    }
    writeFile(args.output, bank);
    std::printf("%s: %s written\n", args.output.c_str(), plural(bank.size(), "byte").c_str());
    return 0;
}

}  // namespace tool
