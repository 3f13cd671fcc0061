// AFF_SPRECL and AFF_SPROMB, and the rows of lightening and shadow: the
// destination under the sprite lightened or shadowed by three amounts, the
// sprite's shape used as a mask.
#include "core/effect_tables.h"
#include "effects/effect_call.h"
#include "effects/served.h"

namespace sprbank {
namespace {

// Copy pixels move the channels by the call's amounts, blend pixels by the
// amounts scaled by their alpha; shade runs are left alone. 16-bit targets
// read Eff through the lightening or the shadow table, which the call hands
// over; 4-byte targets raise or lower blue, green and red by eight times the
// amounts with byte saturation, keeping the fourth byte. Every run goes to the
// light rows the state chose.
template <class Pixel>
const auto &lightRowsOf(const EffectState &st) {
    if constexpr (sizeof(Pixel) == 2) return *st.light16;
    else return *st.light32;
}
template <class Pixel, auto kRow>
void lightRow(Pixel *d, const uint8_t *alpha, const uint8_t *, const uint8_t *context, uint32_t n) {
    const EffectState &st = stateOf<EffectState>(context);
    (lightRowsOf<Pixel>(st).*kRow)(d, alpha, st.table, st.amounts, n);
}

template <class T>
RunRows<T> lightRowsOf(BankFormat format, const EffectState &st) {
    using Pixel = typename T::Pixel;
    using Rows = LightRows<void (*)(Pixel *, const uint8_t *, const uint32_t *, uint32_t, uint32_t)>;
    RunRows<T> rows;
    // The copy rows read no colours: forwards and backwards are one.
    rows.copy = rows.copyReversed = &lightRow<Pixel, &Rows::copy>;
    if (layoutOf(format.source) == kDirect) {
        rows.blend = &lightRow<Pixel, &Rows::blendDirect>;
        rows.blendReversed = &lightRow<Pixel, &Rows::blendDirectReversed>;
    } else {
        rows.blend = &lightRow<Pixel, &Rows::blendPairs>;
        rows.blendReversed = &lightRow<Pixel, &Rows::blendPairsReversed>;
    }
    rows.readsColours = false;
    rows.shade = nullptr;
    readState(rows, st);
    return rows;
}

// In the 16-bit modes the table is made ready first: its allocation failing
// answers SPR_RESULT_NO_TABLE before anything else is looked at.
template <EffectKind kKind>
int32_t lightOrShadow(const void *bank, const SprSurface &s, int32_t x, int32_t y, uint32_t number, uint32_t red,
                      uint32_t green, uint32_t blue) {
    const uint32_t *table = nullptr;
    if (!isWideMode(gState.mode)) {
        table = effectTable(kKind);
        if (table == nullptr) return SPR_RESULT_NO_TABLE;
    }
    return effectCall<AlphaLines>(bank, s, x, y, number,
                                  kKind == EffectKind::Lighten ? Effect::Lighten : Effect::Shadow,
                                  {0, red, green, blue}, table);
}

}  // namespace

RunRows<Target16> lightRows(Target16, BankFormat format, const EffectState &state) {
    return lightRowsOf<Target16>(format, state);
}
RunRows<Target32> lightRows(Target32, BankFormat format, const EffectState &state) {
    return lightRowsOf<Target32>(format, state);
}

}  // namespace sprbank

using namespace sprbank;

extern "C" SPRBANK_API int32_t SPRBANK_CALL AFF_SPRECL(const void *bank, const SprSurface *s, int32_t x, int32_t y,
                                                       uint32_t number, uint32_t red, uint32_t green,
                                                       uint32_t blue) noexcept {
    return lightOrShadow<EffectKind::Lighten>(bank, *s, x, y, number, red, green, blue);
}

extern "C" SPRBANK_API int32_t SPRBANK_CALL AFF_SPROMB(const void *bank, const SprSurface *s, int32_t x, int32_t y,
                                                       uint32_t number, uint32_t red, uint32_t green,
                                                       uint32_t blue) noexcept {
    return lightOrShadow<EffectKind::Shadow>(bank, *s, x, y, number, red, green, blue);
}
