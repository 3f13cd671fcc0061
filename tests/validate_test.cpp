// The bank check: a table of hand-corrupted banks, each refused with its
// code, offset, place and message; every bank the writer makes accepted;
// every export run on random checked banks leaving guard bands intact; the
// bit-set way of visiting shared records against the plain sorting way; and
// its cost: sizes it cannot take, the work limit to the unit, the memory.
#include "bank/bank_view.h"
#include "bank/validate.h"
#include "core/load.h"
#include "support/allocation_counter.h"
#include "support/exercise.h"
#include "support/hostile_banks.h"
#include "support/random_bank.h"
#include "support/seeded_random.h"
#include "sprbank/bank_writer.h"
#include "sprbank/validate.h"
#include "support/sprites.h"

#include <sprbank.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace sprbank;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kNo = SPR_CHECK_NO_INDEX;

using sprtest::blend;
using sprtest::copy;
using sprtest::shade;
using sprtest::skip;

SpriteDesc sprite(uint16_t width, std::vector<Line> lines) {
    SpriteDesc s;
    s.width = width;
    s.height = static_cast<uint16_t>(lines.size());
    s.hotX = 1;
    s.hotY = 2;
    s.lines = std::move(lines);
    return s;
}

// Palette indices, 4-byte palette, flags 0x0030 lines: slots 0 and 2 hold
// sprites, slot 1 is empty. Line 0 of slot 0 is blend 2, copy 1, skip 1,
// shade 2 (level 5): bytes 0x0A a0 i0 a1 i1 0x03 i 0x04 0x06 level 0x02.
Bytes indexBank() {
    BankDesc d;
    d.format = PixelFormat::Index8;
    d.palette = PaletteKind::FourByte;
    d.encoding = LineEncoding::Alpha;
    d.paletteBytes.assign(1024, 0x11);
    d.sprites.push_back(sprite(6, {{blend({3, 4}, {7, 8}), copy({9}), skip(1), shade(2, 5)}, {copy({1, 2, 3})}, {}}));
    d.sprites.push_back(std::nullopt);
    d.sprites.push_back(sprite(4, {{skip(1), copy({4, 5})}, {copy({6, 7, 8})}}));
    return buildBank(d);
}

// 16-bit colours, flag 0x0020 lines: one sprite 70 wide whose line 0 is
// empty and whose line 1 is one copy pixel of colour 0.
Bytes colourBank() {
    BankDesc d;
    d.format = PixelFormat::Color16;
    d.palette = PaletteKind::None;
    d.encoding = LineEncoding::Simple;
    d.sprites.push_back(sprite(70, {{}, {copy({0})}}));
    return buildBank(d);
}

// An SPW bank of palette indices: group 0 with members 0 and 2 (1 empty),
// group 1 with member 0.
Bytes spwBank() {
    BankDesc d;
    d.format = PixelFormat::Index8;
    d.palette = PaletteKind::TwoByte;
    d.encoding = LineEncoding::Simple;
    d.paletteBytes.assign(512, 0x22);
    d.spw = true;
    d.groups.push_back({sprite(3, {{copy({1, 2})}}), std::nullopt, sprite(2, {{skip(1), copy({3})}})});
    d.groups.push_back({sprite(1, {{copy({4})}})});
    return buildBank(d);
}

const std::vector<uint32_t> kSpwCounts = {3, 1};

// Where the parts of a bank lie, read from its bytes.
struct Layout {
    const Bytes &b;
    uint32_t flags() const { return load32(b.data()); }
    size_t slots() const { return 8 + paletteBytesOf(flags()); }
    size_t slotEntry(uint32_t n) const { return slots() + 4 * n; }
    size_t slot(uint32_t n) const { return slots() + load32(b.data(), slotEntry(n)); }
    size_t record(uint32_t n) const { return slot(n) + ((flags() & SPR_FLAG_STORED_POS) ? 4 : 0); }
    size_t groupEntry(uint32_t g, uint32_t m) const { return slot(g) + 4 * m; }
    size_t member(uint32_t g, uint32_t m) const { return slot(g) + load32(b.data(), groupEntry(g, m)); }
    size_t table(size_t record) const { return record + 8; }
    size_t line(size_t record, uint32_t i) const {
        return record + 8 + 4 * size_t{load16(b.data(), record + 2)} + load32(b.data(), table(record) + 4 * i);
    }
    size_t control(size_t record, uint32_t i) const { return line(record, i) + load32(b.data(), line(record, i)); }
};

std::string hex(uint64_t v) {
    char s[24];
    std::snprintf(s, sizeof s, "0x%llX", static_cast<unsigned long long>(v));
    return s;
}

struct Expected {
    int32_t code;
    uint64_t offset;
    uint32_t slot, member, line;
    std::string message;
};

enum class Fixture { Index, Colour, Spw };

struct Corruption {
    const char *name;
    Fixture fixture;
    // Corrupts the bank (and may cut it short) and says what the check reports.
    std::function<Expected(Bytes &, const Layout &)> apply;
    bool withCounts = true;  // SPW fixture: check with the member counts
    std::vector<uint32_t> counts = kSpwCounts;
};

void cut(Bytes &b, size_t size) { b.resize(size); }

const std::vector<Corruption> &corruptions() {
    static const std::vector<Corruption> table = {
        {"TruncatedFlags", Fixture::Index,
         [](Bytes &b, const Layout &) {
             cut(b, 2);
             return Expected{SPR_CHECK_TRUNCATED, 0, kNo, kNo, kNo, "bank of 2 bytes ends inside its flags word"};
         }},
        {"PalettePastEnd", Fixture::Index,
         [](Bytes &b, const Layout &) {
             cut(b, 100);
             return Expected{SPR_CHECK_TRUNCATED, 4, kNo, kNo, kNo,
                             "palette of 1024 bytes runs past the end of the bank"};
         }},
        {"CountPastEnd", Fixture::Index,
         [](Bytes &b, const Layout &) {
             cut(b, 1030);
             return Expected{SPR_CHECK_TRUNCATED, 1028, kNo, kNo, kNo, "bank ends inside its slot count"};
         }},
        {"SlotTablePastEnd", Fixture::Index,
         [](Bytes &b, const Layout &l) {
             store32(b.data(), l.slots() - 4, 100000);
             return Expected{SPR_CHECK_SLOT_TABLE, l.slots(), kNo, kNo, kNo,
                             "slot table of 100000 slots runs past the end of the bank"};
         }},
        {"UnknownFlagBit", Fixture::Index,
         [](Bytes &b, const Layout &) {
             store32(b.data(), 0, 0x1078);
             return Expected{SPR_CHECK_UNKNOWN_FLAGS, 0, kNo, kNo, kNo,
                             "flags 0x1078: bits above 0x0800 have no meaning"};
         }},
        {"TwoPixelFormats", Fixture::Index,
         [](Bytes &b, const Layout &) {
             store32(b.data(), 0, 0x00F8);
             return Expected{SPR_CHECK_PIXEL_FORMAT, 0, kNo, kNo, kNo,
                             "flags 0x00F8: not exactly one pixel format of 0x0040, 0x0080 and 0x0100"};
         }},
        {"BothPaletteSizes", Fixture::Index,
         [](Bytes &b, const Layout &) {
             store32(b.data(), 0, 0x007C);
             return Expected{SPR_CHECK_PALETTE_FLAGS, 0, kNo, kNo, kNo,
                             "flags 0x007C: palette indices need exactly one of flags 0x0004 and 0x0008"};
         }},
        {"PaletteKindOnColours", Fixture::Colour,
         [](Bytes &b, const Layout &) {
             store32(b.data(), 0, 0x00A2);
             return Expected{SPR_CHECK_PALETTE_FLAGS, 0, kNo, kNo, kNo,
                             "flags 0x00A2: a bank of colours has no palette flag"};
         }},
        {"ConvertedWithoutPalette", Fixture::Colour,
         [](Bytes &b, const Layout &) {
             store32(b.data(), 0, 0x04A0);
             return Expected{SPR_CHECK_PALETTE_FLAGS, 0, kNo, kNo, kNo,
                             "flags 0x04A0: flag 0x0400 without a 4-byte palette"};
         }},
        {"HalvingWithoutRunBits", Fixture::Index,
         [](Bytes &b, const Layout &) {
             store32(b.data(), 0, 0x0248);
             return Expected{SPR_CHECK_ENCODING, 0, kNo, kNo, kNo,
                             "flags 0x0248: line encoding is not 0x0020, 0x0030 or 0x0230"};
         }},
        {"StoredPositionsOnSpw", Fixture::Spw,
         [](Bytes &b, const Layout &) {
             store32(b.data(), 0, 0x0865);
             return Expected{SPR_CHECK_STORED_ON_SPW, 0, kNo, kNo, kNo,
                             "flags 0x0865: stored positions (0x0800) on an SPW bank"};
         }},
        {"SlotOffsetPastEnd", Fixture::Index,
         [](Bytes &b, const Layout &l) {
             store32(b.data(), l.slotEntry(2), 0xFFFFF);
             return Expected{SPR_CHECK_SLOT_OFFSET, l.slotEntry(2), 2, kNo, kNo,
                             "slot 2: offset 0xFFFFF points past the end of the bank"};
         }},
        {"SlotOffsetAtTheEnd", Fixture::Index,
         [](Bytes &b, const Layout &l) {
             const auto end = static_cast<uint32_t>(b.size() - l.slots());
             store32(b.data(), l.slotEntry(0), end);
             return Expected{SPR_CHECK_SLOT_OFFSET, l.slotEntry(0), 0, kNo, kNo,
                             "slot 0: offset " + hex(end) + " points past the end of the bank"};
         }},
        {"RecordPastEnd", Fixture::Index,
         [](Bytes &b, const Layout &l) {
             cut(b, l.record(2) + 5);
             return Expected{SPR_CHECK_RECORD_TRUNCATED, l.record(2), 2, kNo, kNo,
                             "slot 2: record header runs past the end of the bank"};
         }},
        {"LineTablePastEnd", Fixture::Index,
         [](Bytes &b, const Layout &l) {
             cut(b, l.record(2) + 11);
             return Expected{SPR_CHECK_RECORD_TRUNCATED, l.table(l.record(2)), 2, kNo, kNo,
                             "slot 2: line table of 2 lines runs past the end of the bank"};
         }},
        {"WidthZero", Fixture::Index,
         [](Bytes &b, const Layout &l) {
             store16(b.data(), l.record(0), 0);
             return Expected{SPR_CHECK_EMPTY_SPRITE, l.record(0), 0, kNo, kNo,
                             "slot 0: width 0 and height 3 must both be at least 1"};
         }},
        {"HeightZero", Fixture::Index,
         [](Bytes &b, const Layout &l) {
             store16(b.data(), l.record(2) + 2, 0);
             return Expected{SPR_CHECK_EMPTY_SPRITE, l.record(2) + 2, 2, kNo, kNo,
                             "slot 2: width 4 and height 0 must both be at least 1"};
         }},
        {"FirstLineOffsetNotZero", Fixture::Index,
         [](Bytes &b, const Layout &l) {
             store32(b.data(), l.table(l.record(0)), 1);
             return Expected{SPR_CHECK_LINE_OFFSET, l.table(l.record(0)), 0, kNo, 0,
                             "slot 0, line 0: line offset 0x1, where 0 is due"};
         }},
        {"LineOffsetOffByOne", Fixture::Index,
         [](Bytes &b, const Layout &l) {
             const size_t at = l.table(l.record(0)) + 4;
             const uint32_t real = load32(b.data(), at);
             store32(b.data(), at, real + 1);
             return Expected{SPR_CHECK_LINE_OFFSET, at, 0, kNo, 1,
                             "slot 0, line 1: line offset " + hex(real + 1) + ", but the line before ends at " +
                                 hex(real)};
         }},
        {"RunDataPastEnd", Fixture::Index,
         [](Bytes &b, const Layout &l) {
             const size_t line = l.line(l.record(2), 1);
             cut(b, line + 2);
             return Expected{SPR_CHECK_LINE_TRUNCATED, line, 2, kNo, 1,
                             "slot 2, line 1: run data runs past the end of the bank"};
         }},
        {"LineWithoutEnd", Fixture::Index,
         [](Bytes &b, const Layout &l) {
             const size_t line = l.line(l.record(2), 1);
             cut(b, line + 4);
             return Expected{SPR_CHECK_LINE_TRUNCATED, line + 4, 2, kNo, 1,
                             "slot 2, line 1: line runs past the end of the bank without ending"};
         }},
        {"RunPastWidth", Fixture::Index,
         [](Bytes &b, const Layout &l) {
             const size_t line = l.line(l.record(0), 1);
             b[line] = 0x34;  // copy 7 at line start, in a sprite 6 wide
             return Expected{SPR_CHECK_RUN_PAST_WIDTH, line, 0, kNo, 1,
                             "slot 0, line 1: runs cover 7 pixels of a sprite 6 wide"};
         }},
        {"Alpha32", Fixture::Index,
         [](Bytes &b, const Layout &l) {
             const size_t at = l.line(l.record(0), 0) + 3;  // the second blend pixel's alpha
             b[at] = 32;
             return Expected{SPR_CHECK_ALPHA, at, 0, kNo, 0, "slot 0, line 0: alpha byte 32 above 31"};
         }},
        {"Level32", Fixture::Index,
         [](Bytes &b, const Layout &l) {
             const size_t at = l.line(l.record(0), 0) + 9;
             b[at] = 32;
             return Expected{SPR_CHECK_LEVEL, at, 0, kNo, 0, "slot 0, line 0: level byte 32 above 31"};
         }},
        {"ControlOffsetPastEnd", Fixture::Colour,
         [](Bytes &b, const Layout &l) {
             const size_t line = l.line(l.record(0), 0);
             store32(b.data(), line, 0x7FFFFFFF);
             return Expected{SPR_CHECK_CONTROL_OFFSET, line, 0, kNo, 0,
                             "slot 0, line 0: control offset 0x7FFFFFFF points past the end of the bank"};
         }},
        {"PixelStreamPastEnd", Fixture::Colour,
         [](Bytes &b, const Layout &l) {
             const size_t at = l.control(l.record(0), 1);
             b[at] = 0xFE;  // copy 64 at line start: 128 bytes of pixels
             return Expected{SPR_CHECK_PIXEL_STREAM, at, 0, kNo, 1,
                             "slot 0, line 1: pixel stream runs past the end of the bank"};
         }},
        {"ConvertedPixelReadAsControl", Fixture::Colour,
         [](Bytes &b, const Layout &l) {
             // Line 0 (empty) takes the colour 0 of line 1 as its end code:
             // CONV_SPR32_64 would change that byte.
             const size_t line0 = l.line(l.record(0), 0), pixel = l.line(l.record(0), 1) + 4;
             store32(b.data(), line0, static_cast<uint32_t>(pixel - line0));
             return Expected{SPR_CHECK_SHARED_BYTES, pixel, 0, kNo, 1,
                             "slot 0, line 1: byte " + hex(pixel) +
                                 " is changed by MOD_SPROFF or CONV_SPR32_64 and read as bank structure too"};
         }},
        {"HotSpotReadAsRecord", Fixture::Index,
         [](Bytes &b, const Layout &l) {
             // Slot 1 names a record starting at slot 0's hot spot.
             store16(b.data(), l.record(0) + 4, 1);
             store16(b.data(), l.record(0) + 6, 1);
             store32(b.data(), l.slotEntry(1), load32(b.data(), l.slotEntry(0)) + 4);
             return Expected{SPR_CHECK_SHARED_BYTES, l.record(0) + 4, 1, kNo, kNo,
                             "slot 1: byte " + hex(l.record(0) + 4) +
                                 " is changed by MOD_SPROFF or CONV_SPR32_64 and read as bank structure too"};
         }},
        {"GroupTablePastEnd", Fixture::Spw,
         [](Bytes &, const Layout &l) {
             return Expected{SPR_CHECK_GROUP_TABLE, l.slot(0), 0, kNo, kNo,
                             "group 0: group table of 100000 members runs past the end of the bank"};
         },
         true, {100000, 1}},
        {"GroupTableShorterThanAHeader", Fixture::Spw,
         [](Bytes &b, const Layout &l) {
             store32(b.data(), l.slotEntry(1), static_cast<uint32_t>(b.size() - 4 - l.slots()));
             return Expected{SPR_CHECK_GROUP_TABLE, b.size() - 4, 1, kNo, kNo,
                             "group 1: group table ends before the 8 bytes the queries read"};
         }},
        {"MemberOffsetPastEnd", Fixture::Spw,
         [](Bytes &b, const Layout &l) {
             store32(b.data(), l.groupEntry(0, 2), 0xFFFFF);
             return Expected{SPR_CHECK_SLOT_OFFSET, l.groupEntry(0, 2), 0, 2, kNo,
                             "group 0, member 2: offset 0xFFFFF points past the end of the bank"};
         }},
        {"MemberOffsetAtTheEnd", Fixture::Spw,
         [](Bytes &b, const Layout &l) {
             const auto end = static_cast<uint32_t>(b.size() - l.slot(1));
             store32(b.data(), l.groupEntry(1, 0), end);
             return Expected{SPR_CHECK_SLOT_OFFSET, l.groupEntry(1, 0), 1, 0, kNo,
                             "group 1, member 0: offset " + hex(end) + " points past the end of the bank"};
         }},
        {"MemberWidthZero", Fixture::Spw,
         [](Bytes &b, const Layout &l) {
             store16(b.data(), l.member(1, 0), 0);
             return Expected{SPR_CHECK_EMPTY_SPRITE, l.member(1, 0), 1, 0, kNo,
                             "group 1, member 0: width 0 and height 1 must both be at least 1"};
         }},
        {"MemberCountsForTooFewGroups", Fixture::Spw,
         [](Bytes &, const Layout &l) {
             return Expected{SPR_CHECK_GROUP_COUNT, l.slots() - 4, kNo, kNo, kNo,
                             "1 member counts given for a bank of 2 groups"};
         },
         true, {3}},
        {"SpwWithoutMemberCounts", Fixture::Spw,
         [](Bytes &, const Layout &) {
             return Expected{SPR_CHECK_SPW_UNCHECKED, 0, kNo, kNo, kNo,
                             "SPW bank: its groups need member counts to be checked"};
         },
         false},
    };
    return table;
}

class CorruptBank : public ::testing::TestWithParam<Corruption> {};

TEST_P(CorruptBank, IsRefusedWithCodeOffsetPlaceAndMessage) {
    const Corruption &c = GetParam();
    Bytes bank = c.fixture == Fixture::Index ? indexBank() : c.fixture == Fixture::Colour ? colourBank() : spwBank();
    const Bytes good = bank;
    const Expected want = c.apply(bank, Layout{good});
    const SprCheck got = c.fixture == Fixture::Spw && c.withCounts ? validateSpwBank(bank, c.counts) : validateBank(bank);
    EXPECT_STREQ(checkCodeName(got.code), checkCodeName(want.code));
    EXPECT_EQ(got.offset, want.offset);
    EXPECT_EQ(got.slot, want.slot);
    EXPECT_EQ(got.member, want.member);
    EXPECT_EQ(got.line, want.line);
    EXPECT_EQ(std::string(got.message), want.message);
    // The same answer without a report record, and the untouched fixture passes.
    EXPECT_EQ(c.fixture == Fixture::Spw && c.withCounts
                  ? SprBank_ValidateSpw(bank.data(), bank.size(), c.counts.data(),
                                        static_cast<uint32_t>(c.counts.size()), nullptr)
                  : SprBank_Validate(bank.data(), bank.size(), nullptr),
              want.code);
    EXPECT_EQ(validateSpwBank(good, kSpwCounts).code, SPR_CHECK_OK) << validateSpwBank(good, kSpwCounts).message;
}

INSTANTIATE_TEST_SUITE_P(Table, CorruptBank, ::testing::ValuesIn(corruptions()),
                         [](const ::testing::TestParamInfo<Corruption> &p) { return std::string(p.param.name); });

TEST(Validate, NullBankAndSuccessReport) {
    SprCheck report{};
    EXPECT_EQ(SprBank_Validate(nullptr, 5, &report), SPR_CHECK_NO_BANK);
    EXPECT_EQ(SprBank_Validate(nullptr, 0, &report), SPR_CHECK_TRUNCATED);
    const Bytes bank = indexBank();
    EXPECT_EQ(SprBank_Validate(bank.data(), bank.size(), &report), SPR_CHECK_OK);
    EXPECT_EQ(report.slot, kNo);
    EXPECT_EQ(report.line, kNo);
    EXPECT_STREQ(report.message, "the bank is well formed");
}

// Hand-made sharing the writer never produces: one record named by many
// slots, and lines of one record sharing a control stream (16-bit colours,
// flag 0x0200 lines of shade runs only). Modest sharing passes; sharing so
// heavy that checking would cost far more than the bank's size is refused.
Bytes sharedControlBank(uint16_t height, uint32_t slots) {
    Bytes b;
    const auto put16 = [&](uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
    const auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    put32(0x02B0);
    put32(slots);
    for (uint32_t s = 0; s < slots; ++s) put32(4 * slots);
    const uint16_t width = 0xFFE0;  // 2047 shade runs of 32
    put16(width), put16(height), put16(0), put16(0);
    for (uint32_t i = 0; i < height; ++i) put32(4 * i);
    const size_t lines = b.size();
    for (uint32_t i = 0; i < height; ++i) put32(static_cast<uint32_t>(lines + 4 * size_t{height} - (lines + 4 * i)));
    b.push_back(0xFE);  // shade 32 at line start
    for (int k = 1; k < width / 32; ++k) b.push_back(0xFC);  // shade 32 after a shade
    b.push_back(0x02);  // end after a shade
    return b;
}

TEST(Validate, SharedRecordsAndControlStreams) {
    EXPECT_EQ(validateBank(sharedControlBank(20, 5000)).code, SPR_CHECK_OK);
    const SprCheck heavy = validateBank(sharedControlBank(4000, 1));
    EXPECT_STREQ(checkCodeName(heavy.code), "SPR_CHECK_TOO_MUCH_WORK") << heavy.message;
}

std::vector<uint32_t> memberCounts(const BankDesc &desc) {
    std::vector<uint32_t> counts;
    for (const auto &group : desc.groups) counts.push_back(static_cast<uint32_t>(group.size()));
    return counts;
}

TEST(Validate, SizesItCannotTakeAreRefusedUnread) {
    const Bytes bank = indexBank();
    const auto expectBadSize = [](const void *b, size_t size) {
        SprCheck report{};
        EXPECT_EQ(SprBank_Validate(b, size, &report), SPR_CHECK_BAD_SIZE) << size;
        EXPECT_EQ(report.code, SPR_CHECK_BAD_SIZE);
        EXPECT_EQ(report.offset, 0u);
        EXPECT_EQ(report.slot, kNo);
        EXPECT_EQ(report.line, kNo);
        EXPECT_NE(std::string(report.message).find(std::to_string(size) + " bytes"), std::string::npos)
            << report.message;
        const uint32_t counts[2] = {3, 1};
        EXPECT_EQ(SprBank_ValidateSpw(b, size, counts, 2, nullptr), SPR_CHECK_BAD_SIZE);
    };
    for (size_t k = 0; k < 64; ++k) expectBadSize(bank.data(), SIZE_MAX - k);
    // A block reaching past the end of the address space.
    expectBadSize(bank.data(), static_cast<size_t>(UINTPTR_MAX - reinterpret_cast<uintptr_t>(bank.data()) + 1));
    if constexpr (SIZE_MAX > SPR_CHECK_MAX_SIZE) {
        // At the limit the check starts (and stops at the flags word, the only
        // bytes it reads here); one byte more and it does not.
        const uint8_t unknownFlags[4] = {0x64, 0x10, 0, 0};
        EXPECT_EQ(SprBank_Validate(unknownFlags, static_cast<size_t>(SPR_CHECK_MAX_SIZE), nullptr),
                  SPR_CHECK_UNKNOWN_FLAGS);
        expectBadSize(unknownFlags, static_cast<size_t>(SPR_CHECK_MAX_SIZE + 1));
    }
    EXPECT_STREQ(checkCodeName(SPR_CHECK_BAD_SIZE), "SPR_CHECK_BAD_SIZE");
}

// ---- Records named many times: marked once, in the first naming order ------

struct CheckCase {
    Bytes bank;
    std::vector<uint32_t> counts;  // SPW banks; empty: checked without counts
};

SprCheck checkWith(const CheckCase &c, detail::RecordOrder order) {
    SprCheck report{};
    detail::validate(c.bank.data(), c.bank.size(), c.counts.empty() ? nullptr : c.counts.data(),
                     static_cast<uint32_t>(c.counts.size()), &report, order);
    return report;
}

uint32_t pick(sprtest::Random &rng, uint32_t lo, uint32_t hi) { return rng.between(lo, hi); }

// A bank from the writer whose slots (or group slots and member entries) are
// pointed at one another's records and tables, now and then into the middle
// of one; member counts that now and then overrun their tables; a byte or
// two changed and the end now and then cut.
CheckCase sharedWriterBank(sprtest::Random &rng) {
    const auto combos = sprtest::plainWorkerCombos();
    const sprtest::FormatCombo &combo = combos[pick(rng, 0, static_cast<uint32_t>(combos.size() - 1))];
    sprtest::RandomBankOptions options;
    options.maxWidth = 40;
    options.maxHeight = 5;
    options.spw = pick(rng, 0, 2) == 0;
    options.storedPositions = !options.spw && pick(rng, 0, 2) == 0;
    const BankDesc desc = sprtest::randomBank(rng, combo.format, combo.palette, combo.encoding, options);
    CheckCase c{buildBank(desc), options.spw ? memberCounts(desc) : std::vector<uint32_t>{}};
    Bytes &b = c.bank;
    const Layout l{b};
    const uint32_t count = load32(b.data(), l.slots() - 4);
    if (count == 0) return c;
    for (uint32_t k = pick(rng, 0, 2 * count); k > 0; --k) {
        const uint32_t n = pick(rng, 0, count - 1), other = pick(rng, 0, count - 1);
        const uint32_t shift = pick(rng, 0, 5) == 0 ? pick(rng, 1, 12) : 0;
        store32(b.data(), l.slotEntry(n), load32(b.data(), l.slotEntry(other)) + shift);
    }
    if (pick(rng, 0, 9) == 0)  // a slot naming one of the last bytes
        store32(b.data(), l.slotEntry(pick(rng, 0, count - 1)), static_cast<uint32_t>(b.size() - l.slots() - pick(rng, 1, 4)));
    if (options.spw)
        for (uint32_t g = 0; g < count; ++g) {
            const uint32_t at = load32(b.data(), l.slotEntry(g));
            if (at == 0 || l.slots() + at + 4 * uint64_t{c.counts[g]} > b.size()) continue;
            for (uint32_t k = pick(rng, 0, c.counts[g]); k > 0 && c.counts[g] > 0; --k) {
                const uint32_t m = pick(rng, 0, c.counts[g] - 1), other = pick(rng, 0, c.counts[g] - 1);
                store32(b.data(), l.groupEntry(g, m), load32(b.data(), l.groupEntry(g, other)));
            }
            if (pick(rng, 0, 4) == 0) c.counts[g] += pick(rng, 1, 3);
        }
    for (uint32_t k = pick(rng, 0, 2); k > 0; --k) b[pick(rng, static_cast<uint32_t>(l.slots()), static_cast<uint32_t>(b.size() - 1))] ^= static_cast<uint8_t>(1u << pick(rng, 0, 7));
    if (pick(rng, 0, 9) == 0) b.resize(pick(rng, static_cast<uint32_t>(l.slots()), static_cast<uint32_t>(b.size())));
    return c;
}

// Many groups over a few tables of a few records (enough tables now and then
// to overflow what the check remembers of tables met), with counts anywhere
// up to a little past each table, and now and then one entry broken.
CheckCase sharedTablesBank(sprtest::Random &rng) {
    const uint32_t groups = pick(rng, 1, 300), tables = pick(rng, 1, pick(rng, 0, 1) ? 8 : 150);
    const uint32_t records = pick(rng, 1, 6);
    Bytes b(4 + 512 + 4, 0);
    store32(b.data(), 0, 0x0065);
    store32(b.data(), 516, groups);
    const size_t slots = b.size();
    b.resize(slots + 4 * size_t{groups});
    std::vector<size_t> tableAt;
    std::vector<uint32_t> tableLength;
    for (uint32_t t = 0; t < tables; ++t) {
        tableAt.push_back(b.size());
        tableLength.push_back(pick(rng, 2, 40));
        b.resize(b.size() + 4 * size_t{tableLength.back()});
    }
    std::vector<size_t> recordAt;
    for (uint32_t r = 0; r < records; ++r) {
        recordAt.push_back(b.size());
        const uint8_t width = static_cast<uint8_t>(pick(rng, 1, 3));
        const Bytes record = {width, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 7, 0x00};  // copy 1, end
        b.insert(b.end(), record.begin(), record.end());
    }
    for (uint32_t t = 0; t < tables; ++t)
        for (uint32_t m = 0; m < tableLength[t]; ++m)
            if (pick(rng, 0, 5) != 0)
                store32(b.data(), tableAt[t] + 4 * m,
                        static_cast<uint32_t>(recordAt[pick(rng, 0, records - 1)] - tableAt[t]));
    CheckCase c{std::move(b), {}};
    const bool overrun = pick(rng, 0, 3) == 0;
    for (uint32_t g = 0; g < groups; ++g) {
        const uint32_t t = pick(rng, 0, tables - 1);
        store32(c.bank.data(), slots + 4 * g, static_cast<uint32_t>(tableAt[t] - slots));
        c.counts.push_back(pick(rng, 0, tableLength[t] + (overrun && pick(rng, 0, 19) == 0 ? 3 : 0)));
    }
    if (pick(rng, 0, 2) == 0) {
        const uint32_t t = pick(rng, 0, tables - 1);
        store32(c.bank.data(), tableAt[t] + 4 * pick(rng, 0, tableLength[t] - 1),
                pick(rng, 0, 1) ? 0xFFFFFFF0u : static_cast<uint32_t>(recordAt[0] + 13 - tableAt[t]));
    }
    if (pick(rng, 0, 3) == 0) c.bank[recordAt[pick(rng, 0, records - 1)] + pick(rng, 0, 14)] ^= 0x40;
    return c;
}

void expectSameReport(const CheckCase &c, const std::string &what) {
    const SprCheck marked = checkWith(c, detail::RecordOrder::Marked);
    const SprCheck sorted = checkWith(c, detail::RecordOrder::Sorted);
    EXPECT_EQ(marked.code, sorted.code) << what << ": " << marked.message << " / " << sorted.message;
    EXPECT_EQ(marked.offset, sorted.offset) << what;
    EXPECT_EQ(marked.slot, sorted.slot) << what;
    EXPECT_EQ(marked.member, sorted.member) << what;
    EXPECT_EQ(marked.line, sorted.line) << what;
    EXPECT_STREQ(marked.message, sorted.message) << what;
}

TEST(Validate, MarkedRecordsGiveTheReportOfSortedPairs) {
    sprtest::SeededRandom rng(20250119);
    for (int i = 0; i < 3000; ++i) {
        expectSameReport(sharedWriterBank(rng), "writer bank " + std::to_string(i));
        expectSameReport(sharedTablesBank(rng), "shared tables " + std::to_string(i));
    }
}

// 256 groups naming one table of 2^20 members naming one 1x1 sprite: a 4 MB
// bank of 2^28 (group, member) pairs, checked with memory for its bytes alone.
TEST(Validate, SharedGroupTableCostsItsSizeNotItsPairs) {
    constexpr uint32_t kGroups = 256, kMembers = 1u << 20;
    Bytes bank = sprtest::sharedGroupTableBank(kGroups, kMembers);
    ASSERT_GT(bank.size(), size_t{4} << 20);
    std::vector<uint32_t> counts(kGroups, kMembers);
    {
        const sprtest::AllocationCounter heap;
        EXPECT_EQ(validateSpwBank(bank, counts).code, SPR_CHECK_OK);
        EXPECT_LE(heap.peakBytes(), bank.size() / 4 + (size_t{1} << 20));
    }
    // The last group reads one member more than the others, and it points
    // past the end; then the record is broken, first named by group 0.
    const size_t table = sprtest::sharedGroupTableAt(kGroups);
    store32(bank.data(), table + 4 * (kMembers - 1), 0xFFFFFFF0u);
    counts.assign(kGroups, kMembers - 1);
    counts.back() = kMembers;
    SprCheck r = validateSpwBank(bank, counts);
    EXPECT_EQ(r.code, SPR_CHECK_SLOT_OFFSET) << r.message;
    EXPECT_EQ(r.offset, table + 4 * (kMembers - 1));
    EXPECT_EQ(r.slot, kGroups - 1);
    EXPECT_EQ(r.member, kMembers - 1);
    counts.back() = kMembers - 1;
    store16(bank.data(), table + 4 * size_t{kMembers}, 0);
    r = validateSpwBank(bank, counts);
    EXPECT_EQ(r.code, SPR_CHECK_EMPTY_SPRITE) << r.message;
    EXPECT_EQ(r.slot, 0u);
    EXPECT_EQ(r.member, 0u);
    // The same shape, small enough for the sorted pairs, answers alike.
    for (const uint32_t brokenGroup : {0u, 7u, 15u}) {
        CheckCase c{sprtest::sharedGroupTableBank(16, 1024), std::vector<uint32_t>(16, 1023)};
        c.counts[brokenGroup] = 1024;
        store32(c.bank.data(), sprtest::sharedGroupTableAt(16) + 4 * 1023, 0xFFFFFFF0u);
        expectSameReport(c, "group " + std::to_string(brokenGroup));
    }
}

// The work limit to the unit: a bank of 2,000 groups over one table of 1,024
// entries naming one sprite with two blend pixels and a shade run (flags
// 0x0030 lines). The units of the header's cost paragraph: the flags word
// (4), count and slot table (4 + 4 per group), every entry within the counts,
// and for the record its header (8), line table (4), control bytes (3, twice),
// alpha bytes (2) and level byte (1). Counts adding up to the limit pass;
// one entry more is refused.
TEST(Validate, WorkLimitCountsEntriesAndEveryByteChecked) {
    constexpr uint32_t kGroups = 2000, kMembers = 1024;
    Bytes b(4 + 512 + 4, 0);
    store32(b.data(), 0, 0x0075);
    store32(b.data(), 516, kGroups);
    for (uint32_t g = 0; g < kGroups; ++g) {
        b.resize(b.size() + 4);
        store32(b.data(), b.size() - 4, 4 * kGroups);
    }
    for (uint32_t m = 0; m < kMembers; ++m) {
        b.resize(b.size() + 4);
        store32(b.data(), b.size() - 4, 4 * kMembers);
    }
    // 3x1, hot spot (0, 0), lineOffset 0: blend 2, shade 1 (level 9), end.
    const Bytes record = {3, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0A, 20, 1, 31, 2, 0x00, 9, 0x02};
    b.insert(b.end(), record.begin(), record.end());
    const uint64_t limit = 64 * uint64_t{b.size()} + (uint64_t{1} << 20);
    const uint64_t fixedUnits = 4 + (4 + 4 * kGroups) + 8 + 4 + 2 * 3 + 2 + 1;
    const auto countsFor = [&](uint64_t entries) {
        std::vector<uint32_t> counts(kGroups, 0);
        for (uint32_t &c : counts) {
            c = static_cast<uint32_t>(std::min<uint64_t>(entries, kMembers));
            entries -= c;
        }
        EXPECT_EQ(entries, 0u);
        return counts;
    };
    const SprCheck atLimit = validateSpwBank(b, countsFor(limit - fixedUnits));
    EXPECT_EQ(atLimit.code, SPR_CHECK_OK) << atLimit.message;
    const SprCheck past = validateSpwBank(b, countsFor(limit - fixedUnits + 1));
    EXPECT_STREQ(checkCodeName(past.code), "SPR_CHECK_TOO_MUCH_WORK") << past.message;
    EXPECT_EQ(past.slot, 0u);
    EXPECT_EQ(past.member, 0u);
}

struct WriterCase {
    sprtest::FormatCombo combo;
    bool stored, spw;
};

std::vector<WriterCase> writerCases() {
    std::vector<WriterCase> cases;
    for (const auto &combo : sprtest::plainWorkerCombos())
        for (const bool stored : {false, true}) cases.push_back({combo, stored, false});
    for (const auto &combo : sprtest::plainWorkerCombos()) cases.push_back({combo, false, true});
    return cases;
}

std::string writerCaseName(const ::testing::TestParamInfo<WriterCase> &info) {
    return sprtest::comboName(info.param.combo) + (info.param.spw ? "Spw" : info.param.stored ? "Stored" : "");
}

class WriterBank : public ::testing::TestWithParam<WriterCase> {};

TEST_P(WriterBank, PassesTheCheck) {
    const WriterCase &c = GetParam();
    sprtest::SeededRandom rng(sprtest::seedOf(writerCaseName({c, 0})));
    for (int i = 0; i < 20; ++i) {
        sprtest::RandomBankOptions options;
        options.storedPositions = c.stored;
        options.spw = c.spw;
        const BankDesc desc = sprtest::randomBank(rng, c.combo.format, c.combo.palette, c.combo.encoding, options);
        const Bytes bank = buildBank(desc);
        const SprCheck report = c.spw ? validateSpwBank(bank, memberCounts(desc)) : validateBank(bank);
        ASSERT_EQ(report.code, SPR_CHECK_OK) << report.message;
        if (c.spw) {
            EXPECT_EQ(validateBank(bank).code, SPR_CHECK_SPW_UNCHECKED);
        }
    }
}

// Every export on random checked banks, at random positions, clips, zoom
// sizes and arguments, in every mode: nothing outside the clip rectangle or
// the fence changes, and the bank-changing calls leave banks that pass.
TEST_P(WriterBank, EveryExportKeepsToTheClipRectangle) {
    const WriterCase &c = GetParam();
    sprtest::SeededRandom rng(sprtest::seedOf(writerCaseName({c, 0})) + 1);
    for (int i = 0; i < 6; ++i) {
        sprtest::RandomBankOptions options;
        options.storedPositions = c.stored;
        options.spw = c.spw;
        options.maxWidth = 160;
        const BankDesc desc = sprtest::randomBank(rng, c.combo.format, c.combo.palette, c.combo.encoding, options);
        const Bytes bank = buildBank(desc);
        ASSERT_EQ(validateSpwBank(bank, memberCounts(desc)).code, SPR_CHECK_OK);
        EXPECT_EQ(sprtest::exerciseBank(bank.data(), bank.size(), memberCounts(desc), rng.bits64(), 4), "");
    }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, WriterBank, ::testing::ValuesIn(writerCases()), writerCaseName);

}  // namespace
