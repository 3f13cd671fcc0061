// Building the lightening and shadow tables, and allocating them on first use.
#include "core/effect_tables.h"

#include <algorithm>
#include <cstdlib>

namespace sprbank {
namespace {

// Shift counts wrap at 32 as the processor's do; only real layouts matter.
uint32_t shl(uint32_t v, uint32_t s) { return v << (s & 31); }
uint32_t shr(uint32_t v, uint32_t s) { return v >> (s & 31); }

// One plane's channel: its largest value, the shift that brings a level onto
// its scale, and its place in the 16-bit pixel.
struct Channel {
    uint32_t max, step, shift;
};

Channel channelOf(uint32_t plane) {
    const LibraryState &st = gState;
    const uint32_t loss = plane == 0 ? st.redLoss : plane == 1 ? st.greenLoss : st.blueLoss;
    const uint32_t shift = plane == 0 ? st.redShift : plane == 1 ? st.greenShift : st.blueShift;
    const uint32_t max = shr(255, loss);
    return {max, (max - 31) >> 5, shift};
}

// Fills all three planes: element(channel, c, level) gives the new channel
// value for channel value c. Plane 0 is indexed by the high byte of a pixel
// (red above 3 or 2 bits of green), planes 1 and 2 by bytes whose low bits
// hold green and blue.
template <class Element>
void buildPlanes(uint32_t *block, Element element) {
    const uint32_t redShiftInByte = 3u - gState.mode;
    for (uint32_t plane = 0; plane < 3; ++plane) {
        const Channel ch = channelOf(plane);
        uint32_t *out = block + plane * kTableSize;
        for (uint32_t level = 0; level < kTableRows; ++level)
            for (uint32_t b = 0; b < 256; ++b) {
                const uint32_t c = (plane == 0 ? shr(b, redShiftInByte) : b) & ch.max;
                out[(level << 8) | b] = shl(element(ch, c, level) & 0xFF, ch.shift);
            }
    }
}

}  // namespace

void Init_Tabecl(uint32_t *block) {
    buildPlanes(block, [](const Channel &ch, uint32_t c, uint32_t level) {
        return std::min((c + shl(level, ch.step)) & 0xFF, ch.max);
    });
}

void Init_Tabomb(uint32_t *block) {
    buildPlanes(block, [](const Channel &ch, uint32_t c, uint32_t level) {
        return (ch.max + 1 - shl(level, ch.step)) * c / (ch.max + 1);
    });
}

const uint32_t *effectTable(EffectKind kind) {
    LibraryState &st = gState;
    EffectTable &slot = kind == EffectKind::Lighten ? st.TabEcl : st.TabOmb;
    if (const uint32_t *table = slot.ready.load(std::memory_order_acquire)) return table;
    const SpinGuard guard(st.effectTablesLock);
    // Another thread may have built it while this one waited.
    if (const uint32_t *table = slot.ready.load(std::memory_order_relaxed)) return table;
    void *block = st.alloc != nullptr ? st.alloc(kEffectTableBytes) : std::malloc(kEffectTableBytes);
    if (block == nullptr) return nullptr;
    auto *table = static_cast<uint32_t *>(block);
    if (kind == EffectKind::Lighten) Init_Tabecl(table);
    else Init_Tabomb(table);
    slot.heapBlock = st.alloc != nullptr ? nullptr : block;
    slot.ready.store(table, std::memory_order_release);
    return table;
}

}  // namespace sprbank
