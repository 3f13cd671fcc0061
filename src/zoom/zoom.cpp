// AFF_SPRZOOM, and the sampling walkers of every drawing at a size: one per
// line format and depth, the family's rows handed in.
#include "bank/bank_view.h"
#include "core/inline.h"
#include "draw/colour_source.h"
#include "draw/plain_rows.h"
#include "draw/walker_table.h"
#include "zoom/zoom.h"
#include "zoom/zoom_walker.h"

#include <cstring>

namespace sprbank {
namespace {

// What each run kind writes for the sampled pixels: the sampled pixels'
// bytes are gathered into stack buffers of up to kChunk samples, in reverse
// order when mirrored, then drawn as one run by the call's rows from the
// leftmost pixel of the span. Spans put right to left (kMirrored) are a
// writer of their own, so that no span asks for its direction; compact builds
// keep one writer for both directions, told at run time.
template <class T, class F, bool kMirrored = false>
class SampleWriter {
public:
    using Pixel = typename T::Pixel;

    SampleWriter(const RunRows<T> &rows, bool mirrored)
        : writer_(rows), gathered_(gatheredRows(rows)), sampledCopy_(rows.sampledCopy), context_(rows.context),
          mirrored_(mirrored) {}

    // n samples of a copy run at 16.16 positions at, at + step, ...
    Pixel *copySpan(Pixel *d, const RunView<F> &run, uint32_t n, uint32_t at, uint32_t step) const {
        if (sampledCopy_ != nullptr && !mirrored() && step <= kMaxSampledStep) {
            sampledCopy_(d, run.source, run.length, at, step, context_, n);
            return next(d, n);
        }
        if (!writer_.readsColours()) {
            writer_.copy(leftmost(d, n), run.source, n);
            return next(d, n);
        }
        uint8_t colours[kChunk * F::kCopyStride + kGatherPadding];
        forChunks(d, n, [&](Pixel *first, uint32_t m, Gather gather) {
            for (uint32_t k = 0; k < m; ++k, at += step)
                std::memcpy(gather.at(colours, k, F::kCopyStride), run.source + (at >> 16) * F::kCopyStride,
                            F::kCopyStride);
            gathered_.copy(first, colours, m);
        });
        return next(d, n);
    }

    Pixel *blendSpan(Pixel *d, const RunView<F> &run, uint32_t n, uint32_t at, uint32_t step) const {
        constexpr uint32_t kAlpha = F::kBlendAlphaStride, kSource = kPairs ? 0 : F::kBlendSourceStride;
        uint8_t alphas[kChunk * kAlpha + kGatherPadding], colours[kChunk * (kPairs ? 1 : kSource) + kGatherPadding];
        const bool gatherColours = !kPairs && writer_.readsColours();
        forChunks(d, n, [&](Pixel *first, uint32_t m, Gather gather) {
            for (uint32_t k = 0; k < m; ++k, at += step) {
                const size_t i = at >> 16;
                std::memcpy(gather.at(alphas, k, kAlpha), run.alpha + i * kAlpha, kAlpha);
                if (gatherColours) std::memcpy(gather.at(colours, k, kSource), run.source + i * kSource, kSource);
            }
            if (kPairs || gatherColours) gathered_.blend(first, alphas, kPairs ? alphas + 1 : colours, m);
            else writer_.blend(first, alphas, run.source, m);
        });
        return next(d, n);
    }

    Pixel *shadeSpan(Pixel *d, const RunView<F> &run, uint32_t n) const {
        writer_.shade(leftmost(d, n), run.level, n);
        return next(d, n);
    }
    Pixel *skipSpan(Pixel *d, uint32_t n) const { return next(d, n); }

private:
    static constexpr uint32_t kChunk = 256;
    static constexpr bool kPairs = layoutOf(F::kSource) != kDirect;  // blend runs of (alpha, index) pairs

    // Where sample k of a chunk of m goes in a buffer of elements of `size`
    // bytes: slot k, or m - 1 - k when mirrored (the chunk is drawn from its
    // leftmost pixel, which shows its last sample).
    struct Gather {
        uint32_t m;
        bool reversed;
        uint8_t *at(uint8_t *buffer, uint32_t k, size_t size) const { return buffer + (reversed ? m - 1 - k : k) * size; }
    };

    // Splits a span of n target pixels from d into chunks of at most kChunk
    // in the writing direction: draw(first, m, gather) with the leftmost
    // target pixel of each.
    template <class Draw>
    void forChunks(Pixel *d, uint32_t n, Draw draw) const {
        for (uint32_t done = 0; done < n; done += kChunk) {
            const uint32_t m = n - done < kChunk ? n - done : kChunk;
            draw(leftmost(next(d, done), m), m, Gather{m, mirrored()});
        }
    }

    // Where a span of n target pixels that starts at d ends, one past it, in
    // the writing direction; and the leftmost of its pixels.
    Pixel *next(Pixel *d, uint32_t n) const { return mirrored() ? d - n : d + n; }
    Pixel *leftmost(Pixel *d, uint32_t n) const { return mirrored() ? d - (n - 1) : d; }
    bool mirrored() const { return kCompactCode ? mirrored_ : kMirrored; }

    // The rows of a call, with the rows for gathered data in place of its
    // copy and blend rows where it has them.
    static RunRows<T> gatheredRows(RunRows<T> rows) {
        if (rows.gatheredCopy) rows.copy = rows.gatheredCopy;
        if (rows.gatheredBlend) rows.blend = rows.gatheredBlend;
        return rows;
    }

    // The forward rows: mirrored samples are gathered in reverse. The second
    // draws what was gathered.
    RunWriter<T, F> writer_, gathered_;
    typename RunRows<T>::SampledRow sampledCopy_;
    const uint8_t *context_;
    bool mirrored_;
};

template <class T>
using SizedWalk = void (*)(const RunRows<T> &rows, const uint8_t *record, const SprSurface &s, int32_t x, int32_t y,
                           int32_t zoomWidth, int32_t zoomHeight, uint32_t mirror);

template <class T, class F>
void walkAtSize(const RunRows<T> &rows, const uint8_t *record, const SprSurface &s, int32_t x, int32_t y,
                int32_t zoomWidth, int32_t zoomHeight, uint32_t mirror) {
    const bool mirrored = (mirror & SPR_MIRROR_X) != 0;
    if constexpr (!kCompactCode)
        if (mirrored)
            return drawZoomed<F>(SampleWriter<T, F, true>(rows, true), record, s, x, y, zoomWidth, zoomHeight, mirror);
    drawZoomed<F>(SampleWriter<T, F>(rows, mirrored), record, s, x, y, zoomWidth, zoomHeight, mirror);
}

template <class T>
struct MakeAtSize {
    template <class F>
    static constexpr SizedWalk<T> walker() { return &walkAtSize<T, F>; }
};

constexpr auto kAtSize16 = makeWalkerTable<Target16, MakeAtSize<Target16>>();
constexpr auto kAtSize32 = makeWalkerTable<Target32, MakeAtSize<Target32>>();

// The banks AFF_SPRZOOM draws: those of plain drawing, but on 4-byte targets
// only indices into a 4-byte palette.
template <class T>
std::optional<BankFormat> zoomFormat(uint32_t flags) {
    const std::optional<BankFormat> format = plainFormat<T>(flags);
    if (format && !kOn16<T> && format->source != Source::Palette4) return std::nullopt;
    return format;
}

template <class T>
void drawZoomedPlain(const BankView &bank, const SprSurface &s, const FoundSprite &sprite, int32_t zoomWidth,
                     int32_t zoomHeight) {
    const std::optional<BankFormat> format = zoomFormat<T>(bank.flags());
    if (!format) return;
    drawAtSize(plainRows<T>(format->source, format->lines, bank.palette()), *format, sprite.record, s, sprite.x,
               sprite.y, zoomWidth, zoomHeight, 0);
}

}  // namespace

void drawAtSize(const RunRows<Target16> &rows, BankFormat format, const uint8_t *record, const SprSurface &s,
                int32_t x, int32_t y, int32_t zoomWidth, int32_t zoomHeight, uint32_t mirror) {
    walkerOf(kAtSize16, format)(rows, record, s, x, y, zoomWidth, zoomHeight, mirror);
}

void drawAtSize(const RunRows<Target32> &rows, BankFormat format, const uint8_t *record, const SprSurface &s,
                int32_t x, int32_t y, int32_t zoomWidth, int32_t zoomHeight, uint32_t mirror) {
    walkerOf(kAtSize32, format)(rows, record, s, x, y, zoomWidth, zoomHeight, mirror);
}

}  // namespace sprbank

using namespace sprbank;

extern "C" SPRBANK_API int32_t SPRBANK_CALL AFF_SPRZOOM(const void *bank, const SprSurface *s, int32_t x, int32_t y,
                                                        int32_t zoomWidth, int32_t zoomHeight,
                                                        uint32_t number) noexcept {
    const BankView view(bank);
    FoundSprite sprite;
    int32_t result;
    if (!findSprite(view, number, x, y, kDrawLookup, sprite, result)) return result;
    if (isWideMode(gState.mode)) drawZoomedPlain<Target32>(view, *s, sprite, zoomWidth, zoomHeight);
    else drawZoomedPlain<Target16>(view, *s, sprite, zoomWidth, zoomHeight);
    return SPR_RESULT_DONE;
}
