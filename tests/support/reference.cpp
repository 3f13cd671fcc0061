// The per-pixel model: formulas, the line decoder, and the exports' lookups
// and writers, each written straight from its definition.
#include "support/reference.h"

#include <algorithm>
#include <cstddef>

namespace ref {
namespace {

// Two bits are used without a name here: formatKey reads 0x0020 together with 0x0010 as one
// two-bit number, and tests 0x0002 directly.
constexpr uint32_t kFlagSpw = 0x0001, kFlagPalette16 = 0x0004, kFlagPalette32 = 0x0008, kFlagAlphaRuns = 0x0010,
                   kFlagIndexed = 0x0040, kFlagColor16 = 0x0080, kFlagColor32 = 0x0100,
                   kFlagHalving = 0x0200, kFlagStoredPos = 0x0800;

// Reading byte by byte gives the little-endian value on every host and allows odd addresses, which
// matter because lines may start at any byte.
uint32_t load16(const uint8_t *p, size_t off) {
    return static_cast<uint32_t>(p[off]) | static_cast<uint32_t>(p[off + 1]) << 8;
}
uint32_t load32(const uint8_t *p, size_t off) { return load16(p, off) | load16(p, off + 2) << 16; }
void store16(uint8_t *p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void store32(uint8_t *p, uint32_t v) {
    store16(p, v);
    store16(p + 2, v >> 16);
}

// In a four-byte pixel, byte 0 is blue, 1 green and 2 red, as the amounts in addSat32 and subSat32
// are laid out.
uint32_t byteOf(uint32_t v, unsigned k) { return (v >> (8 * k)) & 0xFF; }
uint32_t clamp31(uint32_t v) { return std::min<uint32_t>(v, 31); }
// Level and amount arguments count by their low byte.
uint32_t argLevel(uint32_t v) { return clamp31(v & 0xFF); }

// Shift counts past 31 wrap as the processor's do; only real layouts matter.
uint32_t shl(uint32_t v, uint32_t s) { return v << (s & 31); }
uint32_t shr(uint32_t v, uint32_t s) { return v >> (s & 31); }

// Each mask clears the lowest bit of every channel, so that a shift right by one cannot push it
// into the channel below. The 32-bit mask also drops the top byte.
uint32_t maskHalf(uint8_t mode) { return mode == 0 ? 0xF7DEu : mode == 1 ? 0x7BDEu : 0x00FEFEFEu; }

// ---- Control codes --------------------------------------------------------------
// These rows are written out here again on purpose, rather than taken from the
// library's grammar table: a fault in that one table would otherwise pass
// every comparison with the model.

enum class Ctx : uint8_t { Start, Skip, Copy, Blend, Shade };
// The length n is at least 1 for a run and 0 at the end of a line.
struct Control {
    RunKind kind;  // None: end of line
    uint32_t n;
};

// One row of a code table: in context ctx, a control byte whose low `bits`
// bits equal prefix starts a run of kind (None: ends the line) whose length is
// the byte's higher bits plus 1.
struct CodeRow {
    Ctx ctx;
    uint8_t bits, prefix;
    RunKind kind;
};

// Take the bytes 02 01 00 in an indexed line. At the start, 02 has low bits 10, a copy of (2 >> 2)
// + 1 = 1 pixel; 01 is its palette index; 00 after a copy ends the line. After a skip there is no
// end row: another skip or a copy must follow. One-bit prefixes reach 128 pixels, two-bit prefixes
// 64.
constexpr CodeRow kSimpleCodes[] = {
    {Ctx::Start, 1, 1, RunKind::Skip}, {Ctx::Start, 2, 2, RunKind::Copy}, {Ctx::Start, 2, 0, RunKind::None},
    {Ctx::Skip, 1, 0, RunKind::Skip},  {Ctx::Skip, 1, 1, RunKind::Copy},
    {Ctx::Copy, 1, 1, RunKind::Copy},  {Ctx::Copy, 2, 2, RunKind::Skip},  {Ctx::Copy, 2, 0, RunKind::None},
};

// The same prefix means different things in different contexts: low bits 100 start a copy at the
// beginning of a line but a skip after a copy. At the start, 0x0C gives a copy of (12 >> 3) + 1 =
// 2 pixels. Here too a skip cannot be followed by the end of the line. Three-bit prefixes reach
// only 32 pixels, so longer runs need several codes.
constexpr CodeRow kFourKindCodes[] = {
    {Ctx::Start, 1, 1, RunKind::Skip}, {Ctx::Start, 3, 2, RunKind::Blend}, {Ctx::Start, 3, 6, RunKind::Shade},
    {Ctx::Start, 3, 4, RunKind::Copy}, {Ctx::Start, 3, 0, RunKind::None},

    {Ctx::Skip, 1, 1, RunKind::Blend}, {Ctx::Skip, 2, 2, RunKind::Shade}, {Ctx::Skip, 3, 4, RunKind::Skip},
    {Ctx::Skip, 3, 0, RunKind::Copy},

    {Ctx::Copy, 1, 1, RunKind::Blend}, {Ctx::Copy, 3, 6, RunKind::Copy}, {Ctx::Copy, 3, 2, RunKind::Shade},
    {Ctx::Copy, 3, 4, RunKind::Skip},  {Ctx::Copy, 3, 0, RunKind::None},

    {Ctx::Blend, 2, 1, RunKind::Skip},  {Ctx::Blend, 2, 3, RunKind::Copy}, {Ctx::Blend, 2, 2, RunKind::None},
    {Ctx::Blend, 3, 4, RunKind::Blend}, {Ctx::Blend, 3, 0, RunKind::Shade},

    {Ctx::Shade, 2, 1, RunKind::Blend}, {Ctx::Shade, 2, 3, RunKind::Skip}, {Ctx::Shade, 2, 2, RunKind::None},
    {Ctx::Shade, 3, 4, RunKind::Shade}, {Ctx::Shade, 3, 0, RunKind::Copy},
};

// Within one context no byte matches two rows, so the order of the rows does not affect the
// result. A changed row must keep that true and still leave no byte unmatched.
template <size_t N>
Control lookUp(const CodeRow (&rows)[N], Ctx ctx, uint32_t b) {
    for (const CodeRow &row : rows) {
        if (row.ctx != ctx || (b & ((1u << row.bits) - 1)) != row.prefix) continue;
        return {row.kind, row.kind == RunKind::None ? 0 : (b >> row.bits) + 1};
    }
    return {RunKind::None, 0};  // every byte matches a row in every context
}

// Alpha and Halving lines share their control codes. They differ in what follows a shade code,
// which decodeLine handles.
Control controlCode(Encoding enc, Ctx ctx, uint32_t b) {
    return enc == Encoding::Simple ? lookUp(kSimpleCodes, ctx, b) : lookUp(kFourKindCodes, ctx, b);
}

// The caller has already left its loop on None, so the default stands for Shade alone.
Ctx contextAfter(RunKind kind) {
    switch (kind) {
    case RunKind::Skip: return Ctx::Skip;
    case RunKind::Copy: return Ctx::Copy;
    case RunKind::Blend: return Ctx::Blend;
    default: return Ctx::Shade;
    }
}

// ---- Records and banks ------------------------------------------------------------

struct RecordHeader {
    uint32_t width, height;
    int32_t hotX, hotY;
};

// The header is four 16-bit values: unsigned width and height, then the signed hot spot. The
// narrowing casts restore the sign, so 0xFFFB reads as -5.
RecordHeader headerOf(const uint8_t *record) {
    return {load16(record, 0), load16(record, 2), static_cast<int16_t>(static_cast<uint16_t>(load16(record, 4))),
            static_cast<int16_t>(static_cast<uint16_t>(load16(record, 6)))};
}

// The bank is laid out as flags, palette, count, slots. With a 512-byte palette the count lies at
// byte 516 and the slots at 520. Slot values are offsets from the start of the slots, not of the
// bank.
struct BankView {
    explicit BankView(const void *bank)
        : base(static_cast<const uint8_t *>(bank)), flags(load32(base, 0)), palette(base + 4),
          count(load32(base, 4 + paletteBytes(flags))), slots(base + 8 + paletteBytes(flags)) {}
    uint32_t slot(uint32_t i) const { return load32(slots, 4 * size_t{i}); }

    // The order of these members matters: they are initialised as declared, and count and slots
    // are computed from base and flags.
    const uint8_t *base;
    uint32_t flags;
    const uint8_t *palette;
    uint32_t count;
    const uint8_t *slots;
};

// What a lookup step answers: the sprite number, 1, 0, or no test at all.
enum class On : uint8_t { Number, One, Zero, NoTest };

struct LookupOrder {
    On spwBeforeSlot;  // SPW bank, tested right after the number
    On emptySlot;
    On spwAfterSlot;  // SPW bank, tested after the slot and the stored position
};

constexpr LookupOrder kPlainOrder{On::NoTest, On::One, On::Zero};       // AFF_SPR, TRS50, TRS, ZOOM
constexpr LookupOrder kMaskOrder{On::Number, On::One, On::NoTest};      // ALPHA, ECL, OMB
constexpr LookupOrder kCollisionOrder{On::Number, On::Number, On::NoTest};
// GET_SPRZ returns nothing and looks only at found, so the results named here do not reach its
// caller. An SPW bank is not turned away.
constexpr LookupOrder kZoneOrder{On::NoTest, On::Zero, On::NoTest};

struct Found {
    bool found = false;
    int32_t result = 0;  // the call's result when not found
    const uint8_t *record = nullptr;
    // Positions are kept in 64 bits so that taking off a hot spot cannot overflow near the ends of
    // the 32-bit range.
    int64_t x = 0, y = 0;  // the position after the stored-position rule
};

// Zero and NoTest both give 0, though findSprite asks for NoTest only where it skips the test.
Found notFound(On on, uint32_t number) {
    Found f;
    f.result = on == On::Number ? static_cast<int32_t>(number) : on == On::One ? 1 : 0;
    return f;
}

// Callers can see the order of these tests, since each may give a different result. The number is
// checked first because the slot may only be read once it is known to exist.
Found findSprite(const BankView &b, uint32_t number, int32_t x, int32_t y, LookupOrder order) {
    if (number >= b.count) return notFound(On::Number, number);
    if (order.spwBeforeSlot != On::NoTest && (b.flags & kFlagSpw) != 0) return notFound(order.spwBeforeSlot, number);
    const uint32_t offset = b.slot(number);
    if (offset == 0) return notFound(order.emptySlot, number);
    const uint8_t *slot = b.slots + offset;
    Found f;
    f.found = true;
    f.record = slot;
    f.x = x;
    f.y = y;
    // Banks with stored positions put two 16-bit values before the record, so the record starts 4
    // bytes later even when the caller gives a position of its own.
    if ((b.flags & kFlagStoredPos) != 0) {
        f.record = slot + 4;
        // The x argument alone asks for the stored position, and y is then replaced as well.
        // INT32_MIN in y alone is an ordinary coordinate.
        if (x == INT32_MIN) {
            f.x = load16(slot, 0);
            f.y = load16(slot, 2);
        }
    }
    // Because this comes after the slot test, an SPW bank in the plain order answers 1 for an
    // empty slot and 0 for a filled one.
    if (order.spwAfterSlot != On::NoTest && (b.flags & kFlagSpw) != 0) return notFound(order.spwAfterSlot, number);
    return f;
}

// Member lookup of the SPW calls; result is group or 0 when not found.
Found findMember(const BankView &b, uint32_t group, uint32_t member) {
    // Both refusals hand back the group number, while an empty table or entry gives 0. SPW calls
    // rely on this difference.
    if (group >= b.count) return notFound(On::Number, group);
    if ((b.flags & kFlagSpw) == 0) return notFound(On::Number, group);
    const uint32_t tableOffset = b.slot(group);
    if (tableOffset == 0) return notFound(On::Zero, group);
    const uint8_t *table = b.slots + tableOffset;
    const uint32_t entry = load32(table, 4 * size_t{member});
    if (entry == 0) return notFound(On::Zero, group);
    Found f;
    f.found = true;
    // The two offsets have different bases: the group's counts from the slots, the member's from
    // the table itself. With 2 groups sharing a table of 3 entries, the table is at slots + 8 and
    // a record right behind it has entry 12.
    f.record = table + entry;
    return f;
}

// ---- Formats ----------------------------------------------------------------------

struct Format {
    Encoding enc;
    PixelFormat fmt;
    uint32_t paletteStep;  // 2 or 4 for indices, 0 otherwise
};

// Undoes formatKey. Key 39 has encoding part 3 (Alpha), pixel part 0 (indices) and palette part 3,
// so palette entries take 4 bytes. Key 56 gives Halving with 32-bit colours and no palette.
Format formatOfKey(uint32_t key) {
    const uint32_t encPart = key / 12, pixPart = (key % 12) / 4, palPart = key % 4;
    return {encPart == 4 ? Encoding::Halving : encPart == 3 ? Encoding::Alpha : Encoding::Simple,
            pixPart == 2 ? PixelFormat::Color32 : pixPart == 1 ? PixelFormat::Color16 : PixelFormat::Index8,
            palPart == 3 ? 4u : palPart == 2 ? 2u : 0u};
}

// Keys below 24 are in neither list: without flag 0x0020, a bank that is not Halving has no
// worker. The three groups in each list are Simple (from 24), Alpha (from 36) and Halving (from
// 48).
bool hasPlainWorker(uint32_t key, bool target32) {
    static constexpr uint32_t k16[] = {26, 27, 28, 38, 39, 40, 50, 51, 52};
    static constexpr uint32_t k32[] = {27, 32, 39, 44, 51, 56};
    return target32 ? std::find(std::begin(k32), std::end(k32), key) != std::end(k32)
                    : std::find(std::begin(k16), std::end(k16), key) != std::end(k16);
}

// On four-byte targets only indexed banks with a four-byte palette can be zoomed; banks of 32-bit
// colours are drawn plainly but not zoomed. On 16-bit targets the list is that of plain drawing.
bool hasZoomWorker(uint32_t key, bool target32) {
    return target32 ? (key == 27 || key == 39 || key == 51) : hasPlainWorker(key, false);
}

// The banks of the half and graded transparency calls.
bool transparencyServes(uint32_t flags, bool target32) {
    // The low ten bits must match exactly: indices, flags 0x0020 and 0x0010, one palette size, and
    // Halving or not. Higher bits such as the stored-position flag are masked off and do not
    // matter.
    const uint32_t low = flags & 0x03FF;
    if (low == 0x0078 || low == 0x0278) return true;
    return !target32 && (low == 0x0074 || low == 0x0274);
}

// Pixel formats of the alpha, lightening and shadow calls; false when none.
bool maskFormat(uint32_t flags, bool target32, PixelFormat &fmt) {
    // An indexed bank passes on either depth whatever its palette size, since these calls read no
    // colours. The format is still needed to step over them while decoding. On a false return fmt
    // may have been changed.
    if ((flags & kFlagIndexed) != 0) {
        fmt = PixelFormat::Index8;
        return true;
    }
    const uint32_t colourFlag = target32 ? kFlagColor32 : kFlagColor16;
    fmt = target32 ? PixelFormat::Color32 : PixelFormat::Color16;
    return (flags & colourFlag) != 0;
}

// ---- Drawing -------------------------------------------------------------------------

// Where copy and blend colours come from.
struct Colours {
    const uint8_t *palette;
    PixelFormat fmt;
    uint32_t paletteStep;
    bool target32;
    uint32_t of(const DecodedPixel &px) const {
        if (fmt != PixelFormat::Index8) return px.value;
        // A four-byte palette can serve both depths: for index 3 the entry starts at byte 12,
        // where a 16-bit target reads two bytes and a 32-bit target four.
        const size_t at = size_t{paletteStep} * px.value;
        return target32 ? load32(palette, at) : load16(palette, at);
    }
};

// Alpha and level bytes above 31 read as 31.
uint32_t alphaOf(const DecodedPixel &px) { return clamp31(px.alpha); }
uint32_t levelOf(const DecodedPixel &px) { return clamp31(px.level); }

// Skipped pixels leave the target as it was; the drawing loops test this before they read or write
// the surface.
bool writes(RunKind kind) { return kind == RunKind::Copy || kind == RunKind::Blend || kind == RunKind::Shade; }

class Target {
public:
    Target(const SprSurface *s, bool target32) : s_(s), size_(target32 ? 4 : 2) {}
    uint32_t read(int64_t row, int64_t col) const { return size_ == 4 ? load32(at(row, col), 0) : load16(at(row, col), 0); }
    void write(int64_t row, int64_t col, uint32_t v) const {
        if (size_ == 4)
            store32(at(row, col), v);
        else
            store16(at(row, col), v);
    }
    const SprSurface &surface() const { return *s_; }

private:
    uint8_t *at(int64_t row, int64_t col) const {
        // The pitch counts pixels, not bytes, so the whole sum is multiplied by the pixel size.
        // Row 2, column 5 at pitch 640 on a 16-bit surface is byte (2 * 640 + 5) * 2 = 2570.
        return static_cast<uint8_t *>(s_->pixels) + static_cast<std::ptrdiff_t>((row * s_->pitch + col) * size_);
    }
    const SprSurface *s_;
    int64_t size_;
};

// [first, last) of the sprite's rows or columns that fall inside [lo, hi)
// when the sprite's first one lands on origin.
struct Span {
    int64_t first, last;
};
// An origin of -3, size 10 and bounds 0 to 5 give first 3 and last 8. For a sprite wholly outside,
// first is not below last, so the caller's loop does not run; no separate test is needed.
Span visible(int64_t origin, int64_t size, int32_t lo, int32_t hi) {
    return {std::max<int64_t>(0, lo - origin), std::min<int64_t>(size, hi - origin)};
}

// The callable gets the decoded pixel and the present target value and returns the new one. All
// clipping happens here, so the writers need to know nothing of positions.
template <class Write>
void drawPlaced(const uint8_t *record, Encoding enc, PixelFormat fmt, const Target &t, int64_t x, int64_t y,
                Write write) {
    const RecordHeader h = headerOf(record);
    if (h.width == 0 || h.height == 0) return;
    const int64_t left = x - h.hotX, top = y - h.hotY;
    const SprSurface &s = t.surface();
    const Span rows = visible(top, h.height, s.clipTop, s.clipBottom);
    const Span cols = visible(left, h.width, s.clipLeft, s.clipRight);
    for (int64_t r = rows.first; r < rows.last; ++r) {
        // The whole line is decoded even when its left part is clipped, because the meaning of
        // each code depends on the runs before it.
        const DecodedLine line = decodeLine(record, static_cast<uint32_t>(r), enc, fmt);
        for (int64_t c = cols.first; c < cols.last; ++c) {
            const DecodedPixel &px = line.pixels[static_cast<size_t>(c)];
            if (writes(px.kind)) t.write(top + r, left + c, write(px, t.read(top + r, left + c)));
        }
    }
}

template <class Write>
void drawZoomed(const uint8_t *record, Encoding enc, PixelFormat fmt, const Target &t, int64_t x, int64_t y,
                int32_t zoomWidth, int32_t zoomHeight, Write write) {
    const RecordHeader h = headerOf(record);
    // This test must come before zoomHotSpot, which divides by the width and height of the sprite.
    if (h.width == 0 || h.height == 0) return;
    // Sizes outside 1 to 65535 draw nothing, and AFF_SPRZOOM still returns 1. The lower bound also
    // keeps zoomSource from dividing by zero.
    if (zoomWidth < 1 || zoomWidth > 65535 || zoomHeight < 1 || zoomHeight > 65535) return;
    const auto zw = static_cast<uint32_t>(zoomWidth), zh = static_cast<uint32_t>(zoomHeight);
    const int64_t left = x - zoomHotSpot(h.hotX, h.width, zw), top = y - zoomHotSpot(h.hotY, h.height, zh);
    const SprSurface &s = t.surface();
    const Span rows = visible(top, zh, s.clipTop, s.clipBottom);
    const Span cols = visible(left, zw, s.clipLeft, s.clipRight);
    for (int64_t i = rows.first; i < rows.last; ++i) {
        // The loops run over target pixels and look up the source of each, so every visible target
        // pixel is visited once. When enlarging, neighbouring rows decode the same source line
        // again.
        const uint32_t cy = zoomSource(static_cast<uint32_t>(i), h.height, zh);
        const DecodedLine line = decodeLine(record, cy, enc, fmt);
        for (int64_t j = cols.first; j < cols.last; ++j) {
            const DecodedPixel &px = line.pixels[zoomSource(static_cast<uint32_t>(j), h.width, zw)];
            if (writes(px.kind)) t.write(top + i, left + j, write(px, t.read(top + i, left + j)));
        }
    }
}

// Plain drawing of one pixel on either depth.
uint32_t plainPixel(uint8_t mode, bool target32, Encoding enc, const Colours &colours, const DecodedPixel &px,
                    uint32_t d) {
    if (target32) {
        switch (px.kind) {
        case RunKind::Copy: return colours.of(px);
        case RunKind::Blend: return blend32(d, colours.of(px), alphaOf(px));
        // The default arm means Shade, as the drawing loops let no other kind through. Halving
        // runs carry no level and halve the target instead.
        default: return enc == Encoding::Halving ? half32(d) : shade32(d, levelOf(px));
        }
    }
    const auto d16 = static_cast<uint16_t>(d);
    switch (px.kind) {
    case RunKind::Copy: return colours.of(px) & 0xFFFF;
    // The 16-bit blend adds the colour at full strength to the dimmed target and keeps 16 bits of
    // the sum. The 32-bit blend above weighs both sides.
    case RunKind::Blend: return (colours.of(px) + att16(mode, alphaOf(px), d16)) & 0xFFFF;
    default: return enc == Encoding::Halving ? half16(mode, d16) : att16(mode, levelOf(px), d16);
    }
}

// The plain worker of a format key, one pixel at a time.
struct PlainWriter {
    PlainWriter(uint8_t m, bool wide, uint32_t key, const uint8_t *palette)
        : mode(m), target32(wide), form(formatOfKey(key)), colours{palette, form.fmt, form.paletteStep, wide} {}
    uint32_t operator()(const DecodedPixel &px, uint32_t d) const {
        return plainPixel(mode, target32, form.enc, colours, px, d);
    }
    uint8_t mode;
    bool target32;
    // The format must be declared before colours, whose initialiser reads it.
    Format form;
    Colours colours;
};

// Every effect, one pixel at a time, for any colour source and depth: each
// run kind with its family's arithmetic.
enum class Effect : uint8_t { Plain, Half, Graded, Alpha, Lighten, Shadow };
struct EffectArgs {
    uint32_t level = 0, red = 0, green = 0, blue = 0;
};

struct EffectWriter {
    // Levels are reduced once here: 288 has low byte 32 and becomes 31. The configuration is
    // copied, but the palette pointer still refers to the bank, which must outlive the writer.
    EffectWriter(const Config &c, Effect e, const EffectArgs &a, Encoding en, const Colours &co)
        : cfg(c), effect(e), enc(en), colours(co), L(argLevel(a.level)), r(argLevel(a.red)), g(argLevel(a.green)),
          b(argLevel(a.blue)) {}

    uint32_t operator()(const DecodedPixel &px, uint32_t d) const {
        const uint8_t mode = cfg.mode;
        const bool wide = (mode & 2) != 0;
        const auto d16 = static_cast<uint16_t>(d);
        switch (effect) {
        case Effect::Plain: break;
        case Effect::Half: {
            if (px.kind == RunKind::Shade) break;  // shade runs as in plain drawing
            const uint32_t p = colours.of(px);
            const auto p16 = static_cast<uint16_t>(p);
            // Both values are halved before they are added, so no channel can overflow into the
            // next: 31 and 31 give 15 + 15 = 30.
            if (px.kind == RunKind::Copy)
                return wide ? half32(p) + half32(d) : (half16(mode, p16) + half16(mode, d16)) & 0xFFFFu;
            // The alpha is halved rather than the result, so alpha 20 mixes as 10.
            const uint32_t a = alphaOf(px) >> 1;
            return wide ? blend32(d, p, a) : (half16(mode, p16) + att16(mode, a, d16)) & 0xFFFFu;
        }
        case Effect::Graded: {
            if (px.kind == RunKind::Shade) {
                // Halving runs have no level of their own, so 15 takes its place. With L at 10 the
                // target is dimmed by 10 * 15 / 31 = 4.
                const uint32_t row = adj(L, enc == Encoding::Halving ? 15 : levelOf(px));
                return wide ? shade32(d, row) : uint32_t{att16(mode, row, d16)};
            }
            // Copy pixels mix by the level itself, blend pixels by the level scaled by their alpha.
            const uint32_t mix = px.kind == RunKind::Blend ? adj(L, alphaOf(px)) : L;
            const uint32_t p = colours.of(px);
            if (wide) return blend32(d, p, mix);
            // The colour is weighed by L even in blend pixels; only the target's share follows the
            // alpha. With L at 20 and alpha 10, mix is 200 / 31 = 6: the colour is scaled by 20/32
            // and the target by 25/32.
            return (att16(mode, 31 - L, static_cast<uint16_t>(p)) + att16(mode, mix, d16)) & 0xFFFFu;
        }
        case Effect::Alpha:
            // Copy pixels turn the target black and blend pixels darken it by their alpha. The
            // sprite's colours are not looked at.
            if (px.kind == RunKind::Copy) return 0u;
            if (px.kind == RunKind::Blend) return wide ? shade32(d, alphaOf(px)) : uint32_t{att16(mode, alphaOf(px), d16)};
            break;  // shade runs as in plain drawing
        case Effect::Lighten:
        case Effect::Shadow: {
            if (px.kind == RunKind::Shade) return d;  // shade runs are left alone
            // A blend pixel scales the three amounts by its alpha.
            const bool isBlend = px.kind == RunKind::Blend;
            // An amount of 16 at alpha 10 becomes 160 / 31 = 5, so soft edges fade the effect out.
            const uint32_t pr = isBlend ? adj(r, alphaOf(px)) : r, pg = isBlend ? adj(g, alphaOf(px)) : g,
                           pb = isBlend ? adj(b, alphaOf(px)) : b;
            const bool lighten = effect == Effect::Lighten;
            if (wide) return lighten ? addSat32(d, pr, pg, pb) : subSat32(d, pr, pg, pb);
            return uint32_t{lighten ? ecl16(cfg, pr, pg, pb, d16) : omb16(cfg, pr, pg, pb, d16)};
        }
        }
        // Two roads lead here: the Plain effect, and shade pixels of the Half and Alpha effects
        // that left the switch by break.
        return plainPixel(mode, wide, enc, colours, px, d);
    }

    Config cfg;
    Effect effect;
    Encoding enc;
    Colours colours;
    uint32_t L, r, g, b;
};

// Palette colours of the banks the transparency calls serve.
Colours transparencyColours(const BankView &b, bool target32) {
    // Testing one palette flag is enough, because transparencyServes has accepted only banks with
    // exactly one of the two.
    return {b.palette, PixelFormat::Index8, (b.flags & kFlagPalette32) != 0 ? 4u : 2u, target32};
}

// Only indexed and 16-bit banks can be hit; others give 0 before the record is read. Indices are
// tested first, so they win if both flags are set.
int32_t collide(uint32_t flags, const uint8_t *record, int64_t x, int64_t y, const SprPoint *point) {
    PixelFormat fmt{};
    if ((flags & kFlagIndexed) != 0)
        fmt = PixelFormat::Index8;
    else if ((flags & kFlagColor16) != 0)
        fmt = PixelFormat::Color16;
    else
        return 0;  // no worker
    const Encoding enc = encodingOf(flags);
    const RecordHeader h = headerOf(record);
    // This turns drawPlaced's placement round: with y at 100 and a hot spot of 4 the sprite's top
    // is 96, so a point at 98 falls in row 2.
    const int64_t r = point->y - (y - h.hotY);
    if (r < 0 || r >= h.height) return 0;
    const int64_t c = point->x - (x - h.hotX);
    if (c < 0 || c >= h.width) return 0;
    const RunKind kind = decodeLine(record, static_cast<uint32_t>(r), enc, fmt).pixels[static_cast<size_t>(c)].kind;
    // Shade pixels change the target when drawn but do not count as a hit.
    return kind == RunKind::Copy || kind == RunKind::Blend ? 1 : 0;
}

// One axis of a zone: writes pos once the left (top) cut is known, len at the end.
bool zoneAxis(int64_t p, int64_t w, int32_t lo, int32_t hi, int32_t &pos, int32_t &len) {
    if (p < lo) {
        w += p - lo;
        if (w < 0) return false;
        p = lo;
    }
    // The position is stored before the right cut is tested. A sprite wholly past the right edge
    // therefore changes pos but not len, while one wholly before the left edge changes neither.
    pos = static_cast<int32_t>(p);
    const int64_t e = p + w - hi;
    if (e >= 0) {
        w -= e;
        if (w < 0) return false;
    }
    len = static_cast<int32_t>(w);
    return true;
}

void zoneAt(const uint8_t *record, const SprSurface *s, int64_t p, int64_t q, SprZone *zone) {
    const RecordHeader h = headerOf(record);
    // If the columns fail, top and height are not touched. Callers must set width and height to 0
    // beforehand, as the exports do.
    if (!zoneAxis(p, h.width, s->clipLeft, s->clipRight, zone->left, zone->width)) return;
    zoneAxis(q, h.height, s->clipTop, s->clipBottom, zone->top, zone->height);
}

// Keeps the low 16 bits and reads them as signed, so 40000 becomes -25536.
int64_t low16Signed(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v) & 0xFFFF)); }

}  // namespace

// ---- Formulas -------------------------------------------------------------------------

Config config565() { return Config{0, 11, 3, 5, 2, 0, 3}; }
Config config555() { return Config{1, 10, 3, 5, 3, 0, 3}; }
// EffectWriter reads only the mode for 32-bit targets, where mode must have bit 2 set. The channel
// layout does not affect it there.
Config config32(uint8_t mode) { return Config{mode, 11, 3, 5, 2, 0, 3}; }

// Scales by (31 - v) / 32, so level 0 still darkens a little: red 31 becomes 31 * 31 >> 5 = 30.
// Green is split between the two bytes. Its upper bits are scaled here at their full weight,
// rounded by the added 16, and may reach into the low green bits.
uint32_t attHigh(uint8_t mode, uint32_t v, uint8_t highByte) {
    const uint32_t f = 31 - clamp31(v), b = highByte;
    if (mode == 1) {
        const uint32_t red = ((b & 0x7C) >> 2) * f >> 5;
        const uint32_t greenHigh = (((b & 3) << 3) * f + 16) >> 5;
        return (red << 10) + (greenHigh << 5);
    }
    const uint32_t red = ((b & 0xF8) >> 3) * f >> 5;
    const uint32_t greenHigh = (((b & 7) << 3) * f + 16) >> 5;
    return (red << 11) + (greenHigh << 5);
}

// Blue and the lower three green bits sit in the same place in both 16-bit layouts, so no mode is
// needed.
uint32_t attLow(uint32_t v, uint8_t lowByte) {
    const uint32_t f = 31 - clamp31(v), b = lowByte;
    const uint32_t greenLow = ((b & 0xE0) >> 5) * f >> 5;
    const uint32_t blue = (b & 0x1F) * f >> 5;
    return (greenLow << 5) + blue;
}

uint16_t att16(uint8_t mode, uint32_t v, uint16_t x) {
    // The halves are scaled apart and then added, not combined with OR, since both contribute to
    // the low green bits. For 0xFFFF in mode 0 at level 0, green is 54 + 6 = 60 and the result
    // 0xF79E. Scaling green as one number would give other roundings.
    return static_cast<uint16_t>(attLow(v, static_cast<uint8_t>(x)) + attHigh(mode, v, static_cast<uint8_t>(x >> 8)));
}

// In mode 0, 0xFFFF becomes 0xF7DE >> 1 = 0x7BEF, that is 15, 31 and 15.
uint16_t half16(uint8_t mode, uint16_t x) { return static_cast<uint16_t>((x & maskHalf(mode)) >> 1); }
uint32_t half32(uint32_t x) { return (x & 0x00FEFEFEu) >> 1; }

// Level 31 returns a unchanged. The mask would turn an a of 32 into 0, so EffectWriter passes
// values already limited to 31.
uint32_t adj(uint32_t level, uint32_t a) { return clamp31(level) * (a & 31) / 31; }

namespace {
struct Channel {
    uint32_t max, step, shift, column;
};
// The channel a plane transforms, and the channel value c held in column b.
Channel planeChannel(const Config &cfg, int plane, uint8_t b) {
    const uint32_t loss = plane == 0 ? cfg.redLoss : plane == 1 ? cfg.greenLoss : cfg.blueLoss;
    const uint32_t shift = plane == 0 ? cfg.redShift : plane == 1 ? cfg.greenShift : cfg.blueShift;
    const uint32_t max = shr(255, loss);
    // A six-bit green has a maximum of 63 and a step of 1, which doubles the level so that 0 to 31
    // spans the channel. Five-bit channels have a step of 0.
    const uint32_t step = (max - 31) >> 5;
    // For red, b is the upper byte of the pixel, where red starts at bit 3 in mode 0 and at bit 2
    // in mode 1. For green and blue the caller has shifted the channel down to bit 0.
    const uint32_t column = plane == 0 ? shr(b, 3u - cfg.mode) & max : b & max;
    return {max, step, shift, column};
}
}  // namespace

uint32_t eclElement(const Config &cfg, int plane, uint32_t level, uint8_t column) {
    const Channel ch = planeChannel(cfg, plane, column);
    // Adds and stops at the maximum: green 40 in 565 at level 16 is 40 + 32 = 72, cut to 63.
    const uint32_t v = std::min((ch.column + shl(clamp31(level), ch.step)) & 0xFF, ch.max);
    return shl(v, ch.shift);
}

uint32_t ombElement(const Config &cfg, int plane, uint32_t level, uint8_t column) {
    const Channel ch = planeChannel(cfg, plane, column);
    // Scales towards black. Level 0 leaves the channel as it is, unlike att16: green 63 gives 64 *
    // 63 / 64 = 63, and at level 16 it gives 32 * 63 / 64 = 31.
    const uint32_t v = ((ch.max + 1 - shl(clamp31(level), ch.step)) * ch.column / (ch.max + 1)) & 0xFF;
    return shl(v, ch.shift);
}

namespace {
// The casts to a byte may keep bits of a neighbouring channel, which planeChannel masks off. Each
// element is limited to its channel and already shifted into place, so the plain sum has no
// carries.
template <class Element>
uint16_t effSum(const Config &cfg, uint32_t r, uint32_t g, uint32_t b, uint16_t x, Element element) {
    return static_cast<uint16_t>(element(cfg, 0, r, static_cast<uint8_t>(x >> 8)) +
                                 element(cfg, 1, g, static_cast<uint8_t>(x >> 5)) +
                                 element(cfg, 2, b, static_cast<uint8_t>(x)));
}
}  // namespace

uint16_t ecl16(const Config &cfg, uint32_t r, uint32_t g, uint32_t b, uint16_t x) { return effSum(cfg, r, g, b, x, eclElement); }
uint16_t omb16(const Config &cfg, uint32_t r, uint32_t g, uint32_t b, uint16_t x) { return effSum(cfg, r, g, b, x, ombElement); }

namespace {
template <class PerByte>
uint32_t perByte(PerByte f) {
    uint32_t out = 0;
    // The mask confines each result to its own byte, whatever the callable returns.
    for (unsigned k = 0; k < 4; ++k) out |= (f(k) & 0xFF) << (8 * k);
    return out;
}
}  // namespace

// The weights add up to 32, so alpha 0 leaves the target exact. Alpha 31 still lets 1/32 of it
// through: 255 over 0 gives 255 * 31 >> 5 = 247. The top byte is mixed like the others.
uint32_t blend32(uint32_t d, uint32_t p, uint32_t a) {
    const uint32_t f = clamp31(a);
    return perByte([&](unsigned k) { return (byteOf(d, k) * (32 - f) + byteOf(p, k) * f) >> 5; });
}

// The factor is at most 31/32, so even level 0 darkens: 255 becomes 247. Level 31 gives 0, the top
// byte included.
uint32_t shade32(uint32_t d, uint32_t l) {
    const uint32_t f = 31 - clamp31(l);
    return perByte([&](unsigned k) { return (byteOf(d, k) * f) >> 5; });
}

uint32_t addSat32(uint32_t d, uint32_t r, uint32_t g, uint32_t b) {
    // Levels count in steps of 8, up to 248, and the last 0 keeps the top byte. A channel of 200
    // with level 10 reaches 280 and stops at 255.
    const uint32_t amount[4] = {8 * clamp31(b), 8 * clamp31(g), 8 * clamp31(r), 0};
    return perByte([&](unsigned k) { return std::min<uint32_t>(byteOf(d, k) + amount[k], 255); });
}

uint32_t subSat32(uint32_t d, uint32_t r, uint32_t g, uint32_t b) {
    const uint32_t amount[4] = {8 * clamp31(b), 8 * clamp31(g), 8 * clamp31(r), 0};
    // The comparison comes first because the subtraction is unsigned and would wrap below 0.
    return perByte([&](unsigned k) { return byteOf(d, k) > amount[k] ? byteOf(d, k) - amount[k] : 0u; });
}

// ---- Decoding -----------------------------------------------------------------------

Encoding encodingOf(uint32_t flags) {
    // Halving wins when both flags are set, as it does in formatKey.
    if ((flags & kFlagHalving) != 0) return Encoding::Halving;
    return (flags & kFlagAlphaRuns) != 0 ? Encoding::Alpha : Encoding::Simple;
}

// Flags 0x0064, an indexed bank with a two-byte palette, give (0x64 >> 4) & 3 = 2, so 24 + 0 + 2 =
// 26. The parts must stay in step with formatOfKey and with the key lists of the workers.
uint32_t formatKey(uint32_t flags) {
    const uint32_t enc = (flags & kFlagHalving) != 0 ? 48 : 12 * ((flags >> 4) & 3);
    const uint32_t pix = (flags & kFlagColor32) != 0 ? 8 : (flags & kFlagColor16) != 0 ? 4 : 0;
    // A palette part of 1 occurs in none of the workers' keys, so a bank with flag 2 and no
    // palette flag is not drawn.
    const uint32_t pal = (flags & kFlagPalette32) != 0 ? 3 : (flags & kFlagPalette16) != 0 ? 2 : (flags & 2) != 0 ? 1 : 0;
    return enc + pix + pal;
}

uint32_t paletteBytes(uint32_t flags) {
    // Both sizes hold 256 entries: 512 bytes at two each, 1024 at four. The four-byte flag gives
    // 1024 with or without the other.
    return ((flags & (kFlagPalette16 | kFlagPalette32)) != 0 ? 512u : 0u) + ((flags & kFlagPalette32) != 0 ? 512u : 0u);
}

DecodedLine decodeLine(const uint8_t *record, uint32_t row, Encoding enc, PixelFormat fmt) {
    const RecordHeader h = headerOf(record);
    // After the 8-byte header comes one 4-byte offset per row, and the offsets count from the end
    // of that table.
    const uint8_t *base = record + 8 + 4 * size_t{h.height};
    const uint8_t *line = base + load32(record, 8 + 4 * size_t{row});
    const bool twoStream = fmt != PixelFormat::Index8;
    const size_t colourSize = fmt == PixelFormat::Color32 ? 4 : 2;
    // One-stream lines keep every byte in the control cursor.
    const uint8_t *ctl = twoStream ? line + load32(line, 0) : line;
    const uint8_t *pix = line + 4;
    auto nextByte = [&ctl] { return static_cast<uint32_t>(*ctl++); };
    auto nextColour = [&] {
        if (!twoStream) return nextByte();
        const uint32_t v = colourSize == 4 ? load32(pix, 0) : load16(pix, 0);
        pix += colourSize;
        return v;
    };

    DecodedLine out;
    // Pixels that no run reaches keep the defaults of DecodedPixel, so a line may stop short of
    // the right edge.
    out.pixels.resize(h.width);
    Ctx ctx = Ctx::Start;
    uint32_t col = 0;
    for (;;) {
        const Control code = controlCode(enc, ctx, nextByte());
        if (code.kind == RunKind::None) break;
        // The column never exceeds the width, so this subtraction cannot wrap, and the test keeps
        // the writes below inside the vector. On this return end is not set.
        if (code.n > h.width - col) {  // a run past the width: nothing after it can be trusted
            out.wellFormed = false;
            return out;
        }
        DecodedPixel *run = out.pixels.data() + col;
        for (uint32_t k = 0; k < code.n; ++k) run[k].kind = code.kind;
        switch (code.kind) {
        case RunKind::Copy:
            for (uint32_t k = 0; k < code.n; ++k) run[k].value = nextColour();
            break;
        case RunKind::Blend:
            // With two streams all alphas of a run come first in the control bytes. Indexed lines
            // store alpha and index in pairs, so they must be read in turn.
            if (twoStream) {
                for (uint32_t k = 0; k < code.n; ++k) run[k].alpha = static_cast<uint8_t>(nextByte());
                for (uint32_t k = 0; k < code.n; ++k) run[k].value = nextColour();
            } else {
                for (uint32_t k = 0; k < code.n; ++k) {
                    run[k].alpha = static_cast<uint8_t>(nextByte());
                    run[k].value = nextByte();
                }
            }
            break;
        case RunKind::Shade:
            // One level serves the whole run. Halving lines have no such byte, and reading one
            // would put every later code out of step.
            if (enc == Encoding::Alpha) {
                const auto level = static_cast<uint8_t>(nextByte());
                for (uint32_t k = 0; k < code.n; ++k) run[k].level = level;
            }
            break;
        default: break;
        }
        col += code.n;
        ctx = contextAfter(code.kind);
    }
    // With two streams the end is where the colours stop, not the control bytes. decode compares
    // it with the next row's offset.
    out.end = static_cast<uint32_t>((twoStream ? pix : ctl) - base);
    return out;
}

DecodedSprite decode(const uint8_t *record, Encoding enc, PixelFormat fmt) {
    const RecordHeader h = headerOf(record);
    DecodedSprite out;
    out.width = h.width;
    out.height = h.height;
    out.hotX = h.hotX;
    out.hotY = h.hotY;
    for (uint32_t r = 0; r < h.height; ++r) {
        out.lines.push_back(decodeLine(record, r, enc, fmt));
        const uint32_t start = load32(record, 8 + 4 * size_t{r});
        // The first line must start at 0 and each later one where the line before it ended. Lines
        // of a single end byte, as sharedRecordBank writes them, have offsets 0, 1, 2 and pass.
        const bool chained = r == 0 ? start == 0 : start == out.lines[r - 1].end;
        out.wellFormed = out.wellFormed && chained && out.lines.back().wellFormed;
    }
    return out;
}

// The pixel format comes from the flags alone, and without a colour flag the record is read as
// indices. The record pointer must already be past any stored position.
DecodedSprite decode(const uint8_t *bank, const uint8_t *record) {
    const uint32_t flags = load32(bank, 0);
    const PixelFormat fmt = (flags & kFlagColor32) != 0   ? PixelFormat::Color32
                            : (flags & kFlagColor16) != 0 ? PixelFormat::Color16
                                                          : PixelFormat::Index8;
    return decode(record, encodingOf(flags), fmt);
}

// ---- Zoom mapping ---------------------------------------------------------------------

uint32_t zoomSource(uint32_t j, uint32_t size, uint32_t zoomSize) {
    // The step is a 16.16 fixed-point number rounded down, so for j below zoomSize the result
    // stays below size. From 10 to 4 pixels the step is 2.5 and pixel 3 shows source 7. The 64-bit
    // product is needed for large sizes.
    const uint64_t step = (uint64_t{size} << 16) / zoomSize;
    return static_cast<uint32_t>((uint64_t{j} * step) >> 16);
}

int64_t zoomHotSpot(int32_t hot, uint32_t size, uint32_t zoomSize) {
    // The size must not be 0. Hot spot -3 doubles to -6 when 10 pixels become 20; when 2 become 1,
    // -1 gives -1 but +1 gives 0.
    const auto scale = static_cast<int64_t>((uint64_t{zoomSize} << 16) / size);
    return (int64_t{hot} * scale) >> 16;  // arithmetic: rounds towards minus infinity
}

// ---- The exports -------------------------------------------------------------------------

namespace {

// The road of AFF_SPR and AFF_SPRZOOM: the lookup, then the worker of the
// format key when the table has one; draw(found, writer) draws.
template <class Draw>
int32_t keyedCall(const void *bank, uint32_t number, int32_t x, int32_t y, uint8_t mode, bool wide,
                  bool (*hasWorker)(uint32_t, bool), Draw draw) {
    const BankView b(bank);
    const Found f = findSprite(b, number, x, y, kPlainOrder);
    if (!f.found) return f.result;
    const uint32_t key = formatKey(b.flags);
    // A bank without a worker draws nothing yet still gives 1, unlike AFF_SPW, which returns 0.
    if (hasWorker(key, wide)) draw(f, PlainWriter(mode, wide, key, b.palette));
    return 1;
}

}  // namespace

int32_t Model::AFF_SPR(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number) const {
    const Target t(s, target32());
    return keyedCall(bank, number, x, y, cfg_.mode, target32(), hasPlainWorker, [&](const Found &f, const PlainWriter &w) {
        drawPlaced(f.record, w.form.enc, w.form.fmt, t, f.x, f.y, w);
    });
}

int32_t Model::AFF_SPW(const void *bank, const SprSurface *s, uint32_t group, uint32_t member) const {
    const BankView b(bank);
    const Found f = findMember(b, group, member);
    if (!f.found) return f.result;
    const uint32_t key = formatKey(b.flags);
    if (!hasPlainWorker(key, target32())) return 0;
    const PlainWriter write(cfg_.mode, target32(), key, b.palette);
    // Members take no position: they are placed at (0, 0), so a hot spot of -30 puts the left edge
    // at column 30.
    drawPlaced(f.record, write.form.enc, write.form.fmt, Target(s, target32()), 0, 0, write);
    return 1;
}

namespace {

// The road of the half and graded transparency calls, which read palette
// colours only.
int32_t transparencyCall(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number,
                         const Config &cfg, Effect effect, const EffectArgs &args) {
    const bool wide = (cfg.mode & 2) != 0;
    const BankView b(bank);
    const Found f = findSprite(b, number, x, y, kPlainOrder);
    if (!f.found) return f.result;
    // The lookup comes first, so an empty slot gives 1 even in a bank these calls do not serve.
    if (!transparencyServes(b.flags, wide)) return 0;
    const Encoding enc = encodingOf(b.flags);
    // Each set of flags accepted above contains the index flag and no colour flag, so the format
    // can be fixed.
    drawPlaced(f.record, enc, PixelFormat::Index8, Target(s, wide), f.x, f.y,
               EffectWriter(cfg, effect, args, enc, transparencyColours(b, wide)));
    return 1;
}

// The road of the alpha, lightening and shadow calls, which never read a
// colour.
int32_t maskCall(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number, const Config &cfg,
                 Effect effect, const EffectArgs &args) {
    const bool wide = (cfg.mode & 2) != 0;
    const BankView b(bank);
    const Found f = findSprite(b, number, x, y, kMaskOrder);
    if (!f.found) return f.result;
    PixelFormat fmt{};
    // Halving banks also need the 0x0010 flag here. As in the transparency calls, the lookup has
    // already had its say.
    if ((b.flags & kFlagAlphaRuns) == 0 || !maskFormat(b.flags, wide, fmt)) return 0;
    const Encoding enc = (b.flags & kFlagHalving) != 0 ? Encoding::Halving : Encoding::Alpha;
    drawPlaced(f.record, enc, fmt, Target(s, wide), f.x, f.y,
               EffectWriter(cfg, effect, args, enc, Colours{b.palette, fmt, 0, wide}));
    return 1;
}

}  // namespace

int32_t Model::AFF_SPRTRS50(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number) const {
    return transparencyCall(bank, s, x, y, number, cfg_, Effect::Half, {});
}

int32_t Model::AFF_SPRTRS(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number,
                          uint32_t level) const {
    // The braces fill EffectArgs by position: level, red, green, blue. The lightening and shadow
    // calls therefore pass 0 first.
    return transparencyCall(bank, s, x, y, number, cfg_, Effect::Graded, {level, 0, 0, 0});
}

int32_t Model::AFF_SPRALPHA(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number) const {
    return maskCall(bank, s, x, y, number, cfg_, Effect::Alpha, {});
}

int32_t Model::AFF_SPRECL(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number, uint32_t red,
                          uint32_t green, uint32_t blue) const {
    return maskCall(bank, s, x, y, number, cfg_, Effect::Lighten, {0, red, green, blue});
}

int32_t Model::AFF_SPROMB(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number, uint32_t red,
                          uint32_t green, uint32_t blue) const {
    return maskCall(bank, s, x, y, number, cfg_, Effect::Shadow, {0, red, green, blue});
}

int32_t Model::AFF_SPRZOOM(const void *bank, const SprSurface *s, int32_t x, int32_t y, int32_t zoomWidth,
                           int32_t zoomHeight, uint32_t number) const {
    const Target t(s, target32());
    return keyedCall(bank, number, x, y, cfg_.mode, target32(), hasZoomWorker, [&](const Found &f, const PlainWriter &w) {
        drawZoomed(f.record, w.form.enc, w.form.fmt, t, f.x, f.y, zoomWidth, zoomHeight, w);
    });
}

int32_t Model::SPR_COLLISION(const void *bank, const SprPoint *point, int32_t x, int32_t y, uint32_t number) const {
    const BankView b(bank);
    const Found f = findSprite(b, number, x, y, kCollisionOrder);
    // A failed lookup hands back the sprite number: an empty slot 5 gives 5.
    if (!f.found) return f.result;
    return collide(b.flags, f.record, f.x, f.y, point);
}

int32_t Model::SPW_COLLISION(const void *bank, const SprPoint *point, uint32_t group, uint32_t member) const {
    const BankView b(bank);
    // This comes before the lookup, so a Halving bank gives 0 even for a group out of range.
    // SPR_COLLISION has no such test.
    if ((b.flags & kFlagHalving) != 0) return 0;
    const Found f = findMember(b, group, member);
    if (!f.found) return f.result;
    return collide(b.flags, f.record, 0, 0, point);
}

void Model::GET_SPRZ(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number, SprZone *zone) const {
    // Clearing the size first makes every early return leave an empty zone. Left and top keep the
    // caller's values in those cases.
    zone->width = 0;
    zone->height = 0;
    const BankView b(bank);
    const Found f = findSprite(b, number, x, y, kZoneOrder);
    if (!f.found) return;
    const RecordHeader h = headerOf(f.record);
    // The left and top edges are taken in 16 bits.
    zoneAt(f.record, s, low16Signed(f.x - h.hotX), low16Signed(f.y - h.hotY), zone);
}

void Model::GET_SPWZ(const void *bank, const SprSurface *s, uint32_t group, uint32_t member, SprZone *zone) const {
    zone->width = 0;
    zone->height = 0;
    const BankView b(bank);
    const Found f = findMember(b, group, member);
    if (!f.found) return;
    const RecordHeader h = headerOf(f.record);
    // Unlike GET_SPRZ, the edges are not cut to 16 bits; the hot spot is negated in 64 bits.
    zoneAt(f.record, s, -int64_t{h.hotX}, -int64_t{h.hotY}, zone);
}

// ---- The calls with options ------------------------------------------------------------

namespace {

// The options as read, or false when they are refused.
struct Options {
    Effect effect = Effect::Plain;
    EffectArgs args;
    bool mirrorX = false, mirrorY = false;
    uint32_t width = 0, height = 0;
};

bool readOptions(const SprDrawOptions *o, Options &out) {
    // No options means plain, unmirrored and unscaled, the defaults of Options.
    if (o == nullptr) return true;
    if (o->effect > 5 || o->mirror > 3) return false;
    // Width and height must be given together, and two zeros mean no scaling.
    if ((o->width == 0) != (o->height == 0) || o->width > 65535 || o->height > 65535) return false;
    // The cast relies on the range test above and on the order of Effect's values, 0 for Plain to
    // 5 for Shadow.
    out.effect = static_cast<Effect>(o->effect);
    out.args = {o->level, o->red, o->green, o->blue};
    out.mirrorX = (o->mirror & 1) != 0;
    out.mirrorY = (o->mirror & 2) != 0;
    out.width = o->width;
    out.height = o->height;
    return true;
}

// How the calls with options read a bank in this mode: false when they do not draw it.
bool readingOf(uint32_t flags, Effect effect, bool wide, Format &form) {
    const bool masks = effect == Effect::Alpha || effect == Effect::Lighten || effect == Effect::Shadow;
    PixelFormat fmt{};
    // Mask effects read no colours, so they accept banks that have no plain worker, such as a
    // two-byte palette on a 32-bit target. Banks that fail this test still get the plain one, so a
    // Simple bank can be lightened here although maskCall refuses it.
    if (masks && (flags & kFlagAlphaRuns) != 0 && maskFormat(flags, wide, fmt)) {
        form = {(flags & kFlagHalving) != 0 ? Encoding::Halving : Encoding::Alpha, fmt, 0};
        return true;
    }
    const uint32_t key = formatKey(flags);
    if (!hasPlainWorker(key, wide)) return false;
    form = formatOfKey(key);
    return true;
}

// Where the pixels of one axis of the image land: pixel i (0 <= i < size) of
// the scaled image at origin + i, or origin - i mirrored; it shows source
// pixel source(i).
struct Axis {
    int64_t origin = 0;
    bool mirrored = false;
    uint32_t size = 0, sourceSize = 0;
    bool scaled = false;
    // The image pixel at surface position p, or -1.
    int64_t imageAt(int64_t p) const {
        // Mirrored with origin 10 and size 4, pixels 0 to 3 land at 10, 9, 8 and 7, so position 8
        // shows pixel 2.
        const int64_t i = mirrored ? origin - p : p - origin;
        return i >= 0 && i < size ? i : -1;
    }
    uint32_t source(int64_t i) const { return scaled ? zoomSource(static_cast<uint32_t>(i), sourceSize, size) : static_cast<uint32_t>(i); }
    // The surface positions the image covers inside [lo, hi).
    Span covered(int32_t lo, int32_t hi) const {
        // A mirrored image runs leftwards from its origin, so its lowest position is 10 - 4 + 1 =
        // 7 in the same example.
        const int64_t first = mirrored ? origin - size + 1 : origin;
        return {std::max<int64_t>(first, lo), std::min<int64_t>(first + size, hi)};
    }
};

Axis axisOf(int64_t at, int32_t hot, uint32_t size, uint32_t drawn, bool mirrored) {
    Axis a;
    a.scaled = drawn != 0;
    a.size = a.scaled ? drawn : size;
    a.sourceSize = size;
    const int64_t scaledHot = a.scaled ? zoomHotSpot(hot, size, drawn) : hot;
    // The sign changes so that the hot spot stays at the given position. With hot spot 2 at 100,
    // the mirrored origin is 102 and pixel 2 lands on 100.
    a.origin = mirrored ? at + scaledHot : at - scaledHot;
    a.mirrored = mirrored;
    return a;
}

struct Placed {
    Axis columns, rows;
};

// Callers must turn away records without width or height first, since a scaled axis divides by the
// source size.
Placed placedOf(const uint8_t *record, int64_t x, int64_t y, const Options &o) {
    const RecordHeader h = headerOf(record);
    return {axisOf(x, h.hotX, h.width, o.width, o.mirrorX), axisOf(y, h.hotY, h.height, o.height, o.mirrorY)};
}

// Reads the options and looks the sprite up as the calls with options do: 1
// (SPR_DRAWN) with o, form and f set, else the failure.
int32_t lookUp(const void *bank, uint32_t number, int32_t x, int32_t y, const SprDrawOptions *options, bool wide,
               Options &o, Format &form, Found &f) {
    // The order of the tests decides which failure is reported: options, then number, then a bank
    // this call cannot read.
    if (!readOptions(options, o)) return -1;
    const BankView b(bank);
    if (number >= b.count) return -2;
    if ((b.flags & kFlagSpw) != 0 || !readingOf(b.flags, o.effect, wide, form)) return -3;
    f = findSprite(b, number, x, y, kPlainOrder);
    // The number and the SPW flag have been checked, so a failed lookup can only mean an empty
    // slot, reported as 2.
    return f.found ? 1 : 2;
}

void drawWithOptions(const BankView &b, const Found &f, const Format &form, const Options &o, const Config &cfg,
                     const SprSurface *s) {
    const bool wide = (cfg.mode & 2) != 0;
    const RecordHeader h = headerOf(f.record);
    if (h.width == 0 || h.height == 0) return;
    const Target t(s, wide);
    const Placed p = placedOf(f.record, f.x, f.y, o);
    const EffectWriter write(cfg, o.effect, o.args, form.enc, Colours{b.palette, form.fmt, form.paletteStep, wide});
    // Unlike drawPlaced, this walks the clip rectangle and asks each axis which image pixel lies
    // there. Mirroring and scaling then need no clipping of their own.
    for (int64_t row = s->clipTop; row < s->clipBottom; ++row) {
        const int64_t j = p.rows.imageAt(row);
        if (j < 0) continue;
        const DecodedLine line = decodeLine(f.record, p.rows.source(j), form.enc, form.fmt);
        for (int64_t col = s->clipLeft; col < s->clipRight; ++col) {
            const int64_t i = p.columns.imageAt(col);
            if (i < 0) continue;
            const DecodedPixel &px = line.pixels[p.columns.source(i)];
            if (writes(px.kind)) t.write(row, col, write(px, t.read(row, col)));
        }
    }
}

}  // namespace

int32_t Model::SprDraw(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number,
                       const SprDrawOptions *options) const {
    Options o;
    Format form{};
    Found f;
    const int32_t result = lookUp(bank, number, x, y, options, target32(), o, form, f);
    // The result stays 1 when the image lies wholly outside the clip rectangle.
    if (result == 1) drawWithOptions(BankView(bank), f, form, o, cfg_, s);
    return result;
}

int32_t Model::SprDrawMember(const void *bank, const SprSurface *s, uint32_t group, uint32_t member,
                             const SprDrawOptions *options) const {
    Options o;
    if (!readOptions(options, o)) return -1;
    const BankView b(bank);
    if (group >= b.count) return -2;
    Format form{};
    if ((b.flags & kFlagSpw) == 0 || !readingOf(b.flags, o.effect, target32(), form)) return -3;
    const Found f = findMember(b, group, member);
    // The earlier tests leave only an empty group or member as a reason to fail.
    if (!f.found) return 2;
    drawWithOptions(b, f, form, o, cfg_, s);
    return 1;
}

int32_t Model::SprHit(const void *bank, const SprPoint *point, int32_t x, int32_t y, uint32_t number,
                      const SprDrawOptions *options) const {
    Options o;
    Format form{};
    Found f;
    const int32_t result = lookUp(bank, number, x, y, options, target32(), o, form, f);
    // The options are judged as for drawing, so a bank that SprDraw refuses gives the same code
    // here. Past this line the result is 1 for a hit and 0 for a miss.
    if (result != 1) return result;
    const RecordHeader h = headerOf(f.record);
    if (h.width == 0 || h.height == 0) return 0;
    const Placed p = placedOf(f.record, f.x, f.y, o);
    const int64_t i = p.columns.imageAt(point->x), j = p.rows.imageAt(point->y);
    if (i < 0 || j < 0) return 0;
    // Only the one source line under the point is decoded, through the same axes that drawing
    // uses, so mirroring and scaling agree with what SprDraw paints.
    const RunKind kind = decodeLine(f.record, p.rows.source(j), form.enc, form.fmt).pixels[p.columns.source(i)].kind;
    return kind == RunKind::Copy || kind == RunKind::Blend ? 1 : 0;
}

int32_t Model::SprGetZone(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number,
                          const SprDrawOptions *options, SprZone *zone) const {
    *zone = SprZone{0, 0, 0, 0};
    Options o;
    Format form{};
    Found f;
    const int32_t result = lookUp(bank, number, x, y, options, target32(), o, form, f);
    if (result != 1) return result;
    const RecordHeader h = headerOf(f.record);
    // A record without pixels keeps the zeroed zone but still reports success.
    if (h.width == 0 || h.height == 0) return result;
    const Placed p = placedOf(f.record, f.x, f.y, o);
    const Span cols = p.columns.covered(s->clipLeft, s->clipRight), rows = p.rows.covered(s->clipTop, s->clipBottom);
    // An image outside on either axis leaves all four fields 0, while GET_SPRZ may leave some set.
    // An image from -3, 10 pixels wide, within 0 to 5 covers 0 to 5 and gives left 0, width 5.
    if (cols.first >= cols.last || rows.first >= rows.last) return result;
    *zone = SprZone{static_cast<int32_t>(cols.first), static_cast<int32_t>(rows.first),
                    static_cast<int32_t>(cols.last - cols.first), static_cast<int32_t>(rows.last - rows.first)};
    return result;
}

}  // namespace ref
