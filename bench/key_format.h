// The bank description's format fields for a format key, from the key's
// named parts.
#pragma once

#include "bank/format_key.h"

#include <sprbank/bank_writer.h>

#include <cstdint>

namespace sprbench {

// Sets encoding, pixel format and palette kind of d to those of `key`, a key
// that names colours (FormatKey::source).
inline void setFormat(sprbank::BankDesc &d, uint32_t key) {
    using namespace sprbank;
    const FormatKey k = FormatKey::ofValue(key);
    const Source s = k.source().value_or(Source::Palette4);
    d.encoding = k.lines();
    d.format = s == Source::Colour16 ? PixelFormat::Color16 : s == Source::Colour32 ? PixelFormat::Color32 : PixelFormat::Index8;
    d.palette = s == Source::Palette2 ? PaletteKind::TwoByte : s == Source::Palette4 ? PaletteKind::FourByte : PaletteKind::None;
}

}  // namespace sprbench
