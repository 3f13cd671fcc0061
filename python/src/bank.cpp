// sprbank.Bank: a checked bank with its queries, palette operations and
// drawing calls. Every call into the library runs with the GIL released,
// sharing the library lock and the bank's own lock (exclusive for the calls
// that change the bank).
#include "binding.h"

#include <sprbank/bank_reader.h>
#include <sprbank/files/options.h>
#include <sprbank/files/png.h>
#include <sprbank/validate.h>

#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <filesystem>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>

namespace sprbank::python {
namespace {

// The flags are a little-endian 32-bit word in the bank's bytes 0 to 3. flags() takes the low byte
// from this offset and the other three from indexes 1 to 3.
constexpr uint32_t kFlagsOffset = 0;

// Owns a bank's bytes, the member counts they were checked against and the lock that guards them.
// A Bank exists only once its check has passed, and its byte vector is not resized afterwards, so
// the drawing and query calls can hand out the raw pointer without testing sizes again. The mutex
// makes the class neither copyable nor movable, which is why the factories below return a new
// object by pointer.
class Bank {
public:
    // Checks the bank first; SPW banks with the member counts given, or with
    // those the reader infers.
    Bank(std::vector<uint8_t> bytes, const std::optional<std::vector<uint32_t>> &members)
        : bytes_(std::move(bytes)) {
        // Given counts are checked as they stand and leave members_ empty for now; without them
        // checkBank receives members_ to fill in. Both read bytes_, since the parameter has been
        // moved from.
        const SprCheck report = members ? validateSpwBank(bytes_, *members) : checkBank(bytes_, &members_);
        // Must come before spw() below, which reads the first four bytes without testing the size.
        // Throwing from the constructor means no Bank is left behind for a refused input.
        if (report.code != SPR_CHECK_OK) throw CheckFailed(report);
        // Counts passed for a one-level bank are dropped, not refused, so members_ does not hold
        // numbers that mean nothing there.
        if (members && spw()) members_ = *members;
    }

    // The accessors and checks below read the bank: callers hold its lock
    // (the constructor excepted), since the palette calls rewrite the flags.
    uint32_t flags() const {
        // Built byte by byte, so neither the alignment of the buffer nor the byte order of the
        // host matters. Bytes 20 02 00 00 give 0x0220.
        return uint32_t{bytes_[kFlagsOffset]} | uint32_t{bytes_[1]} << 8 | uint32_t{bytes_[2]} << 16 |
               uint32_t{bytes_[3]} << 24;
    }
    bool spw() const { return (flags() & SPR_FLAG_SPW) != 0; }
    // Counts slots in a one-level bank and groups in an SPW bank, so the range checks below test
    // spw() first to know which of the two they compare with.
    uint32_t count() const { return GET_NBSPR(bytes_.data()); }
    uint32_t members(uint32_t group) const {
        // Refuses one-level banks as well as groups out of range, so the index below is not
        // reached for either.
        checkGroup(group);
        return members_[group];
    }

    // Runs f on the bank bytes with the GIL released: sharing the bank, or
    // alone with it when f changes it.
    template <class F>
    auto shared(F &&f) const {
        // The GIL is given up before waiting for the lock, so a thread queued behind a long call
        // does not stop the other Python threads. On the way out the order reverses: the lock goes
        // first, then the GIL is taken back, so no thread waits for the GIL while holding the
        // bank. Because of this f must not touch Python objects.
        py::gil_scoped_release nogil;
        const std::shared_lock lock(lock_);
        // The plain auto return type makes the result a value, so what f returns is copied out of
        // the bank while the lock is still held.
        return f(bytes_.data());
    }
    // Callers put their checks inside f, under the same exclusive lock as the change, so the flags
    // they test are still the flags when the library writes.
    template <class F>
    auto exclusive(F &&f) {
        py::gil_scoped_release nogil;
        const std::unique_lock lock(lock_);
        return f(bytes_.data());
    }

    // The checks that make the fixed families' results mean one thing each:
    // the number in range and, for one-level calls, not an SPW bank.
    void checkNumber(uint32_t number, const char *call) const {
        // Tested before the range, because count() means groups for an SPW bank and the comparison
        // would be about the wrong thing. The 0 stands where a library result would go; no library
        // drawing call has been made yet.
        if (spw()) throw DrawRefused(std::string(call) + ": an SPW bank holds groups: use the member calls", 0);
        if (number >= count())
            throw py::index_error("sprite " + std::to_string(number) + " out of range (" + std::to_string(count()) +
                                  " slots)");
    }
    void checkGroup(uint32_t group) const {
        // The mirror image of checkNumber: a one-level bank is refused before its slot count could
        // be taken for a group count.
        if (!spw()) throw DrawRefused("not an SPW bank: use the calls with a sprite number", 0);
        if (group >= count())
            throw py::index_error("group " + std::to_string(group) + " out of range (" + std::to_string(count()) +
                                  " groups)");
    }
    // Members beyond those checked are outside what the check vouches for.
    void checkMember(uint32_t group, uint32_t member) const {
        // Has to run first, since it is what keeps the index into members_ within the groups.
        checkGroup(group);
        // With a count of 3, members 0 to 2 pass and 3 raises IndexError. A count of 0 sets no
        // limit here, and the library's own answer decides.
        if (members_[group] != 0 && member >= members_[group])
            throw py::index_error("member " + std::to_string(member) + " out of range (group " +
                                  std::to_string(group) + " has " + std::to_string(members_[group]) + ")");
    }
    // Tells an empty slot by its zero width. The number must already have passed checkNumber, and
    // the caller must hold the lock. The size starts at zero, so a slot for which nothing is
    // written also counts as empty.
    bool empty(const uint8_t *bank, uint32_t number) const {
        SprSize size{0, 0};
        GET_SPRT(bank, number, &size);
        return size.width == 0;
    }

    // A palette has 256 entries: 0x200 bytes at 2 bytes each, 0x400 at 4. Without a palette the
    // answer is 0, so checkBuffer then accepts just an empty buffer and save_palette returns empty
    // bytes.
    size_t paletteBytes() const {
        const uint32_t f = flags();
        return (f & SPR_FLAG_PALETTE16) ? 0x200 : (f & SPR_FLAG_PALETTE32) ? 0x400 : 0;
    }

    // Filled once in the constructor. Later calls change the contents under the exclusive lock but
    // not the length.
    std::vector<uint8_t> bytes_;
    std::vector<uint32_t> members_;  // checked member counts of an SPW bank's groups
    // Mutable so that const queries can take it. draw(), ask() and changePalette() lock it
    // directly instead of through shared() or exclusive(), because they need the library lock
    // first.
    mutable std::shared_mutex lock_;
};

// Any bytes-like object, as bytes() reads it.
std::vector<uint8_t> bytesOf(const py::object &data) {
    // Goes through Python's own bytes(), so its rules hold: a list of integers works, a str raises
    // TypeError, and an integer n yields n zero bytes, which are then left to the bank check. The
    // result is a copy, so later changes to the caller's buffer do not reach the bank. Needs the
    // GIL.
    const std::string bytes = py::bytes(py::module_::import("builtins").attr("bytes")(data));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Reads the whole file without judging its contents; an empty file gives an empty vector, which
// the Bank constructor then checks like other input.
std::vector<uint8_t> readBank(const std::filesystem::path &path) {
    // Binary mode keeps platforms that translate line ends from altering the bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError(path.string() + ": cannot open");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Tests bad() and not the stream as a whole, because reaching the end of the file is the
    // normal way for the read to stop.
    if (in.bad()) throw FileError(path.string() + ": read error");
    return bytes;
}

// ---- Drawing -------------------------------------------------------------

// One drawing call: the frame checked against the mode and turned into a
// surface, then `call` on the bank with the GIL released.
struct Drawn {
    // The library's raw answer, kept with the mode that was current under the library lock.
    // drawn() builds its message after the locks are gone, when another thread may already have
    // changed the mode.
    int32_t result;
    Target mode;
};

// The frame and clip are Python objects, so they are turned into a plain surface before the GIL is
// released. The library lock is then held across the mode check, the frame check and the call, so
// the mode cannot change between them. The order library lock, then bank lock is the same in ask()
// and changePalette(); keep it, or two threads could each wait for the other's lock.
template <class Call>
Drawn draw(const Bank &bank, const py::array &frame, const py::object &clip, Call &&call) {
    const FrameView f = frameView(frame, true);
    const SprSurface s = surfaceOf(f, clipOf(clip, f));
    py::gil_scoped_release nogil;
    const std::shared_lock state(libraryLock());
    const Target mode = requireMode("drawing");
    requireKind(f, mode);
    const std::shared_lock lock(bank.lock_);
    // The surface is a local that points at the frame's pixels, so call must use it at once and
    // not keep it.
    return {call(bank.bytes_.data(), &s), mode};
}

// A one-level family's result, with the number known to be in range and the
// bank not SPW: SPR_RESULT_DONE drawn (or an empty slot), SPR_RESULT_NO_TABLE
// a lightening or shadow table that could not be had, anything else a bank
// the family does not draw.
bool drawn(const Drawn &d, bool emptySlot, const char *call, bool tables) {
    // The library reports an empty slot as done too, so the flag gathered under the lock is what
    // makes the Python call return False instead of True.
    if (d.result == SPR_RESULT_DONE) return !emptySlot;
    if (tables && d.result == SPR_RESULT_NO_TABLE)
        throw std::bad_alloc();  // MemoryError: the table could not be allocated; a later call tries again
    // Families without tables also end here on SPR_RESULT_NO_TABLE, since for them it cannot mean
    // a failed allocation.
    throw DrawRefused(std::string(call) + " does not draw this bank's format in mode " + modeName(d.mode), d.result);
}

// The shared path of the one-level fixed families. The number check, the empty test and the
// drawing run inside one draw() call, under one hold of the bank's lock, so they see the same
// bank. A refusal thrown in there unwinds the locks and takes the GIL back before it reaches
// Python.
template <class Call>
bool drawSprite(const Bank &bank, const py::array &frame, uint32_t number, const py::object &clip, const char *name,
                bool tables, Call &&call) {
    bool emptySlot = false;
    const Drawn r = draw(bank, frame, clip, [&](const uint8_t *b, const SprSurface *s) {
        // Comes before empty(), which passes the number straight to the library.
        bank.checkNumber(number, name);
        emptySlot = bank.empty(b, number);
        return call(b, s);
    });
    return drawn(r, emptySlot, name, tables);
}

// ---- Drawing with options ------------------------------------------------------

// An integer argument (anything with __index__), or TypeError naming `what`.
int64_t integer(const py::handle &h, const std::string &what) {
    // PyNumber_Index returns a new reference, so it is stolen here and not borrowed. It refuses
    // floats but accepts True as 1, because bool is a kind of int in Python.
    const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(h.ptr()));
    if (!index) {
        // The pending Python error has to go before repr() runs more Python code and before the
        // clearer TypeError takes its place.
        PyErr_Clear();
        throw py::type_error(what + ": expected an integer, got " + py::repr(h).cast<std::string>());
    }
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    // Values too large for 64 bits are pinned to the nearest limit instead of raising, so the
    // caller's range test refuses them with its own message. For example, 2**70 becomes INT64_MAX
    // and fails the 0..31 test.
    return overflow > 0 ? INT64_MAX : overflow < 0 ? INT64_MIN : v;
}

// One row of the effect table. The length of levels also fixes the tuple length setEffect accepts:
// the name plus one word for each level.
struct EffectName {
    const char *name;
    uint32_t effect;
    std::vector<const char *> levels;  // what the levels after the name are
};

const std::vector<EffectName> &effectNames() {
    // Built on the first call and shared afterwards; C++ makes that first initialisation happen
    // once even with several threads.
    static const std::vector<EffectName> names = {
        {"plain", SPR_EFFECT_PLAIN, {}},      {"trs50", SPR_EFFECT_TRS50, {}},
        {"trs", SPR_EFFECT_TRS, {"opacity"}}, {"alpha", SPR_EFFECT_ALPHA, {}},
        {"light", SPR_EFFECT_ECL, {"red", "green", "blue"}}, {"shadow", SPR_EFFECT_OMB, {"red", "green", "blue"}}};
    return names;
}

// effect: a name, or a tuple of the name and its levels 0..31.
void setEffect(SprDrawOptions &o, const py::object &effect) {
    // Shared by the TypeError for a wrong shape and the ValueError for an unknown name or a wrong
    // number of levels.
    const char *expected = "expected plain, trs50, ('trs', opacity), alpha, ('light', red, green, blue) or "
                           "('shadow', red, green, blue)";
    const bool named = py::isinstance<py::str>(effect);
    // The length test must stay ahead of the indexing, so that an empty tuple gets the TypeError
    // below and not an indexing error.
    const bool tuple = py::isinstance<py::tuple>(effect) && py::len(effect) >= 1 &&
                       py::isinstance<py::str>(effect.cast<py::tuple>()[0]);
    if (!named && !tuple) throw py::type_error("effect " + py::repr(effect).cast<std::string>() + ": " + expected);
    // A bare name becomes a tuple of one word, so "plain" and ("plain",) follow the same path from
    // here on.
    const py::tuple words = named ? py::make_tuple(effect) : effect.cast<py::tuple>();
    const std::string name = words[0].cast<std::string>();
    const auto &names = effectNames();
    const auto e = std::find_if(names.begin(), names.end(), [&](const EffectName &n) { return name == n.name; });
    // The name takes one word and each level another: ('trs', 16) has 2 words for 1 level and
    // passes, while "trs" alone has 1 and is refused.
    if (e == names.end() || e->levels.size() + 1 != words.size())
        throw py::value_error("effect " + py::repr(effect).cast<std::string>() + ": " + expected);
    // Sized for the longest row of the table; a row with more than three levels would need a
    // larger array.
    uint32_t levels[3] = {0, 0, 0};
    for (size_t k = 0; k < e->levels.size(); ++k) {
        // Word 0 is the name, so level k is word k + 1. The level's own name goes along to make
        // the error say which one was wrong.
        const int64_t v = integer(words[k + 1], e->levels[k]);
        if (v < 0 || v > 31) throw py::value_error(std::string(e->levels[k]) + " " + std::to_string(v) + " is not 0..31");
        levels[k] = static_cast<uint32_t>(v);
    }
    // The options are written after the whole tuple has been accepted, so a refused effect leaves
    // them as they were.
    o.effect = e->effect;
    // The single opacity goes into its own field, the three colour levels into red, green and
    // blue. The other effects leave these fields at the zero optionsOf gave them.
    if (e->effect == SPR_EFFECT_TRS) o.level = levels[0];
    if (e->effect == SPR_EFFECT_ECL || e->effect == SPR_EFFECT_OMB) {
        o.red = levels[0];
        o.green = levels[1];
        o.blue = levels[2];
    }
}

// Used both when optionsOf refuses a size and when the library does, so Python shows the same text
// either way. The parameters are 64 bits wide to show the out-of-range values as well.
std::string sizeRefused(int64_t width, int64_t height) {
    return "size " + std::to_string(width) + " x " + std::to_string(height) + ": sides are 1..65535";
}

// The options the calls with options take, or none when effect, mirror and
// size are all left out: the fixed family answers then, as it always has.
std::optional<SprDrawOptions> optionsOf(const py::object &effect, const py::object &mirror, const py::object &size) {
    // An explicit effect="plain" is not the same as leaving it out: it produces options, and the
    // call goes through SprDraw instead of the fixed family.
    if (effect.is_none() && mirror.is_none() && size.is_none()) return std::nullopt;
    // Starts zeroed, so a size left out stays 0 by 0, which means the sprite's own size, and a
    // mirror left out stays 0.
    SprDrawOptions o{};
    if (!effect.is_none()) setEffect(o, effect);
    if (!mirror.is_none()) {
        // Anything that is not a str becomes "?", which matches no mirror name, so it ends in the
        // same ValueError as a misspelt one.
        const std::string m = py::isinstance<py::str>(mirror) ? mirror.cast<std::string>() : "?";
        // Zero doubles as "no match", which works because the mirror flags are not zero. The order
        // of the letters matters: "xy" is accepted, "yx" is not.
        o.mirror = m == "x" ? SPR_MIRROR_X : m == "y" ? SPR_MIRROR_Y : m == "xy" ? SPR_MIRROR_X | SPR_MIRROR_Y : 0;
        if (o.mirror == 0)
            throw py::value_error("mirror " + py::repr(mirror).cast<std::string>() + ": expected 'x', 'y' or 'xy'");
    }
    if (!size.is_none()) {
        // A str is a sequence in Python too, so it is excluded by name; otherwise "12" would pass
        // as a pair of length 2.
        if (!py::isinstance<py::sequence>(size) || py::isinstance<py::str>(size) || py::len(size) != 2)
            throw py::type_error("size " + py::repr(size).cast<std::string>() + ": expected (width, height)");
        const py::sequence wh = size.cast<py::sequence>();
        // Kept in 64 bits until the range test. Narrowed to 32 bits first, 4294967301 would turn
        // into 5 and be accepted as a size.
        const int64_t width = integer(wh[0], "width"), height = integer(wh[1], "height");
        // Above 65535 the library refuses the options itself; 0 would mean the own size.
        if (width < 1 || height < 1 || width > UINT32_MAX || height > UINT32_MAX)
            throw py::value_error(sizeRefused(width, height));
        o.width = static_cast<uint32_t>(width);
        o.height = static_cast<uint32_t>(height);
    }
    return o;
}

// A call with options, made with the GIL released under the library's lock
// and the bank's, and what is needed to say why it failed.
struct Answer {
    // Plain copies taken under the locks, so answered() can word its error with neither the bank
    // nor the library locked.
    int32_t result;
    Target mode;
    bool spw;
    uint32_t count;
};

// The counterpart of draw() for the calls with options. Zones and hits pass a null frame, which
// skips the frame check, but they still need a mode to be set, unlike the same queries without
// options. The call is handed just the bank bytes; a surface, where there is one, is captured by
// the caller's lambda.
template <class Call>
Answer ask(const Bank &bank, const char *what, const FrameView *frame, Call &&call) {
    py::gil_scoped_release nogil;
    const std::shared_lock state(libraryLock());
    const Target mode = requireMode(what);
    if (frame) requireKind(*frame, mode);
    const std::shared_lock lock(bank.lock_);
    // A braced list is evaluated from left to right, so the call runs first and the flags and
    // count are read after it, still under the same lock.
    return {call(bank.bytes_.data()), mode, bank.spw(), bank.count()};
}

// SPR_DRAWN true, SPR_EMPTY and SPR_MISS false, the failures raised.
bool answered(const Answer &a, const char *call, const char *unit, uint32_t number, const SprDrawOptions &o) {
    switch (a.result) {
    case SPR_DRAWN:
        return true;
    // Both come back to Python as False: the caller cannot tell an empty sprite from one that was
    // missed or lies outside the clip.
    case SPR_EMPTY:
    case SPR_MISS:
        return false;
    // Blamed on the size because optionsOf has already checked the effect name, the levels and the
    // mirror. A width of 70000 passes there and is refused here.
    case SPR_BAD_OPTIONS:
        throw py::value_error(sizeRefused(o.width, o.height));
    // With options the library does the range check itself, where the fixed families use
    // checkNumber; the wording is kept alike.
    case SPR_OUT_OF_RANGE:
        throw py::index_error(std::string(unit) + " " + std::to_string(number) + " out of range (" +
                              std::to_string(a.count) + (a.spw ? " groups)" : " slots)"));
    case SPR_NO_TABLE:
        throw std::bad_alloc();  // MemoryError: the table could not be allocated; a later call tries again
    default:
        // Compared as a std::string because comparing the char pointers would compare addresses.
        // The member call works on SPW banks, so for it the cause is the format and the message
        // below applies.
        if (a.spw && std::string(call) != "SprDrawMember")
            throw DrawRefused(std::string(call) + ": an SPW bank holds groups: use the member calls", a.result);
        throw DrawRefused(std::string(call) + " does not draw this bank's format in mode " + modeName(a.mode), a.result);
    }
}

// The parameter named draw hides the function template draw() above; inside this body it is the
// caller's library call. The frame is turned into a surface here, while the GIL is still held, and
// ask() finishes before the surface goes out of scope.
template <class Draw>
bool drawWithOptions(const Bank &bank, const py::array &frame, const py::object &clip, const SprDrawOptions &o,
                     const char *call, const char *unit, uint32_t number, Draw &&draw) {
    const FrameView f = frameView(frame, true);
    const SprSurface s = surfaceOf(f, clipOf(clip, f));
    return answered(ask(bank, "drawing", &f, [&](const uint8_t *b) { return draw(b, &s); }), call, unit, number, o);
}

using Point = std::tuple<int32_t, int32_t>;

py::tuple zoneTuple(const SprZone &z) { return py::make_tuple(z.left, z.top, z.width, z.height); }

// A surface with no pixels, for zone queries that need just the clip. The tuple's elements go in
// as 1, 3, 0, 2, so a clip of (10, 20, 300, 200) is stored as 20, 200, 10, 300.
SprSurface clipSurface(const std::tuple<int32_t, int32_t, int32_t, int32_t> &clip) {
    return SprSurface{nullptr, 0, std::get<1>(clip), std::get<3>(clip), std::get<0>(clip), std::get<2>(clip)};
}

// ---- Info ------------------------------------------------------------------

py::dict spriteInfo(const SpriteDesc &s, bool stored) {
    // Builds Python objects, so it must run with the GIL held. Stored positions are shown as None
    // when the bank has none, so that a default of zero is not mistaken for data.
    py::dict d;
    d["width"] = s.width;
    d["height"] = s.height;
    d["hot"] = py::make_tuple(s.hotX, s.hotY);
    d["stored"] = stored ? py::object(py::make_tuple(s.storedX, s.storedY)) : py::object(py::none());
    // Indexed by RunKind, whose values run from 0 for Skip to 3 for Shade. A line of skip 3, copy
    // 5, skip 2 adds 2 skip runs with 5 pixels and 1 copy run with 5 pixels.
    uint32_t runs[4] = {0, 0, 0, 0}, pixels[4] = {0, 0, 0, 0};
    for (const Line &line : s.lines)
        for (const Run &r : line) {
            ++runs[static_cast<size_t>(r.kind)];
            pixels[static_cast<size_t>(r.kind)] += r.length;
        }
    // Has to stay in the order of RunKind, since the position is what ties a name to its totals.
    const char *names[4] = {"skip", "copy", "blend", "shade"};
    py::dict rd, pd;
    for (size_t k = 0; k < 4; ++k) {
        rd[names[k]] = runs[k];
        pd[names[k]] = pixels[k];
    }
    d["runs"] = rd;
    d["pixels"] = pd;
    return d;
}

py::dict info(const Bank &bank) {
    // The bank is parsed under its lock without the GIL. The dictionaries are filled in
    // afterwards, with the GIL back, because they are Python objects.
    const BankReader reader = bank.shared([&](const uint8_t *) { return BankReader(bank.bytes_); });
    const BankInfo &i = reader.info();
    py::dict d;
    d["size"] = i.size;
    d["flags"] = i.flags;
    d["format_key"] = i.formatKey;
    d["format"] = formatName(i.format);
    // The palette's name is its number as text, so Python receives an int, or None for a bank
    // without a palette.
    d["palette"] = i.palette == PaletteKind::None ? py::object(py::none()) : py::object(py::int_(std::stoi(paletteName(i.palette))));
    d["palette_converted"] = i.paletteConverted;
    d["encoding"] = encodingName(i.encoding);
    d["spw"] = i.spw;
    d["stored_positions"] = i.storedPositions;
    d["count"] = i.count;
    // Absent sprites become None instead of being skipped, so the position in the list stays the
    // sprite or member number.
    const auto describe = [&](const std::optional<SpriteDesc> &s) {
        return s ? py::object(spriteInfo(*s, i.storedPositions)) : py::object(py::none());
    };
    py::list sprites;
    for (uint32_t n = 0; n < i.count; ++n) {
        if (!i.spw) {
            sprites.append(describe(reader.sprite(n)));
            continue;
        }
        py::list group;
        const auto members = reader.group(n);
        // Stops at whichever ends first, the checked count or the reader's list: a count of 3
        // against 5 members read gives 3 entries. A group with a count of 0 gives an empty list.
        for (uint32_t k = 0; k < bank.members_[n] && k < members.size(); ++k) group.append(describe(members[k]));
        sprites.append(group);
    }
    // The key depends on the kind of bank, so a result has either "groups" or "sprites" and not
    // both.
    d[i.spw ? "groups" : "sprites"] = sprites;
    return d;
}

// ---- Palettes ----------------------------------------------------------------

// A source or saved palette, to be checked against the palette's size by
// checkBuffer under the bank's lock.
std::optional<std::vector<uint8_t>> paletteBuffer(const py::object &data) {
    // None becomes an empty optional, which checkBuffer turns into a null pointer for the library.
    // Other data is copied now, while the GIL is held, because the size check and the library call
    // run without it.
    if (data.is_none()) return std::nullopt;
    return bytesOf(data);
}

// Called under the bank's lock, since the expected size follows from the flags. The pointer
// returned points into the buffer, so the caller's optional must outlive the library call.
const uint8_t *checkBuffer(const Bank &bank, const std::optional<std::vector<uint8_t>> &buffer, const char *what) {
    if (!buffer) return nullptr;
    // The size must match exactly: 512 bytes for a 2-byte palette, 1024 for a 4-byte one. A
    // shorter buffer would be read past its end.
    if (buffer->size() != bank.paletteBytes())
        throw py::value_error(std::string(what) + " of " + std::to_string(buffer->size()) +
                              " bytes for a palette of " + std::to_string(bank.paletteBytes()));
    return buffer->data();
}

void requirePalette(const Bank &bank, uint32_t flags, const char *what) {
    // Compares both palette bits at once, so a bank without a palette is refused as well as one
    // with the other kind.
    if ((bank.flags() & (SPR_FLAG_PALETTE16 | SPR_FLAG_PALETTE32)) != flags)
        throw py::value_error(std::string(what));
}

// For the palette calls that need a mode to be set. The library lock is shared, which keeps the
// mode steady, while the bank's lock is exclusive, so no drawing sees a half-changed palette. The
// checks in call run before it enters the library, so a refusal leaves the bank as it was.
template <class Call>
void changePalette(Bank &bank, Call &&call) {
    py::gil_scoped_release nogil;
    const std::shared_lock state(libraryLock());
    requireMode("palette changes");
    const std::unique_lock lock(bank.lock_);
    call(bank.bytes_.data());
}

// The argument is unsigned, so only the upper end needs a test; negative Python numbers already
// fail in the conversion to uint32_t.
void level(uint32_t v, const char *what) {
    if (v > 31) throw py::value_error(std::string(what) + " " + std::to_string(v) + " is not 0..31");
}

}  // namespace

void bindBank(py::module_ &m) {
    py::class_<Bank> c(m, "Bank", "A sprite bank, checked by the library's validator before anything uses it.");
    // pybind11 takes ownership of the pointer a factory returns. The data is copied and checked
    // before the object reaches Python.
    c.def(py::init([](const py::object &data, const std::optional<std::vector<uint32_t>> &members) {
              return new Bank(bytesOf(data), members);
          }),
          py::arg("data"), py::kw_only(), py::arg("members") = py::none());
    c.def_static(
        "open",
        [](const std::filesystem::path &path, const std::optional<std::vector<uint32_t>> &members) {
            return new Bank(readBank(path), members);
        },
        py::arg("path"), py::kw_only(), py::arg("members") = py::none());
    // Gives the number of groups for an SPW bank. Python also uses the length for truth, so a bank
    // with a count of 0 is false in a condition.
    c.def("__len__", &Bank::count);
    // Read under the lock even though it is one word, because the palette calls may be rewriting
    // those bytes in another thread.
    c.def_property_readonly("flags", [](const Bank &b) { return b.shared([&](const uint8_t *) { return b.flags(); }); });
    c.def_property_readonly("spw", [](const Bank &b) { return b.shared([&](const uint8_t *) { return b.spw(); }); });
    c.def(
        "members", [](const Bank &b, uint32_t group) { return b.shared([&](const uint8_t *) { return b.members(group); }); },
        py::arg("group"));
    c.def("info", &info);
    c.def("to_bytes", [](const Bank &b) {
        // The copy is made under the lock and the Python bytes object afterwards, once the GIL is
        // held again.
        const auto bytes = b.shared([&](const uint8_t *) { return b.bytes_; });
        return py::bytes(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    });
    c.def(
        "save",
        [](const Bank &b, const std::filesystem::path &path) {
            // The file is written while the bank is shared, so it holds one consistent state:
            // drawings may go on meanwhile, but changes wait.
            b.shared([&](const uint8_t *p) {
                std::ofstream out(path, std::ios::binary);
                out.write(reinterpret_cast<const char *>(p), static_cast<std::streamsize>(b.bytes_.size()));
                // Also catches a file that could not be opened, since writing to a failed stream
                // leaves it failed.
                if (!out) throw FileError(path.string() + ": cannot write");
                return 0;
            });
        },
        py::arg("path"));
    c.def("copy", [](const Bank &b) {
        // Bytes and kind are taken under one lock, so they belong to the same state.
        const auto [bytes, spw] = b.shared([&](const uint8_t *) { return std::pair(b.bytes_, b.spw()); });
        // The copy goes through the full check again. Passing the counts along keeps the ones this
        // bank was checked with; otherwise they would be inferred afresh. They can be read outside
        // the lock because they do not change after construction.
        return new Bank(bytes, spw ? std::optional(b.members_) : std::nullopt);
    });

    // Queries.
    c.def(
        "sprite_size",
        [](const Bank &b, uint32_t number) {
            SprSize s{};
            // The comma operator guarantees the check runs before the library call. An empty slot
            // shows as a width of 0 here, where hot_spot gives None.
            b.shared([&](const uint8_t *p) { return b.checkNumber(number, "sprite_size"), GET_SPRT(p, number, &s), 0; });
            return py::make_tuple(s.width, s.height);
        },
        py::arg("number"));
    c.def(
        "hot_spot",
        [](const Bank &b, uint32_t number) -> py::object {
            SprOffset o{};
            // The hot spot and the empty test come from one hold of the lock; the flag is needed
            // because the offsets alone cannot tell an empty slot from a hot spot at (0, 0).
            const bool empty = b.shared([&](const uint8_t *p) {
                b.checkNumber(number, "hot_spot");
                GET_SPROFF(p, number, &o);
                return b.empty(p, number);
            });
            return empty ? py::object(py::none()) : py::object(py::make_tuple(o.hotX, o.hotY));
        },
        py::arg("number"));
    c.def(
        "set_hot_spot",
        [](Bank &b, uint32_t number, int16_t x, int16_t y) {
            // The library call takes x and y before the number, unlike the Python arguments.
            // Coordinates outside -32768..32767 do not get this far, as the conversion to int16_t
            // refuses them.
            b.exclusive([&](uint8_t *p) { return b.checkNumber(number, "set_hot_spot"), MOD_SPROFF(p, x, y, number), 0; });
        },
        py::arg("number"), py::arg("x"), py::arg("y"));
    c.def(
        "zone",
        [](const Bank &b, int32_t x, int32_t y, uint32_t number, const std::tuple<int32_t, int32_t, int32_t, int32_t> &clip,
           const py::object &effect, const py::object &mirror, const py::object &size) {
            const SprSurface s = clipSurface(clip);
            SprZone z{};
            if (const auto o = optionsOf(effect, mirror, size)) {
                // Called for the errors it raises; its True or False is dropped, and the caller
                // gets the zone as the library left it, starting from zeros.
                answered(ask(b, "zones with options", nullptr,
                             [&](const uint8_t *p) { return SprGetZone(p, &s, x, y, number, &*o, &z); }),
                         "SprGetZone", "sprite", number, *o);
                return zoneTuple(z);
            }
            b.shared([&](const uint8_t *p) { return b.checkNumber(number, "zone"), GET_SPRZ(p, &s, x, y, number, &z), 0; });
            return zoneTuple(z);
        },
        py::arg("x"), py::arg("y"), py::arg("number"), py::kw_only(), py::arg("clip"), py::arg("effect") = py::none(),
        py::arg("mirror") = py::none(), py::arg("size") = py::none());
    c.def(
        "member_zone",
        [](const Bank &b, uint32_t group, uint32_t member, const std::tuple<int32_t, int32_t, int32_t, int32_t> &clip) {
            const SprSurface s = clipSurface(clip);
            SprZone z{};
            b.shared([&](const uint8_t *p) { return b.checkMember(group, member), GET_SPWZ(p, &s, group, member, &z), 0; });
            return zoneTuple(z);
        },
        py::arg("group"), py::arg("member"), py::kw_only(), py::arg("clip"));

    // Drawing: the fixed families. Those with the same arguments share one definition.
    struct Family {
        // A row of the tables below, with exactly one of plain and tinted set and the other null.
        // The pointer types are taken from one member of each kind, so a function with other
        // arguments will not compile into the table.
        const char *method, *call, *doc;
        decltype(&AFF_SPR) plain;
        decltype(&AFF_SPRECL) tinted;
    };
    c.def(
        "draw",
        [](const Bank &b, const py::array &frame, int32_t x, int32_t y, uint32_t number, const py::object &clip,
           const py::object &effect, const py::object &mirror, const py::object &size) {
            if (const auto o = optionsOf(effect, mirror, size))
                return drawWithOptions(b, frame, clip, *o, "SprDraw", "sprite", number,
                                       [&](const uint8_t *p, const SprSurface *s) { return SprDraw(p, s, x, y, number, &*o); });
            return drawSprite(b, frame, number, clip, "AFF_SPR", false,
                              [&](const uint8_t *p, const SprSurface *s) { return AFF_SPR(p, s, x, y, number); });
        },
        "Draws sprite `number` with its hot spot at (x, y) (AFF_SPR; SprDraw with an effect, mirror or size).",
        py::arg("frame"), py::arg("x"), py::arg("y"), py::arg("number"), py::kw_only(), py::arg("clip") = py::none(),
        py::arg("effect") = py::none(), py::arg("mirror") = py::none(), py::arg("size") = py::none());
    // The lambda captures f by value, because the loop variable is gone long before Python calls
    // the method.
    for (const Family f : {Family{"draw_trs50", "AFF_SPRTRS50", "Draws at 50% transparency (AFF_SPRTRS50).", &AFF_SPRTRS50, nullptr},
                           Family{"draw_alpha", "AFF_SPRALPHA", "Darkens the frame by the sprite's alpha (AFF_SPRALPHA).", &AFF_SPRALPHA, nullptr}})
        c.def(
            f.method,
            [f](const Bank &b, const py::array &frame, int32_t x, int32_t y, uint32_t number, const py::object &clip) {
                return drawSprite(b, frame, number, clip, f.call, false,
                                  [&](const uint8_t *p, const SprSurface *s) { return f.plain(p, s, x, y, number); });
            },
            f.doc, py::arg("frame"), py::arg("x"), py::arg("y"), py::arg("number"), py::kw_only(),
            py::arg("clip") = py::none());
    for (const Family f : {Family{"draw_light", "AFF_SPRECL", "Lightens under the sprite by red, green, blue 0..31 (AFF_SPRECL).", nullptr, &AFF_SPRECL},
                           Family{"draw_shadow", "AFF_SPROMB", "Darkens under the sprite by red, green, blue 0..31 (AFF_SPROMB).", nullptr, &AFF_SPROMB}})
        c.def(
            f.method,
            [f](const Bank &b, const py::array &frame, int32_t x, int32_t y, uint32_t number, uint32_t red,
                uint32_t green, uint32_t blue, const py::object &clip) {
                // Levels are checked before the frame is looked at, so a bad level is what gets
                // reported when both are wrong.
                level(red, "red");
                level(green, "green");
                level(blue, "blue");
                // The true tells drawn() that this family uses tables, so SPR_RESULT_NO_TABLE
                // becomes MemoryError and not a refusal.
                return drawSprite(b, frame, number, clip, f.call, true, [&](const uint8_t *p, const SprSurface *s) {
                    return f.tinted(p, s, x, y, number, red, green, blue);
                });
            },
            f.doc, py::arg("frame"), py::arg("x"), py::arg("y"), py::arg("number"), py::arg("red"), py::arg("green"),
            py::arg("blue"), py::kw_only(), py::arg("clip") = py::none());
    c.def(
        "draw_trs",
        [](const Bank &b, const py::array &frame, int32_t x, int32_t y, uint32_t number, uint32_t opacity,
           const py::object &clip) {
            level(opacity, "opacity");
            return drawSprite(b, frame, number, clip, "AFF_SPRTRS", false, [&](const uint8_t *p, const SprSurface *s) {
                return AFF_SPRTRS(p, s, x, y, number, opacity);
            });
        },
        py::arg("frame"), py::arg("x"), py::arg("y"), py::arg("number"), py::arg("opacity"), py::kw_only(),
        py::arg("clip") = py::none());
    c.def(
        "draw_zoom",
        [](const Bank &b, const py::array &frame, int32_t x, int32_t y, uint32_t number, int32_t width, int32_t height,
           const py::object &clip) {
            // The sizes are signed, so zero and negative values arrive here and get this message.
            // Unlike the size option, the upper limit is tested here too.
            if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF)
                throw py::value_error("zoom sizes are 1..65535, not " + std::to_string(width) + " x " +
                                      std::to_string(height));
            return drawSprite(b, frame, number, clip, "AFF_SPRZOOM", false, [&](const uint8_t *p, const SprSurface *s) {
                return AFF_SPRZOOM(p, s, x, y, width, height, number);
            });
        },
        py::arg("frame"), py::arg("x"), py::arg("y"), py::arg("number"), py::arg("width"), py::arg("height"),
        py::kw_only(), py::arg("clip") = py::none());
    c.def(
        "draw_member",
        [](const Bank &b, const py::array &frame, uint32_t group, uint32_t member, const py::object &clip,
           const py::object &effect, const py::object &mirror, const py::object &size) {
            // Range errors from the library name the group; the member number is covered by
            // checkMember inside the call.
            if (const auto o = optionsOf(effect, mirror, size))
                return drawWithOptions(b, frame, clip, *o, "SprDrawMember", "group", group,
                                       [&](const uint8_t *p, const SprSurface *s) {
                                           // Runs under the bank's lock and before the library
                                           // call. A one-level bank is refused here as well,
                                           // through checkGroup.
                                           b.checkMember(group, member);
                                           return SprDrawMember(p, s, group, member, &*o);
                                       });
            // SPR_RESULT_DONE drawn; SPR_RESULT_NOT_SERVED an empty member or a
            // format the mode has no worker for.
            return draw(b, frame, clip, [&](const uint8_t *p, const SprSurface *s) {
                       b.checkMember(group, member);
                       return AFF_SPW(p, s, group, member);
                   }).result == SPR_RESULT_DONE;
        },
        py::arg("frame"), py::arg("group"), py::arg("member"), py::kw_only(), py::arg("clip") = py::none(),
        py::arg("effect") = py::none(), py::arg("mirror") = py::none(), py::arg("size") = py::none());

    // Collision.
    c.def(
        "hit",
        [](const Bank &b, const Point &point, int32_t x, int32_t y, uint32_t number, const py::object &effect,
           const py::object &mirror, const py::object &size) {
            const SprPoint pt{std::get<0>(point), std::get<1>(point)};
            // The path with options needs a mode to be set, as ask() requires one; the plain test
            // below works without.
            if (const auto o = optionsOf(effect, mirror, size))
                return answered(ask(b, "hits with options", nullptr,
                                    [&](const uint8_t *p) { return SprHit(p, &pt, x, y, number, &*o); }),
                                "SprHit", "sprite", number, *o);
            // An empty slot answers with the number: no hit.
            return b.shared([&](const uint8_t *p) {
                b.checkNumber(number, "SPR_COLLISION");
                // The empty test has to come first: an empty slot whose number equals
                // SPR_RESULT_HIT would otherwise read as a hit.
                return !b.empty(p, number) && SPR_COLLISION(p, &pt, x, y, number) == SPR_RESULT_HIT;
            });
        },
        py::arg("point"), py::arg("x"), py::arg("y"), py::arg("number"), py::kw_only(), py::arg("effect") = py::none(),
        py::arg("mirror") = py::none(), py::arg("size") = py::none());
    c.def(
        "member_hit",
        [](const Bank &b, const Point &point, uint32_t group, uint32_t member) {
            const SprPoint pt{std::get<0>(point), std::get<1>(point)};
            return b.shared([&](const uint8_t *p) {
                b.checkMember(group, member);
                return SPW_COLLISION(p, &pt, group, member) == SPR_RESULT_HIT;
            });
        },
        py::arg("point"), py::arg("group"), py::arg("member"));

    // Palettes and conversion.
    c.def("convert_palette16", [](Bank &b) {
        changePalette(b, [&](uint8_t *p) {
            // Checked first, so a bank with no palette or a 2-byte one gets the message about its
            // kind.
            requirePalette(b, SPR_FLAG_PALETTE32, "convert_palette16 converts a 4-byte palette");
            // Refuses a second conversion, which would treat already converted entries as 4-byte
            // colours.
            if (b.flags() & SPR_FLAG_PAL_CONVERTED) throw py::value_error("the palette is already converted");
            SPR_CONVPAL16(p);
        });
    });
    c.def("convert_palette555", [](Bank &b) {
        changePalette(b, [&](uint8_t *p) {
            requirePalette(b, SPR_FLAG_PALETTE16, "convert_palette555 converts a 2-byte palette");
            SPR_CONVPAL32(p);
        });
    });
    c.def(
        "tint_palette",
        [](Bank &b, uint32_t count, uint8_t red, uint8_t green, uint8_t blue, const py::object &source) {
            // Both ends count: 1 tints a single entry and 256 the whole palette. The colours need
            // no test, since uint8_t already limits them to 0..255.
            if (count < 1 || count > 256) throw py::value_error("tint count " + std::to_string(count) + " is not 1..256");
            const auto src = paletteBuffer(source);
            // checkBuffer is evaluated as an argument, so a source of the wrong size throws before
            // SPR_REPAL starts. src lives outside the lambda, which keeps the pointer valid during
            // the call.
            changePalette(b, [&](uint8_t *p) { SPR_REPAL(p, checkBuffer(b, src, "source"), count, red, green, blue); });
        },
        py::arg("count"), py::arg("red"), py::arg("green"), py::arg("blue"), py::kw_only(),
        py::arg("source") = py::none());
    c.def(
        "darken_palette",
        [](Bank &b, uint32_t amount, const py::object &source) {
            level(amount, "darkening level");
            const auto src = paletteBuffer(source);
            // The amount comes before the source here, the reverse of the order SPR_REPAL uses for
            // its source and count.
            changePalette(b, [&](uint8_t *p) { SPR_OMBREPAL(p, amount, checkBuffer(b, src, "source")); });
        },
        py::arg("level"), py::kw_only(), py::arg("source") = py::none());
    c.def("save_palette", [](const Bank &b) {
        std::vector<uint8_t> save;
        // Sized under the same lock as the copy, since the number of bytes depends on the palette
        // flags.
        b.shared([&](const uint8_t *p) { return save.resize(b.paletteBytes()), SPR_SAVPAL(p, save.data()), 0; });
        return py::bytes(reinterpret_cast<const char *>(save.data()), save.size());
    });
    c.def(
        "restore_palette",
        [](Bank &b, const py::object &saved) {
            const auto src = paletteBuffer(saved);
            // Uses exclusive() and not changePalette(), so a palette can be restored with no mode
            // set. The saved bytes must fit the palette the bank has now.
            b.exclusive([&](uint8_t *p) { return SPR_RESTOPAL(p, checkBuffer(b, src, "saved palette")), 0; });
        },
        py::arg("saved") = py::none());
    c.def("convert_555_to_565", [](Bank &b) {
        b.exclusive([&](uint8_t *p) {
            // Tested under the exclusive lock that also covers the conversion, so the flags cannot
            // change between the two.
            if (b.spw() || !(b.flags() & SPR_FLAG_COLOR16))
                throw py::value_error("convert_555_to_565 converts one-level banks of 16-bit colours");
            return CONV_SPR32_64(p), 0;
        });
    });
}

}  // namespace sprbank::python
