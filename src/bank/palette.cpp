// Palette operations, in place in the host's bank: conversion to the display's
// 16-bit layout, re-tinting, darkening, saving and restoring.
#include "core/channels.h"
#include "core/load.h"
#include "core/pixel.h"

#include <sprbank.h>

#include <algorithm>
#include <cstring>

namespace sprbank {
namespace {

constexpr uint32_t kEntries = 256;

// What a bank's flags say about its palette area.
struct PaletteFlags {
    explicit PaletteFlags(const void *bank) : flags(load32(static_cast<const uint8_t *>(bank))) {}

    bool has(uint32_t flag) const { return (flags & flag) != 0; }
    bool present() const { return has(SPR_FLAG_PALETTE16 | SPR_FLAG_PALETTE32); }
    // A 4-byte palette whose entries hold a working and a reference colour.
    bool converted() const { return has(SPR_FLAG_PALETTE32) && has(SPR_FLAG_PAL_CONVERTED); }

    uint32_t flags;
};

// The palette area starts right after the flags word.
uint8_t *entriesOf(void *bank) { return static_cast<uint8_t *>(bank) + 4; }
const uint8_t *entriesOf(const void *bank) { return static_cast<const uint8_t *>(bank) + 4; }

// Colours read by an operation: entry i is the 16-bit value at start + stride * i.
struct Colours {
    const uint8_t *start;
    uint32_t stride;

    uint16_t operator[](uint32_t i) const { return load16(start, static_cast<size_t>(stride) * i); }
};

// The reference colours of a converted palette: the high half of each entry.
Colours referenceColours(const uint8_t *entries) { return {entries + 2, 4}; }

// The caller's palette, else the bank's own: the reference colours of a
// converted palette (so that repeated calls do not accumulate), the working
// colours otherwise.
Colours sourceColours(const PaletteFlags &pal, const uint8_t *entries, const void *source, uint32_t step) {
    if (source) return {static_cast<const uint8_t *>(source), step};
    if (pal.converted() && step == 4) return referenceColours(entries);
    return {entries, step};
}

}  // namespace
}  // namespace sprbank

using namespace sprbank;

extern "C" SPRBANK_API void SPRBANK_CALL SPR_CONVPAL16(void *bank) noexcept {
    const PaletteFlags pal(bank);
    // Only an unconverted 4-byte palette holds blue, green, red bytes.
    if (!pal.has(SPR_FLAG_PALETTE32) || pal.has(SPR_FLAG_PAL_CONVERTED)) return;
    uint8_t *entries = entriesOf(bank);
    for (uint32_t i = 0; i < kEntries; ++i) {
        const uint8_t *e = entries + 4 * i;
        const uint32_t c = packBgr(gState, e[0], e[1], e[2]);
        store32(entries, 4 * i, c | (c << 16));
    }
    store32(static_cast<uint8_t *>(bank), 0, pal.flags | SPR_FLAG_PAL_CONVERTED);
}

extern "C" SPRBANK_API void SPRBANK_CALL SPR_CONVPAL32(void *bank) noexcept {
    if (!PaletteFlags(bank).has(SPR_FLAG_PALETTE16)) return;
    uint8_t *entries = entriesOf(bank);
    for (uint32_t i = 0; i < kEntries; ++i) store16(entries, 2 * i, from555(gState, load16(entries, 2 * i)));
}

extern "C" SPRBANK_API void SPRBANK_CALL SPR_REPAL(void *bank, const void *source, uint32_t tintCount, uint32_t red,
                                                   uint32_t green, uint32_t blue) noexcept {
    const PaletteFlags pal(bank);
    if (!pal.present()) return;
    uint8_t *entries = entriesOf(bank);
    const uint32_t step = pal.has(SPR_FLAG_PALETTE16) ? 2 : 4;
    const Colours from = sourceColours(pal, entries, source, step);
    const Tint tint(gState, red & 0xFF, green & 0xFF, blue & 0xFF);
    for (uint32_t i = kEntries - std::min(tintCount, kEntries); i < kEntries; ++i)
        store16(entries, step * i, tint.apply(from[i]));
}

extern "C" SPRBANK_API void SPRBANK_CALL SPR_OMBREPAL(void *bank, uint32_t level, const void *source) noexcept {
    const PaletteFlags pal(bank);
    if (!pal.present()) return;
    uint8_t *entries = entriesOf(bank);
    const uint32_t step = pal.has(SPR_FLAG_PALETTE32) ? 4 : 2;
    const Colours from = sourceColours(pal, entries, source, step);
    const uint32_t row = clampLevel(level & 0xFF) << 8;
    for (uint32_t i = 0; i < kEntries; ++i) store16(entries, step * i, att(row, from[i]));
}

extern "C" SPRBANK_API void SPRBANK_CALL SPR_SAVPAL(const void *bank, void *save) noexcept {
    const PaletteFlags pal(bank);
    if (!save) return;
    const uint8_t *entries = entriesOf(bank);
    auto *out = static_cast<uint8_t *>(save);
    if (pal.has(SPR_FLAG_PALETTE16)) {
        std::memmove(out, entries, 2 * kEntries);
    } else if (pal.converted()) {
        const Colours reference = referenceColours(entries);
        for (uint32_t i = 0; i < kEntries; ++i) store32(out, 4 * i, reference[i]);
    } else if (pal.has(SPR_FLAG_PALETTE32)) {
        std::memmove(out, entries, 4 * kEntries);
    }
}

extern "C" SPRBANK_API void SPRBANK_CALL SPR_RESTOPAL(void *bank, const void *save) noexcept {
    const PaletteFlags pal(bank);
    uint8_t *entries = entriesOf(bank);
    // A null buffer means the palette itself; copied whole onto itself it stays as it is.
    if (pal.has(SPR_FLAG_PALETTE16)) {
        if (save) std::memmove(entries, save, 2 * kEntries);
    } else if (pal.converted()) {
        const Colours from = save ? Colours{static_cast<const uint8_t *>(save), 4} : referenceColours(entries);
        for (uint32_t i = 0; i < kEntries; ++i) store16(entries, 4 * i, from[i]);
    } else if (pal.has(SPR_FLAG_PALETTE32)) {
        if (save) std::memmove(entries, save, 4 * kEntries);
    }
}
