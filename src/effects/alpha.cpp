// AFF_SPRALPHA: the sprite's alpha applied to the destination without its
// colours.
#include "effects/effect_call.h"
#include "effects/mixes.h"
#include "effects/served.h"

namespace sprbank {
namespace {

// Copy pixels turn the destination black, blend pixels darken it like a
// shade run of level a, shade runs darken as in plain drawing. The sprite's
// colour data is stepped over, never read.
template <class T>
struct AlphaMix : PlainShade<T> {
    using Pixel = typename T::Pixel;

    template <Source>
    Pixel copy(Pixel, const uint8_t *) const { return 0; }
    template <Source>
    Pixel blend(Pixel d, const uint8_t *, uint32_t a) const { return this->darken(d, rowOf<T>(a)); }
};

}  // namespace
}  // namespace sprbank

using namespace sprbank;

extern "C" SPRBANK_API int32_t SPRBANK_CALL AFF_SPRALPHA(const void *bank, const SprSurface *s, int32_t x, int32_t y,
                                                         uint32_t number) noexcept {
    return effectCall<AlphaLines>(bank, *s, x, y, number,
                                          [](const BankView &, auto target) { return AlphaMix<decltype(target)>{}; });
}
