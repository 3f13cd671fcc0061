// The road every effect call shares: the family's lookup, the choice of a
// worker by the banks the family serves, and one writer whose run loops take
// their pixel arithmetic from a family's mix.
#pragma once

#include "bank/bank_view.h"
#include "core/pixel.h"
#include "draw/colour_source.h"
#include "draw/line_cursor.h"
#include "draw/walker.h"

#include <sprbank.h>

#include <cstdint>
#include <type_traits>

namespace sprbank {

// A mix is what one family does to a pixel on one depth:
//   using Pixel;
//   template <Source S> Pixel copy(Pixel d, const uint8_t *src) const;
//   template <Source S> Pixel blend(Pixel d, const uint8_t *src, uint32_t alpha) const;  // alpha <= 31
//   static constexpr bool kShades;  // false: shade runs leave the destination alone
// and, when kShades:
//   template <bool kLevels> uint32_t shadeRow(uint32_t level) const;  // once per shade run
//   template <bool kLevels> Pixel shade(Pixel d, uint32_t row) const;
// kLevels is true for lines whose shade runs carry a level byte, false for
// halving lines. src points at the pixel's index or colour; mixes that never
// draw the sprite's colours leave it unread.
// A mix may instead draw whole copy or blend runs through a run kernel:
//   template <class F> void copyRun(Pixel *d, const RunView<F> &run, uint32_t n) const;
//   template <class F> void blendRun(Pixel *d, const RunView<F> &run, uint32_t n) const;
//   template <class F> void shadeRun(Pixel *d, const RunView<F> &run, uint32_t n) const;
template <class Mix, class F>
struct EffectWriter {
    using Pixel = typename Mix::Pixel;
    Mix mix;

    void copy(Pixel *d, const RunView<F> &run, uint32_t n) const {
        if constexpr (requires { mix.copyRun(d, run, n); }) {
            mix.copyRun(d, run, n);
        } else {
            const uint8_t *src = run.source;
            for (uint32_t k = 0; k < n; ++k, src += F::kCopyStride) d[k] = mix.template copy<F::kSource>(d[k], src);
        }
    }
    void blend(Pixel *d, const RunView<F> &run, uint32_t n) const {
        if constexpr (requires { mix.blendRun(d, run, n); }) {
            mix.blendRun(d, run, n);
        } else {
            const uint8_t *alpha = run.alpha;
            const uint8_t *src = run.source;
            for (uint32_t k = 0; k < n; ++k, alpha += F::kBlendAlphaStride, src += F::kBlendSourceStride)
                d[k] = mix.template blend<F::kSource>(d[k], src, clampLevel(*alpha));
        }
    }
    void shade(Pixel *d, const RunView<F> &run, uint32_t n) const {
        if constexpr (requires { mix.shadeRun(d, run, n); }) {
            mix.shadeRun(d, run, n);
        } else if constexpr (Mix::kShades) {
            const uint32_t row = mix.template shadeRow<F::kLevelBytes>(run.level);
            for (uint32_t k = 0; k < n; ++k) d[k] = mix.template shade<F::kLevelBytes>(d[k], row);
        }
    }
};

template <class T>
inline constexpr bool kOn16 = std::is_same_v<T, Target16>;

// A level in the form Adj gives it on each depth: a table row (level << 8) on
// 16-bit targets, the level itself on 4-byte ones.
template <class T>
uint32_t rowOf(uint32_t level) {
    return kOn16<T> ? level << 8 : level;
}

// Darkening as plain shade runs do it: by a level (in rowOf form), Att(l, D)
// on 16-bit targets and (D * (31 - l)) >> 5 per byte on 4-byte ones; or Half(D).
template <class T>
struct Darkening {
    using Pixel = typename T::Pixel;
    uint32_t maskHalf = gState.MaskHalf;

    static Pixel darken(Pixel d, uint32_t row) {
        if constexpr (kOn16<T>) return att(row, d);
        else return T::shade(d, row);
    }
    Pixel halve(Pixel d) const { return T::half(d, maskHalf); }
};

// Shade runs as plain drawing writes them.
template <class T>
struct PlainShade : Darkening<T> {
    using Pixel = typename T::Pixel;
    static constexpr bool kShades = true;

    template <bool kLevels>
    uint32_t shadeRow(uint32_t level) const { return rowOf<T>(level); }
    template <bool kLevels>
    Pixel shade(Pixel d, uint32_t row) const {
        if constexpr (kLevels) return this->darken(d, row);
        else return this->halve(d);
    }
};

template <class Mix, class F>
void drawEffect(const Mix &mix, const FoundSprite &sprite, const SprSurface &s) {
    EffectWriter<Mix, F> writer{mix};
    drawSprite<F>(writer, sprite.record, s, sprite.x, sprite.y);
}

// Which banks a family serves.
enum class Serves : uint8_t {
    // Half and graded transparency: palette-indexed banks of four-run-kind
    // lines, by exact match of flags & 0x3FF; 2-byte palettes on 16-bit targets only.
    IndexedFourKinds,
    // Alpha, lightening and shadow: alpha-carrying lines of 8-bit indices
    // (flag 0x0040, tested first), else of the colours the depth draws
    // (0x0080 on 16-bit targets, 0x0100 on 4-byte ones); flag 0x0200 picks halving lines.
    AlphaLines,
};

template <class Mix, Source S>
bool drawLines(bool halving, const Mix &mix, const FoundSprite &sprite, const SprSurface &s) {
    if (halving) drawEffect<Mix, Format<Encoding::Halving, S>>(mix, sprite, s);
    else drawEffect<Mix, Format<Encoding::Levels, S>>(mix, sprite, s);
    return true;
}

// Draws with the worker for the bank's format; false when the family serves
// no such bank on this depth.
template <Serves kServes, class Target, class Mix>
bool drawServed(const BankView &bank, const Mix &mix, const FoundSprite &sprite, const SprSurface &s) {
    if constexpr (kServes == Serves::IndexedFourKinds) {
        switch (bank.flags() & 0x03FF) {
        case 0x0078: return drawLines<Mix, Source::Palette4>(false, mix, sprite, s);
        case 0x0278: return drawLines<Mix, Source::Palette4>(true, mix, sprite, s);
        case 0x0074:
        case 0x0274:
            if constexpr (kOn16<Target>) return drawLines<Mix, Source::Palette2>(bank.has(SPR_FLAG_HALVING_SHADE), mix, sprite, s);
            else return false;
        default: return false;
        }
    } else {
        const bool halving = bank.has(SPR_FLAG_HALVING_SHADE);
        // The index data is stepped over, never looked up: any palette kind reads alike.
        if (bank.has(SPR_FLAG_INDEXED)) return drawLines<Mix, Source::Palette4>(halving, mix, sprite, s);
        constexpr uint32_t kColourFlag = kOn16<Target> ? SPR_FLAG_COLOR16 : SPR_FLAG_COLOR32;
        constexpr Source kColours = kOn16<Target> ? Source::Colour16 : Source::Colour32;
        if (bank.has(kColourFlag)) return drawLines<Mix, kColours>(halving, mix, sprite, s);
        return false;
    }
}

// One effect call: the lookup of the family, then makeMix(bank, Target16{})
// or makeMix(bank, Target32{}) by the mode draws the sprite. Returns the
// lookup's early result, SPR_RESULT_NOT_SERVED for a bank the family does not
// serve, else SPR_RESULT_DONE.
template <Serves kServes, class MakeMix>
int32_t effectCall(const void *bank, const SprSurface &s, int32_t x, int32_t y, uint32_t number, MakeMix makeMix) {
    constexpr const LookupRules &kRules = kServes == Serves::IndexedFourKinds ? kDrawLookup : kMaskLookup;
    const BankView view(bank);
    FoundSprite sprite;
    int32_t result;
    if (!findSprite(view, number, x, y, kRules, sprite, result)) return result;
    const bool drawn = isWideMode(gState.mode) ? drawServed<kServes, Target32>(view, makeMix(view, Target32{}), sprite, s)
                                               : drawServed<kServes, Target16>(view, makeMix(view, Target16{}), sprite, s);
    return drawn ? SPR_RESULT_DONE : SPR_RESULT_NOT_SERVED;
}

}  // namespace sprbank
