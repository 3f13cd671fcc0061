// AFF_SPRTRS50 and AFF_SPRTRS: palette-indexed sprites mixed with the
// destination at half or at a chosen opacity.
#include "core/effect_pixel.h"
#include "core/kernels.h"
#include "effects/effect_call.h"
#include "effects/mixes.h"
#include "effects/served.h"

namespace sprbank {
namespace {

// Half transparency: copy Half(P) + Half(D); blend as plain drawing at half
// the pixel's alpha; shade runs as in plain drawing. Every run goes to one
// run kernel call.
template <class T>
struct HalfMix : PlainShade<T> {
    using Pixel = typename T::Pixel;
    const uint8_t *palette;
    const Kernels &kernels = *gState.kernels;
    Layout16 layout = gState.mode == 0 ? k565 : k555;
    explicit HalfMix(const uint8_t *pal) : palette(pal) {}

    template <class F>
    void copyRun(Pixel *d, const RunView<F> &run, uint32_t n) const {
        if constexpr (kOn16<T>) kernels.halfCopy16[layoutOf(F::kSource)](d, nullptr, run.source, palette, this->maskHalf, n);
        else kernels.halfCopy32[layoutOf(F::kSource)](d, nullptr, run.source, palette, this->maskHalf, n);
    }
    template <class F>
    void blendRun(Pixel *d, const RunView<F> &run, uint32_t n) const {
        if constexpr (kOn16<T>)
            kernels.halfBlend16[layout][layoutOf(F::kSource)](d, run.alpha, run.source, palette, this->maskHalf, n);
        else kernels.halfBlend32[layoutOf(F::kSource)](d, run.alpha, run.source, palette, n);
    }
    template <class F>
    void shadeRun(Pixel *d, const RunView<F> &run, uint32_t n) const {
        if constexpr (kOn16<T>) {
            if constexpr (F::kLevelBytes) kernels.shade16[layout](d, run.level, n);
            else kernels.half16(d, this->maskHalf, n);
        } else {
            if constexpr (F::kLevelBytes) kernels.shade32(d, run.level, n);
            else kernels.half32(d, this->maskHalf, n);
        }
    }
};

// Graded transparency at level L: copy pixels mix P and D by L, blend pixels
// by Adj(L, a), shade runs darken by Adj(L, l) (halving lines by Adj(L, 15)).
// Adj comes in the form darken takes on each depth. Everything that depends
// on L alone is derived once per call.
template <class T>
struct GradedMix : Darkening<T> {
    using Pixel = typename T::Pixel;
    static constexpr bool kShades = true;
    const uint8_t *palette;
    uint32_t level, paletteRow, halvingRow;
    GradedMix(const uint8_t *pal, uint32_t l)
        : palette(pal), level(l), paletteRow((l ^ 31) << 8), halvingRow(adj(l, 15)) {}

    template <Source S>
    Pixel copy(Pixel d, const uint8_t *src) const { return mix(d, T::template colour<S>(src, palette), rowOf<T>(level)); }
    template <Source S>
    Pixel blend(Pixel d, const uint8_t *src, uint32_t a) const {
        return mix(d, T::template colour<S>(src, palette), adj(level, a));
    }
    template <bool kLevels>
    uint32_t shadeRow(uint32_t l) const { return kLevels ? adj(level, l) : halvingRow; }
    template <bool kLevels>
    Pixel shade(Pixel d, uint32_t row) const { return this->darken(d, row); }

private:
    // P scaled by L and D by f: Att(31 - L, P) + Att(f, D), or per byte (D (32 - f) + P f) >> 5.
    Pixel mix(Pixel d, Pixel p, uint32_t f) const {
        if constexpr (kOn16<T>) return attMix16(paletteRow, p, f, d);
        else return blend32(d, p, f);
    }
};

}  // namespace
}  // namespace sprbank

using namespace sprbank;

extern "C" SPRBANK_API int32_t SPRBANK_CALL AFF_SPRTRS50(const void *bank, const SprSurface *s, int32_t x, int32_t y,
                                                         uint32_t number) noexcept {
    return effectCall<IndexedFourKinds>(bank, *s, x, y, number, [](const BankView &view, auto target) {
        return HalfMix<decltype(target)>(view.palette());
    });
}

extern "C" SPRBANK_API int32_t SPRBANK_CALL AFF_SPRTRS(const void *bank, const SprSurface *s, int32_t x, int32_t y,
                                                       uint32_t number, uint32_t level) noexcept {
    const uint32_t l = levelArgument(level);
    return effectCall<IndexedFourKinds>(bank, *s, x, y, number, [l](const BankView &view, auto target) {
        return GradedMix<decltype(target)>(view.palette(), l);
    });
}
