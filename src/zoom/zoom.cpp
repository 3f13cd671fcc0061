// AFF_SPRZOOM: the lookup of AFF_SPR, then a worker from the 16-bit or the
// 4-byte zoom table, each worker the sampling walker over one bank format.
#include "bank/bank_view.h"
#include "bank/worker_table.h"
#include "draw/colour_source.h"
#include "draw/plain_writer.h"
#include "zoom/zoom_walker.h"

#include <cstring>

namespace sprbank {
namespace {

// What each run kind writes for the sampled pixels, with plain drawing's
// arithmetic and run kernels: the sampled pixels' bytes are gathered into a
// stack buffer of up to 256 samples, then drawn as one plain run.
template <class T, class F>
struct SampleWriter {
    using Pixel = typename T::Pixel;
    static constexpr uint32_t kChunk = 256;
    static constexpr bool kPairs = layoutOf(F::kSource) != kDirect;  // blend runs of (alpha, index) pairs
    const uint8_t *palette;
    PlainWriter<T, F> plain{palette};

    // n samples of a copy run at 16.16 positions at, at + step, ...
    void copySpan(Pixel *d, const RunView<F> &run, uint32_t n, uint32_t at, uint32_t step) const {
        uint8_t bytes[kChunk * F::kCopyStride];
        RunView<F> view = run;
        view.source = bytes;
        for (uint32_t done = 0; done < n; done += kChunk) {
            const uint32_t m = n - done < kChunk ? n - done : kChunk;
            for (uint32_t k = 0; k < m; ++k, at += step)
                std::memcpy(bytes + k * F::kCopyStride, run.source + (at >> 16) * F::kCopyStride, F::kCopyStride);
            plain.copy(d + done, view, m);
        }
    }
    void blendSpan(Pixel *d, const RunView<F> &run, uint32_t n, uint32_t at, uint32_t step) const {
        constexpr uint32_t kAlpha = F::kBlendAlphaStride, kSource = kPairs ? 0 : F::kBlendSourceStride;
        uint8_t alphas[kChunk * kAlpha], colours[kChunk * (kPairs ? 1 : kSource)];
        RunView<F> view = run;
        view.alpha = alphas;
        view.source = kPairs ? alphas + 1 : colours;
        for (uint32_t done = 0; done < n; done += kChunk) {
            const uint32_t m = n - done < kChunk ? n - done : kChunk;
            for (uint32_t k = 0; k < m; ++k, at += step) {
                const size_t i = at >> 16;
                std::memcpy(alphas + k * kAlpha, run.alpha + i * kAlpha, kAlpha);
                if constexpr (!kPairs) std::memcpy(colours + k * kSource, run.source + i * kSource, kSource);
            }
            plain.blend(d + done, view, m);
        }
    }
    void shadeSpan(Pixel *d, const RunView<F> &run, uint32_t n) const { plain.shade(d, run, n); }
};

using ZoomWorker = int32_t (*)(const uint8_t *record, const SprSurface &s, const uint8_t *palette, int32_t x,
                               int32_t y, int32_t zoomWidth, int32_t zoomHeight);

int32_t noWorker(const uint8_t *, const SprSurface &, const uint8_t *, int32_t, int32_t, int32_t, int32_t) {
    return SPR_RESULT_NOT_SERVED;
}

template <class T, class F>
int32_t zoomWorker(const uint8_t *record, const SprSurface &s, const uint8_t *palette, int32_t x, int32_t y,
                   int32_t zoomWidth, int32_t zoomHeight) {
    SampleWriter<T, F> writer{palette};
    drawZoomed<F>(writer, record, s, x, y, zoomWidth, zoomHeight);
    return SPR_RESULT_DONE;
}

template <class T>
struct MakeZoom {
    static constexpr ZoomWorker none = &noWorker;
    template <class F>
    static constexpr ZoomWorker worker() { return &zoomWorker<T, F>; }
};

// Banks of the three encodings; 4-byte targets zoom only banks of indices
// into a 4-byte palette.
constexpr bool zoomsOn16(FormatKey key, Source source) { return key.namesEncoding() && drawsOn16(source); }
constexpr bool zoomsOn32(FormatKey key, Source source) { return key.namesEncoding() && source == Source::Palette4; }

constexpr auto kZoom16 = makeWorkerTable<MakeZoom<Target16>, zoomsOn16>();
constexpr auto kZoom32 = makeWorkerTable<MakeZoom<Target32>, zoomsOn32>();

}  // namespace
}  // namespace sprbank

using namespace sprbank;

extern "C" SPRBANK_API int32_t SPRBANK_CALL AFF_SPRZOOM(const void *bank, const SprSurface *s, int32_t x, int32_t y,
                                                        int32_t zoomWidth, int32_t zoomHeight,
                                                        uint32_t number) noexcept {
    const BankView view(bank);
    FoundSprite sprite;
    int32_t result;
    if (!findSprite(view, number, x, y, kDrawLookup, sprite, result)) return result;
    const ZoomWorker worker = isWideMode(gState.mode) ? kZoom32[view.formatKey()] : kZoom16[view.formatKey()];
    worker(sprite.record, *s, view.palette(), sprite.x, sprite.y, zoomWidth, zoomHeight);
    return SPR_RESULT_DONE;
}
