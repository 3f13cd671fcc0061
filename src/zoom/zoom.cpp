// AFF_SPRZOOM, and the sampling walkers of every drawing at a size: one per
// line format and depth, the family's rows handed in.
#include "bank/bank_view.h"
#include "core/inline.h"
#include "draw/colour_source.h"
#include "draw/plain_rows.h"
#include "draw/walker_table.h"
#include "zoom/zoom.h"
#include "zoom/zoom_walker.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace sprbank {
namespace {

// What each run kind writes for the sampled pixels: the sampled pixels'
// bytes are gathered by the kernel table's sampling rows into stack buffers
// of up to kChunk samples, then drawn as one run by the call's rows from the
// leftmost pixel of the span (by the rows that read a run backwards, when
// mirrored), on every target row that shows the line (see onRows): the line
// is decoded and sampled once for all of them. Spans put right to left
// (kMirrored) are a writer of their own, so that no span asks for its
// direction; compact builds keep one writer for both directions, told at run
// time. Reductions, where no line shows on two target rows, have a writer of
// their own (kOneRow) that draws each span once, with no loop over rows.
template <class T, class F, bool kMirrored = false, bool kOneRow = false>
class SampleWriter {
public:
    using Pixel = typename T::Pixel;
    static constexpr bool kOneTargetRow = kOneRow;
    // Copies on one target row take their samples straight to the target
    // where the copy row draws stored 16-bit colours byte for byte or
    // palette entries as they stand: short spans, most of them, then pay for
    // no buffer and no second pass.
    static constexpr bool kStoredColours = kOn16<T> && F::kSource == Source::Colour16;
    static constexpr bool kSamplesInPlace =
        !kCompactCode && kOneRow && (kStoredColours || layoutOf(F::kSource) != kDirect);

    SampleWriter(const RunRows<T> &rows, bool mirrored, const SampleRows &sample = gState.kernels->sample)
        : writer_(rows), backwards_(rows), gathered_(gatheredRows(rows)), sampleCopy_(sample[F::kCopyStride]),
          sampleAlpha_(sample[F::kBlendAlphaStride]), sampleSource_(sample[F::kBlendSourceStride]),
          sampledCopy_(rows.sampledCopy), context_(rows.context), inPlace_(rows), mirrored_(mirrored) {}

    // The writer drawing each span on `count` target rows, rowStep pixels
    // apart, the first the one the span's pointer is in.
    SampleWriter onRows(uint32_t count, ptrdiff_t rowStep) const {
        SampleWriter w = *this;
        w.rows_ = count;
        w.rowStep_ = rowStep;
        return w;
    }

    // n samples of a copy run at 16.16 positions at, at + step, ... Short
    // spans put in place are drawn in the walker's loop; the others by a call.
    Pixel *copySpan(Pixel *d, const RunView<F> &run, uint32_t n, uint32_t at, uint32_t step) const
        requires(!kSamplesInPlace)
    {
        return copyByRows(d, run, n, at, step);
    }
    SPRBANK_PER_RUN Pixel *copySpan(Pixel *d, const RunView<F> &run, uint32_t n, uint32_t at, uint32_t step) const
        requires kSamplesInPlace
    {
        if (n < kFewSamples) {
            const uint8_t *source = run.source;
            if constexpr (kStoredColours) {
                if (inPlace_.copiesStored)
                    return putSamples(d, at, step, n, [&](size_t i) { return load16(source, 2 * i); });
            } else if (inPlace_.copiedEntryBytes == 4) {
                return putSamples(d, at, step, n, [&](size_t i) { return entry(4 * size_t{source[i]}); });
            } else if (kOn16<T> && inPlace_.copiedEntryBytes == 2) {
                return putSamples(d, at, step, n, [&](size_t i) { return entry(2 * size_t{source[i]}); });
            }
        }
        return copyByRows(d, run, n, at, step);
    }

    Pixel *copyByRows(Pixel *d, const RunView<F> &run, uint32_t n, uint32_t at, uint32_t step) const {
        if (!kCompactCode && sampledCopy_ != nullptr && !mirrored() && step <= kMaxSampledStep) {
            eachRow(d, [&](Pixel *first) { sampledCopy_(first, run.source, run.length, at, step, context_, n); });
            return next(d, n);
        }
        if (!writer_.readsColours()) {
            eachRow(leftmost(d, n), [&](Pixel *first) { writer_.copy(first, run.source, n); });
            return next(d, n);
        }
        auto draw = [&](uint8_t *colours, Pixel *first, uint32_t m, uint32_t from) {
            sample<F::kCopyStride>(sampleCopy_, colours, run.source, from, step, m);
            eachRow(first, [&](Pixel *p) { copyGathered(p, colours, m); });
        };
        if (!kCompactCode && n < kFewSamples) {
            uint8_t colours[kFewSamples * F::kCopyStride + kGatherPadding];
            draw(colours, leftmost(d, n), n, at);
            return next(d, n);
        }
        uint8_t colours[kChunk * F::kCopyStride + kGatherPadding];
        forChunks(d, n, at, step, [&](Pixel *first, uint32_t m, uint32_t from) { draw(colours, first, m, from); });
        return next(d, n);
    }

    Pixel *blendSpan(Pixel *d, const RunView<F> &run, uint32_t n, uint32_t at, uint32_t step) const {
        constexpr uint32_t kAlpha = F::kBlendAlphaStride, kSource = kPairs ? 0 : F::kBlendSourceStride;
        const bool gatherColours = !kPairs && writer_.readsColours();
        auto draw = [&](uint8_t *alphas, uint8_t *colours, Pixel *first, uint32_t m, uint32_t from) {
            sample<kAlpha>(sampleAlpha_, alphas, run.alpha, from, step, m);
            if (gatherColours) sample<kSource>(sampleSource_, colours, run.source, from, step, m);
            const uint8_t *source = kPairs ? alphas + 1 : gatherColours ? colours : run.source;
            eachRow(first, [&](Pixel *p) { blend(p, alphas, source, m, kPairs || gatherColours); });
        };
        if (!kCompactCode && n < kFewSamples) {
            uint8_t alphas[kFewSamples * kAlpha + kGatherPadding],
                colours[kFewSamples * (kPairs ? 1 : kSource) + kGatherPadding];
            draw(alphas, colours, leftmost(d, n), n, at);
            return next(d, n);
        }
        uint8_t alphas[kChunk * kAlpha + kGatherPadding], colours[kChunk * (kPairs ? 1 : kSource) + kGatherPadding];
        forChunks(d, n, at, step, [&](Pixel *first, uint32_t m, uint32_t from) { draw(alphas, colours, first, m, from); });
        return next(d, n);
    }

    Pixel *shadeSpan(Pixel *d, const RunView<F> &run, uint32_t n) const {
        eachRow(leftmost(d, n), [&](Pixel *first) { writer_.shade(first, run.level, n); });
        return next(d, n);
    }
    Pixel *skipSpan(Pixel *d, uint32_t n) const { return next(d, n); }

private:
    // Spans of fewer than kFewSamples samples, most of them, gather into
    // buffers of their size in one go, without the chunk loop: the loop and
    // the buffers of a whole chunk cost short spans a good part of their time.
    static constexpr uint32_t kChunk = 256, kFewSamples = 32;
    static constexpr bool kPairs = layoutOf(F::kSource) != kDirect;  // blend runs of (alpha, index) pairs

    // n samples at 16.16 positions at, at + step, ... put from d on in the
    // writing direction, pixel(i) the colour of the run's pixel i.
    template <class Sample>
    Pixel *putSamples(Pixel *d, uint32_t at, uint32_t step, uint32_t n, Sample pixel) const {
        for (uint32_t k = 0; k < n; ++k, at += step) *(kMirrored ? d - k : d + k) = pixel(at >> 16);
        return next(d, n);
    }
    // The colour of the palette entry at `offset`, as the copy rows draw it.
    Pixel entry(size_t offset) const {
        if constexpr (kOn16<T>) return load16(context_, offset);
        else return load32(context_, offset);
    }

    // Splits a span of n target pixels from d into chunks of at most kChunk
    // in the writing direction: draw(first, m, from) with the leftmost target
    // pixel of each and the position its first sample is at.
    template <class Draw>
    void forChunks(Pixel *d, uint32_t n, uint32_t at, uint32_t step, Draw draw) const {
        for (uint32_t done = 0; done < n; done += kChunk) {
            const uint32_t m = n - done < kChunk ? n - done : kChunk;
            draw(leftmost(next(d, done), m), m, at + done * step);
        }
    }

    // m samples of kSize bytes: a few inline, more by the sampling row
    // (compact builds keep one copy of the loop, the row's).
    template <uint32_t kSize>
    static void sample(SampleRow row, uint8_t *out, const uint8_t *src, uint32_t at, uint32_t step, uint32_t m) {
        if (!kCompactCode && m < kFewSamples) scalar::sampleInline<kSize>(out, src, at, step, m);
        else row(out, src, at, step, m);
    }

    // draw(p) for the span's leftmost pixel p on each of the rows.
    template <class Draw>
    void eachRow(Pixel *first, Draw draw) const {
        if constexpr (kOneRow) return draw(first);
        for (uint32_t r = 0; r < rows_; ++r, first += rowStep_) draw(first);
    }

    // m gathered samples drawn from their leftmost target pixel p on: in
    // their order, by the rows for gathered data (gathered: the colours or
    // pairs lie in a padded buffer too), or backwards when mirrored (p shows
    // the last sample).
    void copyGathered(Pixel *p, const uint8_t *colours, uint32_t m) const {
        if constexpr (kCompactCode)
            if (mirrored_) return backwards_.copy(p, colours, m);
        if (mirrored()) writer_.copy(p, colours, m);
        else gathered_.copy(p, colours, m);
    }
    void blend(Pixel *p, const uint8_t *alphas, const uint8_t *source, uint32_t m, bool gathered) const {
        if constexpr (kCompactCode)
            if (mirrored_) return backwards_.blend(p, alphas, source, m);
        if (!mirrored() && gathered) gathered_.blend(p, alphas, source, m);
        else writer_.blend(p, alphas, source, m);
    }

    // Where a span of n target pixels that starts at d ends, one past it, in
    // the writing direction; and the leftmost of its pixels.
    Pixel *next(Pixel *d, uint32_t n) const { return mirrored() ? d - n : d + n; }
    Pixel *leftmost(Pixel *d, uint32_t n) const { return mirrored() ? d - (n - 1) : d; }
    bool mirrored() const { return kCompactCode ? mirrored_ : kMirrored; }

    // The rows of a call, with the rows for gathered data in place of its
    // copy and blend rows where it has them (forwards only).
    static RunRows<T> gatheredRows(RunRows<T> rows) {
        if (rows.gatheredCopy) rows.copy = rows.gatheredCopy;
        if (rows.gatheredBlend) rows.blend = rows.gatheredBlend;
        return rows;
    }

    // The rows of the writing direction (shade rows and rows that never read
    // colours draw alike both ways); compact builds, told the direction at
    // run time, keep the backward rows beside the forward ones; and the
    // forward rows for gathered data.
    struct Nothing {
        explicit Nothing(const RunRows<T> &) {}
    };
    RunWriter<T, F, kMirrored> writer_;
    [[no_unique_address]] std::conditional_t<kCompactCode, RunWriter<T, F, true>, Nothing> backwards_;
    RunWriter<T, F> gathered_;
    SampleRow sampleCopy_, sampleAlpha_, sampleSource_;
    typename RunRows<T>::SampledRow sampledCopy_;
    const uint8_t *context_;
    // What copies in place read of the rows, kept only by writers that make
    // them: whether the copy row copies stored colours, and the bytes of each
    // palette entry where it is the kernel table's plain copy of entries (as
    // they stand; on 16-bit targets their first two bytes), else 0.
    struct InPlaceRows {
        explicit InPlaceRows(const RunRows<T> &rows, const Kernels &k = *gState.kernels)
            : copiesStored(rows.copiesStored), copiedEntryBytes(entryBytes(rows.copy, k)) {}
        static uint32_t entryBytes(typename RunRows<T>::Row copy, const Kernels &k) {
            if constexpr (kOn16<T>) return copy == k.copy16.index2 ? 2 : copy == k.copy16.index4 ? 4 : 0;
            else return copy == k.copy32.index4 ? 4 : 0;
        }
        bool copiesStored;
        uint32_t copiedEntryBytes;
    };
    [[no_unique_address]] std::conditional_t<kSamplesInPlace, InPlaceRows, Nothing> inPlace_;
    bool mirrored_;
    uint32_t rows_ = 1;
    ptrdiff_t rowStep_ = 0;
};

template <class T>
using SizedWalk = void (*)(const RunRows<T> &rows, const uint8_t *record, const SprSurface &s, int32_t x, int32_t y,
                           int32_t zoomWidth, int32_t zoomHeight, uint32_t mirror);

// Drawn with the writer of the direction, and of one target row per line
// where the sprite is not made taller (nor more than 32768 times wider:
// columns then step by at least 2 in 16.16).
template <class T, class F, bool kMirrored>
void walkInDirection(const RunRows<T> &rows, const uint8_t *record, const SprSurface &s, int32_t x, int32_t y,
                     int32_t zoomWidth, int32_t zoomHeight, uint32_t mirror) {
    if (zoomHeight <= static_cast<int32_t>(load16(record, 2)) && int64_t{zoomWidth} <= int64_t{load16(record, 0)} << 15)
        return drawZoomed<F>(SampleWriter<T, F, kMirrored, true>(rows, kMirrored), record, s, x, y, zoomWidth,
                             zoomHeight, mirror);
    drawZoomed<F>(SampleWriter<T, F, kMirrored>(rows, kMirrored), record, s, x, y, zoomWidth, zoomHeight, mirror);
}

// Compact builds keep one writer for every drawing, told the direction.
template <class T, class F>
void walkAtSize(const RunRows<T> &rows, const uint8_t *record, const SprSurface &s, int32_t x, int32_t y,
                int32_t zoomWidth, int32_t zoomHeight, uint32_t mirror) {
    const bool mirrored = (mirror & SPR_MIRROR_X) != 0;
    if constexpr (kCompactCode)
        drawZoomed<F>(SampleWriter<T, F>(rows, mirrored), record, s, x, y, zoomWidth, zoomHeight, mirror);
    else if (mirrored)
        walkInDirection<T, F, true>(rows, record, s, x, y, zoomWidth, zoomHeight, mirror);
    else
        walkInDirection<T, F, false>(rows, record, s, x, y, zoomWidth, zoomHeight, mirror);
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
