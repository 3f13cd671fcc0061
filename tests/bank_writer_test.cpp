// Byte-exact layouts produced by the bank writer: flags, control codes and
// their splitting, one- and two-stream lines, bank headers, stored positions,
// two-level indexes, and the descriptions it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

#include "sprbank/bank_writer.h"
#include "support/random_bank.h"
#include "support/seeded_random.h"
#include "support/sprites.h"

namespace {

using namespace sprbank;
using Bytes = std::vector<uint8_t>;

using sprtest::blend;
using sprtest::paletteSize;
using sprtest::copy;
using sprtest::shade;
using sprtest::skip;

// Pixels first, first + 1, ... (as bytes, for index lines).
std::vector<uint32_t> ramp(uint32_t first, uint32_t n) {
    std::vector<uint32_t> v;
    // Values wrap at 256 so that they stay valid palette indices: a ramp of 4 from 254 is 254,
    // 255, 0, 1.
    for (uint32_t i = 0; i < n; ++i) v.push_back((first + i) & 0xFF);
    return v;
}
Run copyRamp(uint32_t first, uint32_t n) { return copy(ramp(first, n)); }
// The alphas are all 0, which is why pairBytes can write a 0 in front of each index.
Run blendRamp(uint32_t first, uint32_t n) { return blend(Bytes(n, 0), ramp(first, n)); }

Bytes rampBytes(uint32_t first, uint32_t n) {
    Bytes b;
    for (uint32_t v : ramp(first, n)) b.push_back(static_cast<uint8_t>(v));
    return b;
}
// (alpha 0, index) pairs as blendRamp lays them out in one stream.
Bytes pairBytes(uint32_t first, uint32_t n) {
    Bytes b;
    for (uint32_t v : ramp(first, n)) b.insert(b.end(), {0, static_cast<uint8_t>(v)});
    return b;
}

// Joins byte strings in order, so a long expected line can be written as its control codes with
// the ramps between them.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Puts the value together byte by byte, so the result does not depend on the host's byte order.
// Each byte is widened to unsigned first, since shifting a promoted int by 24 could reach its sign
// bit. There is no bounds check: four bytes must follow the position.
uint32_t le32(const Bytes &b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}
uint16_t le16(const Bytes &b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// Columns a line's runs span, skips included, whether or not the writer keeps them.
uint32_t coverage(const Line &line) {
    uint32_t n = 0;
    for (const Run &r : line) n += r.length;
    return n;
}

// Builds a sprite whose width is the widest line's coverage, or the given width if that is larger.
// The floor of 1 lets a line without runs still make a sprite the writer accepts, as it refuses
// width 0. The height is the number of lines, so at least one is needed for a valid sprite.
SpriteDesc sprite(std::vector<Line> lines, uint16_t width = 0) {
    SpriteDesc s;
    // The lines are measured before they are moved into the sprite below.
    for (const Line &l : lines) width = std::max(width, static_cast<uint16_t>(coverage(l)));
    s.width = std::max<uint16_t>(width, 1);
    s.height = static_cast<uint16_t>(lines.size());
    s.lines = std::move(lines);
    return s;
}

// Fills in a palette that suits the format, two-byte for indices and none for colours, with zero
// bytes of the matching size. The writer refuses any other pairing or length, so tests that want a
// different palette must change the kind and the bytes together.
BankDesc bankOf(PixelFormat format, LineEncoding encoding, std::vector<std::optional<SpriteDesc>> sprites) {
    BankDesc d;
    d.format = format;
    d.palette = format == PixelFormat::Index8 ? PaletteKind::TwoByte : PaletteKind::None;
    d.encoding = encoding;
    d.paletteBytes.assign(paletteSize(d.palette), 0);
    d.sprites = std::move(sprites);
    return d;
}

// The bytes of slot 0's record (to the end of the bank) of a bank without
// stored positions.
Bytes firstRecord(const BankDesc &desc) {
    const Bytes bank = buildBank(desc);
    // Flags and count take 4 bytes each with the palette between them, and slot offsets count from
    // the start of the slot index. With a 512-byte palette the slots start at 520, and a single
    // slot holding 4 puts the record at 524. Slot 0 must be filled, as an empty one holds 0 and
    // would lead back to the slots.
    const size_t slots = 8 + paletteSize(desc.palette);
    return Bytes(bank.begin() + static_cast<std::ptrdiff_t>(slots + le32(bank, slots)), bank.end());
}

// The bytes of a one-line index sprite's line.
Bytes indexLine(LineEncoding encoding, const Line &line, uint16_t width = 0) {
    // Bytes 0 to 7 of the record are its header and bytes 8 to 11 the only line's offset, so the
    // line starts at 12. The result runs to the end of the bank, which is the end of the line only
    // because the bank has one sprite of one line.
    const Bytes rec = firstRecord(bankOf(PixelFormat::Index8, encoding, {sprite({line}, width)}));
    // Line offsets count from the end of the offset table, so the first line is at 0.
    EXPECT_EQ(le32(rec, 8), 0u);
    return Bytes(rec.begin() + 12, rec.end());
}

// Checks that each option adds its own bits to the format's flags: 0x0078 becomes 0x0878 with
// stored positions, 0x00A0 becomes 0x00A1 with a two-level index, and extra flags are merged in.
// An extra bit that is already set changes nothing, as with 0x0020 in 0x1020 on a bank of 0x0120.
TEST(BankFlags, EveryFormatAndOption) {
    struct Case {
        PixelFormat format;
        PaletteKind palette;
        LineEncoding encoding;
        bool stored, spw;
        uint32_t extra, flags;
    };
    const PixelFormat i8 = PixelFormat::Index8, c16 = PixelFormat::Color16, c32 = PixelFormat::Color32;
    const PaletteKind none = PaletteKind::None, p2 = PaletteKind::TwoByte, p4 = PaletteKind::FourByte;
    const LineEncoding simple = LineEncoding::Simple, alpha = LineEncoding::Alpha, halving = LineEncoding::Halving;
    const Case cases[] = {
        {i8, p2, simple, false, false, 0, 0x0064},   {i8, p2, alpha, false, false, 0, 0x0074},
        {i8, p2, halving, false, false, 0, 0x0274},  {i8, p4, simple, false, false, 0, 0x0068},
        {i8, p4, alpha, false, false, 0, 0x0078},    {i8, p4, halving, false, false, 0, 0x0278},
        {c16, none, simple, false, false, 0, 0x00A0}, {c16, none, alpha, false, false, 0, 0x00B0},
        {c16, none, halving, false, false, 0, 0x02B0}, {c32, none, simple, false, false, 0, 0x0120},
        {c32, none, alpha, false, false, 0, 0x0130}, {c32, none, halving, false, false, 0, 0x0330},
        {i8, p4, alpha, true, false, 0, 0x0878},     {c16, none, simple, false, true, 0, 0x00A1},
        {i8, p4, alpha, false, false, 0x0400, 0x0478},
        // Extra bits that leave the reading of the bank alone.
        {i8, p4, alpha, false, false, 0x0004, 0x007C}, {i8, p2, simple, false, false, 0x0002, 0x0066},
        {c32, none, simple, false, false, 0x1020, 0x1120},
    };
    for (const Case &c : cases) {
        BankDesc d;
        d.format = c.format;
        d.palette = c.palette;
        d.encoding = c.encoding;
        d.storedPositions = c.stored;
        d.spw = c.spw;
        d.extraFlags = c.extra;
        EXPECT_EQ(bankFlags(d), c.flags) << std::hex << "expected 0x" << c.flags;
    }
}

// One line and the exact bytes it must become. Width 0 leaves the sprite as wide as its runs;
// cases set it when the line has no runs or should end short of the right edge.
struct LineCase {
    const char *name;
    LineEncoding encoding;
    Line line;
    Bytes expected;
    uint16_t width = 0;
};

// A control byte holds a prefix in its low bits and the length less one above it, and the prefix
// depends on the run before. In the first case, skip 3 at the line start is 2 << 1 | 1 = 0x05,
// copy 2 after a skip is 1 << 1 | 1 = 0x03, the two indices follow, and 0x00 ends the line. Runs
// longer than one byte can hold are split, and each further piece is coded as following a run of
// its own kind.
TEST(BankWriterLines, OneStreamBytes) {
    const LineEncoding simple = LineEncoding::Simple, alpha = LineEncoding::Alpha, halving = LineEncoding::Halving;
    const LineCase cases[] = {
        {"skip then copy", simple, {skip(3), copy({5, 7})}, {0x05, 0x03, 0x05, 0x07, 0x00}},
        {"blend then copy", alpha, {blend({3, 31}, {9, 200}), copy({255})},
         {0x0A, 3, 9, 31, 200, 0x03, 255, 0x00}},
        // Copy at line start holds 64, after a copy 128.
        {"long copy at line start", simple, {copyRamp(0, 200)},
         cat({{0xFE}, rampBytes(0, 64), {0xFF}, rampBytes(64, 128), {0x0F}, rampBytes(192, 8), {0x00}})},
        {"long copy after skip", simple, {skip(1), copyRamp(0, 200)},
         cat({{0x01, 0xFF}, rampBytes(0, 128), {0x8F}, rampBytes(128, 72), {0x00}})},
        {"long skip", simple, {skip(300), copy({1})}, {0xFF, 0xFE, 0x56, 0x01, 0x01, 0x00}},
        // Chained copies of four-kind lines hold 32 each.
        {"long copy at line start", alpha, {copyRamp(0, 70)},
         cat({{0xFC}, rampBytes(0, 32), {0xFE}, rampBytes(32, 32), {0x2E}, rampBytes(64, 6), {0x00}})},
        {"long copy after blend", alpha, {blendRamp(0, 1), copyRamp(1, 100)},
         cat({{0x02, 0, 0, 0xFF}, rampBytes(1, 64), {0xFE}, rampBytes(65, 32), {0x1E}, rampBytes(97, 4), {0x00}})},
        // A skip after a skip holds 32; copy 1 after a skip is the byte 0.
        {"long skip", alpha, {skip(200), copy({9})}, {0xFF, 0xFC, 0xFC, 0x3C, 0x00, 9, 0x00}},
        {"long blend", halving, {blendRamp(0, 33)}, cat({{0xFA}, pairBytes(0, 32), {0x04}, pairBytes(32, 1), {0x02}})},
        // Every piece of a split shade run carries the level.
        {"long shade", alpha, {shade(40, 5)}, {0xFE, 5, 0x3C, 5, 0x02}},
        {"long shade", halving, {shade(40)}, {0xFE, 0x3C, 0x02}},
        {"shade after skip", alpha, {skip(1), shade(40, 9)}, {0x01, 0x9E, 9, 0x02}},
        {"trailing skips dropped", simple, {copy({1}), skip(4), skip(1)}, {0x02, 1, 0x00}},
        {"trailing skip dropped", alpha, {shade(1, 3), skip(2), copy({})}, {0x06, 3, 0x02}, 8},
        {"no runs", simple, {}, {0x00}, 5},
        {"no runs", halving, {}, {0x00}, 5},
        {"only skips", simple, {skip(5)}, {0x00}},
        {"only skips", alpha, {skip(3), skip(2)}, {0x00}},
        // A zero-length run leaves the context alone.
        {"zero-length run", simple, {skip(2), copy({}), skip(1), copy({4})}, {0x03, 0x00, 0x01, 4, 0x00}},
        {"adjacent copies", simple, {copy({1}), copy({2, 3})}, {0x02, 1, 0x03, 2, 3, 0x00}},
    };
    for (const LineCase &c : cases) {
        // Several names appear under more than one encoding, so the trace gives both.
        SCOPED_TRACE(std::string(c.name) + " / encoding " + std::to_string(static_cast<int>(c.encoding)));
        EXPECT_EQ(indexLine(c.encoding, c.line, c.width), c.expected);
    }
}

// Every control code of both code tables, at lengths 1, the most one byte
// holds, and one more (which must split into a second run of the same kind).
TEST(BankWriterLines, EveryControlCode) {
    // Start is 0 and each other context is the number of the run kind before it plus one. The test
    // relies on this in both directions, taking context - 1 as a kind and symbol + 1 as a context,
    // so the order must match RunKind.
    enum Ctx { Start, AfterSkip, AfterCopy, AfterBlend, AfterShade };
    constexpr int kEnd = 4;  // end-of-line symbol
    // The prefix is the code's low bits and most is the longest run one byte can hold, 256 divided
    // by 2 for each prefix bit. An end of line has no length, so its most is 0.
    struct Row {
        bool fourKinds;
        int context;
        int symbol;  // RunKind or kEnd
        uint8_t prefix;
        uint32_t most;
    };
    const RunKind S = RunKind::Skip, C = RunKind::Copy, B = RunKind::Blend, H = RunKind::Shade;
    auto k = [](RunKind kind) { return static_cast<int>(kind); };
    // Neither table has an end of line after a skip, because the writer drops trailing skips. That
    // leaves the value 0 after a skip free for a run: a skip in the two-kind table, a copy in the
    // four-kind one. Within one context no code's low bits match another's, so a reader can tell
    // them apart without further data.
    const std::vector<Row> rows = {
        {false, Start, k(S), 1, 128},     {false, Start, k(C), 2, 64},      {false, Start, kEnd, 0, 0},
        {false, AfterSkip, k(S), 0, 128}, {false, AfterSkip, k(C), 1, 128}, {false, AfterCopy, k(C), 1, 128},
        {false, AfterCopy, k(S), 2, 64},  {false, AfterCopy, kEnd, 0, 0},

        {true, Start, k(S), 1, 128},      {true, Start, k(B), 2, 32},       {true, Start, k(H), 6, 32},
        {true, Start, k(C), 4, 32},       {true, Start, kEnd, 0, 0},        {true, AfterSkip, k(B), 1, 128},
        {true, AfterSkip, k(H), 2, 64},   {true, AfterSkip, k(S), 4, 32},   {true, AfterSkip, k(C), 0, 32},
        {true, AfterCopy, k(B), 1, 128},  {true, AfterCopy, k(C), 6, 32},   {true, AfterCopy, k(H), 2, 32},
        {true, AfterCopy, k(S), 4, 32},   {true, AfterCopy, kEnd, 0, 0},    {true, AfterBlend, k(S), 1, 64},
        {true, AfterBlend, k(C), 3, 64},  {true, AfterBlend, kEnd, 2, 0},   {true, AfterBlend, k(B), 4, 32},
        {true, AfterBlend, k(H), 0, 32},  {true, AfterShade, k(B), 1, 64},  {true, AfterShade, k(S), 3, 64},
        {true, AfterShade, kEnd, 2, 0},   {true, AfterShade, k(H), 4, 32},  {true, AfterShade, k(C), 0, 32},
    };
    auto find = [&](bool fourKinds, int context, int symbol) {
        for (const Row &r : rows)
            if (r.fourKinds == fourKinds && r.context == context && r.symbol == symbol) return r;
        // A missing row marks the test as failed; the blank row only gives the lambda something to
        // return.
        ADD_FAILURE() << "no row";
        return Row{};
    };
    // Makes a run of the given kind and length. The pixels and alphas are zeros because this test
    // compares control codes only, but they must be present in the right number for the writer to
    // accept the run.
    auto run = [](int kind, uint32_t n) {
        switch (static_cast<RunKind>(kind)) {
        case RunKind::Skip: return skip(n);
        case RunKind::Copy: return copy(std::vector<uint32_t>(n, 0));
        case RunKind::Blend: return blend(Bytes(n, 0), std::vector<uint32_t>(n, 0));
        case RunKind::Shade: break;
        }
        return shade(n);
    };
    // Bytes a run's data takes in an index line.
    auto dataSize = [](LineEncoding enc, int kind, uint32_t n) -> size_t {
        // Used to step over a run's data to the next control byte. A blend stores an alpha and an
        // index for each pixel; a shade stores a single level byte under Alpha whatever its
        // length, and nothing under Halving.
        switch (static_cast<RunKind>(kind)) {
        case RunKind::Skip: return 0;
        case RunKind::Copy: return n;
        case RunKind::Blend: return 2 * n;
        case RunKind::Shade: break;
        }
        return enc == LineEncoding::Alpha ? 1 : 0;
    };
    // Works out the prefix width from most, so 128, 64 and 32 give 1, 2 and 3 bits, then puts the
    // length less one above the prefix. A copy of 5 after a blend has prefix 3 and most 64, which
    // gives 4 << 2 | 3 = 0x13.
    auto code = [](const Row &r, uint32_t n) {
        int bits = 0;
        while ((256u >> bits) != r.most) ++bits;
        return static_cast<uint8_t>(r.prefix | (n - 1) << bits);
    };

    // Alpha and Halving share the four-kind table but are both run, since their shades differ in
    // data size.
    for (LineEncoding enc : {LineEncoding::Simple, LineEncoding::Alpha, LineEncoding::Halving}) {
        const bool four = enc != LineEncoding::Simple;
        for (const Row &r : rows) {
            if (r.fourKinds != four) continue;
            SCOPED_TRACE("encoding " + std::to_string(static_cast<int>(enc)) + " context " +
                         std::to_string(r.context) + " symbol " + std::to_string(r.symbol));
            // A leading run of length 1 brings the writer into the row's context, and the code
            // under test follows it. After a blend that is at byte 3: one control byte, one alpha
            // and one index.
            Line lead;
            size_t at = 0;
            if (r.context != Start) {
                lead.push_back(run(r.context - 1, 1));
                at = 1 + dataSize(enc, r.context - 1, 1);
            }
            // With nothing after the leading run, the end code must be the last byte of the line.
            if (r.symbol == kEnd) {
                const Bytes bytes = indexLine(enc, lead);
                ASSERT_EQ(bytes.size(), at + 1);
                EXPECT_EQ(bytes[at], r.prefix);
                continue;
            }
            // The longest length fills every length bit, and one more must spill into a second
            // control byte.
            for (uint32_t n : {1u, r.most, r.most + 1}) {
                Line line = lead;
                line.push_back(run(r.symbol, n));
                if (r.symbol == k(RunKind::Skip)) line.push_back(copy({0}));  // keep the skip from trailing
                const Bytes bytes = indexLine(enc, line);
                ASSERT_GT(bytes.size(), at);
                EXPECT_EQ(bytes[at], code(r, std::min(n, r.most))) << "n " << n;
                if (n > r.most) {
                    // The second piece starts after the first control byte and its data, and its
                    // context is the run's own kind. For a two-kind copy of 65 at the line start,
                    // byte 0 is 0xFE, 64 indices follow, and byte 65 is 0x01, a copy of 1 after a
                    // copy.
                    const size_t next = at + 1 + dataSize(enc, r.symbol, r.most);
                    ASSERT_GT(bytes.size(), next);
                    EXPECT_EQ(bytes[next], code(find(four, r.symbol + 1, r.symbol), 1)) << "second piece";
                }
            }
        }
    }
}

// Colour lines keep pixels and control codes in separate streams. The control offset counts from
// the line's own start: 4 bytes for the offset itself and two 2-byte pixels make 8. The hot spot
// is signed, so -2 is stored as 0xFFFE, low byte first.
TEST(BankWriterRecords, TwoStreamSixteenBit) {
    SpriteDesc s = sprite({{skip(1), copy({0x1234, 0xABCD})}});
    s.hotX = -2;
    s.hotY = 300;
    const Bytes expected = {
        3, 0, 1, 0, 0xFE, 0xFF, 0x2C, 0x01,  // width, height, hotX, hotY
        0, 0, 0, 0,                          // lineOffset
        8, 0, 0, 0, 0x34, 0x12, 0xCD, 0xAB,  // controlOffset, pixel stream
        0x01, 0x03, 0x00,                    // control stream
    };
    EXPECT_EQ(firstRecord(bankOf(PixelFormat::Color16, LineEncoding::Simple, {s})), expected);
}

TEST(BankWriterRecords, TwoStreamFourKindLines) {
    const SpriteDesc s = sprite({{blend({5}, {0x11223344}), shade(2, 7), copy({0xAABBCCDD})},
                                 {},
                                 {skip(1), blend({31, 0}, {0x01020304, 0x05060708})}});
    const Bytes expected = {
        4, 0, 3, 0, 0, 0, 0, 0,                          // header
        0, 0, 0, 0, 12, 0, 0, 0, 16, 0, 0, 0,            // lineOffset: lines end where the next begins
        28, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0xDD, 0xCC, 0xBB, 0xAA,  // line 0
        22, 0, 0, 0,                                      // line 1: no pixels
        19, 0, 0, 0, 0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05,  // line 2
        0x02, 5, 0x08, 7, 0x00, 0x00,                    // control 0: blend+alpha, shade+level, copy, end
        0x00,                                            // control 1
        0x01, 0x03, 31, 0, 0x02,                         // control 2: skip, blend+alphas, end
    };
    EXPECT_EQ(firstRecord(bankOf(PixelFormat::Color32, LineEncoding::Alpha, {s})), expected);
}

// A one-pixel sprite with hot spot and stored position left at their defaults, the plain
// counterpart to tinyB.
SpriteDesc tinyA() {
    return sprite({{copy({0x0102})}});
}
// Every header field and the stored position have values of their own, so fields that were swapped
// or left out would show in the bytes.
SpriteDesc tinyB() {
    SpriteDesc s = sprite({{skip(1), copy({0x0304})}});
    s.hotX = 1;
    s.hotY = 2;
    s.storedX = 0x1234;
    s.storedY = 0xBEEF;
    return s;
}
// The records written out by hand, 20 and 21 bytes long; tinyB needs one more control byte for its
// skip. The offsets in the bank tests below rest on these lengths. Stored positions are not part
// of a record and so do not appear here.
const Bytes kTinyA = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0x02, 0x01, 0x02, 0x00};
const Bytes kTinyB = {2, 0, 1, 0, 1, 0, 2, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0x04, 0x03, 0x01, 0x01, 0x00};

TEST(BankWriterBanks, SlotsAndStoredPositions) {
    BankDesc d = bankOf(PixelFormat::Color16, LineEncoding::Simple, {tinyA(), std::nullopt, tinyB()});
    // Three slots take 12 bytes, so tinyA is at 12 and tinyB at 12 + 20 = 32; the empty slot
    // between them holds 0.
    EXPECT_EQ(buildBank(d), cat({{0xA0, 0, 0, 0, 3, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0}, kTinyA, kTinyB}));

    // Stored positions sit in front of each record and move it 4 bytes.
    d.storedPositions = true;
    // Slots point at the stored position and not at the record after it. The first stays at 12,
    // and the second moves to 12 + 4 + 20 = 36.
    EXPECT_EQ(buildBank(d), cat({{0xA0, 0x08, 0, 0, 3, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 36, 0, 0, 0},
                                 {0, 0, 0, 0},
                                 kTinyA,
                                 {0x34, 0x12, 0xEF, 0xBE},
                                 kTinyB}));

    // A bank without sprites is still valid and consists of flags and count alone.
    d.sprites.clear();
    EXPECT_EQ(buildBank(d), (Bytes{0xA0, 0x08, 0, 0, 0, 0, 0, 0}));
}

// Everything after the flags shifts by the palette's size, which is 512, 1024 or 0 bytes here. The
// first slot is left empty so that the offset in the second also shows that empty slots take up
// room in the index.
TEST(BankWriterBanks, PaletteArea) {
    for (auto [format, palette] : {std::pair{PixelFormat::Index8, PaletteKind::TwoByte},
                                   {PixelFormat::Index8, PaletteKind::FourByte},
                                   {PixelFormat::Color16, PaletteKind::None},
                                   {PixelFormat::Color32, PaletteKind::None}}) {
        const size_t p = paletteSize(palette);
        SCOPED_TRACE("palette bytes " + std::to_string(p));
        BankDesc d = bankOf(format, LineEncoding::Alpha, {std::nullopt, sprite({{copy({1})}})});
        d.palette = palette;
        d.paletteBytes.clear();
        // Steps of 7 run through all 256 byte values before repeating, so a palette written a few
        // bytes off would not compare equal.
        for (size_t i = 0; i < p; ++i) d.paletteBytes.push_back(static_cast<uint8_t>(i * 7 + 1));
        const Bytes bank = buildBank(d);
        EXPECT_EQ(le32(bank, 0), bankFlags(d));
        EXPECT_TRUE(std::equal(d.paletteBytes.begin(), d.paletteBytes.end(), bank.begin() + 4));
        EXPECT_EQ(le32(bank, 4 + p), 2u);      // count
        EXPECT_EQ(le32(bank, 8 + p), 0u);      // empty slot
        EXPECT_EQ(le32(bank, 12 + p), 8u);     // right after the slots
        EXPECT_EQ(le16(bank, 16 + p), 1u);     // the record's width
    }
}

// Group slots count from the start of the slot index, while the entries of a group's table count
// from the start of that table. So tinyA is at 12, just past its table's three entries, and tinyB
// at 12 + 20 = 32. Group 1 then starts at 12 + 12 + 20 + 21 = 65 and group 2 at 73. An empty group
// still gets a table of its own and a slot that is not 0.
TEST(BankWriterBanks, TwoLevelIndex) {
    BankDesc d = bankOf(PixelFormat::Color16, LineEncoding::Simple, {});
    d.spw = true;
    d.groups = {{tinyA(), std::nullopt, tinyB()}, {}, {std::nullopt}};
    // Group 0: a table of three entries, then tinyA (20 bytes) and tinyB (21 bytes).
    constexpr uint8_t g0 = 12, g1 = g0 + 12 + 20 + 21, g2 = g1 + 8;
    // Records carry no stored position; a table has at least two entries.
    const Bytes expected = cat({{0xA1, 0, 0, 0, 3, 0, 0, 0, g0, 0, 0, 0, g1, 0, 0, 0, g2, 0, 0, 0},
                                {12, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0},
                                kTinyA,
                                kTinyB,
                                {0, 0, 0, 0, 0, 0, 0, 0},
                                {0, 0, 0, 0, 0, 0, 0, 0}});
    EXPECT_EQ(buildBank(d), expected);
}

TEST(BankWriter, RefusesInconsistentDescriptions) {
    const auto base = [] {
        BankDesc d;
        d.format = PixelFormat::Index8;
        d.palette = PaletteKind::TwoByte;
        d.encoding = LineEncoding::Alpha;
        d.paletteBytes.assign(512, 0);
        d.sprites = {sprite({{copy({1, 2}), shade(1, 31)}, {blend({31}, {255})}}, 4)};
        return d;
    };
    const BankDesc good = base();
    // If the base bank were refused, every case below would pass without testing its own change.
    ASSERT_NO_THROW(buildBank(good));

    auto line0 = [](BankDesc &d) -> Line & { return d.sprites[0]->lines[0]; };
    // Each entry names a fault and makes it in a copy of the base bank. The first adds a skip of 2
    // to a line covering 3 of 4 columns: it is refused at 5, although a trailing skip would not be
    // written, so the width check counts dropped skips too.
    const std::pair<const char *, std::function<void(BankDesc &)>> cases[] = {
        {"runs wider than the sprite", [&](BankDesc &d) { line0(d).push_back(skip(2)); }},
        {"copy short of pixels", [&](BankDesc &d) { line0(d)[0].length = 3; }},
        {"copy with alphas", [&](BankDesc &d) { line0(d)[0].alphas = {1, 1}; }},
        {"blend short of alphas", [&](BankDesc &d) { d.sprites[0]->lines[1][0].alphas.clear(); }},
        {"skip with pixels",
         [&](BankDesc &d) { line0(d).insert(line0(d).begin(), sprbank::Run{RunKind::Skip, 1, 0, {1}, {}}); }},
        {"shade with pixels", [&](BankDesc &d) { line0(d)[1].pixels = {0}; }},
        {"shade under simple lines",
         [&](BankDesc &d) {
             d.encoding = LineEncoding::Simple;
             line0(d).resize(1);
             d.sprites[0]->lines[1] = {shade(1)};
         }},
        {"blend under simple lines", [&](BankDesc &d) { d.encoding = LineEncoding::Simple; line0(d).resize(1); }},
        {"alpha above 31", [&](BankDesc &d) { d.sprites[0]->lines[1][0].alphas = {32}; }},
        {"level above 31", [&](BankDesc &d) { line0(d)[1].level = 32; }},
        {"index above 255", [&](BankDesc &d) { line0(d)[0].pixels[1] = 256; }},
        {"16-bit colour out of range",
         [&](BankDesc &d) { d.format = PixelFormat::Color16; d.palette = PaletteKind::None; d.paletteBytes.clear();
                            // The palette goes as well, so the bank is otherwise a proper 16-bit
                            // one and only the colour, one above 0xFFFF, is at fault.
                            line0(d)[0].pixels[0] = 0x10000; }},
        {"palette too long", [&](BankDesc &d) { d.paletteBytes.resize(1024); }},
        {"four-byte palette too short", [&](BankDesc &d) { d.palette = PaletteKind::FourByte; }},
        {"palette bytes on a colour bank",
         [&](BankDesc &d) { d.format = PixelFormat::Color32; d.palette = PaletteKind::None; }},
        {"indices without palette", [&](BankDesc &d) { d.palette = PaletteKind::None; d.paletteBytes.clear(); }},
        {"colours with a palette", [&](BankDesc &d) { d.format = PixelFormat::Color16; }},
        {"fewer lines than height", [&](BankDesc &d) { d.sprites[0]->lines.pop_back(); }},
        {"width 0", [&](BankDesc &d) { d.sprites[0] = sprite({{}}); d.sprites[0]->width = 0; }},
        {"height 0", [&](BankDesc &d) { d.sprites[0] = SpriteDesc{}; d.sprites[0]->width = 1; }},
        {"stored positions on SPW",
         [&](BankDesc &d) { d.spw = true; d.groups = {d.sprites}; d.sprites.clear(); d.storedPositions = true; }},
        {"sprites on an SPW bank", [&](BankDesc &d) { d.spw = true; }},
        {"groups on an ordinary bank", [&](BankDesc &d) { d.groups = {d.sprites}; }},
        {"bad SPW member",
         [&](BankDesc &d) { d.spw = true; d.groups = {{std::nullopt, d.sprites[0]}}; d.sprites.clear();
                            // The broken member comes second, after an empty entry, so checking
                            // only a group's first entry would miss it.
                            d.groups[0][1]->lines[0][0].length = 9; }},
        {"extra flag SPW", [&](BankDesc &d) { d.extraFlags = 0x0001; }},
        {"extra flag halving", [&](BankDesc &d) { d.extraFlags = 0x0200; }},
        {"extra flag stored positions", [&](BankDesc &d) { d.extraFlags = 0x0800; }},
        {"extra flag growing the palette area", [&](BankDesc &d) { d.extraFlags = 0x0008; }},
    };
    // Each case changes a fresh copy, so no fault carries over into the next.
    for (const auto &[name, mutate] : cases) {
        SCOPED_TRACE(name);
        BankDesc d = good;
        mutate(d);
        EXPECT_THROW(buildBank(d), std::invalid_argument);
    }
}

// The generated descriptions are what the writer accepts, and they exercise
// what they promise: every kind, splitting lengths, empty lines and slots.
TEST(RandomBank, BuildsEveryCombination) {
    sprtest::SeededRandom rng(1234);
    // Gathered over all the banks and checked once at the end, because a single random bank need
    // not contain everything.
    bool longRun = false, emptyLine = false, emptySlot = false, kinds[4] = {};
    for (const sprtest::FormatCombo &c : sprtest::plainWorkerCombos()) {
        SCOPED_TRACE(sprtest::comboName(c));
        // Twelve variants give each of the three layouts four banks per combination.
        for (int variant = 0; variant < 12; ++variant) {
            sprtest::RandomBankOptions opt;
            opt.storedPositions = variant % 3 == 1;
            opt.spw = variant % 3 == 2;
            const BankDesc d = sprtest::randomBank(rng, c.format, c.palette, c.encoding, opt);
            const Bytes bank = buildBank(d);
            ASSERT_FALSE(bank.empty());
            // Records sit where the slots say (4 bytes later with stored positions).
            const size_t slots = 8 + paletteSize(c.palette);
            // Banks with a two-level index have no sprites of their own, since the writer refuses
            // the mix. For them this loop does nothing, and building without an exception and
            // giving bytes is the whole check.
            for (size_t s = 0; s < d.sprites.size(); ++s) {
                emptySlot |= !d.sprites[s];
                if (!d.sprites[s]) continue;
                const size_t rec = slots + le32(bank, slots + 4 * s) + (opt.storedPositions ? 4 : 0);
                // Width and hotY are the first and last fields of the 8-byte header, so both
                // matching shows that the record starts where expected. The described hotY is cast
                // because it can be negative while le16 returns an unsigned value.
                EXPECT_EQ(le16(bank, rec), d.sprites[s]->width);
                EXPECT_EQ(le16(bank, rec + 6), static_cast<uint16_t>(d.sprites[s]->hotY));
                for (const Line &l : d.sprites[s]->lines) {
                    emptyLine |= l.empty();
                    for (const sprbank::Run &r : l) {
                        // No control code holds more than 128, so such a run has to be split in
                        // any context.
                        longRun |= r.length > 128;
                        kinds[static_cast<int>(r.kind)] = true;
                    }
                }
            }
        }
    }
    // The kinds are counted across all combinations, as simple lines can hold only skips and
    // copies.
    EXPECT_TRUE(longRun && emptyLine && emptySlot && kinds[0] && kinds[1] && kinds[2] && kinds[3]);
    // Two index palettes and two colour formats, each with three line encodings, make 12. A
    // combination lost from the list would otherwise go unnoticed in the tests that loop over it.
    EXPECT_EQ(sprtest::plainWorkerCombos().size(), 12u);
}

}  // namespace
