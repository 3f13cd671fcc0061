// Plain drawing's rows: the run kernels for the bank's colours and lines on
// each target depth.
#pragma once

#include "core/kernels.h"
#include "core/load.h"
#include "core/state.h"
#include "draw/colour_source.h"
#include "draw/run_writer.h"

#include <cstdint>

namespace sprbank {

// The 16-bit layout of the current mode, for the rows that depend on it.
inline Layout16 layout16() { return gState.mode == 0 ? k565 : k555; }

// Shade runs as plain drawing writes them: Att(l, D) on 16-bit targets and
// per byte (D * (31 - l)) >> 5 on 4-byte ones; Half(D) in halving lines.
template <class T>
void setPlainShade(RunRows<T> &rows, LineEncoding lines, const Kernels &k = *gState.kernels) {
    if constexpr (kOn16<T>) rows.shade = hasLevelBytes(lines) ? k.shade16[layout16()] : k.half16;
    else rows.shade = hasLevelBytes(lines) ? k.shade32 : k.half32;
    rows.shadeLevels = kLevelArguments;
    rows.halvingArgument = gState.MaskHalf;
}

// 16-bit targets: copy P; blend P + Att(a, D), whose alpha 31 draws P. 4-byte
// targets: copy P; blend per byte lane, and the mix row beside it, whose
// alpha 32 draws P. Shade runs as above.
template <class T>
RunRows<T> plainRows(Source source, LineEncoding lines, const uint8_t *palette, const Kernels &k = *gState.kernels) {
    RunRows<T> rows;
    const ColourLayout layout = layoutOf(source);
    if constexpr (kOn16<T>) {
        rows.copy = k.copy16[layout];
        rows.copyReversed = k.copy16Reversed[layout];
        rows.blend = k.blend16[layout16()][layout];
        rows.blendReversed = k.blend16Reversed[layout16()][layout];
        rows.mix = rows.blend;
        rows.copiesStored = layout == kDirect;
    } else {
        rows.copy = k.copy32[layout];
        rows.copyReversed = k.copy32Reversed[layout];
        rows.blend = k.blend32[layout];
        rows.blendReversed = k.blend32Reversed[layout];
        if (layout == kDirect) rows.mix = k.mix32[layout];
    }
    setPlainShade(rows, lines, k);
    rows.context = palette;
    return rows;
}

// Sprites of at least this many pixels (drawn or not) are drawn from 4-byte
// palettes narrowed to 2-byte entries, on tables that ask for it: narrowing
// costs a copy row of 256 pixels, which the faster lookups win back over
// about a thousand, fewer where some are transparent.
inline constexpr uint32_t kNarrowingPixels = 2048;

// The source and palette a 16-bit drawing of the sprite at `record` reads
// its colours from: on tables that look up 2-byte entries much faster,
// those of a large sprite from a 4-byte palette are the entries' first two
// bytes (all that 16-bit rows read of them), copied into `narrowed`.
inline Source narrowPalette(Source source, const uint8_t *record, const uint8_t *&palette, uint16_t (&narrowed)[256],
                            const Kernels &k = *gState.kernels) {
    if (source != Source::Palette4 || !k.narrowsPalettes16 ||
        uint32_t{load16(record, 0)} * load16(record, 2) < kNarrowingPixels)
        return source;
    k.copy16.index4(narrowed, nullptr, kEveryIndex.data(), palette, 256);
    palette = reinterpret_cast<const uint8_t *>(narrowed);
    return Source::Palette2;
}

}  // namespace sprbank
