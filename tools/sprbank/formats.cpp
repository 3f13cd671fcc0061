// Probing the library: a one-line sprite of each format drawn by each family
// in each display mode, and the tables docs/formats.md shows of the results.
#include "formats.h"

#include "commands.h"
#include "names.h"
#include "sprbank/bank_reader.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace tool {

using sprbank::BankDesc;
using sprbank::LineEncoding;
using sprbank::PaletteKind;
using sprbank::PixelFormat;
using sprbank::Run;
using sprbank::RunKind;
using sprbank::SpriteDesc;
using sprbank::Target;

namespace {

// The probe sprite's colour: palette entry 1, or the colour itself.
constexpr uint32_t kEntry = 1;
// Strong in either 16-bit layout: as 5-6-5 it reads red 31, green 0, blue 31, as 5-5-5 red 30,
// green 0, blue 31 with the top bit unused.
constexpr uint16_t kColour16 = 0xF81F;
// The same colour as kFourByteEntry: its bytes from the lowest up are C0, 20, F0, 00.
constexpr uint32_t kColour32 = 0x00F020C0;
constexpr uint8_t kFourByteEntry[4] = {0xC0, 0x20, 0xF0, 0x00};  // B, G, R, fourth

// The probe frame: grey, the sprite's three pixels at (2, 1) to (4, 1).
constexpr uint32_t kFrameWidth = 8, kFrameHeight = 3;
// Leaves grey on every side of the 3x1 sprite, while the 6x2 zoom of drawProbe still fits: 2 + 6 =
// 8 and 1 + 2 = 3 end exactly at the frame's right and bottom edges.
constexpr int32_t kAtX = 2, kAtY = 1;

// For indexed formats the "colour" is the palette index, which emptyDesc backs with a real entry;
// the other formats carry the colour in the pixel.
uint32_t probeColour(const BankFormat &f) {
    return f.format == PixelFormat::Index8 ? kEntry : f.format == PixelFormat::Color16 ? kColour16 : kColour32;
}

// A copy pixel, then (in encodings with four run kinds) a blend pixel of
// alpha 16 and a shade pixel of level 16.
SpriteDesc probeSprite(const BankFormat &f, int16_t hotX, int16_t hotY) {
    SpriteDesc s;
    s.width = 3;
    s.height = 1;
    s.hotX = hotX;
    s.hotY = hotY;
    // The fields filled depend on the kind: a shade run has a level and no pixels, a blend run has
    // one alpha for its one pixel, a copy run has pixels alone.
    const auto run = [&](RunKind kind) {
        Run r;
        r.kind = kind;
        r.length = 1;
        if (kind == RunKind::Shade) r.level = 16;
        if (kind != RunKind::Shade) r.pixels.assign(1, probeColour(f));
        if (kind == RunKind::Blend) r.alphas.assign(1, uint8_t{16});
        return r;
    };
    s.lines.resize(1);
    s.lines[0].push_back(run(RunKind::Copy));
    // A Simple line ends after its copy pixel although the width stays 3, so the other two columns
    // have no run.
    if (f.encoding != LineEncoding::Simple) {
        s.lines[0].push_back(run(RunKind::Blend));
        s.lines[0].push_back(run(RunKind::Shade));
    }
    return s;
}

// Everything of a bank but its sprites. The palette kind is taken over for Index8 alone, so a
// BankFormat of direct colours that still has the default TwoByte gets no palette.
BankDesc emptyDesc(const BankFormat &f) {
    BankDesc d;
    d.format = f.format;
    d.palette = f.format == PixelFormat::Index8 ? f.palette : PaletteKind::None;
    d.encoding = f.encoding;
    if (d.palette == PaletteKind::TwoByte) {
        d.paletteBytes.assign(512, 0);
        // 256 entries of two bytes, low byte first: entry 1 is bytes 2 and 3, holding 0x1F and
        // 0xF8. The other entries stay zero.
        d.paletteBytes[2 * kEntry] = static_cast<uint8_t>(kColour16);
        d.paletteBytes[2 * kEntry + 1] = static_cast<uint8_t>(kColour16 >> 8);
    } else if (d.palette == PaletteKind::FourByte) {
        d.paletteBytes.assign(1024, 0);
        std::copy(std::begin(kFourByteEntry), std::end(kFourByteEntry), d.paletteBytes.begin() + 4 * kEntry);
    }
    return d;
}

// Slot 0 holds the sprite, hot spot at its top-left pixel; an SPW bank has
// it as member 0 of group 0, placed at (kAtX, kAtY) through its hot spot.
std::vector<uint8_t> probeBank(const BankFormat &f, bool spw) {
    // The same sprite goes into either kind of bank. The negative hot spot (-2, -1) puts the
    // member's top-left pixel at (2, 1) from the origin.
    BankDesc d = emptyDesc(f);
    d.spw = spw;
    if (spw) d.groups = {{probeSprite(f, -kAtX, -kAtY)}};
    else d.sprites = {probeSprite(f, 0, 0)};
    return sprbank::buildBank(d);
}

// Decides which bank probe builds. Hit is left out because it is tried on slot 0 of a bank without
// groups.
bool isSpwFamily(Family f) { return f == Family::Spw || f == Family::SpwCollision || f == Family::DrawMember; }

// Modes 2 and 3 share a pixel layout, so callers pass the mode number on as well to tell them
// apart.
Target pixelsOf(uint8_t displayMode) {
    return displayMode == 0 ? Target::Rgb565 : displayMode == 1 ? Target::Rgb555 : Target::Bgra32;
}

// An effect with strong arguments: level 16, amounts 16.
Effect strongEffect(Effect::Kind kind) {
    Effect e;
    e.kind = kind;
    if (kind == Effect::Trs) e.level = 16;
    if (kind == Effect::Ecl || kind == Effect::Omb) e.red = e.green = e.blue = 16;
    return e;
}

// Families without an effect of their own, such as Spw and Zoom, give Plain. Draw and DrawMember
// do not depend on this: drawProbe uses the caller's effect for them.
Effect::Kind effectOf(Family family) {
    switch (family) {
    case Family::Trs50: return Effect::Trs50;
    case Family::Trs: return Effect::Trs;
    case Family::Alpha: return Effect::Alpha;
    case Family::Ecl: return Effect::Ecl;
    case Family::Omb: return Effect::Omb;
    default: return Effect::Plain;
    }
}

// Frame pixels after the family drew the bank, and the export's result; the
// calls with options with `effect`.
std::pair<int32_t, std::vector<uint32_t>> drawProbe(const std::vector<uint8_t> &bank, uint8_t displayMode,
                                                    Family family, Effect::Kind effect) {
    // The grey must match the untouched frame in probe, since a draw is recognised by its
    // difference from that fill.
    Frame frame(pixelsOf(displayMode), kFrameWidth, kFrameHeight, displayMode);
    frame.fill(128, 128, 128);
    DrawCall call;
    call.x = kAtX;
    call.y = kAtY;
    call.effect = strongEffect(family == Family::Draw || family == Family::DrawMember ? effect : effectOf(family));
    call.options = family == Family::Draw || family == Family::DrawMember;
    // Member 0 is a real member, so setting it selects a member call; for the other families it
    // has to stay unset.
    if (family == Family::Spw || family == Family::DrawMember) call.member = 0;
    if (family == Family::Zoom) call.zoom = Size{6, 2};
    const int32_t result = frame.draw(bank, call);
    return {result, frame.pixels()};
}

constexpr Effect::Kind kEffects[] = {Effect::Plain, Effect::Trs50, Effect::Trs,
                                     Effect::Alpha, Effect::Ecl,   Effect::Omb};

}  // namespace

uint32_t BankFormat::flags() const { return sprbank::bankFlags(emptyDesc(*this)); }

// Builds a complete probe bank and reads it back, so the key is the reader's own answer and the
// rule for it is not repeated here.
uint32_t BankFormat::key() const { return sprbank::BankReader(probeBank(*this, false)).info().formatKey; }

std::string BankFormat::describe() const {
    std::string s = format == PixelFormat::Index8 ? "indices, " + paletteName(palette) + "-byte palette"
                    : format == PixelFormat::Color16 ? "16-bit colours"
                                                     : "32-bit colours";
    s += encoding == LineEncoding::Simple  ? ", flag 0x0020 lines"
         : encoding == LineEncoding::Alpha ? ", flags 0x0030 lines"
                                           : ", flag 0x0200 lines";
    return s;
}

// Three encodings times four pixel kinds give the twelve. This order is also the row order of the
// tables.
std::vector<BankFormat> allFormats() {
    std::vector<BankFormat> out;
    for (LineEncoding e : {LineEncoding::Simple, LineEncoding::Alpha, LineEncoding::Halving}) {
        out.push_back({PixelFormat::Index8, PaletteKind::TwoByte, e});
        out.push_back({PixelFormat::Index8, PaletteKind::FourByte, e});
        out.push_back({PixelFormat::Color16, PaletteKind::None, e});
        out.push_back({PixelFormat::Color32, PaletteKind::None, e});
    }
    return out;
}

// There is no default case, so a compiler can warn when a new Family lacks a name; "?" answers
// values outside the enum.
std::string exportName(Family f) {
    switch (f) {
    case Family::Plain: return "AFF_SPR";
    case Family::Spw: return "AFF_SPW";
    case Family::Trs50: return "AFF_SPRTRS50";
    case Family::Trs: return "AFF_SPRTRS";
    case Family::Alpha: return "AFF_SPRALPHA";
    case Family::Ecl: return "AFF_SPRECL";
    case Family::Omb: return "AFF_SPROMB";
    case Family::Zoom: return "AFF_SPRZOOM";
    case Family::Collision: return "SPR_COLLISION";
    case Family::SpwCollision: return "SPW_COLLISION";
    case Family::Draw: return "SprDraw";
    case Family::DrawMember: return "SprDrawMember";
    case Family::Hit: return "SprHit";
    }
    return "?";
}

// The order of the tests matters. A call with options is Draw or DrawMember whatever its zoom or
// effect; otherwise a member outranks a zoom, and a zoom outranks the effect.
Family familyOf(const DrawCall &call) {
    if (call.usesOptions()) return call.member ? Family::DrawMember : Family::Draw;
    if (call.member) return Family::Spw;
    if (call.zoom) return Family::Zoom;
    switch (call.effect.kind) {
    case Effect::Plain: return Family::Plain;
    case Effect::Trs50: return Family::Trs50;
    case Effect::Trs: return Family::Trs;
    case Effect::Alpha: return Family::Alpha;
    case Effect::Ecl: return Family::Ecl;
    case Effect::Omb: return Family::Omb;
    }
    return Family::Plain;
}

ProbeResult probe(const BankFormat &format, uint8_t displayMode, Family family, Effect::Kind effect) {
    const std::vector<uint8_t> raw = probeBank(format, isSpwFamily(family));
    ProbeResult out;
    // Hit tests draw nothing, so they are judged by the return value and need neither a frame nor
    // a converted palette.
    if (family == Family::Collision || family == Family::SpwCollision || family == Family::Hit) {
        // The point on the copy pixel: a hit answers 1.
        const SprPoint point{kAtX, kAtY};
        SprDrawOptions options{};
        options.effect = static_cast<uint32_t>(effect);
        // The exports below are handed no display mode, so it has to be set before they are
        // called.
        useDisplayMode(displayMode);
        // SPW_COLLISION is given no position: the member's hot spot already puts the copy pixel on
        // the same point (2, 1).
        out.result = family == Family::Collision ? SPR_COLLISION(raw.data(), &point, kAtX, kAtY, 0)
                     : family == Family::Hit     ? SprHit(raw.data(), &point, kAtX, kAtY, 0, &options)
                                                 : SPW_COLLISION(raw.data(), &point, 0, 0);
        out.works = out.result == 1;
        return out;
    }
    // Kept apart from `raw`, because the comparison further down needs the bank both with and
    // without the conversion.
    const std::vector<uint8_t> bank = prepareBank(raw, pixelsOf(displayMode));
    const auto [result, pixels] = drawProbe(bank, displayMode, family, effect);
    out.result = result;
    Frame untouched(pixelsOf(displayMode), kFrameWidth, kFrameHeight, displayMode);
    untouched.fill(128, 128, 128);
    // Any changed pixel counts as drawn, whatever the export returned; the return value is just
    // reported.
    out.works = pixels != untouched.pixels();
    // Drawn from the palette as it came, before any conversion: other
    // pixels mean that the conversion is what makes the colours right.
    if (out.works && bank != raw) out.needsConversion = drawProbe(raw, displayMode, family, effect).second != pixels;
    return out;
}

std::vector<uint8_t> modesThatDraw(const BankFormat &format, Family family, Effect::Kind effect) {
    std::vector<uint8_t> out;
    for (uint8_t m = 0; m < 4; ++m)
        if (probe(format, m, family, effect).works) out.push_back(m);
    return out;
}

namespace {

// A cell: whether the call draws (finds) the probe sprite and what it
// returns. The calls with options: plainly, or else the effects that draw it.
std::string cell(const BankFormat &format, uint8_t mode, Family family) {
    // Tried with the plain effect first. For families with a fixed effect this one probe settles
    // the cell, as `effect` has no bearing on them.
    const ProbeResult a = probe(format, mode, family);
    if (a.works) return a.needsConversion ? "yes (c)" : "yes";
    std::string effects;
    if (family == Family::Draw || family == Family::DrawMember || family == Family::Hit)
        for (Effect::Kind e : kEffects)
            if (probe(format, mode, family, e).works) {
                const std::string name = strongEffect(e).name();
                // Cuts the arguments off, so a name of the form "trs:16" is listed as "trs".
                // Without a colon find gives npos and substr keeps the whole name.
                effects += (effects.empty() ? "" : ", ") + name.substr(0, name.find(':'));
            }
    // The number is what the plain attempt returned. If just trs50 and alpha draw and that attempt
    // gave 0, the cell reads "trs50, alpha only; else 0".
    return effects.empty() ? "no, " + std::to_string(a.result) : effects + " only; else " + std::to_string(a.result);
}

}  // namespace

std::string formatsMarkdown() {
    const std::vector<BankFormat> formats = allFormats();
    // Each table covers a pair of modes, which must agree cell for cell.
    std::string out;
    for (const uint8_t first : {uint8_t{0}, uint8_t{2}}) {
        out += first == 0 ? "16-bit modes 0 (RGB565) and 1 (RGB555):\n\n" : "4-byte modes 2 and 3:\n\n";
        out += "| key | flags | bank format |";
        for (Family f : kFamilies) out += " `" + exportName(f) + "` |";
        out += "\n|---|---|---|";
        // One separator per family, so the header, this rule and the rows all follow kFamilies and
        // a new family needs no change here.
        for (size_t i = 0; i < std::size(kFamilies); ++i) out += "---|";
        out += "\n";
        for (const BankFormat &f : formats) {
            char flags[16];
            std::snprintf(flags, sizeof flags, "0x%04X", f.flags());
            out += "| " + std::to_string(f.key()) + " | " + flags + " | " + f.describe() + " |";
            for (Family family : kFamilies) {
                std::string a = cell(f, first, family);
                // When the pair disagrees, the text of the lower mode is kept and marked, which
                // makes the difference visible in the table.
                if (a != cell(f, static_cast<uint8_t>(first + 1), family)) a += " (mode " + std::to_string(first) + " only)";
                out += " " + a + " |";
            }
            out += "\n";
        }
        out += "\n";
    }
    return out;
}

int runFormats() {
    // Printed in one go, so nothing appears until every probe has run.
    std::fputs(formatsMarkdown().c_str(), stdout);
    return 0;
}

}  // namespace tool
