// SprBank_Validate: checks a bank before it is trusted. Flags, header and slot
// table, then every record and line decoded with bounds checks over the same
// decoding tables the drawing cursor uses, and the bytes the bank-changing calls
// write kept apart from everything that is read as structure.
#include "bank/validate.h"

#include "bank/bank_view.h"
#include "bank/line_grammar.h"
#include "core/load.h"

#include <sprbank.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdint>
#include <new>
#include <vector>

namespace sprbank {
namespace {

using detail::RecordOrder;

constexpr uint32_t kKnownFlags = 0x0FFF;
constexpr uint32_t kEncodingBits = SPR_FLAG_ALPHA_RUNS | SPR_FLAG_RLE | SPR_FLAG_HALVING_SHADE;
constexpr uint32_t kPaletteBits = SPR_FLAG_PALETTE_LOWEST | SPR_FLAG_PALETTE16 | SPR_FLAG_PALETTE32;
constexpr uint32_t kMaxLevel = 31;
constexpr uint32_t kNone = SPR_CHECK_NO_INDEX;
// The queries read a group table of an SPW bank as a record header.
constexpr uint64_t kHeaderBytes = 8;

// Work allowed, in units counted (see charge()): far above what any bank
// without heavy sharing needs, and linear in the size. The largest size the
// check takes keeps the limit countable in 64 bits.
constexpr uint64_t kWorkFactor = 64;
constexpr uint64_t kWorkMargin = uint64_t{1} << 20;
constexpr uint64_t kMaxSize = SPR_CHECK_MAX_SIZE;
static_assert(kMaxSize <= (UINT64_MAX - kWorkMargin) / kWorkFactor, "the work limit of the largest bank overflows");

struct CheckFailed {};

#if defined(__GNUC__)
#define SPRBANK_MESSAGE_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define SPRBANK_MESSAGE_FORMAT(f, a)
#endif

// A report's message, written as snprintf writes it (cut at the end of the
// buffer, always ended by a zero byte) but with the few conversions the
// messages use alone: %u and %X of unsigned, %llu and %llX of unsigned long
// long, a zero-padded width (%04X), %s. The library thus needs no printf,
// whose floating-point formatting is the larger part of its code.
class MessageText {
public:
    template <size_t kRoom>
    explicit MessageText(char (&out)[kRoom]) : out_(out), room_(kRoom) {
        static_assert(kRoom > 0);
        out_[0] = '\0';
    }

    SPRBANK_MESSAGE_FORMAT(2, 3) void add(const char *format, ...) {
        va_list args;
        va_start(args, format);
        addList(format, args);
        va_end(args);
    }

    void addList(const char *format, va_list args) {
        for (const char *f = format; *f != '\0'; ++f) {
            if (*f != '%') {
                put(*f);
                continue;
            }
            ++f;
            if (*f == 's') {
                for (const char *s = va_arg(args, const char *); *s != '\0'; ++s) put(*s);
                continue;
            }
            const bool zeros = *f == '0';
            uint32_t width = 0;
            for (; *f >= '0' && *f <= '9'; ++f) width = 10 * width + static_cast<uint32_t>(*f - '0');
            const bool wide = f[0] == 'l' && f[1] == 'l';
            if (wide) f += 2;
            uint64_t v = wide ? uint64_t{va_arg(args, unsigned long long)} : uint64_t{va_arg(args, unsigned)};
            const uint32_t base = *f == 'X' ? 16 : 10;
            char digits[20];
            uint32_t n = 0;
            do {
                digits[n++] = "0123456789ABCDEF"[v % base];
                v /= base;
            } while (v != 0);
            for (uint32_t i = n; i < width; ++i) put(zeros ? '0' : ' ');
            while (n != 0) put(digits[--n]);
        }
    }

private:
    void put(char c) {
        if (used_ + 1 >= room_) return;
        out_[used_++] = c;
        out_[used_] = '\0';
    }

    char *out_;
    size_t room_, used_ = 0;
};

// A record to check and the first slot (or group and member) naming it.
struct RecordRef {
    uint64_t offset;
    uint32_t slot, member;
};

// Two bits per bank byte: read as structure (kFixed), written by a
// bank-changing call (kChanged), or both where a record that passed its check
// begins (kCheckedRecord; such a byte is structure too).
constexpr unsigned kFixed = 1, kChanged = 2, kCheckedRecord = 3;

class ByteMarks {
public:
    void resize(uint64_t bytes) { words_.assign(static_cast<size_t>((bytes + 31) / 32), 0); }
    unsigned at(uint64_t i) const {
        return static_cast<unsigned>(words_[static_cast<size_t>(i / 32)] >> (2 * (i % 32))) & 3u;
    }
    void add(uint64_t i, unsigned bits) { words_[static_cast<size_t>(i / 32)] |= uint64_t{bits} << (2 * (i % 32)); }

private:
    std::vector<uint64_t> words_;
};

// Group tables met lately, with how many of their entries a pass has been
// through: groups sharing one table (as hand-made banks do) have its entries
// read once per pass, not once per group. A table that falls out is read
// again, which costs time (counted by the work limit) but changes no result.
class TableMemo {
public:
    // The number of entries of `table` already done; the caller then does the
    // rest up to `count` and the memo remembers that.
    uint32_t advance(uint64_t table, uint32_t count) {
        Entry &e = entries_[(table ^ (table >> 7)) % kEntries];
        if (e.table != table) e = {table, 0};
        const uint32_t done = std::min(e.done, count);
        e.done = std::max(e.done, count);
        return done;
    }

private:
    static constexpr size_t kEntries = 64;
    struct Entry {
        uint64_t table = UINT64_MAX;
        uint32_t done = 0;
    };
    std::array<Entry, kEntries> entries_{};
};

class Checker {
public:
    Checker(const uint8_t *bank, uint64_t size, SprCheck &report)
        : b_(bank), size_(size), report_(report), workLimit_(kWorkFactor * size + kWorkMargin) {}

    template <RecordOrder kOrder>
    void run(const uint32_t *memberCounts, uint32_t groupCount) {
        checkFlags();
        checkIndex(!spw_ || memberCounts);
        if (spw_) checkGroupTables(memberCounts, groupCount);
        else checkSlotTable();
        if constexpr (kOrder == RecordOrder::Sorted) checkSortedRecords(memberCounts);
        else checkMarkedRecords(memberCounts);
        slot_ = member_ = kNone;
    }

private:
    // ---- Reporting ---------------------------------------------------------

    [[noreturn]] SPRBANK_MESSAGE_FORMAT(4, 5) void fail(int32_t code, uint64_t offset, const char *format, ...) {
        report_.code = code;
        report_.offset = offset;
        report_.slot = slot_;
        report_.member = member_;
        report_.line = line_;
        MessageText text(report_.message);
        if (slot_ != kNone) {
            if (!spw_) text.add("slot %u", slot_);
            else if (member_ != kNone) text.add("group %u, member %u", slot_, member_);
            else text.add("group %u", slot_);
            if (line_ != kNone) text.add(", line %u", line_);
            text.add(": ");
        }
        va_list args;
        va_start(args, format);
        text.addList(format, args);
        va_end(args);
        throw CheckFailed{};
    }

    static unsigned long long ull(uint64_t v) { return v; }

    // The work counted: every byte marked (as structure or as changed, SPW
    // banks alike), every control byte decoded, every group entry read.
    void charge(uint64_t units, uint64_t at) {
        work_ += units;
        if (work_ > workLimit_)
            fail(SPR_CHECK_TOO_MUCH_WORK, at, "parts of the bank share their bytes too often to be checked");
    }

    bool fits(uint64_t at, uint64_t bytes) const { return at <= size_ && bytes <= size_ - at; }

    // ---- Bytes read as structure and bytes the bank-changing calls write ---

    void markFixed(uint64_t at, uint64_t bytes) { mark(at, bytes, kFixed); }
    void markChanged(uint64_t at, uint64_t bytes) { mark(at, bytes, kChanged); }

    void mark(uint64_t at, uint64_t bytes, unsigned mine) {
        charge(bytes, at);
        if (!marking_) return;
        for (uint64_t i = at; i < at + bytes; ++i) {
            const unsigned now = marks_.at(i);
            if (mine == kFixed ? now == kChanged : (now & kFixed) != 0)
                fail(SPR_CHECK_SHARED_BYTES, i,
                     "byte 0x%llX is changed by MOD_SPROFF or CONV_SPR32_64 and read as bank structure too", ull(i));
            marks_.add(i, mine);
        }
    }

    // ---- Flags, palette area, count and slot table ------------------------

    void checkFlags() {
        if (size_ < 4) fail(SPR_CHECK_TRUNCATED, 0, "bank of %llu bytes ends inside its flags word", ull(size_));
        flags_ = load32(b_);
        const auto flagFail = [&](int32_t code, const char *what) {
            fail(code, 0, "flags 0x%04X: %s", flags_, what);
        };
        if (flags_ & ~kKnownFlags) flagFail(SPR_CHECK_UNKNOWN_FLAGS, "bits above 0x0800 have no meaning");
        const uint32_t pixel = flags_ & (SPR_FLAG_INDEXED | SPR_FLAG_COLOR16 | SPR_FLAG_COLOR32);
        if (pixel != SPR_FLAG_INDEXED && pixel != SPR_FLAG_COLOR16 && pixel != SPR_FLAG_COLOR32)
            flagFail(SPR_CHECK_PIXEL_FORMAT, "not exactly one pixel format of 0x0040, 0x0080 and 0x0100");
        const uint32_t palette = flags_ & kPaletteBits;
        if (pixel == SPR_FLAG_INDEXED ? palette != SPR_FLAG_PALETTE16 && palette != SPR_FLAG_PALETTE32 : palette != 0)
            flagFail(SPR_CHECK_PALETTE_FLAGS, pixel == SPR_FLAG_INDEXED
                                                  ? "palette indices need exactly one of flags 0x0004 and 0x0008"
                                                  : "a bank of colours has no palette flag");
        if ((flags_ & SPR_FLAG_PAL_CONVERTED) && !(flags_ & SPR_FLAG_PALETTE32))
            flagFail(SPR_CHECK_PALETTE_FLAGS, "flag 0x0400 without a 4-byte palette");
        const uint32_t encoding = flags_ & kEncodingBits;
        if (encoding != 0x0020 && encoding != 0x0030 && encoding != 0x0230)
            flagFail(SPR_CHECK_ENCODING, "line encoding is not 0x0020, 0x0030 or 0x0230");
        spw_ = (flags_ & SPR_FLAG_SPW) != 0;
        stored_ = (flags_ & SPR_FLAG_STORED_POS) != 0;
        if (spw_ && stored_) flagFail(SPR_CHECK_STORED_ON_SPW, "stored positions (0x0800) on an SPW bank");

        encoding_ = encoding == 0x0020 ? LineEncoding::Simple
                    : encoding == 0x0030 ? LineEncoding::Alpha
                                         : LineEncoding::Halving;
        twoStreams_ = pixel != SPR_FLAG_INDEXED;
        pixelBytes_ = pixel == SPR_FLAG_COLOR32 ? 4 : pixel == SPR_FLAG_COLOR16 ? 2 : 1;
        // What MOD_SPROFF and CONV_SPR32_64 write must not be read as anything
        // else; SPW banks have no such bytes that the check covers.
        marking_ = !spw_;
        changedPixels_ = pixel == SPR_FLAG_COLOR16 && !spw_;
    }

    // `withMarks`: the records will be checked, so the byte marks are needed.
    void checkIndex(bool withMarks) {
        const uint64_t paletteBytes = paletteBytesOf(flags_);
        if (!fits(4, paletteBytes))
            fail(SPR_CHECK_TRUNCATED, 4, "palette of %llu bytes runs past the end of the bank", ull(paletteBytes));
        const uint64_t countAt = 4 + paletteBytes;
        if (!fits(countAt, 4)) fail(SPR_CHECK_TRUNCATED, countAt, "bank ends inside its slot count");
        count_ = load32(b_, static_cast<size_t>(countAt));
        slots_ = countAt + 4;
        if (!fits(slots_, 4 * uint64_t{count_}))
            fail(SPR_CHECK_SLOT_TABLE, slots_, "slot table of %u slots runs past the end of the bank", count_);
        if (withMarks) marks_.resize(size_);
        markFixed(0, 4);
        markFixed(countAt, 4 + 4 * uint64_t{count_});
    }

    uint32_t slotEntry(uint32_t n) const { return load32(b_, static_cast<size_t>(slots_ + 4 * uint64_t{n})); }

    // Every non-empty slot points inside the bank.
    void checkSlotTable() {
        for (uint32_t n = 0; n < count_; ++n) {
            const uint32_t offset = slotEntry(n);
            if (offset == 0) continue;
            slot_ = n;
            if (slots_ + offset >= size_)
                fail(SPR_CHECK_SLOT_OFFSET, slots_ + 4 * uint64_t{n}, "offset 0x%X points past the end of the bank",
                     offset);
        }
        slot_ = kNone;
    }

    // Every non-empty group slot points at a table of at least a header, and
    // with member counts, every entry within the count lies in the bank and
    // every non-empty one points inside it.
    void checkGroupTables(const uint32_t *memberCounts, uint32_t groupCount) {
        if (memberCounts && groupCount != count_)
            fail(SPR_CHECK_GROUP_COUNT, slots_ - 4, "%u member counts given for a bank of %u groups",
                 groupCount, count_);
        TableMemo memo;
        for (uint32_t g = 0; g < count_; ++g) {
            const uint32_t offset = slotEntry(g);
            if (offset == 0) continue;
            slot_ = g;
            const uint64_t table = slots_ + offset;
            if (table >= size_)
                fail(SPR_CHECK_SLOT_OFFSET, slots_ + 4 * uint64_t{g}, "offset 0x%X points past the end of the bank",
                     offset);
            if (!fits(table, kHeaderBytes))
                fail(SPR_CHECK_GROUP_TABLE, table, "group table ends before the 8 bytes the queries read");
            if (!memberCounts) continue;
            const uint32_t members = memberCounts[g];
            if (!fits(table, 4 * uint64_t{members}))
                fail(SPR_CHECK_GROUP_TABLE, table, "group table of %u members runs past the end of the bank", members);
            charge(members, table);
            const uint32_t done = memo.advance(table, members);
            // An entry points past the end when it reaches `room`; 0 (empty)
            // never does. First whether any does, in a loop without exits.
            if (size_ - table > UINT32_MAX) continue;
            const auto room = static_cast<uint32_t>(size_ - table);
            const uint8_t *entries = b_ + table;
            uint32_t largest = 0;
            for (uint32_t m = done; m < members; ++m) largest = std::max(largest, load32(entries, 4 * size_t{m}));
            if (largest < room) continue;
            for (uint32_t m = done;; ++m) {
                const uint32_t entry = load32(entries, 4 * size_t{m});
                if (entry < room) continue;
                member_ = m;
                fail(SPR_CHECK_SLOT_OFFSET, table + 4 * uint64_t{m}, "offset 0x%X points past the end of the bank",
                     entry);
            }
        }
        slot_ = kNone;
        if (!memberCounts) fail(SPR_CHECK_SPW_UNCHECKED, 0, "SPW bank: its groups need member counts to be checked");
    }

    // Calls visit(record, slot, member) for every non-empty slot, or every
    // non-empty entry within the member counts, in slot (group, member)
    // order. With a memo, the entries of a table that an earlier group went
    // through are passed over: their records are checked already.
    template <class Visit>
    void forEachNamedRecord(const uint32_t *memberCounts, TableMemo *memo, Visit &&visit) const {
        for (uint32_t n = 0; n < count_; ++n) {
            const uint32_t offset = slotEntry(n);
            if (offset == 0) continue;
            if (!spw_) {
                visit(slots_ + offset + (stored_ ? 4 : 0), n, kNone);
                continue;
            }
            const uint64_t table = slots_ + offset;
            const uint32_t members = memberCounts[n];
            for (uint32_t m = memo ? memo->advance(table, members) : 0; m < members; ++m)
                if (const uint32_t entry = load32(b_, static_cast<size_t>(table + 4 * uint64_t{m})))
                    visit(table + entry, n, m);
        }
    }

    // Each record once, in the order of the first slot (or group and member)
    // naming it: a record that passed is marked where it begins, so a later
    // slot naming it again is passed over.
    void checkMarkedRecords(const uint32_t *memberCounts) {
        TableMemo memo;
        uint64_t last = UINT64_MAX;  // the record met last, checked: tables often name one record many times
        forEachNamedRecord(memberCounts, &memo, [&](uint64_t record, uint32_t slot, uint32_t member) {
            if (record == last) return;
            last = record;
            // (A stored position may leave the record itself past the end.)
            if (record < size_ && marks_.at(record) == kCheckedRecord) return;
            slot_ = slot;
            member_ = member;
            checkRecord(record);
            marks_.add(record, kCheckedRecord);
        });
    }

    // The same order found by collecting every (slot, member) pair and
    // sorting: memory and time grow with the pairs, not the bank.
    void checkSortedRecords(const uint32_t *memberCounts) {
        std::vector<RecordRef> records;
        forEachNamedRecord(memberCounts, nullptr, [&](uint64_t record, uint32_t slot, uint32_t member) {
            records.push_back({record, slot, member});
        });
        const auto bySlot = [](const RecordRef &a, const RecordRef &c) {
            return a.slot != c.slot ? a.slot < c.slot : a.member < c.member;
        };
        std::sort(records.begin(), records.end(), [&](const RecordRef &a, const RecordRef &c) {
            return a.offset != c.offset ? a.offset < c.offset : bySlot(a, c);
        });
        records.erase(std::unique(records.begin(), records.end(),
                                  [](const RecordRef &a, const RecordRef &c) { return a.offset == c.offset; }),
                      records.end());
        std::sort(records.begin(), records.end(), bySlot);
        for (const RecordRef &r : records) {
            slot_ = r.slot;
            member_ = r.member;
            checkRecord(r.offset);
        }
    }

    // ---- Records and lines --------------------------------------------------

    void checkRecord(uint64_t record) {
        if (stored_) {
            // A stored position is only a place to draw at: any value, changed or not, is safe.
            if (!fits(record - 4, 4 + kHeaderBytes))
                fail(SPR_CHECK_RECORD_TRUNCATED, record - 4, "stored position and record header run past the end");
        } else if (!fits(record, kHeaderBytes)) {
            fail(SPR_CHECK_RECORD_TRUNCATED, record, "record header runs past the end of the bank");
        }
        const uint32_t width = load16(b_, static_cast<size_t>(record));
        const uint32_t height = load16(b_, static_cast<size_t>(record + 2));
        if (width == 0 || height == 0)
            fail(SPR_CHECK_EMPTY_SPRITE, width == 0 ? record : record + 2,
                 "width %u and height %u must both be at least 1", width, height);
        const uint64_t table = record + kHeaderBytes;
        if (!fits(table, 4 * uint64_t{height}))
            fail(SPR_CHECK_RECORD_TRUNCATED, table, "line table of %u lines runs past the end of the bank", height);
        markFixed(record, 4);
        markChanged(record + 4, 4);
        markFixed(table, 4 * uint64_t{height});

        const uint64_t dataBase = table + 4 * uint64_t{height};
        uint64_t expected = 0;  // where the line about to be read begins, from the data base
        for (uint32_t i = 0; i < height; ++i) {
            line_ = i;
            const uint64_t at = table + 4 * uint64_t{i};
            const uint32_t lineOffset = load32(b_, static_cast<size_t>(at));
            if (lineOffset != expected) {
                if (i == 0) fail(SPR_CHECK_LINE_OFFSET, at, "line offset 0x%X, where 0 is due", lineOffset);
                fail(SPR_CHECK_LINE_OFFSET, at, "line offset 0x%X, but the line before ends at 0x%llX", lineOffset,
                     ull(expected));
            }
            expected = checkLine(dataBase + lineOffset, width) - dataBase;
        }
        line_ = kNone;
    }

    // Decodes one line with bounds checks; returns where the next one begins.
    uint64_t checkLine(uint64_t line, uint32_t width) {
        const DecodeTable &codes = decodeTableOf(encoding_);
        uint64_t control = line, pixels = 0;
        if (twoStreams_) {
            if (!fits(line, 4)) fail(SPR_CHECK_LINE_TRUNCATED, line, "line runs past the end of the bank");
            markFixed(line, 4);
            const uint32_t controlOffset = load32(b_, static_cast<size_t>(line));
            control = line + controlOffset;
            if (control >= size_)
                fail(SPR_CHECK_CONTROL_OFFSET, line, "control offset 0x%X points past the end of the bank",
                     controlOffset);
            pixels = line + 4;
        }
        uint32_t context = kLineStart;
        uint64_t covered = 0;
        for (;;) {
            const uint64_t at = control;
            if (at >= size_) fail(SPR_CHECK_LINE_TRUNCATED, at, "line runs past the end of the bank without ending");
            charge(1, at);
            markFixed(at, 1);
            const ControlByte code = codes[context][b_[at]];
            ++control;
            if (code.endsLine()) return twoStreams_ ? pixels : control;
            const uint32_t n = code.count + 1u;
            covered += n;
            if (covered > width)
                fail(SPR_CHECK_RUN_PAST_WIDTH, at, "runs cover %llu pixels of a sprite %u wide", ull(covered), width);
            context = contextAfter(code.kind());
            switch (code.kind()) {
            case RunKind::Skip: break;
            case RunKind::Copy:
                if (twoStreams_) takePixels(pixels, n, at);
                else takeData(control, n, at);
                break;
            case RunKind::Blend:
                if (twoStreams_) {
                    takeData(control, n, at);
                    for (uint64_t k = control - n; k < control; ++k) checkLevel(k, SPR_CHECK_ALPHA, "alpha");
                    markFixed(control - n, n);
                    takePixels(pixels, n, at);
                } else {
                    takeData(control, 2 * uint64_t{n}, at);
                    for (uint64_t k = control - 2 * uint64_t{n}; k < control; k += 2) {
                        checkLevel(k, SPR_CHECK_ALPHA, "alpha");
                        markFixed(k, 1);
                    }
                }
                break;
            case RunKind::Shade:
                if (hasLevelBytes(encoding_)) {
                    takeData(control, 1, at);
                    checkLevel(control - 1, SPR_CHECK_LEVEL, "level");
                    markFixed(control - 1, 1);
                }
                break;
            }
        }
    }

    // Steps a cursor over `bytes` bytes of run data that must lie in the bank.
    void takeData(uint64_t &cursor, uint64_t bytes, uint64_t controlByte) {
        if (!fits(cursor, bytes))
            fail(SPR_CHECK_LINE_TRUNCATED, controlByte, "run data runs past the end of the bank");
        cursor += bytes;
    }

    void takePixels(uint64_t &cursor, uint32_t n, uint64_t controlByte) {
        const uint64_t bytes = uint64_t{n} * pixelBytes_;
        if (!fits(cursor, bytes))
            fail(SPR_CHECK_PIXEL_STREAM, controlByte, "pixel stream runs past the end of the bank");
        if (changedPixels_) markChanged(cursor, bytes);
        cursor += bytes;
    }

    void checkLevel(uint64_t at, int32_t code, const char *what) {
        if (b_[at] > kMaxLevel) fail(code, at, "%s byte %u above 31", what, static_cast<unsigned>(b_[at]));
    }

    const uint8_t *b_;
    uint64_t size_;
    SprCheck &report_;
    uint64_t work_ = 0, workLimit_;
    uint32_t slot_ = kNone, member_ = kNone, line_ = kNone;

    uint32_t flags_ = 0, count_ = 0;
    uint64_t slots_ = 0;
    bool spw_ = false, stored_ = false, twoStreams_ = false;
    LineEncoding encoding_ = LineEncoding::Simple;
    uint32_t pixelBytes_ = 1;

    bool marking_ = false, changedPixels_ = false;
    ByteMarks marks_;
};

void succeed(SprCheck &report) {
    report.code = SPR_CHECK_OK;
    report.offset = 0;
    MessageText(report.message).add("the bank is well formed");
}

// The check in one order; the library's calls take the marked order alone,
// and the sorting order stays out of programs that never ask for it.
template <RecordOrder kOrder>
int32_t check(const void *bank, size_t size, const uint32_t *memberCounts, uint32_t groupCount,
              SprCheck *report) noexcept {
    SprCheck local;
    SprCheck &out = report ? *report : local;
    out.slot = out.member = out.line = kNone;
    out.message[0] = '\0';
    const uint64_t bytes = size;
    if (!bank && bytes != 0) {
        out.code = SPR_CHECK_NO_BANK;
        out.offset = 0;
        MessageText(out.message).add("no bank: a null address with a size of %llu bytes",
                                     static_cast<unsigned long long>(bytes));
        return out.code;
    }
    if (bytes > kMaxSize || reinterpret_cast<uintptr_t>(bank) > UINTPTR_MAX - size) {
        out.code = SPR_CHECK_BAD_SIZE;
        out.offset = 0;
        MessageText(out.message).add("a size of %llu bytes is no block of memory the check can take",
                                     static_cast<unsigned long long>(bytes));
        return out.code;
    }
    try {
        Checker(static_cast<const uint8_t *>(bank), bytes, out).run<kOrder>(memberCounts, groupCount);
        succeed(out);
    } catch (const CheckFailed &) {
    } catch (const std::bad_alloc &) {
        out.code = SPR_CHECK_NO_MEMORY;
        out.offset = 0;
        out.slot = out.member = out.line = kNone;
        MessageText(out.message).add("no memory for the working tables of the check");
    }
    return out.code;
}

}  // namespace

int32_t detail::validate(const void *bank, size_t size, const uint32_t *memberCounts, uint32_t groupCount,
                         SprCheck *report, RecordOrder order) noexcept {
    return order == RecordOrder::Sorted ? check<RecordOrder::Sorted>(bank, size, memberCounts, groupCount, report)
                                        : check<RecordOrder::Marked>(bank, size, memberCounts, groupCount, report);
}

}  // namespace sprbank

extern "C" SPRBANK_API int32_t SPRBANK_CALL SprBank_Validate(const void *bank, size_t size,
                                                              SprCheck *report) noexcept {
    return sprbank::check<sprbank::detail::RecordOrder::Marked>(bank, size, nullptr, 0, report);
}

extern "C" SPRBANK_API int32_t SPRBANK_CALL SprBank_ValidateSpw(const void *bank, size_t size,
                                                                 const uint32_t *memberCounts, uint32_t groupCount,
                                                                 SprCheck *report) noexcept {
    return sprbank::check<sprbank::detail::RecordOrder::Marked>(bank, size, memberCounts, groupCount, report);
}
