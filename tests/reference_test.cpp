// Sanity of the reference model against worked values and closed forms, with
// tiny banks built by hand, and of the guard-fenced test surfaces.
#include "support/reference.h"
#include "support/family_calls.h"
#include "support/seeded_random.h"
#include "support/test_surface.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using ref::Encoding;
using ref::PixelFormat;
using ref::RunKind;

// ---- Hand-built banks ----------------------------------------------------------------

struct Run {
    // A default Run skips one pixel. The helpers below fill the lists that a kind uses, and n must
    // then equal their length, since encodeLine reads one entry per pixel.
    RunKind kind = RunKind::Skip;
    uint32_t n = 1;
    std::vector<uint32_t> values;  // copy and blend: index or colour per pixel
    std::vector<uint8_t> alphas;   // blend
    uint8_t level = 0;             // shade, lines with level bytes
};
using Line = std::vector<Run>;

// recordBytes writes height as given but sizes the line table by lines.size(), so a test must keep
// the two equal, as GetSprz does when it grows a sprite to 6 lines.
struct Sprite {
    uint16_t width = 1, height = 1;
    int16_t hotX = 0, hotY = 0;
    uint16_t storedX = 0, storedY = 0;
    std::vector<Line> lines;
};

// The control codes as data: after the run kind `after` (None: line start), a
// run of `kind` (None: end of line) has the low `bits` bits equal to prefix.
// Written out here on purpose, apart from the library's grammar table and the
// model's decoder rows, so that a fault in either shows.
struct Code {
    RunKind after, kind;
    // A longer prefix leaves fewer bits for the length: 1 bit leaves room for runs of 128, 2 bits
    // for 64, 3 bits for 32.
    uint8_t prefix, bits;
};
// Both names are RunKind::None: in the after column it stands for the start of a line, in the kind
// column for its end.
constexpr RunKind kStart = RunKind::None, kEnd = RunKind::None;
// No row ends a line after a skip, here or in the table below, so a line passed to encodeLine must
// not finish on one. That is why randomLine drops trailing skips.
constexpr Code kSimpleCodes[] = {
    {kStart, RunKind::Skip, 1, 1}, {kStart, RunKind::Copy, 2, 2},         {kStart, kEnd, 0, 2},
    {RunKind::Skip, RunKind::Skip, 0, 1}, {RunKind::Skip, RunKind::Copy, 1, 1},
    {RunKind::Copy, RunKind::Copy, 1, 1}, {RunKind::Copy, RunKind::Skip, 2, 2}, {RunKind::Copy, kEnd, 0, 2},
};
// The prefixes depend on the run before: copy is 4 in three bits at the start of a line, but 3 in
// two bits after a blend. Within one context no code is the low end of another, which lets a
// reader decide from the low bits.
constexpr Code kFourKindCodes[] = {
    {kStart, RunKind::Skip, 1, 1},           {kStart, RunKind::Blend, 2, 3},
    {kStart, RunKind::Shade, 6, 3},          {kStart, RunKind::Copy, 4, 3},
    {kStart, kEnd, 0, 3},                      {RunKind::Skip, RunKind::Blend, 1, 1},
    {RunKind::Skip, RunKind::Shade, 2, 2}, {RunKind::Skip, RunKind::Skip, 4, 3},
    {RunKind::Skip, RunKind::Copy, 0, 3},  {RunKind::Copy, RunKind::Blend, 1, 1},
    {RunKind::Copy, RunKind::Copy, 6, 3},  {RunKind::Copy, RunKind::Shade, 2, 3},
    {RunKind::Copy, RunKind::Skip, 4, 3},  {RunKind::Copy, kEnd, 0, 3},
    {RunKind::Blend, RunKind::Skip, 1, 2}, {RunKind::Blend, RunKind::Copy, 3, 2},
    {RunKind::Blend, kEnd, 2, 2},            {RunKind::Blend, RunKind::Blend, 4, 3},
    {RunKind::Blend, RunKind::Shade, 0, 3}, {RunKind::Shade, RunKind::Blend, 1, 2},
    {RunKind::Shade, RunKind::Skip, 3, 2}, {RunKind::Shade, kEnd, 2, 2},
    {RunKind::Shade, RunKind::Shade, 4, 3}, {RunKind::Shade, RunKind::Copy, 0, 3},
};

// Serves Simple lines from the first table and the other encodings from the second. A pair without
// a row fails the running test and yields a zero Code; encoding goes on, but its bytes then mean
// nothing.
Code codeFor(Encoding enc, RunKind after, RunKind kind) {
    if (enc == Encoding::Simple) {
        for (const Code &c : kSimpleCodes)
            if (c.after == after && c.kind == kind) return c;
    } else {
        for (const Code &c : kFourKindCodes)
            if (c.after == after && c.kind == kind) return c;
    }
    ADD_FAILURE() << "no code for this run";
    return {};
}

// Low byte first; bits above 16 are dropped, which put32 relies on when it passes the whole value
// for its low half.
void put16(std::vector<uint8_t> &out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t> &out, uint32_t v) {
    put16(out, v);
    put16(out, v >> 16);
}
// Overwrites 4 bytes in place, lowest first, and does not grow the vector: they must have been
// reserved before.
void set32(std::vector<uint8_t> &out, size_t at, uint32_t v) {
    for (unsigned k = 0; k < 4; ++k) out[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

// Indices first, as the alpha, lightening and collision calls read a bank.
PixelFormat formatOfFlags(uint32_t flags) {
    // The index flag decides before the colour flags, and without any of the three the result is
    // Index8 as well. So 0x00B0 gives Color16, 0x0130 gives Color32 and 0x0278 gives Index8.
    if ((flags & 0x40) != 0) return PixelFormat::Index8;
    return (flags & 0x100) != 0 ? PixelFormat::Color32 : (flags & 0x80) != 0 ? PixelFormat::Color16 : PixelFormat::Index8;
}

// Encodes one line: ctl receives control bytes with their alpha and level
// bytes (and, for one-stream lines, the indices), pix the colours.
void encodeLine(const Line &line, Encoding enc, PixelFormat fmt, std::vector<uint8_t> &ctl, std::vector<uint8_t> &pix) {
    // Colours go to a stream of their own, apart from the control bytes; indices stay between the
    // control bytes.
    const bool twoStream = fmt != PixelFormat::Index8;
    RunKind after = kStart;
    for (const Run &run : line) {
        uint32_t done = 0;
        while (done < run.n) {  // a run longer than one byte holds becomes several
            // Looked up again for each piece, because the second piece of a split run follows its
            // own kind and may have another code. A Simple copy of 300 at a line start becomes 64
            // + 128 + 108: two prefix bits first, then one.
            const Code code = codeFor(enc, after, run.kind);
            const uint32_t n = std::min(run.n - done, 1u << (8 - code.bits));
            // The length is stored less one, above the prefix: a skip of 3 at a line start is 1 |
            // 2 << 1 = 0x05.
            ctl.push_back(static_cast<uint8_t>(code.prefix | ((n - 1) << code.bits)));
            // Level bytes exist in Alpha lines alone; in the other encodings a shade is just its
            // control byte.
            if (run.kind == RunKind::Shade && enc == Encoding::Alpha) ctl.push_back(run.level);
            // With colours apart, a piece's alphas follow its control byte as a block. In index
            // lines each alpha stands directly before its index instead: 0x0A, 9, 1, 31, 2 is a
            // blend of (9, 1) and (31, 2).
            if (run.kind == RunKind::Blend && twoStream)
                for (uint32_t k = 0; k < n; ++k) ctl.push_back(run.alphas[done + k]);
            if (run.kind == RunKind::Copy || run.kind == RunKind::Blend) {
                for (uint32_t k = 0; k < n; ++k) {
                    const uint32_t v = run.values[done + k];
                    if (!twoStream) {
                        if (run.kind == RunKind::Blend) ctl.push_back(run.alphas[done + k]);
                        ctl.push_back(static_cast<uint8_t>(v));
                    } else if (fmt == PixelFormat::Color16) {
                        put16(pix, v);
                    } else {
                        put32(pix, v);
                    }
                }
            }
            done += n;
            after = run.kind;
        }
    }
    // The end code depends on the last run too: 0 after a copy or on an empty line, 2 after a
    // blend or a shade.
    ctl.push_back(codeFor(enc, after, kEnd).prefix);
}

// Lays out one record: 8 bytes of width, height and hot spot, a table with a 4-byte offset per
// line, then the lines. Colour lines hold a 4-byte control offset and their pixels; their control
// streams follow after the last line, because the decoder wants a line to begin where the pixels
// of the one before end.
std::vector<uint8_t> recordBytes(const Sprite &s, uint32_t flags) {
    const Encoding enc = ref::encodingOf(flags);
    const PixelFormat fmt = formatOfFlags(flags);
    std::vector<uint8_t> out;
    put16(out, s.width);
    put16(out, s.height);
    put16(out, static_cast<uint16_t>(s.hotX));
    put16(out, static_cast<uint16_t>(s.hotY));
    const size_t table = out.size();
    out.resize(out.size() + 4 * s.lines.size());
    // Line offsets count from the end of the table, not from the start of the record.
    const size_t base = out.size();
    std::vector<std::vector<uint8_t>> controls;
    std::vector<size_t> lineStarts;
    for (size_t r = 0; r < s.lines.size(); ++r) {
        set32(out, table + 4 * r, static_cast<uint32_t>(out.size() - base));
        std::vector<uint8_t> ctl, pix;
        encodeLine(s.lines[r], enc, fmt, ctl, pix);
        lineStarts.push_back(out.size());
        if (fmt == PixelFormat::Index8) {
            out.insert(out.end(), ctl.begin(), ctl.end());
        } else {
            put32(out, 0);  // controlOffset, set once the control streams are placed
            out.insert(out.end(), pix.begin(), pix.end());
            controls.push_back(ctl);
        }
    }
    for (size_t r = 0; r < controls.size(); ++r) {  // control streams after the last line
        // Counted from the start of its own line. In a one-line sprite with two 16-bit colours the
        // control stream lies at 4 + 4 = 8.
        set32(out, lineStarts[r], static_cast<uint32_t>(out.size() - lineStarts[r]));
        out.insert(out.end(), controls[r].begin(), controls[r].end());
    }
    return out;
}

using Group = std::vector<std::optional<Sprite>>;

// Flag 0x0001 decides which list counts: groups when it is set, sprites otherwise; the other list
// is ignored. The order of the fields matters, as tests write {flags, palette, sprites, groups}.
struct BankDesc {
    uint32_t flags = 0x0078;
    std::vector<uint8_t> palette;  // padded to the palette size with zeros
    std::vector<std::optional<Sprite>> sprites;
    std::vector<std::optional<Group>> groups;  // SPW banks (flag 0x0001)
};

// Writes the flags, the palette, the slot count, the slot table and then the data. A slot holds
// the distance from the start of the slot table, a group's entry the distance from the start of
// that group's own table; 0 marks an empty entry.
std::vector<uint8_t> buildBank(const BankDesc &d) {
    std::vector<uint8_t> out;
    put32(out, d.flags);
    std::vector<uint8_t> palette = d.palette;
    // Also cuts a palette that is too long, so randomPalette can supply 1024 bytes and paletteWith
    // a single entry, whatever the flags ask for.
    palette.resize(ref::paletteBytes(d.flags));
    out.insert(out.end(), palette.begin(), palette.end());
    const bool spw = (d.flags & 1) != 0;
    const size_t count = spw ? d.groups.size() : d.sprites.size();
    put32(out, static_cast<uint32_t>(count));
    const size_t slots = out.size();
    out.resize(out.size() + 4 * count);
    for (size_t i = 0; i < count; ++i) {
        if (!spw) {
            if (!d.sprites[i]) continue;
            // With flag 0x0800 this offset leads to the stored position and the record begins 4
            // bytes later, which firstRecord allows for.
            set32(out, slots + 4 * i, static_cast<uint32_t>(out.size() - slots));
            if ((d.flags & 0x800) != 0) {
                put16(out, d.sprites[i]->storedX);
                put16(out, d.sprites[i]->storedY);
            }
            const std::vector<uint8_t> rec = recordBytes(*d.sprites[i], d.flags);
            out.insert(out.end(), rec.begin(), rec.end());
            continue;
        }
        if (!d.groups[i]) continue;
        const Group &g = *d.groups[i];
        const size_t table = out.size();
        set32(out, slots + 4 * i, static_cast<uint32_t>(table - slots));
        out.resize(out.size() + 4 * g.size());
        for (size_t k = 0; k < g.size(); ++k) {
            if (!g[k]) continue;
            set32(out, table + 4 * k, static_cast<uint32_t>(out.size() - table));
            const std::vector<uint8_t> rec = recordBytes(*g[k], d.flags);
            out.insert(out.end(), rec.begin(), rec.end());
        }
    }
    return out;
}

Run skip(uint32_t n) { return Run{RunKind::Skip, n, {}, {}, 0}; }
Run copy(std::vector<uint32_t> values) {
    // Taken before values is moved from in the next line.
    const auto n = static_cast<uint32_t>(values.size());
    return Run{RunKind::Copy, n, std::move(values), {}, 0};
}
Run blend(std::vector<uint8_t> alphas, std::vector<uint32_t> values) {
    const auto n = static_cast<uint32_t>(values.size());
    return Run{RunKind::Blend, n, std::move(values), std::move(alphas), 0};
}
Run shade(uint32_t n, uint8_t level = 0) { return Run{RunKind::Shade, n, {}, {}, level}; }

Sprite oneLine(uint16_t width, Line line, int16_t hotX = 0, int16_t hotY = 0) {
    Sprite s;
    s.width = width;
    s.height = 1;
    s.hotX = hotX;
    s.hotY = hotY;
    s.lines = {std::move(line)};
    return s;
}

// Palette with entry 0 set to colour (2 or 4 bytes per entry by the flags).
std::vector<uint8_t> paletteWith(uint32_t flags, uint32_t colour) {
    // The 4-byte flag is asked first, so a bank with both flags gets 4-byte entries. With neither,
    // the palette is empty.
    std::vector<uint8_t> p;
    if ((flags & 0x8) != 0)
        put32(p, colour);
    else if ((flags & 0x4) != 0)
        put16(p, colour);
    return p;
}

// Entry i is 0x100 + i, in the palette layout of flags.
std::vector<uint8_t> rampPalette(uint32_t flags) {
    std::vector<uint8_t> p;
    // Starting at 0x100 keeps a drawn pixel different from a surface filled with 0, even for index
    // 0.
    for (uint32_t i = 0; i < 256; ++i) {
        if ((flags & 0x8) != 0)
            put32(p, 0x100 + i);
        else
            put16(p, 0x100 + i);
    }
    return p;
}

// Random lines of the encoding's run kinds, never ending on a skip run.
Line randomLine(sprtest::Random &rng, uint32_t width, Encoding enc, PixelFormat fmt) {
    auto pick = [&rng](uint32_t lo, uint32_t hi) { return rng.between(lo, hi); };
    // Values are cut to what the pixel layout can store, or they could not come back from the
    // decoder unchanged.
    const uint32_t valueMask = fmt == PixelFormat::Index8 ? 0xFFu : fmt == PixelFormat::Color16 ? 0xFFFFu : 0xFFFFFFFFu;
    Line line;
    uint32_t col = 0;
    // Stops early with a chance of one in ten before each run, so that lines ending short of the
    // width, and empty ones, can occur too.
    while (col < width && pick(0, 9) != 0) {
        Run run;
        // The cast needs the four drawable kinds to have the values 1 to 4. Simple lines know copy
        // and skip alone.
        run.kind = enc == Encoding::Simple ? (pick(0, 1) != 0 ? RunKind::Copy : RunKind::Skip)
                                           : static_cast<RunKind>(pick(1, 4));
        // One run in four may be up to 300 long, enough to be split over several control bytes;
        // the rest stay within 6. The limit width - col keeps a run inside the line, and it is at
        // least 1 as col < width.
        run.n = pick(1, std::min<uint32_t>(width - col, pick(0, 3) == 0 ? 300 : 6));
        if (run.kind == RunKind::Copy || run.kind == RunKind::Blend)
            for (uint32_t k = 0; k < run.n; ++k) run.values.push_back(rng.bits() & valueMask);
        if (run.kind == RunKind::Blend)
            for (uint32_t k = 0; k < run.n; ++k) run.alphas.push_back(static_cast<uint8_t>(pick(0, 31)));
        // Set where the line format has a level byte; elsewhere the decoder could not return it
        // and the comparison would fail.
        if (run.kind == RunKind::Shade && enc == Encoding::Alpha) run.level = static_cast<uint8_t>(pick(0, 31));
        col += run.n;
        line.push_back(run);
    }
    while (!line.empty() && line.back().kind == RunKind::Skip) line.pop_back();
    return line;
}

// The small default width suits the small surfaces of the drawing tests; the decoder test asks for
// 300 to get long runs. Hot spots may lie outside the sprite on either side.
Sprite randomSprite(sprtest::Random &rng, Encoding enc, PixelFormat fmt, uint32_t maxWidth = 14) {
    auto pick = [&rng](int lo, int hi) { return rng.between(lo, hi); };
    Sprite s;
    s.width = static_cast<uint16_t>(pick(1, static_cast<int>(maxWidth)));
    s.height = static_cast<uint16_t>(pick(1, 10));
    s.hotX = static_cast<int16_t>(pick(-8, 16));
    s.hotY = static_cast<int16_t>(pick(-8, 12));
    for (uint32_t r = 0; r < s.height; ++r) s.lines.push_back(randomLine(rng, s.width, enc, fmt));
    return s;
}

// 1024 bytes fill the largest palette, 256 entries of 4 bytes; buildBank keeps what the flags
// need.
std::vector<uint8_t> randomPalette(sprtest::Random &rng) {
    std::vector<uint8_t> p(1024);
    for (uint8_t &b : p) b = static_cast<uint8_t>(rng.bits());
    return p;
}

// The pixels a hand-built line should decode to.
std::vector<ref::DecodedPixel> expectedPixels(const Line &line, uint32_t width) {
    // Pixels behind the last run keep the default DecodedPixel, which is how an early line end
    // should decode. The runs must fit in width.
    std::vector<ref::DecodedPixel> out(width);
    uint32_t col = 0;
    for (const Run &run : line) {
        for (uint32_t k = 0; k < run.n; ++k, ++col) {
            out[col].kind = run.kind;
            if (!run.values.empty()) out[col].value = run.values[k];
            if (!run.alphas.empty()) out[col].alpha = run.alphas[k];
            if (run.kind == RunKind::Shade) out[col].level = run.level;
        }
    }
    return out;
}

// Finds the record of sprite 0 in a one-level bank: 8 bytes of flags and count plus the palette
// give the slot table, and slot 0 counts from there. Slot 0 must be filled. Two flag bytes
// suffice, as the flags used here fit in 16 bits.
const uint8_t *firstRecord(const std::vector<uint8_t> &bank) {
    const uint32_t flags = bank[0] | static_cast<uint32_t>(bank[1]) << 8;
    const size_t slots = 8 + ref::paletteBytes(flags);
    const uint32_t offset = bank[slots] | static_cast<uint32_t>(bank[slots + 1]) << 8 |
                            static_cast<uint32_t>(bank[slots + 2]) << 16 | static_cast<uint32_t>(bank[slots + 3]) << 24;
    return bank.data() + slots + offset + ((flags & 0x800) != 0 ? 4 : 0);
}

// ---- Formulas -----------------------------------------------------------------------------

TEST(ReferenceFormulas, WorkedValues) {
    // att16 takes mode, row v and pixel, and scales a channel by (31 - v)/32. 0xF79E is red 30,
    // green 60, blue 30: 31 * 31/32 gives 30, while green comes out as 60 and not 61 because it is
    // scaled in two parts.
    EXPECT_EQ(ref::att16(0, 0, 0xFFFF), 0xF79E);
    EXPECT_EQ(ref::att16(1, 0, 0xFFFF), 0x7BBE);
    EXPECT_EQ(ref::att16(0, 16, 0xFFFF), 0x73AE);
    EXPECT_EQ(ref::att16(1, 16, 0xFFFF), 0x39CE);
    EXPECT_EQ(ref::half16(0, 0xFFFF), 0x7BEF);
    EXPECT_EQ(ref::half16(1, 0x7FFF), 0x3DEF);
    // The fourth byte is cleared, and the lowest bit of a byte is lost: 0xFF and 0xFE both halve
    // to 0x7F.
    EXPECT_EQ(ref::half32(0xFFFFFFFFu), 0x7F7F7Fu);
    EXPECT_EQ(ref::half32(0x00FEFEFEu), 0x7F7F7Fu);
    EXPECT_EQ(ref::adj(1, 30), 0u);
    EXPECT_EQ(ref::adj(15, 15), 7u);
    // Alpha 31 is not full cover: 255 * 31/32 gives 0xF7 over black, and 1/32 of an old fourth
    // byte of 255 leaves 0x07.
    EXPECT_EQ(ref::blend32(0, 0x00FFFFFF, 31), 0x00F7F7F7u);
    EXPECT_EQ(ref::blend32(0xFFFFFFFFu, 0x00FFFFFF, 31), 0x07FFFFFFu);
    EXPECT_EQ(ref::blend32(0x12345678u, 0xFFFFFFFFu, 0), 0x12345678u);
    EXPECT_EQ(ref::shade32(0xFFFFFFFFu, 0), 0xF7F7F7F7u);
    EXPECT_EQ(ref::shade32(0xFFFFFFFFu, 31), 0u);
    // A colour-0 blend keeps (32 - a)/32, a shade (31 - l)/32: they differ on 4 bytes.
    EXPECT_NE(ref::blend32(0xFFFFFFFFu, 0, 5), ref::shade32(0xFFFFFFFFu, 5));
    // An amount counts 8 per step, so 31 adds 248 = 0xF8. The sum stops at 0xFF, and the fourth
    // byte stays as it was.
    EXPECT_EQ(ref::addSat32(0, 31, 31, 31), 0x00F8F8F8u);
    EXPECT_EQ(ref::addSat32(0xAAFFFFFFu, 31, 31, 31), 0xAAFFFFFFu);
    // The results match 255 - 8 * 31 = 7 and 255 - 8 * 16 = 127.
    EXPECT_EQ(ref::subSat32(0x00FFFFFFu, 31, 31, 31), 0x00070707u);
    EXPECT_EQ(ref::subSat32(0x00FFFFFFu, 16, 16, 16), 0x007F7F7Fu);
    EXPECT_EQ(ref::addSat32(0, 1, 2, 3), 0x00081018u);  // red in byte 2, blue in byte 0
}

// Att keeps the channels apart: each one is scaled on its own by (31 - v)/32
// (rounding within the bounds that the split green channel allows) and no
// channel carries into the next; bit 15 never survives in mode 1.
TEST(ReferenceFormulas, AttScalesEveryChannelOnItsOwn) {
    struct Layout {
        uint8_t mode;
        uint32_t redShift, greenBits;
    };
    for (const Layout lay : {Layout{0, 11, 6}, Layout{1, 10, 5}}) {
        const uint32_t greenMax = (1u << lay.greenBits) - 1;
        for (uint32_t v = 0; v < 32; ++v) {
            const uint32_t f = 31 - v;
            for (uint32_t x = 0; x < 0x10000; ++x) {
                const uint32_t out = ref::att16(lay.mode, v, static_cast<uint16_t>(x));
                const uint32_t in[3] = {(x >> lay.redShift) & 31, (x >> 5) & greenMax, x & 31};
                const uint32_t got[3] = {(out >> lay.redShift) & 31, (out >> 5) & greenMax, out & 31};
                // Putting the three channels back together must give the whole result; a bit
                // outside them, such as bit 15 in mode 1, breaks the equality.
                const uint32_t rebuilt = got[0] << lay.redShift | got[1] << 5 | got[2];
                ASSERT_EQ(out, rebuilt) << "carry or stray bit, mode " << int{lay.mode} << " v " << v << " x " << x;
                for (int c = 0; c < 3; ++c) {
                    // Compared in units of 1/32 to stay in whole numbers. Red and blue are rounded
                    // down by less than one step. Green may be up to half a step high or less than
                    // one and a half low: 63 at v = 0 is 1953/32, and its result 60 is 1920/32,
                    // above 1953 - 48 = 1905.
                    const int64_t exact32 = int64_t{in[c]} * f;  // 32 times the exact value
                    const int64_t got32 = int64_t{got[c]} * 32;
                    ASSERT_LE(got32, exact32 + (c == 1 ? 16 : 0)) << "mode " << int{lay.mode} << " v " << v << " x " << x;
                    ASSERT_GT(got32, exact32 - (c == 1 ? 48 : 32)) << "mode " << int{lay.mode} << " v " << v << " x " << x;
                }
                if (v == 31) {
                    ASSERT_EQ(out, 0u);
                }
            }
        }
    }
    EXPECT_EQ(ref::att16(0, 200, 0xFFFF), 0u);  // rows past 31 read as row 31
}

// adj scales a level by an alpha. Alpha counts by its low five bits, so 40 acts as 8; the result
// does not exceed the level, does not fall as the level rises, and equals the level at alpha 31.
TEST(ReferenceFormulas, AdjWholeDomain) {
    for (uint32_t a = 0; a < 256; ++a) {
        EXPECT_EQ(ref::adj(31, a), a & 31);
        EXPECT_EQ(ref::adj(0, a), 0u);
        for (uint32_t level = 0; level < 32; ++level) {
            EXPECT_EQ(ref::adj(level, a), ref::adj(level, a & 31));
            EXPECT_LE(ref::adj(level, a), level);
            if (level > 0) {
                EXPECT_LE(ref::adj(level - 1, a), ref::adj(level, a));
            }
        }
    }
    for (uint32_t level = 0; level < 32; ++level) EXPECT_EQ(ref::adj(level, 31), level);
}

// The lane arithmetic of the 4-byte blend, ((P - D) a + 32 D) >> 5 in wrapping
// 16-bit lanes packed with unsigned saturation, equals the plain formula for
// every byte pair and alpha.
TEST(ReferenceFormulas, FourByteBlendEqualsLaneArithmetic) {
    for (uint32_t a = 0; a < 32; ++a) {
        for (uint32_t d = 0; d < 256; ++d) {
            for (uint32_t p = 0; p < 256; ++p) {
                // p - d wraps below zero, and the later steps undo it: for p 0, d 255, a 31 the
                // lane is -7905 + 8160 = 255, and 255 >> 5 = 7.
                const auto diff = static_cast<uint16_t>(p - d);
                const auto lane = static_cast<uint16_t>(static_cast<uint16_t>(diff * a) + static_cast<uint16_t>(d << 5));
                const auto shifted = static_cast<int16_t>(lane >> 5);
                const uint32_t packed = shifted < 0 ? 0u : shifted > 255 ? 255u : static_cast<uint32_t>(shifted);
                // Multiplying by 0x01010101 puts the byte in all four places, so one call checks
                // the four lanes at once.
                ASSERT_EQ(ref::blend32(d * 0x01010101u, p * 0x01010101u, a), packed * 0x01010101u)
                    << "a " << a << " d " << d << " p " << p;
            }
        }
    }
}

// The lightening and shadow planes, summed, give the closed forms per channel.
TEST(ReferenceFormulas, EffMatchesClosedForms) {
    struct Layout {
        ref::Config cfg;
        uint32_t redShift, greenBits;
    };
    for (const Layout lay : {Layout{ref::config565(), 11, 6}, Layout{ref::config555(), 10, 5}}) {
        // Green has 6 bits in 565, so one level moves it by 2 to keep pace with red and blue.
        const uint32_t greenMax = (1u << lay.greenBits) - 1, greenStep = lay.greenBits == 6 ? 2 : 1;
        const uint32_t limit = lay.cfg.mode == 0 ? 0x10000 : 0x8000;
        for (uint32_t level = 0; level < 32; ++level) {
            for (uint32_t x = 0; x < limit; ++x) {
                const uint32_t r = (x >> lay.redShift) & 31, g = (x >> 5) & greenMax, b = x & 31;
                const auto x16 = static_cast<uint16_t>(x);
                const uint32_t lit = std::min(r + level, 31u) << lay.redShift |
                                     std::min(g + greenStep * level, greenMax) << 5 | std::min(b + level, 31u);
                // Darkening keeps (32 - level)/32 of red and blue and the matching share of green:
                // white at level 16 in 565 becomes 16 * 31/32 = 15, 32 * 63/64 = 31 and 15, that
                // is 0x7BEF.
                const uint32_t dark = ((32 - level) * r / 32) << lay.redShift |
                                      ((greenMax + 1 - greenStep * level) * g / (greenMax + 1)) << 5 | (32 - level) * b / 32;
                ASSERT_EQ(ref::ecl16(lay.cfg, level, level, level, x16), lit) << "level " << level << " x " << x;
                ASSERT_EQ(ref::omb16(lay.cfg, level, level, level, x16), dark) << "level " << level << " x " << x;
            }
        }
    }
    const ref::Config c565 = ref::config565(), c555 = ref::config555();
    // Green reaches 2 * 31 = 62, one short of 63, so black lightened by 31 in 565 is 0xFFDF and
    // not white.
    EXPECT_EQ(ref::ecl16(c565, 31, 31, 31, 0), 0xFFDF);
    EXPECT_EQ(ref::ecl16(c555, 31, 31, 31, 0), 0x7FFF);
    EXPECT_EQ(ref::ecl16(c565, 1, 1, 1, 0), 0x0841);
    EXPECT_EQ(ref::ecl16(c555, 1, 1, 1, 0), 0x0421);
    // In 565 green keeps 2/64 of 63, which is 1 and sets bit 5; in 555 nothing is left.
    EXPECT_EQ(ref::omb16(c565, 31, 31, 31, 0xFFFF), 0x0020);
    EXPECT_EQ(ref::omb16(c555, 31, 31, 31, 0x7FFF), 0);
    EXPECT_EQ(ref::omb16(c565, 16, 16, 16, 0xFFFF), 0x7BEF);
    EXPECT_EQ(ref::omb16(c555, 16, 16, 16, 0x7FFF), 0x3DEF);
    // The three amounts act on their own channels only.
    EXPECT_EQ(ref::ecl16(c565, 3, 0, 0, 0), 3u << 11);
    EXPECT_EQ(ref::ecl16(c565, 0, 3, 0, 0), 6u << 5);
    EXPECT_EQ(ref::ecl16(c565, 0, 0, 3, 0), 3u);
}

// ---- Decoding -------------------------------------------------------------------------------

TEST(ReferenceDecoder, WorkedLines) {
    {  // flag 0x0020, indices: skip 3, copy 5 and 7
        // 8 bytes of header and a 4-byte line table stand before the line. 0x05 is a skip of 3
        // (low bit 1, 2 above it), 0x03 after a skip is a copy of 2, and 0x00 ends the line.
        const uint8_t record[] = {5, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x05, 0x03, 0x05, 0x07, 0x00};
        const ref::DecodedSprite s = ref::decode(record, Encoding::Simple, PixelFormat::Index8);
        ASSERT_TRUE(s.wellFormed);
        EXPECT_EQ(s.lines[0].end, 5u);
        for (uint32_t c = 0; c < 3; ++c) EXPECT_EQ(s.at(0, c).kind, RunKind::Skip);
        EXPECT_EQ(s.at(0, 3).kind, RunKind::Copy);
        EXPECT_EQ(s.at(0, 3).value, 5u);
        EXPECT_EQ(s.at(0, 4).value, 7u);
    }
    {  // flags 0x0030, indices: blend (9, 1), (31, 2), copy 3; then None up to the width
        // 0x0A is prefix 2 in three bits with 1 above it, a blend of 2. 0x03 after a blend is
        // prefix 3 in two bits, a copy of 1: the same byte meant a copy of 2 in the record above,
        // where it followed a skip.
        const uint8_t record[] = {4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0A, 9, 1, 31, 2, 0x03, 3, 0x00};
        const ref::DecodedSprite s = ref::decode(record, Encoding::Alpha, PixelFormat::Index8);
        ASSERT_TRUE(s.wellFormed);
        EXPECT_EQ(s.at(0, 0).kind, RunKind::Blend);
        EXPECT_EQ(s.at(0, 0).alpha, 9);
        EXPECT_EQ(s.at(0, 1).value, 2u);
        EXPECT_EQ(s.at(0, 1).alpha, 31);
        EXPECT_EQ(s.at(0, 2).kind, RunKind::Copy);
        EXPECT_EQ(s.at(0, 2).value, 3u);
        EXPECT_EQ(s.at(0, 3).kind, RunKind::None);
    }
    {  // flag 0x0020, 16-bit colours: skip 1, copy c0 c1; control stream after the line
        // The first 4 bytes of the line give the control stream's offset, 8, right behind the two
        // colours stored low byte first. There 0x01 skips 1 and 0x03 copies 2.
        const uint8_t record[] = {3, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  8, 0, 0, 0, 0x34, 0x12, 0x78, 0x56, 0x01, 0x03, 0x00};
        const ref::DecodedSprite s = ref::decode(record, Encoding::Simple, PixelFormat::Color16);
        ASSERT_TRUE(s.wellFormed);
        EXPECT_EQ(s.lines[0].end, 8u);  // the next line begins after the pixel stream
        EXPECT_EQ(s.at(0, 0).kind, RunKind::Skip);
        EXPECT_EQ(s.at(0, 1).value, 0x1234u);
        EXPECT_EQ(s.at(0, 2).value, 0x5678u);
    }
    {  // a run past the width is caught
        // 0x05 skips 3 in a line of width 2.
        const uint8_t record[] = {2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x05, 0x00};
        EXPECT_FALSE(ref::decode(record, Encoding::Simple, PixelFormat::Index8).wellFormed);
    }
    {  // line 1 does not begin where line 0 ends
        const uint8_t record[] = {1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0x00, 0x00, 0x00};
        EXPECT_FALSE(ref::decode(record, Encoding::Simple, PixelFormat::Index8).wellFormed);
    }
}

// Lines built from the code tables (long runs split, every context reached)
// decode to their runs, in every encoding and pixel layout.
TEST(ReferenceDecoder, RandomLinesDecodeToTheirRuns) {
    sprtest::SeededRandom rng(20240601);
    // Three encodings for each of the three pixel layouts: indices, 16-bit and 32-bit colours.
    const uint32_t flagsOf[] = {0x0068, 0x0078, 0x0278, 0x00A0, 0x00B0, 0x02B0, 0x0120, 0x0130, 0x0330};
    for (int round = 0; round < 120; ++round) {
        for (const uint32_t flags : flagsOf) {
            const Encoding enc = ref::encodingOf(flags);
            const PixelFormat fmt = formatOfFlags(flags);
            Sprite s = randomSprite(rng, enc, fmt, 300);
            const std::vector<uint8_t> bank = buildBank(BankDesc{flags, {}, {s}, {}});
            const ref::DecodedSprite d = ref::decode(bank.data(), firstRecord(bank));
            ASSERT_TRUE(d.wellFormed) << "flags " << flags << " round " << round;
            ASSERT_EQ(d.width, s.width);
            ASSERT_EQ(d.hotX, s.hotX);
            for (uint32_t r = 0; r < s.height; ++r) {
                const std::vector<ref::DecodedPixel> want = expectedPixels(s.lines[r], s.width);
                for (uint32_t c = 0; c < s.width; ++c) {
                    const ref::DecodedPixel &got = d.at(r, c);
                    // Fields a kind does not use are compared as well and must keep their
                    // defaults, in the decoder's pixels and in expectedPixels alike.
                    ASSERT_TRUE(got.kind == want[c].kind && got.value == want[c].value && got.alpha == want[c].alpha &&
                                got.level == want[c].level)
                        << "flags " << flags << " round " << round << " row " << r << " col " << c;
                }
            }
        }
    }
}

// ---- Pixels of the drawing calls -----------------------------------------------------------

using Call = std::function<int32_t(const ref::Model &, const void *, const SprSurface *)>;

// This call and those below share one signature and draw sprite 0 at (0, 0), so that a table row
// can name its call. Those that need a level or amounts capture them.
int32_t plain(const ref::Model &m, const void *b, const SprSurface *s) { return m.AFF_SPR(b, s, 0, 0, 0); }
int32_t trs50(const ref::Model &m, const void *b, const SprSurface *s) { return m.AFF_SPRTRS50(b, s, 0, 0, 0); }
int32_t alphaOnly(const ref::Model &m, const void *b, const SprSurface *s) { return m.AFF_SPRALPHA(b, s, 0, 0, 0); }
Call trs(uint32_t level) {
    return [level](const ref::Model &m, const void *b, const SprSurface *s) { return m.AFF_SPRTRS(b, s, 0, 0, 0, level); };
}
Call ecl(uint32_t r, uint32_t g, uint32_t b) {
    return [=](const ref::Model &m, const void *bank, const SprSurface *s) { return m.AFF_SPRECL(bank, s, 0, 0, 0, r, g, b); };
}
Call omb(uint32_t r, uint32_t g, uint32_t b) {
    return [=](const ref::Model &m, const void *bank, const SprSurface *s) { return m.AFF_SPROMB(bank, s, 0, 0, 0, r, g, b); };
}

// One drawn pixel: a bank with a single 1 x 1 sprite is drawn over dest, and expected is what the
// surface holds afterwards. mode picks the model's pixel layout.
struct PixelCase {
    const char *what;
    uint8_t mode;
    uint32_t flags;
    Run run;          // one pixel: the sprite is 1 x 1
    uint32_t colour;  // palette entry 0
    uint32_t dest;
    Call call;
    uint32_t expected;
};

TEST(ReferenceModel, WorkedPixels) {
    // Sums behind some rows: in 16 bits a blend adds the colour unscaled to the dimmed
    // destination, so 0x001E + 0x001F = 0x003D carries into green. A half copy is 0x7BEF + 0x7BEF
    // = 0xF7DE. Levels and amounts count by their low byte and stop at 31: 0x120 gives 32 and
    // reads as 31, 0x100 reads as 0. Lightening by 31 under alpha 16 adds 16 to each channel,
    // 0x4210 in mode 1.
    const PixelCase cases[] = {
        {"blend alpha 0 of black over white", 0, 0x0074, blend({0}, {0}), 0, 0xFFFF, plain, 0xF79E},
        {"blend alpha 31 writes the colour", 0, 0x0074, blend({31}, {0}), 0x1234, 0xFFFF, plain, 0x1234},
        {"blend alpha byte 40 reads as 31", 0, 0x0074, blend({40}, {0}), 0x1234, 0xFFFF, plain, 0x1234},
        {"blend sums spill into the next channel", 0, 0x0074, blend({0}, {0}), 0x001F, 0x001F, plain, 0x003D},
        {"shade level 0, mode 0", 0, 0x0074, shade(1, 0), 0, 0xFFFF, plain, 0xF79E},
        {"shade level 0, mode 1", 1, 0x0074, shade(1, 0), 0, 0x7FFF, plain, 0x7BBE},
        {"shade level 31", 0, 0x0074, shade(1, 31), 0, 0xFFFF, plain, 0},
        {"halving shade, mode 0", 0, 0x0274, shade(1), 0, 0xFFFF, plain, 0x7BEF},
        {"halving shade, mode 1", 1, 0x0274, shade(1), 0, 0x7FFF, plain, 0x3DEF},
        {"4-byte palette on 16 bits reads its first two bytes", 0, 0x0078, copy({0}), 0xABCD1234, 0, plain, 0x1234},
        {"4-byte copy keeps all four bytes", 2, 0x0078, copy({0}), 0x00FF8040, 0, plain, 0x00FF8040},
        {"4-byte blend alpha 31 over black", 2, 0x0078, blend({31}, {0}), 0x00FFFFFF, 0, plain, 0x00F7F7F7},
        {"4-byte blend alpha 31 over white", 3, 0x0078, blend({31}, {0}), 0x00FFFFFF, 0xFFFFFFFF, plain, 0x07FFFFFF},
        {"4-byte blend alpha 0 leaves D", 2, 0x0078, blend({0}, {0}), 0x00FFFFFF, 0x12345678, plain, 0x12345678},
        {"4-byte shade level 0", 2, 0x0078, shade(1, 0), 0, 0xFFFFFFFF, plain, 0xF7F7F7F7},
        {"4-byte halving shade", 2, 0x0278, shade(1), 0, 0xFFFFFFFF, plain, 0x007F7F7F},
        {"half copy, mode 0", 0, 0x0074, copy({0}), 0xFFFF, 0xFFFF, trs50, 0xF7DE},
        {"half copy, mode 1", 1, 0x0078, copy({0}), 0x7FFF, 0x7FFF, trs50, 0x7BDE},
        {"half copy, 4 bytes", 2, 0x0078, copy({0}), 0x00FFFFFF, 0xFFFFFFFF, trs50, 0x00FEFEFE},
        {"half blend alpha 1 uses row 0", 0, 0x0074, blend({1}, {0}), 0, 0xFFFF, trs50, 0xF79E},
        {"half shade as plain", 0, 0x0074, shade(1, 0), 0, 0xFFFF, trs50, 0xF79E},
        {"graded copy, level 31, 4 bytes", 2, 0x0078, copy({0}), 0x00FFFFFF, 0, trs(31), 0x00F7F7F7},
        {"graded copy, level 31, 16 bits", 0, 0x0078, copy({0}), 0xFFFF, 0, trs(31), 0xF79E},
        {"graded copy, level 0, 16 bits", 0, 0x0078, copy({0}), 0x1234, 0xFFFF, trs(0), 0xF79E},
        {"graded level 0x120 reads as 31", 0, 0x0078, copy({0}), 0xFFFF, 0, trs(0x120), 0xF79E},
        {"graded level 0x100 reads as 0", 0, 0x0078, copy({0}), 0x1234, 0xFFFF, trs(0x100), 0xF79E},
        {"graded copy, level 0, 4 bytes", 2, 0x0078, copy({0}), 0x00FFFFFF, 0x12345678, trs(0), 0x12345678},
        {"graded shade, level 0, 4 bytes", 2, 0x0078, shade(1, 9), 0, 0xFFFFFFFF, trs(0), 0xF7F7F7F7},
        {"graded halving shade, level 31, 4 bytes", 2, 0x0278, shade(1), 0, 0xFFFFFFFF, trs(31), 0x7F7F7F7F},
        {"alpha-only copy", 0, 0x0074, copy({0}), 0xFFFF, 0xFFFF, alphaOnly, 0},
        {"alpha-only blend alpha 31", 0, 0x0074, blend({31}, {0}), 0xFFFF, 0xFFFF, alphaOnly, 0},
        {"alpha-only blend alpha 0, 4 bytes", 2, 0x0078, blend({0}, {0}), 0, 0xFFFFFFFF, alphaOnly, 0xF7F7F7F7},
        {"alpha-only halving shade, 4 bytes", 2, 0x0278, shade(1), 0, 0xFFFFFFFF, alphaOnly, 0x007F7F7F},
        {"lighten black by 31, mode 0", 0, 0x0074, copy({0}), 0, 0, ecl(31, 31, 31), 0xFFDF},
        {"lighten black by 31, mode 1", 1, 0x0074, copy({0}), 0, 0, ecl(31, 31, 31), 0x7FFF},
        {"lighten black by 31, 4 bytes", 2, 0x0078, copy({0}), 0, 0, ecl(31, 31, 31), 0x00F8F8F8},
        {"lighten black by 1, mode 0", 0, 0x0074, copy({0}), 0, 0, ecl(1, 1, 1), 0x0841},
        {"lighten amounts count by their low byte", 0, 0x0074, copy({0}), 0, 0, ecl(0x101, 0x101, 0x101), 0x0841},
        {"lighten amount 40 reads as 31", 1, 0x0074, copy({0}), 0, 0, ecl(40, 40, 40), 0x7FFF},
        {"lighten white stays white", 0, 0x0074, copy({0}), 0, 0xFFFF, ecl(31, 31, 31), 0xFFFF},
        {"lighten under blend alpha 16 adds 16", 1, 0x0074, blend({16}, {0}), 0, 0, ecl(31, 31, 31), 0x4210},
        {"lighten under blend alpha 0", 1, 0x0074, blend({0}, {0}), 0, 0x1234, ecl(31, 31, 31), 0x1234},
        {"lighten leaves shade runs", 0, 0x0074, shade(1, 5), 0, 0x1234, ecl(31, 31, 31), 0x1234},
        {"darken white by 31, mode 0", 0, 0x0074, copy({0}), 0, 0xFFFF, omb(31, 31, 31), 0x0020},
        {"darken white by 31, mode 1", 1, 0x0074, copy({0}), 0, 0x7FFF, omb(31, 31, 31), 0},
        {"darken white by 31, 4 bytes", 2, 0x0078, copy({0}), 0, 0x00FFFFFF, omb(31, 31, 31), 0x00070707},
        {"darken white by 16, mode 0", 0, 0x0074, copy({0}), 0, 0xFFFF, omb(16, 16, 16), 0x7BEF},
        {"darken white by 16, 4 bytes keeps the fourth byte", 2, 0x0078, copy({0}), 0, 0xAAFFFFFF, omb(16, 16, 16),
         0xAA7F7F7F},
    };
    for (const PixelCase &c : cases) {
        // Bit 1 of the mode marks 4-byte pixels, so modes 2 and 3 take the 32-bit configuration.
        // The surface below uses the same test for its pixel size.
        const ref::Model model(c.mode & 2 ? ref::config32(c.mode) : c.mode == 1 ? ref::config555() : ref::config565());
        const std::vector<uint8_t> bank = buildBank(BankDesc{c.flags, paletteWith(c.flags, c.colour), {oneLine(1, {c.run})}, {}});
        sprtest::TestSurface surface(sprtest::wholeShape(1, 1, c.mode & 2 ? 4 : 2), 1);
        surface.setPixel(0, 0, c.dest);
        const SprSurface view = surface.view();
        EXPECT_EQ(c.call(model, bank.data(), &view), SPR_RESULT_DONE) << c.what;
        EXPECT_EQ(surface.pixel(0, 0), c.expected) << c.what << std::hex << ": got 0x" << surface.pixel(0, 0);
    }
}

// ---- Zones of SPW members -------------------------------------------------------------------

// GET_SPWZ finds the member as AFF_SPW does, but needs no worker: the zone is
// that of the record, or width and height 0 with nothing else written.
TEST(ReferenceZones, GetSpwz) {
    const Sprite s = oneLine(2, {copy({1, 2})}, 1, 0);  // pixel (1, 0) lands on (0, 0)
    const ref::Model model(ref::config565());
    const SprSurface view{nullptr, 4, 0, 4, 0, 4};
    struct Case {
        const char *what;
        BankDesc bank;
        uint32_t group, member;
        bool found;
    };
    const Case cases[] = {
        {"found", {0x0069, {}, {}, {Group{s}}}, 0, 0, true},
        {"group equal to the count", {0x0069, {}, {}, {Group{s}}}, 1, 0, false},
        {"group 5 past the count", {0x0069, {}, {}, {Group{s}}}, 5, 0, false},
        {"empty member", {0x0069, {}, {}, {Group{std::nullopt, s}}}, 0, 0, false},
        {"empty first-level slot", {0x0069, {}, {}, {Group{s}, std::nullopt}}, 1, 0, false},
        {"32-bit colours, which 16-bit drawing has no worker for", {0x0121, {}, {}, {Group{s}}}, 0, 0, true},
        {"halving lines", {0x0279, {}, {}, {Group{s}}}, 0, 0, true},
    };
    for (const Case &c : cases) {
        const std::vector<uint8_t> bank = buildBank(c.bank);
        // -7 is no result these cases expect, so a field still holding it was not written.
        SprZone zone{-7, -7, -7, -7};
        model.GET_SPWZ(bank.data(), &view, c.group, c.member, &zone);
        if (c.found) {  // columns -1 and 0, cut at clipLeft 0
            EXPECT_TRUE(zone.left == 0 && zone.top == 0 && zone.width == 1 && zone.height == 1) << c.what;
        } else {
            EXPECT_TRUE(zone.left == -7 && zone.top == -7 && zone.width == 0 && zone.height == 0) << c.what;
        }
    }
}

// ---- Placement and clipping --------------------------------------------------------------------

struct FamilySetup {
    uint32_t flags;
    sprtest::Family family;
};

// Clipping changes nothing but which pixels are written: a sprite drawn under
// a random clip rectangle equals, inside it, the same sprite drawn unclipped,
// and leaves everything else as it was.
TEST(ReferenceModel, ClippedDrawingIsUnclippedDrawingCut) {
    sprtest::SeededRandom rng(77);
    using F = sprtest::Family;
    const FamilySetup setups[] = {{0x0068, F::Spr},   {0x0078, F::Spr},   {0x0278, F::Spr},  {0x00B0, F::Spr},
                                  {0x0130, F::Spr},   {0x0074, F::Trs50}, {0x0278, F::Trs},  {0x0078, F::Alpha},
                                  {0x02B0, F::Ecl},   {0x0330, F::Omb},   {0x0078, F::Zoom}, {0x0268, F::Zoom}};
    for (int round = 0; round < 150; ++round) {
        for (const FamilySetup &setup : setups) {
            for (const uint8_t mode : {uint8_t{0}, uint8_t{1}, uint8_t{2}}) {
                const ref::Model model(mode == 2 ? ref::config32() : mode == 1 ? ref::config555() : ref::config565());
                const Sprite s = randomSprite(rng, ref::encodingOf(setup.flags), formatOfFlags(setup.flags));
                const std::vector<uint8_t> bank = buildBank(BankDesc{setup.flags, randomPalette(rng), {s}, {}});
                sprtest::SurfaceShape shape = sprtest::randomShape(rng, mode == 2 ? 4 : 2, 32);
                const sprtest::TestSurface original(shape, rng.bits());
                // Three surfaces take part: cut is drawn under the random clip, reference under an
                // open one, and whole is assembled as the expected result. whole starts as a copy
                // of original so that its clip and guard bands match those of cut when
                // sameContents compares them.
                sprtest::TestSurface whole = original, cut = original;
                // whole: the same buffer with the clip rectangle opened to all of it
                sprtest::TestSurface reference(sprtest::wholeShape(shape.bufWidth, shape.bufHeight, shape.pixelSize), 0);
                // Both draws must start from the same pixels, because blends and shades read what
                // is already there.
                for (uint32_t r = 0; r < shape.bufHeight; ++r)
                    for (uint32_t c = 0; c < shape.bufWidth; ++c) reference.setPixel(r, c, original.pixel(r, c));
                sprtest::Call call;
                // The ranges let a sprite hang over the buffer's edges or miss it, the buffer
                // being at most 32 pixels a side.
                call.x = rng.between(-8, 39);
                call.y = rng.between(-8, 31);
                call.zoomWidth = rng.between(1, 30);
                call.zoomHeight = rng.between(1, 20);
                call.args = {19, 7, 20, 31};
                SprSurface wholeView = reference.view(), cutView = cut.view();
                const int32_t r1 = sprtest::callFamily(model, setup.family, bank.data(), &wholeView, call);
                const int32_t r2 = sprtest::callFamily(model, setup.family, bank.data(), &cutView, call);
                ASSERT_EQ(r1, r2);
                for (uint32_t r = 0; r < shape.bufHeight; ++r) {
                    for (uint32_t c = 0; c < shape.bufWidth; ++c) {
                        const bool inClip = static_cast<int32_t>(r) >= shape.clipTop && static_cast<int32_t>(r) < shape.clipBottom &&
                                            static_cast<int32_t>(c) >= shape.clipLeft && static_cast<int32_t>(c) < shape.clipRight;
                        whole.setPixel(r, c, inClip ? reference.pixel(r, c) : original.pixel(r, c));
                    }
                }
                ASSERT_TRUE(sameContents(whole, cut)) << "flags " << setup.flags << " " << sprtest::familyName(setup.family) << " mode "
                                                      << int{mode} << " round " << round;
            }
        }
    }
}

// The sprite has three pixels: two in row 0 and one at the start of row 1. That lets one sprite
// show the drawing, a hit at column 1 of row 0, a miss just below it, and a zone which is still
// the full 2 x 2 rectangle.
TEST(ReferenceModel, PlacementByHotSpotAndStoredPosition) {
    Sprite s;
    s.width = 2;
    s.height = 2;
    s.hotX = 1;
    s.hotY = -1;
    s.storedX = 3;
    s.storedY = 2;
    s.lines = {{copy({1, 2})}, {copy({3})}};
    const ref::Model model(ref::config565());
    struct Case {
        const char *what;
        uint32_t flags;
        int32_t x, y;
        int64_t left, top;  // where pixel (0, 0) lands; outside 0..9 means nowhere
    };
    // The left edge is x - 1 and the top y + 1. With the stored flag, INT32_MIN replaces the point
    // by (3, 2), giving (2, 3) and ignoring y = 100; without the flag it is a column far off to
    // the left.
    const Case cases[] = {
        {"hot spot", 0x0068, 4, 4, 3, 5},
        {"stored position", 0x0868, INT32_MIN, 100, 2, 3},
        {"stored flag with an ordinary x", 0x0868, 4, 4, 3, 5},
        {"0x80000000 without the stored flag", 0x0068, INT32_MIN, 4, -1, -1},
        {"huge x does not wrap", 0x0068, INT32_MAX - 1, 4, -1, -1},
    };
    for (const Case &c : cases) {
        // The ramp palette gives the three pixels non-zero colours, so counting non-zero pixels on
        // the cleared surface counts what was written.
        const std::vector<uint8_t> bank = buildBank(BankDesc{c.flags, rampPalette(c.flags), {s}, {}});
        sprtest::TestSurface surface(sprtest::wholeShape(10, 10, 2), 4);
        surface.fill(0);
        SprSurface view = surface.view();
        EXPECT_EQ(model.AFF_SPR(bank.data(), &view, c.x, c.y, 0), SPR_RESULT_DONE) << c.what;
        uint32_t written = 0;
        for (uint32_t r = 0; r < 10; ++r)
            for (uint32_t col = 0; col < 10; ++col) written += surface.pixel(r, col) != 0 ? 1u : 0u;
        if (c.left < 0) {
            EXPECT_EQ(written, 0u) << c.what;
            continue;
        }
        EXPECT_EQ(written, 3u) << c.what;
        const SprPoint hit{static_cast<int32_t>(c.left + 1), static_cast<int32_t>(c.top)};
        const SprPoint miss{static_cast<int32_t>(c.left + 1), static_cast<int32_t>(c.top + 1)};
        EXPECT_EQ(model.SPR_COLLISION(bank.data(), &hit, c.x, c.y, 0), SPR_RESULT_HIT) << c.what;
        EXPECT_EQ(model.SPR_COLLISION(bank.data(), &miss, c.x, c.y, 0), SPR_RESULT_NO_HIT) << c.what;
        SprZone zone{};
        model.GET_SPRZ(bank.data(), &view, c.x, c.y, 0, &zone);
        EXPECT_TRUE(zone.left == c.left && zone.top == c.top && zone.width == 2 && zone.height == 2) << c.what;
    }
}

// Huge positions are placed in 64 bits: a sprite far off the surface never
// wraps back onto it.
TEST(ReferenceModel, HugePositionsStayOffTheSurface) {
    const Sprite s = oneLine(4, {copy({1, 2, 3, 4})}, -10, 0);
    const std::vector<uint8_t> bank = buildBank(BankDesc{0x0078, {}, {s}, {}});
    const ref::Model model(ref::config565());
    sprtest::TestSurface surface(sprtest::wholeShape(8, 2, 2), 5);
    const sprtest::TestSurface before = surface;
    SprSurface view = surface.view();
    // The left edge lands at x + 10; at INT32_MAX - 12 the right edge passes 32 bits.
    for (const int32_t x : {INT32_MAX, INT32_MAX - 12, INT32_MIN, INT32_MIN + 3}) {
        EXPECT_EQ(model.AFF_SPR(bank.data(), &view, x, 0, 0), SPR_RESULT_DONE);
        // Zooming scales the hot spot too: -10 becomes -150000 at width 60000, which still leaves
        // the sprite far off the 8 columns.
        EXPECT_EQ(model.AFF_SPRZOOM(bank.data(), &view, x, 0, 60000, 1, 0), SPR_RESULT_DONE);
        EXPECT_EQ(model.AFF_SPRTRS50(bank.data(), &view, x, 0, 0), SPR_RESULT_DONE);
    }
    EXPECT_TRUE(sameContents(before, surface));
    // With x = INT32_MAX - 12 the left edge is INT32_MAX - 2. The first point is the sprite's
    // column 1; the second lies one column left of the sprite and must miss although the sprite's
    // right end passes 32 bits.
    const SprPoint onSprite{INT32_MAX - 1, 0}, leftOfIt{INT32_MAX - 3, 0};
    EXPECT_EQ(model.SPR_COLLISION(bank.data(), &onSprite, INT32_MAX - 12, 0, 0), SPR_RESULT_HIT);
    EXPECT_EQ(model.SPR_COLLISION(bank.data(), &leftOfIt, INT32_MAX - 12, 0, 0), SPR_RESULT_NO_HIT);
}

// A sprite of width 0 is accepted: the calls report SPR_RESULT_DONE and change no pixel. Zoom is
// tried with a real target size of 3 x 3, where the source has no column to show.
TEST(ReferenceModel, EmptyRecordsDrawNothing) {
    Sprite s;
    s.width = 0;
    s.height = 1;
    s.lines = {{}};
    const std::vector<uint8_t> bank = buildBank(BankDesc{0x0078, {}, {s}, {}});
    const ref::Model model(ref::config565());
    sprtest::TestSurface surface(sprtest::wholeShape(4, 4, 2), 6);
    const sprtest::TestSurface before = surface;
    SprSurface view = surface.view();
    EXPECT_EQ(model.AFF_SPR(bank.data(), &view, 1, 1, 0), SPR_RESULT_DONE);
    EXPECT_EQ(model.AFF_SPRZOOM(bank.data(), &view, 1, 1, 3, 3, 0), SPR_RESULT_DONE);
    EXPECT_EQ(model.AFF_SPRECL(bank.data(), &view, 1, 1, 0, 1, 1, 1), SPR_RESULT_DONE);
    EXPECT_TRUE(sameContents(before, surface));
}

// ---- Zoom ----------------------------------------------------------------------------------------

TEST(ReferenceZoom, ColumnMappingAndHotSpot) {
    struct Case {
        uint32_t size, zoomSize;
        std::vector<uint32_t> shows;
    };
    // shows lists the source column for each drawn one: 2 to 4 doubles both, 3 to 2 leaves out the
    // last, 4 to 2 takes columns 0 and 2.
    const Case cases[] = {{2, 4, {0, 0, 1, 1}}, {2, 3, {0, 0, 1}}, {3, 2, {0, 1}}, {4, 2, {0, 2}},
                          {5, 1, {0}},          {3, 3, {0, 1, 2}}, {1, 3, {0, 0, 0}}};
    for (const Case &c : cases) {
        std::vector<uint32_t> shows;
        for (uint32_t j = 0; j < c.zoomSize; ++j) shows.push_back(ref::zoomSource(j, c.size, c.zoomSize));
        EXPECT_EQ(shows, c.shows) << c.size << " -> " << c.zoomSize;
    }
    // The scaled hot spot rounds down, not towards zero: 5 * 6/4 = 7.5 gives 7 and -7.5 gives -8.
    EXPECT_EQ(ref::zoomHotSpot(5, 4, 6), 7);
    EXPECT_EQ(ref::zoomHotSpot(-5, 4, 6), -8);
    // A hot spot and an enlargement whose product leaves 32 bits.
    EXPECT_EQ(ref::zoomHotSpot(30000, 1, 65535), int64_t{30000} * 65535);

    // Drawn: width 4 to 6 with hot spot 5 puts the sprite's left edge 7 left of x.
    const Sprite s = oneLine(4, {copy({1, 2, 3, 4})}, 5, 0);
    std::vector<uint8_t> palette;
    for (uint32_t i = 0; i < 256; ++i) put16(palette, 0x100 + i);
    const std::vector<uint8_t> bank = buildBank(BankDesc{0x0064, palette, {s}, {}});
    const ref::Model model(ref::config565());
    sprtest::TestSurface surface(sprtest::wholeShape(12, 3, 2), 7);
    surface.fill(0);
    SprSurface view = surface.view();
    EXPECT_EQ(model.AFF_SPRZOOM(bank.data(), &view, 8, 1, 6, 2, 0), SPR_RESULT_DONE);
    // The sprite covers columns 1 to 6 (8 - 7 = 1) and rows 1 and 2; row 0 and the columns around
    // it must stay 0.
    const uint32_t row[12] = {0, 0x101, 0x101, 0x102, 0x102, 0x103, 0x104, 0, 0, 0, 0, 0};
    for (uint32_t c = 0; c < 12; ++c) {
        EXPECT_EQ(surface.pixel(0, c), 0u);
        EXPECT_EQ(surface.pixel(1, c), row[c]) << "column " << c;
        EXPECT_EQ(surface.pixel(2, c), row[c]) << "column " << c;
    }
    // Sizes of 0, below 0 and above 65535 are not errors: the call reports SPR_RESULT_DONE and
    // draws nothing, whichever of the two sizes is out of range.
    for (const int32_t bad : {0, -1, 65536}) {
        sprtest::TestSurface other(sprtest::wholeShape(12, 3, 2), 8);
        const sprtest::TestSurface before = other;
        SprSurface otherView = other.view();
        EXPECT_EQ(model.AFF_SPRZOOM(bank.data(), &otherView, 8, 1, bad, 2, 0), SPR_RESULT_DONE);
        EXPECT_EQ(model.AFF_SPRZOOM(bank.data(), &otherView, 8, 1, 6, bad, 0), SPR_RESULT_DONE);
        EXPECT_TRUE(sameContents(before, other)) << "size " << bad;
    }
}

// Zooming to the sprite's own size is plain drawing, on every depth it serves.
TEST(ReferenceZoom, OwnSizeDrawsAsPlain) {
    sprtest::SeededRandom rng(99);
    for (int round = 0; round < 200; ++round) {
        for (const uint32_t flags : {0x0064u, 0x0078u, 0x0274u, 0x00B0u, 0x02A0u}) {
            for (const uint8_t mode : {uint8_t{0}, uint8_t{1}, uint8_t{3}}) {
                const ref::Model model(mode == 3 ? ref::config32(3) : mode == 1 ? ref::config555() : ref::config565());
                const Sprite s = randomSprite(rng, ref::encodingOf(flags), formatOfFlags(flags));
                const std::vector<uint8_t> bank = buildBank(BankDesc{flags, randomPalette(rng), {s}, {}});
                const sprtest::SurfaceShape shape = sprtest::randomShape(rng, mode == 3 ? 4 : 2, 24);
                // Copies of one surface, so the two draws start from equal pixels, guards and
                // clip.
                sprtest::TestSurface plainSurface(shape, static_cast<uint32_t>(round)), zoomSurface = plainSurface;
                SprSurface a = plainSurface.view(), b = zoomSurface.view();
                const int32_t x = rng.between(-4, 25), y = rng.between(-4, 25);
                model.AFF_SPR(bank.data(), &a, x, y, 0);
                model.AFF_SPRZOOM(bank.data(), &b, x, y, s.width, s.height, 0);
                ASSERT_TRUE(sameContents(plainSurface, zoomSurface)) << "flags " << flags << " mode " << int{mode};
            }
        }
    }
}

// ---- Collision --------------------------------------------------------------------------------------

TEST(ReferenceCollision, PointsOnRuns) {
    const ref::Model model(ref::config565());
    {  // copy 3, skip 2, copy 1 in a line of width 8
        const std::vector<uint8_t> bank =
            buildBank(BankDesc{0x0068, {}, {oneLine(8, {copy({1, 1, 1}), skip(2), copy({1})})}, {}});
        const int32_t H = SPR_RESULT_HIT, M = SPR_RESULT_NO_HIT;
        // Columns 0 to 2 and 5 hit; the skipped 3 and 4 do not, nor do 6 and 7, which lie in the
        // width but behind the last run.
        const int32_t hits[] = {M, H, H, H, M, M, H, M, M, M};  // columns -1 .. 8
        for (int32_t c = -1; c <= 8; ++c) {
            const SprPoint p{c, 0};
            EXPECT_EQ(model.SPR_COLLISION(bank.data(), &p, 0, 0, 0), hits[c + 1]) << "column " << c;
        }
        const SprPoint below{0, 1}, above{0, -1};
        EXPECT_EQ(model.SPR_COLLISION(bank.data(), &below, 0, 0, 0), SPR_RESULT_NO_HIT);
        EXPECT_EQ(model.SPR_COLLISION(bank.data(), &above, 0, 0, 0), SPR_RESULT_NO_HIT);
    }
    for (const uint32_t flags : {0x0078u, 0x0278u, 0x00B0u, 0x02B0u}) {  // blend alpha 0 hits, shade does not
        const bool indexed = (flags & 0x40) != 0;
        const std::vector<uint8_t> bank =
            buildBank(BankDesc{flags, {}, {oneLine(4, {blend({0}, {indexed ? 1u : 0x1234u}), shade(2, 9)}, 2, 0)}, {}});
        // Hot spot 2 puts the left edge at 12 - 2 = 10: the blend is at 10, the shade at 11 and
        // 12, and 13 is in the width but has no run.
        const SprPoint onBlend{10, 5}, onShade{11, 5}, past{13, 5};
        EXPECT_EQ(model.SPR_COLLISION(bank.data(), &onBlend, 12, 5, 0), SPR_RESULT_HIT) << flags;
        EXPECT_EQ(model.SPR_COLLISION(bank.data(), &onShade, 12, 5, 0), SPR_RESULT_NO_HIT) << flags;
        EXPECT_EQ(model.SPR_COLLISION(bank.data(), &past, 12, 5, 0), SPR_RESULT_NO_HIT) << flags;
    }
    {  // an SPW member at (0, 0): point (0, 0) tests the sprite's pixel (hotX, hotY)
        Sprite s;
        s.width = 3;
        s.height = 2;
        s.hotX = 2;
        s.hotY = 1;
        s.lines = {{copy({1, 1, 1})}, {skip(2), copy({1})}};
        const std::vector<uint8_t> bank = buildBank(BankDesc{0x0069, {}, {}, {Group{std::nullopt, s}}});
        // The point (0, 0) meets pixel (2, 1), which is the copy behind skip(2); (-1, 0) meets
        // pixel (1, 1), part of the skip.
        const SprPoint origin{0, 0}, left{-1, 0};
        EXPECT_EQ(model.SPW_COLLISION(bank.data(), &origin, 0, 1), SPR_RESULT_HIT);
        EXPECT_EQ(model.SPW_COLLISION(bank.data(), &left, 0, 1), SPR_RESULT_NO_HIT);
    }
}

// ---- Zones ---------------------------------------------------------------------------------------------

TEST(ReferenceZones, GetSprz) {
    const Sprite s = oneLine(10, {copy({1})}, 2, 0);
    // Height and line count grow together to 6, and one inked pixel per line is enough: a zone
    // follows the record's width and height, not its runs.
    const Sprite tall = [] {
        Sprite t = oneLine(10, {copy({1})}, 0, 3);
        t.height = 6;
        t.lines.resize(6, Line{copy({1})});
        t.storedX = 50;
        t.storedY = 60;
        return t;
    }();
    struct Case {
        const char *what;
        uint32_t flags;
        Sprite sprite;
        int32_t x, y;
        SprZone expected;
    };
    // The clip covers columns and rows 10 to 99. With x = 7 columns 7 to 9 are cut, leaving 7 from
    // column 10; x = 95, y = 98 starts at (95, 95) and keeps 5 by 5. At x = 40002 the edge 40000
    // becomes -25536, wholly left of the clip. The stored position gives 50 and 60 - 3 = 57.
    const Case cases[] = {
        {"inside", 0x0068, tall, 20, 20, {20, 17, 10, 6}},
        {"3 columns past the left edge", 0x0068, tall, 7, 20, {10, 17, 7, 6}},
        {"cut at the right and the bottom", 0x0068, tall, 95, 98, {95, 95, 5, 5}},
        {"wholly left: left, top and height untouched", 0x0068, s, -10, 20, {-7, -7, 0, 0}},
        {"wholly right: left written, height untouched", 0x0068, s, 200, 20, {198, -7, 0, 0}},
        {"ending on the left edge", 0x0068, s, 2, 20, {10, 20, 0, 1}},
        {"wholly below: top written", 0x0068, s, 20, 500, {18, 500, 10, 0}},
        {"left edge taken in 16 bits", 0x0068, s, 40002, 20, {-7, -7, 0, 0}},
        {"stored position", 0x0868, tall, INT32_MIN, 0, {50, 57, 10, 6}},
    };
    const ref::Model model(ref::config565());
    for (const Case &c : cases) {
        const std::vector<uint8_t> bank = buildBank(BankDesc{c.flags, {}, {c.sprite}, {}});
        SprSurface surface{nullptr, 100, 10, 100, 10, 100};
        SprZone zone{-7, -7, -7, -7};
        model.GET_SPRZ(bank.data(), &surface, c.x, c.y, 0, &zone);
        EXPECT_TRUE(zone.left == c.expected.left && zone.top == c.expected.top && zone.width == c.expected.width &&
                    zone.height == c.expected.height)
            << c.what << ": " << zone.left << ", " << zone.top << ", " << zone.width << ", " << zone.height;
    }
    {  // x - hotX = 40000 is column -25536
        const std::vector<uint8_t> bank = buildBank(BankDesc{0x0068, {}, {s}, {}});
        // The clip is widened to take in column -25536, which the table's surface would cut off
        // entirely.
        SprSurface surface{nullptr, 100, -30000, 30000, -30000, 30000};
        SprZone zone{};
        model.GET_SPRZ(bank.data(), &surface, 40002, 0, 0, &zone);
        EXPECT_EQ(zone.left, -25536);
        EXPECT_EQ(zone.width, 10);
        model.GET_SPRZ(bank.data(), &surface, 0, 0, 1, &zone);  // number past the count
        EXPECT_EQ(zone.width, 0);
        EXPECT_EQ(zone.height, 0);
    }
}

// ---- Test surfaces ---------------------------------------------------------------------------------

TEST(TestSurface, ComparisonNamesTheFirstDifference) {
    sprtest::SurfaceShape shape = sprtest::wholeShape(6, 4, 2);
    shape.clipLeft = 1;
    shape.clipRight = 4;
    const sprtest::TestSurface a(shape, 11);
    sprtest::TestSurface b = a;
    EXPECT_TRUE(sameContents(a, b));
    EXPECT_FALSE(sameContents(a, sprtest::TestSurface(shape, 12)));
    // Row 2 comes before row 3 in reading order, so the message must name column 5 of row 2, which
    // lies right of the clip's columns 1 to 3.
    b.setPixel(2, 5, a.pixel(2, 5) ^ 0x0100);
    b.setPixel(3, 0, a.pixel(3, 0) ^ 1);
    const ::testing::AssertionResult diff = sameContents(a, b);
    ASSERT_FALSE(diff);
    const std::string message = diff.message();
    EXPECT_NE(message.find("2 pixel(s) differ"), std::string::npos) << message;
    EXPECT_NE(message.find("row 2, column 5 (outside"), std::string::npos) << message;

    // Writes into the guard bands are caught too.
    sprtest::TestSurface c = a;
    SprSurface view = c.view();
    // Touches the byte just before the pixels and the one just behind them: 6 columns * 4 rows * 2
    // bytes = 48 is the first index past the buffer. The message has to name the guard in front.
    static_cast<uint8_t *>(view.pixels)[-1] ^= 0x80;
    static_cast<uint8_t *>(view.pixels)[6 * 4 * 2] ^= 0x01;
    const ::testing::AssertionResult guard = sameContents(a, c);
    ASSERT_FALSE(guard);
    EXPECT_NE(std::string(guard.message()).find("guard band before"), std::string::npos) << guard.message();
}

TEST(TestSurface, RandomShapesKeepTheClipInsideTheBuffer) {
    sprtest::SeededRandom rng(5);
    int empty = 0, whole = 0;
    for (int i = 0; i < 2000; ++i) {
        const sprtest::SurfaceShape s = sprtest::randomShape(rng, 4, 20);
        ASSERT_TRUE(s.bufWidth >= 1 && s.bufWidth <= 20 && s.bufHeight >= 1 && s.bufHeight <= 20);
        ASSERT_TRUE(0 <= s.clipTop && s.clipTop <= s.clipBottom && s.clipBottom <= static_cast<int32_t>(s.bufHeight));
        ASSERT_TRUE(0 <= s.clipLeft && s.clipLeft <= s.clipRight && s.clipRight <= static_cast<int32_t>(s.bufWidth));
        // An empty clip has equal edges in one direction or both; a whole one spans the buffer.
        // Both extremes must turn up among the 2000 shapes, as the drawing tests depend on
        // randomShape for them.
        empty += s.clipTop == s.clipBottom || s.clipLeft == s.clipRight ? 1 : 0;
        whole += s.clipBottom - s.clipTop == static_cast<int32_t>(s.bufHeight) &&
                         s.clipRight - s.clipLeft == static_cast<int32_t>(s.bufWidth)
                     ? 1
                     : 0;
    }
    EXPECT_GT(empty, 0);
    EXPECT_GT(whole, 0);
}

}  // namespace
