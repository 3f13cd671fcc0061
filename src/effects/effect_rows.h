// The effects as rows for the walkers: each family's arguments resolved once
// per drawing call into an EffectState, and for each target depth, colour
// source and line encoding the rows that draw with it. The fixed families
// and the call with options both draw through these.
#pragma once

#include "core/kernels.h"
#include "draw/draw.h"
#include "draw/plain_rows.h"
#include "draw/run_writer.h"

#include <cstdint>

namespace sprbank {

// In the order of the SPR_EFFECT_ numbers.
enum class Effect : uint8_t { Plain, Half, Graded, Alpha, Lighten, Shadow };
inline constexpr uint32_t kEffects = 6;

// An effect's arguments as the calls take them (32-bit slots).
struct EffectArguments {
    uint32_t level = 0, red = 0, green = 0, blue = 0;
};

// What the effect rows read, resolved once per drawing call.
struct EffectState {
    const uint8_t *palette = nullptr;
    const Kernels *kernels = nullptr;
    // Half transparency: the palette and the halving mask as the table's
    // half rows read them, which then draw every run directly.
    HalfArguments half;
    Layout16 layout = k565;
    // Graded transparency at level L (0..31): L as Adj gives levels on the
    // depth (a table row on 16-bit targets), (31 - L) << 8 for the sprite's
    // colour on 16-bit targets, and the shade levels Adj(L, l) of each level l
    // and Adj(L, 15) of halving lines, as the shade rows take them.
    uint32_t level = 0, levelRow = 0, paletteRow = 0;
    uint32_t shadeLevels[32] = {};
    uint32_t halvingLevel = 0;
    // Graded transparency on 16-bit targets from a palette, when set: the
    // palette's colours already scaled by L, 256 entries of 2 bytes, which
    // the copy and blend rows of the forward direction read instead.
    const uint8_t *scaledPalette = nullptr;
    // Lightening and shadow: the amounts 0..31 packed as the light rows take
    // them, on 16-bit targets the lightening or shadow table, and the rows
    // for the depth: the SIMD rows where they compute the table's Eff, else
    // the scalar rows that read it.
    uint32_t amounts = 0;
    const uint32_t *table = nullptr;
    const LightRows<LightRow16> *light16 = nullptr;
    const LightRows<LightRow32> *light32 = nullptr;
};

// Points the rows at the state they read.
template <class T>
void readState(RunRows<T> &rows, const EffectState &state) {
    rows.context = contextOf(state);
}

// The state of `effect` for a call on depth T with the bank's palette area;
// `table` is the lightening or shadow table (16-bit targets only).
template <class T>
EffectState effectState(Effect effect, const EffectArguments &args, const uint8_t *palette, const uint32_t *table);

// The rows of each family for banks of `format` on depth T, reading `state`
// (which must outlive the drawing).
RunRows<Target16> halfRows(Target16, BankFormat format, const EffectState &state);
RunRows<Target32> halfRows(Target32, BankFormat format, const EffectState &state);
RunRows<Target16> gradedRows(Target16, BankFormat format, const EffectState &state);
// Graded transparency on 16-bit targets from a palette: stores Att(31 - L, P)
// of each of the 256 entries in `scaled` once and points `state` at it, so
// that each pixel then costs one attenuation. For drawings whose pixels
// outnumber the entries; nothing for other effects, depths and banks, nor in
// compact builds.
void scalePalette(Target16, BankFormat format, EffectState &state, uint16_t (&scaled)[256]);
inline void scalePalette(Target32, BankFormat, EffectState &, uint16_t (&)[256]) {}
RunRows<Target32> gradedRows(Target32, BankFormat format, const EffectState &state);
RunRows<Target16> alphaRows(Target16, BankFormat format, const EffectState &state);
RunRows<Target32> alphaRows(Target32, BankFormat format, const EffectState &state);
// Lightening and shadow alike: the state holds the rows of the one it is for.
RunRows<Target16> lightRows(Target16, BankFormat format, const EffectState &state);
RunRows<Target32> lightRows(Target32, BankFormat format, const EffectState &state);

// The rows of any effect, plain drawing included.
template <class T>
RunRows<T> effectRows(Effect effect, BankFormat format, const EffectState &state);

// The format whose rows draw the sprite at `record` with `effect` at its own
// size, and in `palette` the palette they read: on 16-bit targets, effects
// that read the sprite's colours read those of a 4-byte palette as
// narrowPalette gives them, from `narrowed`.
template <class T>
BankFormat ownSizeRowsFormat(Effect effect, BankFormat format, const uint8_t *record, const uint8_t *&palette,
                             uint16_t (&narrowed)[256]) {
    if constexpr (kOn16<T>) {
        if (effect == Effect::Plain || effect == Effect::Half || effect == Effect::Graded)
            format.source = narrowPalette(format.source, record, palette, narrowed);
    }
    return format;
}

}  // namespace sprbank
