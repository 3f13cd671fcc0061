// AFF_SPRZOOM: the lookup of AFF_SPR, then a worker from the 16-bit or the
// 4-byte zoom table, each worker the sampling walker over one bank format.
#include "bank/bank_view.h"
#include "draw/colour_source.h"
#include "draw/worker_table.h"
#include "zoom/zoom_walker.h"

namespace sprbank {
namespace {

// What each run kind writes for one sampled pixel: the run's first pixel (the
// walker drops the pixels before the sample), with plain drawing's arithmetic.
template <class T, class F>
struct SampleWriter {
    using Pixel = typename T::Pixel;
    const uint8_t *palette;
    uint32_t maskHalf = gState.MaskHalf;

    void copy(Pixel *d, const RunView<F> &run) const { *d = T::template colour<F::kSource>(run.source, palette); }
    void blend(Pixel *d, const RunView<F> &run) const {
        *d = T::blend(*d, T::template colour<F::kSource>(run.source, palette), clampLevel(*run.alpha));
    }
    void shade(Pixel *d, const RunView<F> &run) const {
        if constexpr (F::kLevelBytes) *d = T::shade(*d, run.level);
        else *d = T::half(*d, maskHalf);
    }
};

using ZoomWorker = int32_t (*)(const uint8_t *record, const SprSurface &s, const uint8_t *palette, int32_t x,
                               int32_t y, int32_t zoomWidth, int32_t zoomHeight);

int32_t noWorker(const uint8_t *, const SprSurface &, const uint8_t *, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}

template <class T, class F>
int32_t zoomWorker(const uint8_t *record, const SprSurface &s, const uint8_t *palette, int32_t x, int32_t y,
                   int32_t zoomWidth, int32_t zoomHeight) {
    SampleWriter<T, F> writer{palette};
    drawZoomed<F>(writer, record, s, x, y, zoomWidth, zoomHeight);
    return 1;
}

template <class T>
struct MakeZoom {
    static constexpr ZoomWorker none = &noWorker;
    template <class F>
    static constexpr ZoomWorker worker() { return &zoomWorker<T, F>; }
};

// 4-byte targets zoom only banks of indices into a 4-byte palette.
constexpr bool zoomsOn32(Source s) { return s == Source::Palette4; }

constexpr auto kZoom16 = makeWorkerTable<MakeZoom<Target16>, drawsOn16>();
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
    return 1;
}
