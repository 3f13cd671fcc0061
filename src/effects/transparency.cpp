// AFF_SPRTRS50 and AFF_SPRTRS: palette-indexed sprites mixed with the
// destination at half or at a chosen opacity.
#include "core/effect_pixel.h"
#include "effects/effect_writer.h"

namespace sprbank {
namespace {

// Half transparency: copy Half(P) + Half(D); blend as plain drawing at half
// the pixel's alpha; shade runs as in plain drawing.
template <class T>
struct HalfMix;

template <>
struct HalfMix<Target16> : PlainShade<Target16> {
    const uint8_t *palette;
    explicit HalfMix(const uint8_t *pal) : palette(pal) {}

    template <Source S>
    Pixel copy(Pixel d, const uint8_t *src) const { return halfMix16(colour16<S>(src, palette), d, maskHalf); }
    template <Source S>
    Pixel blend(Pixel d, const uint8_t *src, uint32_t a) const {
        return halfAttMix16(colour16<S>(src, palette), maskHalf, (a >> 1) << 8, d);
    }
};

template <>
struct HalfMix<Target32> : PlainShade<Target32> {
    const uint8_t *palette;
    explicit HalfMix(const uint8_t *pal) : palette(pal) {}

    template <Source S>
    Pixel copy(Pixel d, const uint8_t *src) const { return halfMix32(colour32<S>(src, palette), d, maskHalf); }
    template <Source S>
    Pixel blend(Pixel d, const uint8_t *src, uint32_t a) const { return blend32(d, colour32<S>(src, palette), a >> 1); }
};

// Graded transparency at level L: copy pixels mix P and D by L, blend pixels
// by Adj(L, a), shade runs darken by Adj(L, l) (halving lines by Adj(L, 15)).
// Everything that depends on L alone is derived once per call.
template <class T>
struct GradedMix;

template <>
struct GradedMix<Target16> {
    using Pixel = uint16_t;
    static constexpr bool kShades = true;
    const uint8_t *palette;
    uint32_t level, rowP, rowD, halvingRow;
    GradedMix(const uint8_t *pal, uint32_t l)
        : palette(pal), level(l), rowP((l ^ 31) << 8), rowD(l << 8), halvingRow(adj(l, 15)) {}

    template <Source S>
    Pixel copy(Pixel d, const uint8_t *src) const { return attMix16(rowP, colour16<S>(src, palette), rowD, d); }
    template <Source S>
    Pixel blend(Pixel d, const uint8_t *src, uint32_t a) const {
        return attMix16(rowP, colour16<S>(src, palette), adj(level, a), d);
    }
    template <bool kLevels>
    uint32_t shadeRow(uint32_t l) const { return kLevels ? adj(level, l) : halvingRow; }
    template <bool kLevels>
    Pixel shade(Pixel d, uint32_t row) const { return att(row, d); }
};

template <>
struct GradedMix<Target32> {
    using Pixel = uint32_t;
    static constexpr bool kShades = true;
    const uint8_t *palette;
    uint32_t level, halvingLevel;
    GradedMix(const uint8_t *pal, uint32_t l) : palette(pal), level(l), halvingLevel(adj(l, 15)) {}

    template <Source S>
    Pixel copy(Pixel d, const uint8_t *src) const { return blend32(d, colour32<S>(src, palette), level); }
    template <Source S>
    Pixel blend(Pixel d, const uint8_t *src, uint32_t a) const {
        return blend32(d, colour32<S>(src, palette), adj(level, a));
    }
    template <bool kLevels>
    uint32_t shadeRow(uint32_t l) const { return kLevels ? adj(level, l) : halvingLevel; }
    template <bool kLevels>
    Pixel shade(Pixel d, uint32_t row) const { return shade32(d, row); }
};

}  // namespace
}  // namespace sprbank

using namespace sprbank;

extern "C" SPRBANK_API int32_t SPRBANK_CALL AFF_SPRTRS50(const void *bank, const SprSurface *s, int32_t x, int32_t y,
                                                         uint32_t number) noexcept {
    return effectCall<Serves::IndexedFourKinds>(bank, *s, x, y, number, [](const BankView &view, auto target) {
        return HalfMix<decltype(target)>(view.palette());
    });
}

extern "C" SPRBANK_API int32_t SPRBANK_CALL AFF_SPRTRS(const void *bank, const SprSurface *s, int32_t x, int32_t y,
                                                       uint32_t number, uint32_t level) noexcept {
    const uint32_t l = levelArgument(level);
    return effectCall<Serves::IndexedFourKinds>(bank, *s, x, y, number, [l](const BankView &view, auto target) {
        return GradedMix<decltype(target)>(view.palette(), l);
    });
}
