// Bank header, slots and records read back into descriptions. Lines go
// through the drawing code's line cursor; each run it hands out is checked
// against the bank's end before its data is read.
#include "sprbank/bank_reader.h"

#include "sprbank/validate.h"

#include "bank/bank_view.h"
#include "core/load.h"
#include "bank/line_cursor.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <string>

namespace sprbank {
namespace {

// Zero bytes added after the reader's copy of the bank, so that a read starting on the last real
// byte can take up to this many more and stay in the buffer. Checks go by info_.size, which leaves
// the padding out.
constexpr size_t kPadding = 8;

[[noreturn]] void fail(const std::string &what) { throw BankError(what); }

// Names the record being read for error messages, as in "sprite 12". The text is put together only
// when something fails.
struct Place {
    const char *what;
    uint32_t index;
    std::string str() const { return std::string(what) + " " + std::to_string(index); }
};

// One line through LineCursor<F>, every run checked against `end`.
template <class F>
Line readLine(const uint8_t *line, const uint8_t *end, uint32_t width, const Place &place, uint32_t row) {
    const auto bad = [&](const std::string &why) { fail(place.str() + ", line " + std::to_string(row) + ": " + why); };
    LineCursor<F> cursor(line);
    RunView<F> run;
    Line out;
    uint32_t covered = 0;
    for (;;) {
        // Tested before each step, because next() reads its control code from this position.
        if (cursor.control() >= end) bad("control codes run past the end of the bank");
        if (cursor.next(run) == kEndOfLine) break;
        covered += run.length;
        // Tested after each run, so covered is no more than the width whenever the next length is
        // added. A line that ends short of the width is accepted.
        if (covered > width) bad("runs cover more than the sprite's width of " + std::to_string(width));
        Run r;
        r.kind = run.kind;
        r.length = run.length;
        const auto within = [&](const uint8_t *p, uint32_t stride) {
            // p > end has to be tested first: end - p would be negative and turn into a huge
            // size_t. Five pixels at a stride of 4 need 20 bytes left.
            if (p > end || static_cast<size_t>(end - p) < size_t{run.length} * stride)
                bad("run data past the end of the bank");
        };
        const auto pixel = [&](const uint8_t *p) -> uint32_t {
            if constexpr (F::kPixelBytes == 4) return load32(p);
            else if constexpr (F::kPixelBytes == 2) return load16(p);
            else return *p;
        };
        switch (run.kind) {
        case RunKind::Skip: break;
        case RunKind::Copy:
            within(run.source, F::kCopyStride);
            for (uint32_t i = 0; i < run.length; ++i) r.pixels.push_back(pixel(run.source + i * F::kCopyStride));
            break;
        case RunKind::Blend:
            // Alphas and pixels have their own start and stride, so each is checked over the whole
            // run before the loop reads either.
            within(run.alpha, F::kBlendAlphaStride);
            within(run.source, F::kBlendSourceStride);
            for (uint32_t i = 0; i < run.length; ++i) {
                const uint8_t a = run.alpha[i * F::kBlendAlphaStride];
                if (a > 31) bad("alpha " + std::to_string(a) + " above 31");
                r.alphas.push_back(a);
                r.pixels.push_back(pixel(run.source + i * F::kBlendSourceStride));
            }
            break;
        case RunKind::Shade:
            if constexpr (F::kLevelBytes) {
                // The level byte is the one just before the position next() has moved on to. A
                // position equal to end is therefore still good: the level is then the last byte
                // of the bank.
                if (cursor.control() > end) bad("level byte past the end of the bank");
                const uint8_t level = cursor.control()[-1];
                if (level > 31) bad("level " + std::to_string(level) + " above 31");
                r.level = level;
            }
            break;
        }
        out.push_back(std::move(r));
    }
    return out;
}

// Reads the lines of one record. The table holds one 32-bit offset per line, counted from
// dataBase.
template <class F>
std::vector<Line> readLines(const uint8_t *dataBase, const uint8_t *table, const uint8_t *end, uint32_t width,
                            uint32_t height, const Place &place) {
    std::vector<Line> lines;
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t offset = load32(table, 4 * size_t{y});
        const auto room = static_cast<size_t>(end - dataBase);
        // The least a line must have: a two-stream line opens with a 4-byte word, any other with
        // at least one control byte.
        const size_t header = F::kTwoStreams ? 4 : 1;
        // Comparing offset with room first keeps the subtraction from wrapping. With 100 bytes of
        // room, a two-stream line may start at 96 but not at 97.
        if (offset > room || room - offset < header)
            fail(place.str() + ", line " + std::to_string(y) + ": starts past the end of the bank");
        const uint8_t *line = dataBase + offset;
        if constexpr (F::kTwoStreams)
            if (load32(line) >= static_cast<size_t>(end - line))
                fail(place.str() + ", line " + std::to_string(y) + ": control stream past the end of the bank");
        lines.push_back(readLine<F>(line, end, width, place, y));
    }
    return lines;
}

using LinesReader = std::vector<Line> (*)(const uint8_t *, const uint8_t *, const uint8_t *, uint32_t, uint32_t,
                                          const Place &);

// Color32 leaves the switch for the final return, so every path returns a reader; the overload
// below does the same with Halving.
template <LineEncoding E>
LinesReader readerFor(PixelFormat format) {
    switch (format) {
    case PixelFormat::Index8: return &readLines<Format<E, Source::Palette4>>;
    case PixelFormat::Color16: return &readLines<Format<E, Source::Colour16>>;
    case PixelFormat::Color32: break;
    }
    return &readLines<Format<E, Source::Colour32>>;
}

// Turns the bank's encoding and format, known only at run time, into one of nine instantiations of
// readLines, so the choice is made once per record and not per run.
LinesReader readerFor(const BankInfo &info) {
    switch (info.encoding) {
    case LineEncoding::Simple: return readerFor<LineEncoding::Simple>(info.format);
    case LineEncoding::Alpha: return readerFor<LineEncoding::Alpha>(info.format);
    case LineEncoding::Halving: break;
    }
    return readerFor<LineEncoding::Halving>(info.format);
}

BankInfo parseFlags(uint32_t flags) {
    BankInfo info;
    info.flags = flags;
    info.formatKey = formatKeyOf(flags);
    info.spw = (flags & SPR_FLAG_SPW) != 0;
    // The stored-position bit counts only in sprite banks; with the SPW flag set it is ignored.
    info.storedPositions = (flags & SPR_FLAG_STORED_POS) != 0 && !info.spw;
    info.paletteConverted = (flags & SPR_FLAG_PAL_CONVERTED) != 0;
    const uint32_t pixels = flags & (SPR_FLAG_INDEXED | SPR_FLAG_COLOR16 | SPR_FLAG_COLOR32);
    const uint32_t palette = flags & (SPR_FLAG_PALETTE16 | SPR_FLAG_PALETTE32);
    // Must come before the choice below, which would take both bits together for no palette at
    // all.
    if (palette == (SPR_FLAG_PALETTE16 | SPR_FLAG_PALETTE32)) fail("flags set both palette kinds");
    info.palette = palette == SPR_FLAG_PALETTE32 ? PaletteKind::FourByte
                   : palette == SPR_FLAG_PALETTE16 ? PaletteKind::TwoByte
                                                   : PaletteKind::None;
    // Comparing the whole masked value accepts exactly one format bit; none, or two at once, falls
    // through to the failure.
    if (pixels == SPR_FLAG_INDEXED) info.format = PixelFormat::Index8;
    else if (pixels == SPR_FLAG_COLOR16) info.format = PixelFormat::Color16;
    else if (pixels == SPR_FLAG_COLOR32) info.format = PixelFormat::Color32;
    else fail("flags name no single pixel format");
    if ((info.format == PixelFormat::Index8) != (info.palette != PaletteKind::None))
        fail(info.format == PixelFormat::Index8 ? "palette indices without a palette" : "colour pixels with a palette");
    if ((flags & SPR_FLAG_RLE) == 0) fail("lines are not run-length encoded");
    info.encoding = lineEncodingOf(flags);
    return info;
}

// Marks a group whose table starts beyond the bank. It is recorded and not thrown, so the other
// groups stay readable; groupTable() throws when this one is asked for.
constexpr uint64_t kPastEnd = UINT64_MAX;

// How many entries each group table is taken to hold: up to the first of its
// records, the next table or the end of the bank. Tables are found in order
// through a bit per bank byte, with the number of tables before each word of
// bits, so each table's end is found at once and each table's entries are
// read once, however many groups share it.
std::vector<uint64_t> inferGroupSizes(const uint8_t *bank, size_t size, size_t slots, uint32_t count) {
    std::vector<uint64_t> starts((size + 63) / 64, 0);
    for (uint32_t g = 0; g < count; ++g) {
        const uint32_t offset = load32(bank, slots + 4 * size_t{g});
        const size_t table = slots + offset;
        // Groups that share a table set the same bit, so the table is listed once. An offset of 0
        // means the group has no table.
        if (offset != 0 && table < size) starts[table / 64] |= uint64_t{1} << (table % 64);
    }
    std::vector<uint32_t> before(starts.size());  // tables starting in the words before
    std::vector<size_t> tables;                   // every table start, in order
    for (size_t w = 0; w < starts.size(); ++w) {
        before[w] = static_cast<uint32_t>(tables.size());
        // Takes the lowest set bit and clears it, so the starts come out in ascending order: bits
        // 5 and 70 give tables 5 and 70.
        for (uint64_t bits = starts[w]; bits != 0; bits &= bits - 1)
            tables.push_back(64 * w + static_cast<size_t>(std::countr_zero(bits)));
    }
    std::vector<uint64_t> entries(tables.size());
    for (size_t i = 0; i < tables.size(); ++i) {
        const size_t table = tables[i];
        size_t limit = (i + 1 < tables.size() ? tables[i + 1] : size) - table;
        size_t n = 0;
        // Entries are distances from the table to its records, so each nonzero one can pull the
        // limit in. With 100 bytes to the next table and entries 12, 40, 0, the first cuts the
        // limit to 12 and the table ends after three. Zero entries count as members but set no
        // limit.
        for (; 4 * (n + 1) <= limit; ++n) {
            const uint32_t e = load32(bank, table + 4 * n);
            if (e != 0) limit = std::min<size_t>(limit, e);
        }
        entries[i] = n;
    }
    std::vector<uint64_t> sizes(count, 0);
    for (uint32_t g = 0; g < count; ++g) {
        const uint32_t offset = load32(bank, slots + 4 * size_t{g});
        const size_t table = slots + offset;
        if (offset == 0) continue;
        if (table >= size) {
            sizes[g] = kPastEnd;
            continue;
        }
        // Counts the tables that start before this one in the same word; added to before[], that
        // is its index in tables. With tables at 5, 70 and 75, the one at 75 has one in earlier
        // words and one below it, so index 2.
        const uint64_t below = starts[table / 64] & ((uint64_t{1} << (table % 64)) - 1);
        sizes[g] = entries[before[table / 64] + static_cast<size_t>(std::popcount(below))];
    }
    return sizes;
}

}  // namespace

// Copies the bank and checks it only as far as the slot index; records are checked when they are
// read. Each step needs the one before: the flags give the palette size, that gives the place of
// the count, and the count gives the length of the index.
BankReader::BankReader(std::span<const uint8_t> bank) : bytes_(bank.begin(), bank.end()) {
    const size_t size = bank.size();
    if (size < 4) fail("bank of " + std::to_string(size) + " bytes has no flags word");
    info_ = parseFlags(load32(bytes_.data()));
    info_.size = size;
    // Flags word, palette, slot count, then the slots: a palette of 1024 bytes puts the count at
    // 1028 and the slots at 1032.
    slotsAt_ = 8 + paletteBytesOf(info_.flags);
    if (size < slotsAt_) fail("bank of " + std::to_string(size) + " bytes ends before its slot count");
    info_.count = load32(bytes_.data(), slotsAt_ - 4);
    // Dividing the room avoids overflow in 4 * count; 10 bytes left hold two entries.
    if ((size - slotsAt_) / 4 < info_.count)
        fail("slot index of " + std::to_string(info_.count) + " entries runs past the end of the bank");
    bytes_.resize(size + kPadding, 0);
    // Comes after the index check, since inferGroupSizes() reads every slot without testing it.
    if (info_.spw) groupSizes_ = inferGroupSizes(bytes_.data(), size, slotsAt_, info_.count);
}

std::span<const uint8_t> BankReader::palette() const {
    // A view into the reader's own copy, valid only as long as the reader.
    return {bytes_.data() + 4, slotsAt_ - 8};
}

// A record is four 16-bit values, a table of one offset per line, then the line data.
SpriteDesc BankReader::readRecord(size_t at, const char *what, uint32_t index) const {
    const Place place{what, index};
    const size_t size = info_.size;
    if (at > size || size - at < 8) fail(place.str() + ": record past the end of the bank");
    const uint8_t *record = bytes_.data() + at;
    SpriteDesc s;
    s.width = load16(record, 0);
    s.height = load16(record, 2);
    s.hotX = loadS16(record, 4);
    s.hotY = loadS16(record, 6);
    if (s.width == 0 || s.height == 0) fail(place.str() + ": width and height must be at least 1");
    if ((size - at - 8) / 4 < s.height) fail(place.str() + ": line table past the end of the bank");
    const uint8_t *table = record + 8;
    // Line offsets count from the end of the table: a record at 100 with 3 lines has its table at
    // 108 and its data base at 120. The end passed on is that of the real bank, without the
    // padding.
    s.lines = readerFor(info_)(table + 4 * size_t{s.height}, table, bytes_.data() + size, s.width, s.height, place);
    return s;
}

std::optional<size_t> BankReader::spriteOffset(uint32_t number) const {
    if (info_.spw) fail("an SPW bank holds groups, not sprites");
    if (number >= info_.count)
        fail("sprite " + std::to_string(number) + " out of range (" + std::to_string(info_.count) + " slots)");
    const uint32_t offset = load32(bytes_.data(), slotsAt_ + 4 * size_t{number});
    if (offset == 0) return std::nullopt;
    // Slot offsets count from the start of the slot index, not of the bank.
    return slotsAt_ + offset;
}

std::optional<SpriteDesc> BankReader::sprite(uint32_t number) const {
    const std::optional<size_t> offset = spriteOffset(number);
    if (!offset) return std::nullopt;
    size_t at = *offset;
    uint16_t storedX = 0, storedY = 0;
    if (info_.storedPositions) {
        // Covers just the 4 bytes of the stored position; readRecord() checks again from the
        // advanced offset. A slot at 200 has its position at 200 and its record at 204.
        if (at > info_.size || info_.size - at < 4) fail("sprite " + std::to_string(number) + ": slot past the end of the bank");
        storedX = load16(bytes_.data(), at);
        storedY = load16(bytes_.data(), at + 2);
        at += 4;
    }
    SpriteDesc s = readRecord(at, "sprite", number);
    s.storedX = storedX;
    s.storedY = storedY;
    return s;
}

// Returns 0 for a group without a table, which no real table can have because the slots start at 8
// or later.
size_t BankReader::groupTable(uint32_t group) const {
    if (!info_.spw) fail("only SPW banks hold groups");
    if (group >= info_.count)
        fail("group " + std::to_string(group) + " out of range (" + std::to_string(info_.count) + " groups)");
    if (groupSizes_[group] == kPastEnd) fail("group " + std::to_string(group) + ": table past the end of the bank");
    const uint32_t offset = load32(bytes_.data(), slotsAt_ + 4 * size_t{group});
    return offset == 0 ? 0 : slotsAt_ + offset;
}

uint32_t BankReader::groupSize(uint32_t group) const {
    // Called only for its checks; after it the size cannot be kPastEnd, so the cast is not handed
    // the marker.
    groupTable(group);
    return static_cast<uint32_t>(groupSizes_[group]);
}

std::optional<size_t> BankReader::memberOffset(uint32_t group, uint32_t member) const {
    const size_t table = groupTable(group);
    // Also stops a group without a table, whose size is 0, before its table position of 0 is used.
    if (member >= groupSizes_[group])
        fail("group " + std::to_string(group) + ": member " + std::to_string(member) + " out of range (" +
             std::to_string(groupSizes_[group]) + " members)");
    const uint32_t e = load32(bytes_.data(), table + 4 * size_t{member});
    if (e == 0) return std::nullopt;
    // Member offsets count from their group's table, unlike sprite offsets.
    return table + e;
}

std::optional<SpriteDesc> BankReader::member(uint32_t group, uint32_t member) const {
    const std::optional<size_t> offset = memberOffset(group, member);
    if (!offset) return std::nullopt;
    return readRecord(*offset, "member", member);
}

std::vector<std::optional<SpriteDesc>> BankReader::group(uint32_t group) const {
    std::vector<std::optional<SpriteDesc>> members;
    for (uint32_t k = 0, size = groupSize(group); k < size; ++k) members.push_back(member(group, k));
    return members;
}

BankDesc BankReader::desc() const {
    BankDesc d;
    d.format = info_.format;
    d.palette = info_.palette;
    d.encoding = info_.encoding;
    d.spw = info_.spw;
    d.storedPositions = info_.storedPositions;
    const auto pal = palette();
    d.paletteBytes.assign(pal.begin(), pal.end());
    // Keeps the flag bits that the description does not itself account for. bankFlags() reads d,
    // so the fields above must be set first.
    d.extraFlags = info_.flags & ~bankFlags(d);
    // Empty slots go in as empty entries, so numbers in the description match those in the bank.
    // One bad record makes the whole call throw.
    for (uint32_t i = 0; i < info_.count; ++i) {
        if (info_.spw) d.groups.push_back(group(i));
        else d.sprites.push_back(sprite(i));
    }
    return d;
}

EncodeOptions BankReader::options(Target target) const {
    EncodeOptions o;
    o.format = info_.format;
    o.palette = info_.palette;
    o.encoding = info_.encoding;
    o.target = target;
    return o;
}

SprCheck checkBank(std::span<const uint8_t> bank, std::vector<uint32_t> *memberCounts) {
    // Cleared at once, so an early return leaves the caller with no counts from a previous bank.
    if (memberCounts) memberCounts->clear();
    SprCheck report = validateBank(bank);
    // This code asks for member counts, which the steps below infer from the bank; any other
    // result is final.
    if (report.code != SPR_CHECK_SPW_UNCHECKED) return report;
    std::vector<uint32_t> members;
    try {
        const BankReader reader(bank);
        for (uint32_t g = 0; g < reader.info().count; ++g) members.push_back(reader.groupSize(g));
    } catch (const BankError &e) {
        // Only the code and message are replaced, the other fields staying as validateBank() left
        // them. snprintf cuts a long message to fit and still terminates it.
        report.code = SPR_CHECK_GROUP_TABLE;
        std::snprintf(report.message, sizeof report.message, "%s", e.what());
        return report;
    }
    report = validateSpwBank(bank, members);
    // Moved out only after validation has used them, and handed over whatever the report says.
    if (memberCounts) *memberCounts = std::move(members);
    return report;
}

}  // namespace sprbank
