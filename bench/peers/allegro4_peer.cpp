// The workloads as Allegro 4 draws them: RLE sprites from memory bitmaps, with
// no graphics mode set. Its RGBA sprites drawn onto 16-bit bitmaps crash on
// 64-bit hosts and its stretching does not blend, so it takes part in the
// colour-keyed workloads only.
#include "../workloads.h"

#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>

namespace {

using namespace workloads;

bool ready() {
    static const bool ok = install_allegro(SYSTEM_NONE, &errno, std::atexit) == 0;
    return ok;
}

RLE_SPRITE *keyedSprite(const Picture &pic) {
    BITMAP *b = create_bitmap_ex(16, pic.width, pic.height);
    for (int y = 0; y < pic.height; ++y) {
        auto *row = reinterpret_cast<uint16_t *>(b->line[y]);
        for (int x = 0; x < pic.width; ++x) {
            const size_t i = static_cast<size_t>(y * pic.width + x);
            const uint32_t c = pic.rgb[pic.index[i]];
            row[x] = static_cast<uint16_t>(pic.alpha[i] == 0 ? MASK_COLOR_16
                                                             : makecol16(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)));
        }
    }
    RLE_SPRITE *rle = get_rle_sprite(b);
    destroy_bitmap(b);
    return rle;
}

void allegroWorkload(benchmark::State &state, Workload w, bool translucent) {
    if (!ready()) {
        state.SkipWithError("install_allegro failed");
        return;
    }
    set_color_depth(16);
    BITMAP *dst = create_bitmap_ex(16, kFrameWidth, kFrameHeight);
    clear_to_color(dst, makecol16(40, 80, 120));
    RLE_SPRITE *rle = keyedSprite(pictureOf(w));
    if (translucent) set_trans_blender(0, 0, 0, 128);
    const auto places = placesFor(w.width, w.height);
    for (auto _ : state) {
        for (const Place &p : places) {
            if (translucent) draw_trans_rle_sprite(dst, rle, p.x, p.y);
            else draw_rle_sprite(dst, rle, p.x, p.y);
        }
        benchmark::ClobberMemory();
    }
    reportRate(state, w);
    destroy_rle_sprite(rle);
    destroy_bitmap(dst);
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark(name(kW1.name, "Allegro4", "RLE sprite").c_str(), allegroWorkload, kW1, false);
    benchmark::RegisterBenchmark(name(kW4.name, "Allegro4", "translucent RLE sprite").c_str(), allegroWorkload, kW4, true);
    return true;
}();

}  // namespace
