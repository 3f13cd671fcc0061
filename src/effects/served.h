// The banks each effect family serves: its lookup, the rule that fills its
// worker tables (by format key, as plain drawing and zoom fill theirs) and the
// key the family reads from a bank's flags.
#pragma once

#include "bank/bank_view.h"
#include "bank/format_key.h"
#include "draw/colour_source.h"
#include "draw/draw.h"

#include <sprbank.h>

#include <optional>

namespace sprbank {

// Half and graded transparency: palette-indexed banks of four-run-kind lines
// (flags 0x0030 or flag 0x0200), 2-byte palettes on 16-bit targets only.
struct IndexedFourKinds {
    static constexpr const LookupRules &kLookup = kDrawLookup;

    template <class T>
    static constexpr bool accepts(FormatKey key, Source source) {
        return key.namesEncoding() && hasFourKinds(key.lines()) &&
               (source == Source::Palette4 || (kOn16<T> && source == Source::Palette2));
    }

    // The flags & 0x3FF must match exactly, which the key alone cannot tell:
    // it leaves out flag 0x0040, flags 0x0030 beside 0x0200 and the lower
    // palette bits beside a higher one. So the flags must be just those the
    // key names.
    template <class T>
    static constexpr std::optional<FormatKey> keyOf(uint32_t flags) {
        const FormatKey key = FormatKey::ofFlags(flags);
        if ((flags & kKeyFlags) != key.flags()) return std::nullopt;
        return key;
    }
};

// Alpha, lightening and shadow: lines that carry alpha (flag 0x0010, which
// the lookup tests), of 8-bit indices (flag 0x0040, tested first) or else of
// the colours the depth draws (0x0080 on 16-bit targets, 0x0100 on 4-byte
// ones); flag 0x0200 picks halving lines.
struct AlphaLines {
    static constexpr const LookupRules &kLookup = kMaskLookup;

    template <class T>
    static constexpr Source kColours = kOn16<T> ? Source::Colour16 : Source::Colour32;
    template <class T>
    static constexpr uint32_t kColourFlag = kOn16<T> ? SPR_FLAG_COLOR16 : SPR_FLAG_COLOR32;

    template <class T>
    static constexpr bool accepts(FormatKey key, Source source) {
        return hasFourKinds(key.lines()) && (source == Source::Palette4 || source == kColours<T>);
    }

    // The index data is stepped over, never looked up: any palette kind reads
    // as 4-byte entries.
    template <class T>
    static constexpr std::optional<FormatKey> keyOf(uint32_t flags) {
        return keyByPixelTests<PixelTest{SPR_FLAG_INDEXED, Source::Palette4}, PixelTest{kColourFlag<T>, kColours<T>}>(
            flags);
    }
};

// How the family reads a bank of these flags on depth T: its lines and
// colours, or none when it does not serve the bank there.
template <class Family, class T>
constexpr std::optional<BankFormat> servedFormat(uint32_t flags) {
    const std::optional<FormatKey> key = Family::template keyOf<T>(flags);
    if (!key) return std::nullopt;
    const std::optional<Source> source = key->source();
    if (!source || !Family::template accepts<T>(*key, *source)) return std::nullopt;
    return BankFormat{key->lines(), *source};
}

}  // namespace sprbank
