// Plain drawing: what each run kind writes on a 16-bit or a 4-byte target.
// Every run goes to a run kernel; the kernels are picked once per drawing
// call, so nothing is chosen per run or per pixel. In lines of four run kinds
// the copy and blend runs side by side are drawn by one call (JoinedRuns).
#pragma once

#include "core/copy_bytes.h"
#include "core/kernels.h"
#include "core/state.h"
#include "draw/colour_source.h"
#include "draw/joined_runs.h"
#include "bank/line_cursor.h"

#include <bit>
#include <cstdint>
#include <type_traits>

namespace sprbank {

// 16-bit targets: blend = P + Att(a, D); shade = Att(l, D) or Half(D). A copy
// pixel is a blend pixel of alpha 31.
// 4-byte targets: blend and shade per byte lane; Half on the whole value. A
// copy pixel is a blend pixel of alpha 32, which the mix rows take.
//
// With kJoin false every run is drawn at once, for callers whose runs' data
// does not stay where it was until the row ends.
template <class T, class F, bool kJoin = true>
struct PlainWriter {
    using Pixel = typename T::Pixel;
    using Row = void (*)(Pixel *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t n);
    using ShadeRow = void (*)(Pixel *dst, uint32_t arg, uint32_t n);
    static constexpr bool kJoins = kJoin && F::kFourKinds && F::kTwoStreams;
    static constexpr Joining kJoining = kOn16<T> ? Joining{31, false} : Joining{32, true};
    // Short copies of 16-bit colours stored as they are drawn (bytes on
    // little-endian hosts) cost less in place than through a call; 4-byte
    // runs are longer in bytes and gain nothing from it.
    static constexpr bool kCopiesInPlace =
        kOn16<T> && layoutOf(F::kSource) == kDirect && std::endian::native == std::endian::little;

    const uint8_t *palette;
    Row copyRow, blendRow, mixRow;
    ShadeRow shadeRow;
    uint32_t maskHalf;

    explicit PlainWriter(const uint8_t *pal, const Kernels &k = *gState.kernels) : palette(pal), maskHalf(gState.MaskHalf) {
        const ColourLayout layout = layoutOf(F::kSource);
        if constexpr (kOn16<T>) {
            const Layout16 l = gState.mode == 0 ? k565 : k555;
            copyRow = k.copy16[layout];
            blendRow = mixRow = k.blend16[l][layout];
            shadeRow = F::kLevelBytes ? k.shade16[l] : k.half16;
        } else {
            copyRow = k.copy32[layout];
            blendRow = k.blend32[layout];
            mixRow = k.mix32[layout];
            shadeRow = F::kLevelBytes ? k.shade32 : k.half32;
        }
    }

    void copy(Pixel *d, const RunView<F> &run, uint32_t n) {
        if constexpr (kJoins) {
            if (n <= Joined::kLongestCopy) return join(d, run, n);
            endRow();
        }
        if constexpr (kCopiesInPlace) {
            const size_t bytes = sizeof(Pixel) * static_cast<size_t>(n);
            if (bytes <= kShortCopyBytes) return copyShort(reinterpret_cast<uint8_t *>(d), run.source, bytes);
        }
        copyRow(d, nullptr, run.source, palette, n);
    }
    void blend(Pixel *d, const RunView<F> &run, uint32_t n) {
        if constexpr (kJoins) {
            if (n <= Joined::kLongestBlend) return join(d, run, n);
            endRow();
        }
        blendRow(d, run.alpha, run.source, palette, n);
    }
    void shade(Pixel *d, const RunView<F> &run, uint32_t n) {
        endRow();
        shadeRow(d, F::kLevelBytes ? run.level : maskHalf, n);
    }
    // Draws what the row has left joined.
    void endRow() {
        if constexpr (kJoins) {
            joined_.flush([this](Pixel *d, const uint8_t *alpha, const uint8_t *colour, uint32_t n, bool joined) {
                if (alpha == nullptr) copyRow(d, nullptr, colour, palette, n);
                else (joined ? mixRow : blendRow)(d, alpha, colour, palette, n);
            });
        }
    }

private:
    using Joined = JoinedRuns<F, Pixel, kJoining>;

    void join(Pixel *d, const RunView<F> &run, uint32_t n) {
        if (!joined_.fits(d, n)) endRow();
        joined_.add(d, run, n);
    }

    struct NoJoins {};
    [[no_unique_address]] std::conditional_t<kJoins, Joined, NoJoins> joined_;
};

}  // namespace sprbank
