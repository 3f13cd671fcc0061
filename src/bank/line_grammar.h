// The grammar of a sprite's lines: control codes per encoding, context and run
// kind, and where each run's data lies. The line cursor's decoding tables, the
// bank writer's control bytes and the validator's reading are all built from
// the code tables below.
//
// A line is a sequence of runs, left to right, closed by an end-of-line code.
// Each run opens with one control byte: its low bits are a prefix code naming
// the run kind, the bits above hold the run length minus one. Which codes
// exist depends on the kind of the run before (the context; line start for
// the first), so a one-bit prefix holds runs of up to 128 pixels, two bits up
// to 64 and three bits up to 32; a longer run is written as several runs of
// its kind. The bits above an end-of-line prefix are ignored, and no
// end-of-line code follows a skip run.
//
// Three encodings, each named by the flags that select it:
// - Simple (flag 0x0020): skip and copy runs.
// - Alpha (flags 0x0030): skip, copy, blend and shade runs; a shade run
//   carries one level byte.
// - Halving (flag 0x0200): the codes of Alpha; a shade run halves the
//   destination and carries nothing.
//
// Where the data lies:
// - banks of 8-bit indices keep one stream: each control byte is followed by
//   its run's data (copy: n indices; blend: n pairs of alpha and index; shade:
//   the level byte), and the next line begins after the end-of-line byte;
// - banks of 16-bit or 32-bit colours begin a line with a 4-byte distance to
//   its control stream, then its pixel stream (the colours of its copy and
//   blend pixels); the control stream holds the control bytes, the alpha bytes
//   of blend runs and the level bytes of shade runs. The next line begins
//   where the pixel stream ends.
#pragma once

#include "sprbank/lines.h"

#include <array>
#include <cstdint>
#include <utility>

namespace sprbank {

// ---- Control codes ----------------------------------------------------------

// What a code names: one of the run kinds (as numbered by RunKind) or the end
// of the line.
inline constexpr uint32_t kRunKinds = 4;
inline constexpr uint32_t kEndOfLine = kRunKinds;
inline constexpr uint32_t kSymbols = kRunKinds + 1;
constexpr uint32_t symbolOf(RunKind kind) { return static_cast<uint32_t>(kind); }

// Contexts: line start, then after a run of each kind.
inline constexpr uint32_t kLineStart = 0;
inline constexpr uint32_t kContexts = 1 + kRunKinds;
constexpr uint32_t contextAfter(RunKind kind) { return 1 + static_cast<uint32_t>(kind); }

// A control byte whose low `bits` bits equal `prefix`; bits 0: the code does
// not exist in its context.
struct ControlCode {
    uint8_t prefix = 0;
    uint8_t bits = 0;

    constexpr bool exists() const { return bits != 0; }
    constexpr bool matches(uint32_t byte) const { return exists() && (byte & ((1u << bits) - 1)) == prefix; }
    // The longest run one control byte holds, and the byte of a run of n.
    constexpr uint32_t longestRun() const { return 256u >> bits; }
    constexpr uint8_t byteFor(uint32_t n) const { return static_cast<uint8_t>(prefix | ((n - 1) << bits)); }
};

using CodeTable = std::array<std::array<ControlCode, kSymbols>, kContexts>;

// No run that one control byte holds is longer (a one-bit prefix).
inline constexpr uint32_t kLongestRun = 128;

inline constexpr CodeTable kSimpleCodes = {{
    //  skip      copy     blend shade  end
    {{{1, 1}, {2, 2}, {}, {}, {0, 2}}},  // line start
    {{{0, 1}, {1, 1}, {}, {}, {}}},      // after a skip
    {{{2, 2}, {1, 1}, {}, {}, {0, 2}}},  // after a copy
    {},                                  // (no blend runs)
    {},                                  // (no shade runs)
}};

// Shared by the Alpha and the Halving encodings.
inline constexpr CodeTable kFourKindCodes = {{
    //  skip      copy      blend     shade     end
    {{{1, 1}, {4, 3}, {2, 3}, {6, 3}, {0, 3}}},  // line start
    {{{4, 3}, {0, 3}, {1, 1}, {2, 2}, {}}},      // after a skip
    {{{4, 3}, {6, 3}, {1, 1}, {2, 3}, {0, 3}}},  // after a copy
    {{{1, 2}, {3, 2}, {4, 3}, {0, 3}, {2, 2}}},  // after a blend
    {{{3, 2}, {0, 3}, {1, 2}, {4, 3}, {2, 2}}},  // after a shade
}};

constexpr bool hasFourKinds(LineEncoding e) { return e != LineEncoding::Simple; }
constexpr bool hasLevelBytes(LineEncoding e) { return e == LineEncoding::Alpha; }
constexpr const CodeTable &codesOf(LineEncoding e) { return hasFourKinds(e) ? kFourKindCodes : kSimpleCodes; }

// ---- Decoding ---------------------------------------------------------------

// A control byte as read in one context.
struct ControlByte {
    uint8_t symbol = kEndOfLine;
    uint8_t count = 0;  // run length minus one

    constexpr bool endsLine() const { return symbol == kEndOfLine; }
    constexpr RunKind kind() const { return static_cast<RunKind>(symbol); }
};

// Every byte value in every context. A context that the encoding never
// enters reads as end of line throughout.
using ContextBytes = std::array<ControlByte, 256>;
using DecodeTable = std::array<ContextBytes, kContexts>;

constexpr DecodeTable decodeTableOf(const CodeTable &codes) {
    DecodeTable t{};
    for (uint32_t c = 0; c < kContexts; ++c)
        for (uint32_t b = 0; b < 256; ++b)
            for (uint32_t s = 0; s < kSymbols; ++s)
                if (codes[c][s].matches(b)) {
                    const uint32_t count = s == kEndOfLine ? 0 : b >> codes[c][s].bits;
                    t[c][b] = {static_cast<uint8_t>(s), static_cast<uint8_t>(count)};
                }
    return t;
}

// Each context the encoding has must read every byte value as exactly one code.
constexpr bool isCompletePrefixCode(const CodeTable &codes) {
    for (const auto &context : codes) {
        bool used = false;
        for (const ControlCode &code : context) used = used || code.exists();
        if (!used) continue;
        for (uint32_t b = 0; b < 256; ++b) {
            uint32_t matches = 0;
            for (const ControlCode &code : context) matches += code.matches(b) ? 1u : 0u;
            if (matches != 1) return false;
        }
    }
    return true;
}
static_assert(isCompletePrefixCode(kSimpleCodes) && isCompletePrefixCode(kFourKindCodes));

constexpr bool runsFitLongest(const CodeTable &codes) {
    for (const auto &context : codes)
        for (const ControlCode &code : context)
            if (code.exists() && code.longestRun() > kLongestRun) return false;
    return true;
}
static_assert(runsFitLongest(kSimpleCodes) && runsFitLongest(kFourKindCodes));

template <bool kFourKinds>
inline constexpr DecodeTable kDecodeTables = decodeTableOf(kFourKinds ? kFourKindCodes : kSimpleCodes);

constexpr const DecodeTable &decodeTableOf(LineEncoding e) {
    return hasFourKinds(e) ? kDecodeTables<true> : kDecodeTables<false>;
}

// The same reading as bit tests, for a context fixed where the code is
// compiled: the codes of the context, shortest prefix first, then a shift.
// No memory is read, so the next control byte's place waits only on this
// one's load and shift.
template <bool kFourKinds, uint32_t kContext, uint32_t kBits, uint32_t kSymbol>
[[gnu::always_inline]] constexpr bool decodesAs(uint32_t b, ControlByte &out) {
    constexpr ControlCode code = (kFourKinds ? kFourKindCodes : kSimpleCodes)[kContext][kSymbol];
    if constexpr (code.bits != kBits) {
        return false;
    } else {
        if ((b & ((1u << kBits) - 1)) != code.prefix) return false;
        out = {static_cast<uint8_t>(kSymbol), static_cast<uint8_t>(kSymbol == kEndOfLine ? 0 : b >> kBits)};
        return true;
    }
}

template <bool kFourKinds, uint32_t kContext, uint32_t kBits, uint32_t... kSymbol>
[[gnu::always_inline]] constexpr bool decodesWithBits(uint32_t b, ControlByte &out,
                                                      std::integer_sequence<uint32_t, kSymbol...>) {
    return (decodesAs<kFourKinds, kContext, kBits, kSymbol>(b, out) || ...);
}

// Prefixes are one to three bits long (the tables below check that this
// reads every byte as they do).
template <bool kFourKinds, uint32_t kContext>
[[gnu::always_inline]] constexpr ControlByte decodeControl(uint32_t b) {
    ControlByte out;
    constexpr auto kAll = std::make_integer_sequence<uint32_t, kSymbols>{};
    static_cast<void>(decodesWithBits<kFourKinds, kContext, 1>(b, out, kAll) ||
                      decodesWithBits<kFourKinds, kContext, 2>(b, out, kAll) ||
                      decodesWithBits<kFourKinds, kContext, 3>(b, out, kAll));
    return out;
}

// Every byte in every context reads as the tables read it.
template <bool kFourKinds, uint32_t kContext = 0>
constexpr bool decodesAsTables() {
    if constexpr (kContext == kContexts) {
        return true;
    } else {
        for (uint32_t b = 0; b < 256; ++b) {
            const ControlByte a = decodeControl<kFourKinds, kContext>(b), t = kDecodeTables<kFourKinds>[kContext][b];
            if (a.symbol != t.symbol || a.count != t.count) return false;
        }
        return decodesAsTables<kFourKinds, kContext + 1>();
    }
}
static_assert(decodesAsTables<false>() && decodesAsTables<true>());

// ---- Line layouts -------------------------------------------------------------

// Where a pixel's colour comes from: an index into a palette of 2-byte or
// 4-byte entries, or the colour itself in the pixel stream.
enum class Source : uint8_t { Palette2, Palette4, Colour16, Colour32 };

// A bank format as the line readers see it.
template <LineEncoding E, Source S>
struct Format {
    static constexpr LineEncoding kEncoding = E;
    static constexpr Source kSource = S;
    static constexpr bool kTwoStreams = S == Source::Colour16 || S == Source::Colour32;
    static constexpr bool kFourKinds = hasFourKinds(E);
    static constexpr bool kLevelBytes = hasLevelBytes(E);
    // Bytes of colour data per pixel in the stream that holds it.
    static constexpr uint32_t kPixelBytes = S == Source::Colour16 ? 2 : S == Source::Colour32 ? 4 : 1;
    // Strides between consecutive pixels' data.
    static constexpr uint32_t kCopyStride = kPixelBytes;
    static constexpr uint32_t kBlendAlphaStride = kTwoStreams ? 1 : 2;
    static constexpr uint32_t kBlendSourceStride = kTwoStreams ? kPixelBytes : 2;
};

}  // namespace sprbank
