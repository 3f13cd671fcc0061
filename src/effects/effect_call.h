// One effect call: the family's lookup, then by the display mode the worker
// for the bank's format from the family's 16-bit or 4-byte table, each worker
// the plain walker with the effect writer over one format.
#pragma once

#include "bank/bank_view.h"
#include "bank/worker_table.h"
#include "core/state.h"
#include "draw/colour_source.h"
#include "draw/walker.h"
#include "effects/effect_writer.h"

#include <sprbank.h>

#include <cstdint>

namespace sprbank {

template <class M>
using EffectWorker = int32_t (*)(const M &mix, const FoundSprite &sprite, const SprSurface &s);

template <class M>
int32_t noEffectWorker(const M &, const FoundSprite &, const SprSurface &) {
    return SPR_RESULT_NOT_SERVED;
}

template <class M, class F>
int32_t effectWorker(const M &mix, const FoundSprite &sprite, const SprSurface &s) {
    EffectWriter<M, F> writer{mix};
    drawSprite<F>(writer, sprite.record, s, sprite.x, sprite.y);
    return SPR_RESULT_DONE;
}

template <class M>
struct MakeEffect {
    static constexpr EffectWorker<M> none = &noEffectWorker<M>;
    template <class F>
    static constexpr EffectWorker<M> worker() { return &effectWorker<M, F>; }
};

template <class Family, class T, class M>
inline constexpr auto kEffectWorkers = makeWorkerTable<MakeEffect<M>, &Family::template accepts<T>>();

// Draws with the worker for the bank's format; SPR_RESULT_NOT_SERVED when the
// family serves no such bank on this depth.
template <class Family, class T, class M>
int32_t drawServed(const BankView &bank, const M &mix, const FoundSprite &sprite, const SprSurface &s) {
    const uint32_t key = kKeysByFlags<&Family::template keyOf<T>>[bank.flags() & kKeyFlags];
    return kEffectWorkers<Family, T, M>[key](mix, sprite, s);
}

// makeMix(bank, Target16{}) or makeMix(bank, Target32{}) by the mode makes
// the mix. Returns the lookup's early result, SPR_RESULT_NOT_SERVED for a bank
// the family does not serve, else SPR_RESULT_DONE.
template <class Family, class MakeMix>
int32_t effectCall(const void *bank, const SprSurface &s, int32_t x, int32_t y, uint32_t number, MakeMix makeMix) {
    const BankView view(bank);
    FoundSprite sprite;
    int32_t result;
    if (!findSprite(view, number, x, y, Family::kLookup, sprite, result)) return result;
    return isWideMode(gState.mode) ? drawServed<Family, Target32>(view, makeMix(view, Target32{}), sprite, s)
                                   : drawServed<Family, Target16>(view, makeMix(view, Target16{}), sprite, s);
}

}  // namespace sprbank
