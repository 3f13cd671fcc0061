// Turns sprite descriptions (lines of runs) into bank bytes: flags word,
// palette area, slot index, records with their line tables and line data.
#include "sprbank/bank_writer.h"

#include "bank/bank_view.h"
#include "bank/line_grammar.h"

#include <sprbank.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>

namespace sprbank {
namespace {

// Bits whose presence changes how a reader walks the bank; extra flags may
// repeat them but never add one the description does not imply.
constexpr uint32_t kLayoutBits = SPR_FLAG_SPW | SPR_FLAG_ALPHA_RUNS | SPR_FLAG_RLE | SPR_FLAG_INDEXED |
                                 SPR_FLAG_COLOR16 | SPR_FLAG_COLOR32 | SPR_FLAG_HALVING_SHADE | SPR_FLAG_STORED_POS;

constexpr uint8_t kMaxLevel = 31;

[[noreturn]] void fail(const std::string &what) { throw std::invalid_argument("sprbank bank writer: " + what); }

// ---- Output helpers -----------------------------------------------------

using Bytes = std::vector<uint8_t>;

void put8(Bytes &out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
void put16(Bytes &out, uint32_t v) {
    put8(out, v);
    put8(out, v >> 8);
}
void put32(Bytes &out, uint32_t v) {
    put16(out, v);
    put16(out, v >> 16);
}
void patch32(Bytes &out, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void append(Bytes &out, const Bytes &more) { out.insert(out.end(), more.begin(), more.end()); }

uint32_t offset32(size_t v) {
    if (v > std::numeric_limits<uint32_t>::max()) fail("bank larger than 32-bit offsets can address");
    return static_cast<uint32_t>(v);
}

// ---- Lines and records ----------------------------------------------------

struct LineFormat {
    LineEncoding encoding;
    size_t pixelSize;  // bytes per index or colour
    uint32_t maxPixel;
    bool twoStreams;   // colour banks keep control bytes apart from colours
};

LineFormat lineFormatOf(const BankDesc &desc) {
    if (desc.format == PixelFormat::Index8) return {desc.encoding, 1, 0xFF, false};
    if (desc.format == PixelFormat::Color16) return {desc.encoding, 2, 0xFFFF, true};
    return {desc.encoding, 4, 0xFFFFFFFF, true};
}

const char *kindName(RunKind kind) {
    switch (kind) {
    case RunKind::Skip: return "skip";
    case RunKind::Copy: return "copy";
    case RunKind::Blend: return "blend";
    case RunKind::Shade: return "shade";
    }
    return "?";
}

// Where a fault lies, spelled out only when there is one.
struct Place {
    const std::string &sprite;
    size_t line;
    std::string str() const { return sprite + ", line " + std::to_string(line); }
};

void checkRun(const Run &run, const LineFormat &fmt, const Place &place) {
    const auto bad = [&](const std::string &what) { fail(place.str() + ", " + kindName(run.kind) + " run: " + what); };
    if (!hasFourKinds(fmt.encoding) && (run.kind == RunKind::Blend || run.kind == RunKind::Shade))
        bad("this line encoding has only skip and copy runs");
    const bool hasPixels = run.kind == RunKind::Copy || run.kind == RunKind::Blend;
    const size_t wantPixels = hasPixels ? run.length : 0;
    const size_t wantAlphas = run.kind == RunKind::Blend ? run.length : 0;
    if (run.pixels.size() != wantPixels || run.alphas.size() != wantAlphas)
        bad("length " + std::to_string(run.length) + " with " + std::to_string(run.pixels.size()) +
             " pixels and " + std::to_string(run.alphas.size()) + " alphas (expected " + std::to_string(wantPixels) +
             " and " + std::to_string(wantAlphas) + ")");
    for (uint32_t p : run.pixels)
        if (p > fmt.maxPixel) bad("pixel value " + std::to_string(p) + " out of range for the pixel format");
    for (uint8_t a : run.alphas)
        if (a > kMaxLevel) bad("alpha " + std::to_string(a) + " above 31");
    if (run.kind == RunKind::Shade && run.level > kMaxLevel) bad("level " + std::to_string(run.level) + " above 31");
}

// A line's bytes: for one-stream lines everything lies in `main`; for
// two-stream lines `main` is the pixel stream and `control` the control stream.
struct EncodedLine {
    Bytes main;
    Bytes control;
};

EncodedLine encodeLine(const Line &line, uint16_t width, const LineFormat &fmt, const Place &place) {
    const CodeTable &codes = codesOf(fmt.encoding);
    uint64_t covered = 0;
    for (const Run &run : line) {
        checkRun(run, fmt, place);
        covered += run.length;
    }
    if (covered > width) fail(place.str() + ": runs cover " + std::to_string(covered) + " pixels of a sprite " +
                              std::to_string(width) + " wide");

    // Runs past the last drawing run would end the line with a skip, which the
    // codes cannot express; pixels right of the last run stay untouched anyway.
    size_t end = line.size();
    while (end > 0 && (line[end - 1].kind == RunKind::Skip || line[end - 1].length == 0)) --end;

    EncodedLine out;
    Bytes &ctl = fmt.twoStreams ? out.control : out.main;
    Bytes &pix = out.main;
    uint32_t context = kLineStart;
    for (size_t r = 0; r < end; ++r) {
        const Run &run = line[r];
        // A run longer than one control byte holds becomes several runs of the
        // same kind; after the first piece the context is the kind itself.
        for (uint32_t done = 0; done < run.length;) {
            const ControlCode code = codes[context][symbolOf(run.kind)];
            const uint32_t n = std::min(run.length - done, code.longestRun());
            put8(ctl, code.byteFor(n));
            if (run.kind == RunKind::Shade && hasLevelBytes(fmt.encoding)) put8(ctl, run.level);
            for (uint32_t i = done; i < done + n; ++i) {
                // One stream: (alpha, index) pairs; two streams: alphas in the
                // control stream, colours in the pixel stream.
                if (run.kind == RunKind::Blend) put8(ctl, run.alphas[i]);
                if (run.kind == RunKind::Copy || run.kind == RunKind::Blend)
                    for (size_t b = 0; b < fmt.pixelSize; ++b) put8(pix, run.pixels[i] >> (8 * b));
            }
            done += n;
            context = contextAfter(run.kind);
        }
    }
    put8(ctl, codes[context][kEndOfLine].prefix);
    return out;
}

Bytes encodeRecord(const SpriteDesc &sprite, const LineFormat &fmt, const std::string &where) {
    if (sprite.width == 0 || sprite.height == 0)
        fail(where + ": width " + std::to_string(sprite.width) + " and height " + std::to_string(sprite.height) +
             " must both be at least 1");
    if (sprite.lines.size() != sprite.height)
        fail(where + ": " + std::to_string(sprite.lines.size()) + " lines for height " + std::to_string(sprite.height));

    std::vector<EncodedLine> lines;
    lines.reserve(sprite.height);
    for (size_t y = 0; y < sprite.height; ++y)
        lines.push_back(encodeLine(sprite.lines[y], sprite.width, fmt, Place{where, y}));

    Bytes rec;
    put16(rec, sprite.width);
    put16(rec, sprite.height);
    put16(rec, static_cast<uint16_t>(sprite.hotX));
    put16(rec, static_cast<uint16_t>(sprite.hotY));
    const size_t tableAt = rec.size();
    rec.resize(tableAt + 4 * size_t{sprite.height});
    const size_t dataBase = rec.size();

    // Line sequence first; for two streams the control streams follow the
    // last line, so each line's controlOffset is patched once that is known.
    std::vector<size_t> lineStarts;
    for (size_t y = 0; y < lines.size(); ++y) {
        lineStarts.push_back(rec.size());
        patch32(rec, tableAt + 4 * y, offset32(rec.size() - dataBase));
        if (fmt.twoStreams) put32(rec, 0);
        append(rec, lines[y].main);
    }
    if (fmt.twoStreams)
        for (size_t y = 0; y < lines.size(); ++y) {
            patch32(rec, lineStarts[y], offset32(rec.size() - lineStarts[y]));
            append(rec, lines[y].control);
        }
    return rec;
}

}  // namespace

uint32_t bankFlags(const BankDesc &desc) {
    uint32_t flags = 0;
    switch (desc.format) {
    case PixelFormat::Index8:
        if (desc.palette == PaletteKind::None) fail("palette-indexed pixels need a palette");
        flags = SPR_FLAG_INDEXED | (desc.palette == PaletteKind::TwoByte ? SPR_FLAG_PALETTE16 : SPR_FLAG_PALETTE32);
        break;
    case PixelFormat::Color16:
    case PixelFormat::Color32:
        if (desc.palette != PaletteKind::None) fail("colour pixels take no palette");
        flags = desc.format == PixelFormat::Color16 ? SPR_FLAG_COLOR16 : SPR_FLAG_COLOR32;
        break;
    }
    switch (desc.encoding) {
    case LineEncoding::Simple: flags |= SPR_FLAG_RLE; break;
    case LineEncoding::Alpha: flags |= SPR_FLAG_RLE | SPR_FLAG_ALPHA_RUNS; break;
    case LineEncoding::Halving: flags |= SPR_FLAG_RLE | SPR_FLAG_ALPHA_RUNS | SPR_FLAG_HALVING_SHADE; break;
    }
    if (desc.storedPositions) {
        if (desc.spw) fail("records of a two-level (SPW) bank carry no stored positions");
        flags |= SPR_FLAG_STORED_POS;
    }
    if (desc.spw) flags |= SPR_FLAG_SPW;
    if ((desc.extraFlags & kLayoutBits & ~flags) != 0 ||
        paletteBytesOf(flags | desc.extraFlags) != paletteBytesOf(flags))
        fail("extra flags would change how the bank is read");
    return flags | desc.extraFlags;
}

std::vector<uint8_t> buildBank(const BankDesc &desc) {
    const uint32_t flags = bankFlags(desc);
    const LineFormat fmt = lineFormatOf(desc);
    const size_t paletteSize = paletteBytesOf(flags);
    if (desc.paletteBytes.size() != paletteSize)
        fail(std::to_string(desc.paletteBytes.size()) + " palette bytes where the palette kind takes " +
             std::to_string(paletteSize));
    if (desc.spw ? !desc.sprites.empty() : !desc.groups.empty())
        fail(desc.spw ? "a two-level (SPW) bank takes groups, not sprites"
                      : "groups need a two-level (SPW) bank");

    const size_t count = desc.spw ? desc.groups.size() : desc.sprites.size();
    Bytes bank;
    put32(bank, flags);
    append(bank, desc.paletteBytes);
    put32(bank, offset32(count));
    const size_t slotsAt = bank.size();
    bank.resize(slotsAt + 4 * count);  // empty slots stay 0

    if (!desc.spw) {
        for (size_t s = 0; s < count; ++s) {
            const std::optional<SpriteDesc> &sprite = desc.sprites[s];
            if (!sprite) continue;
            patch32(bank, slotsAt + 4 * s, offset32(bank.size() - slotsAt));
            if (desc.storedPositions) {
                put16(bank, sprite->storedX);
                put16(bank, sprite->storedY);
            }
            append(bank, encodeRecord(*sprite, fmt, "sprite " + std::to_string(s)));
        }
        return bank;
    }

    // Each group: its table, then its members' records. Readers never test a
    // first-level slot for 0, so an empty group still gets a table, of empty
    // entries: looking up its member 0 then finds "no sprite" instead of
    // reading the next group's table or a record as its entries. A table has
    // at least two entries, since the queries (which do not tell SPW banks
    // apart) read a group table as a record header of 8 bytes.
    for (size_t g = 0; g < count; ++g) {
        const auto &members = desc.groups[g];
        patch32(bank, slotsAt + 4 * g, offset32(bank.size() - slotsAt));
        const size_t tableAt = bank.size();
        bank.resize(tableAt + 4 * std::max<size_t>(members.size(), 2));
        for (size_t m = 0; m < members.size(); ++m) {
            if (!members[m]) continue;
            patch32(bank, tableAt + 4 * m, offset32(bank.size() - tableAt));
            append(bank, encodeRecord(*members[m], fmt, "group " + std::to_string(g) + " member " + std::to_string(m)));
        }
    }
    return bank;
}

}  // namespace sprbank
