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

// The layout the current configuration describes, when it is one of the two
// the SIMD rows compute.
bool configuredLayout(Layout16 &layout) {
    const LibraryState &st = gState;
    const bool channels = st.greenShift == 5 && st.blueShift == 0 && st.redLoss == 3 && st.blueLoss == 3;
    if (channels && st.mode == 0 && st.redShift == 11 && st.greenLoss == 2) layout = k565;
    else if (channels && st.mode == 1 && st.redShift == 10 && st.greenLoss == 3) layout = k555;
    else return false;
    return true;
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
    slot.computable = configuredLayout(slot.layout);
    slot.ready.store(table, std::memory_order_release);
    return table;
}

bool computableLayout(const uint32_t *table, Layout16 &layout) {
    for (const EffectTable *slot : {&gState.TabEcl, &gState.TabOmb}) {
        if (table == nullptr || slot->ready.load(std::memory_order_acquire) != table) continue;
        layout = slot->layout;
        return slot->computable;
    }
    return false;
}

}  // namespace sprbank
