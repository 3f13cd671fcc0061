// The mix protocol: what one effect family does to the pixels of each run
// kind on one target depth, checked for each line format the family draws.
#pragma once

#include "bank/line_cursor.h"

#include <concepts>
#include <cstdint>

namespace sprbank {

// A mix names its Pixel type and draws each run kind a pixel at a time or a
// whole run at a time:
//   copy:  Pixel copy<S>(Pixel d, const uint8_t *src), or copyRun(d, run, n)
//   blend: Pixel blend<S>(Pixel d, const uint8_t *src, uint32_t alpha)
//          (alpha <= 31), or blendRun(d, run, n)
//   shade: kShades false (shade runs leave the destination alone), or
//          uint32_t shadeRow<kLevels>(uint32_t level) once per run and
//          Pixel shade<kLevels>(Pixel d, uint32_t row) per pixel, or
//          shadeRun(d, run, n)
// kLevels is true for lines whose shade runs carry a level byte, false for
// halving lines. src points at the pixel's index or colour; mixes that never
// draw the sprite's colours leave it unread. The run forms get the run as the
// line cursor hands it out and draw its first n pixels.
template <class M, class F>
concept CopiesRuns = requires(const M &m, typename M::Pixel *d, const RunView<F> &run, uint32_t n) {
    m.copyRun(d, run, n);
};
template <class M, class F>
concept CopiesPixels = requires(const M &m, typename M::Pixel d, const uint8_t *src) {
    { m.template copy<F::kSource>(d, src) } -> std::same_as<typename M::Pixel>;
};

template <class M, class F>
concept BlendsRuns = requires(const M &m, typename M::Pixel *d, const RunView<F> &run, uint32_t n) {
    m.blendRun(d, run, n);
};
template <class M, class F>
concept BlendsPixels = requires(const M &m, typename M::Pixel d, const uint8_t *src, uint32_t alpha) {
    { m.template blend<F::kSource>(d, src, alpha) } -> std::same_as<typename M::Pixel>;
};

template <class M, class F>
concept ShadesRuns = requires(const M &m, typename M::Pixel *d, const RunView<F> &run, uint32_t n) {
    m.shadeRun(d, run, n);
};
template <class M, class F>
concept ShadesPixels = requires(const M &m, typename M::Pixel d, uint32_t value) {
    { m.template shadeRow<F::kLevelBytes>(value) } -> std::same_as<uint32_t>;
    { m.template shade<F::kLevelBytes>(d, value) } -> std::same_as<typename M::Pixel>;
};

template <class M>
concept LeavesShadeRuns = !M::kShades;

template <class M, class F>
concept MixFor = requires {
    typename M::Pixel;
    { M::kShades } -> std::convertible_to<bool>;
} && (CopiesRuns<M, F> || CopiesPixels<M, F>) && (BlendsRuns<M, F> || BlendsPixels<M, F>) &&
                 (ShadesRuns<M, F> || ShadesPixels<M, F> || LeavesShadeRuns<M>);

}  // namespace sprbank
