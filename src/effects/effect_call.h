// One fixed effect call: the family's lookup, then by the display mode the
// family's reading of the bank on that depth, and the walker of plain drawing
// with the effect's rows.
#pragma once

#include "bank/bank_view.h"
#include "core/state.h"
#include "draw/colour_source.h"
#include "draw/draw.h"
#include "effects/effect_rows.h"
#include "effects/served.h"

#include <sprbank.h>

#include <cstdint>

namespace sprbank {

// Draws with the family's reading of the bank; SPR_RESULT_NOT_SERVED when the
// family serves no such bank on this depth.
template <class Family, class T>
int32_t drawServed(const BankView &bank, Effect effect, const EffectArguments &args, const uint32_t *table,
                   const FoundSprite &sprite, const SprSurface &s) {
    const std::optional<BankFormat> format = servedFormat<Family, T>(bank.flags());
    if (!format) return SPR_RESULT_NOT_SERVED;
    const uint8_t *palette = bank.palette();
    uint16_t narrowed[256];
    const BankFormat rowsFormat = ownSizeRowsFormat<T>(effect, *format, sprite.record, palette, narrowed);
    const EffectState state = effectState<T>(effect, args, palette, table);
    drawAtOwnSize(effectRows<T>(effect, rowsFormat, state), *format, sprite.record, s, sprite.x, sprite.y, 0);
    return SPR_RESULT_DONE;
}

// Returns the lookup's early result, SPR_RESULT_NOT_SERVED for a bank the
// family does not serve, else SPR_RESULT_DONE. `table` is the lightening or
// shadow table in the 16-bit modes.
template <class Family>
int32_t effectCall(const void *bank, const SprSurface &s, int32_t x, int32_t y, uint32_t number, Effect effect,
                   const EffectArguments &args, const uint32_t *table) {
    const BankView view(bank);
    FoundSprite sprite;
    int32_t result;
    if (!findSprite(view, number, x, y, Family::kLookup, sprite, result)) return result;
    return isWideMode(gState.mode) ? drawServed<Family, Target32>(view, effect, args, table, sprite, s)
                                   : drawServed<Family, Target16>(view, effect, args, table, sprite, s);
}

}  // namespace sprbank
