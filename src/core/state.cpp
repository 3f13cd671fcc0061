// Library lifecycle and the blend tables built at initialisation.
#include "core/state.h"

#include "core/att_channel.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace sprbank {

// Initialisation checks its arguments, stores the display configuration in this one object, then
// builds the mixing tables from the stored mode and picks the run kernels. Drawing code reads the
// results through gState. Freeing drops just the effect tables; configuration, mixing tables and
// kernels stay.
LibraryState gState;

void Init_Tabtrs() {
    LibraryState &st = gState;
    if (st.mode == 0 || st.mode == 1) {
        // High byte: 0RRRRRGG (555) or RRRRRGGG (565); low byte: GGGBBBBB in both.
        const bool is565 = st.mode == 0;
        for (uint32_t level = 0; level < kTableRows; ++level) {
            const uint32_t f = 31 - level;
            for (uint32_t b = 0; b < 256; ++b) {
                const uint32_t pos = (level << 8) | b;
                if (is565) {
                    const uint32_t red = attFloor((b & 0xF8) >> 3, f);
                    // These three bits are the top half of a six-bit green, so they are scaled at
                    // their real weight: b = 5 counts as 40. att() adds the low byte's share.
                    const uint32_t greenHigh = attRounded((b & 7) << 3, f);
                    st.TabTrsHi[pos] = (red << 11) + (greenHigh << 5);
                } else {
                    const uint32_t red = attFloor((b & 0x7C) >> 2, f);
                    const uint32_t greenHigh = attRounded((b & 3) << 3, f);
                    st.TabTrsHi[pos] = (red << 10) + (greenHigh << 5);
                }
                const uint32_t greenLow = attFloor((b & 0xE0) >> 5, f);
                const uint32_t blue = attFloor(b & 0x1F, f);
                st.TabTrsLo[pos] = (greenLow << 5) + blue;
            }
        }
        // Clears each channel's lowest bit, so the shift in half16 moves nothing into the channel
        // below.
        st.MaskHalf = is565 ? 0xF7DEu : 0x7BDEu;
    } else {
        // 4-byte pixels are blended and shaded by formula, so the attenuation tables are left as
        // they were.
        st.MaskHalf = 0x00FEFEFEu;
    }
}

void Init_Tabajust() {
    LibraryState &st = gState;
    const bool narrow = st.mode == 0 || st.mode == 1;
    for (uint32_t level = 0; level < kTableRows; ++level) {
        for (uint32_t b = 0; b < 256; ++b) {
            // Never above 31: level 16 with alpha 20 gives 320 / 31 = 10, stored in 16-bit modes
            // as 0x0A00, ready to use as att()'s row.
            const uint32_t v = ((b & 31) * level) / 31;
            st.TabAjust[(level << 8) | b] = narrow ? v << 8 : v;
        }
    }
}

}  // namespace sprbank

using namespace sprbank;

extern "C" SPRBANK_API int32_t SPRBANK_CALL SprDll_Init(const char *processor, const SprDisplayConfig *config,
                                                        AllocFn alloc) noexcept {
    // Every refusal comes before the first write, so a refused call leaves the earlier state
    // intact.
    if (processor == nullptr || config == nullptr) return SPR_INIT_REFUSED;
    if (std::strcmp(processor, "PentiumII") != 0 && std::strcmp(processor, "PentiumPro") != 0) return SPR_INIT_REFUSED;
    // Modes above 3 name no pixel layout; refuse them rather than draw garbage.
    if (config->mode > 3) return SPR_INIT_REFUSED;
    LibraryState &st = gState;
    st.mode = config->mode;
    st.redShift = config->redShift;
    st.redLoss = config->redLoss;
    st.greenShift = config->greenShift;
    st.greenLoss = config->greenLoss;
    st.blueShift = config->blueShift;
    st.blueLoss = config->blueLoss;
    Init_Tabtrs();
    Init_Tabajust();
    st.kernels = &chooseKernels();
    st.alloc = alloc;
    return SPR_INIT_OK;
}

// Releases the effect tables that came from the C heap and forgets both, so
// that the next 16-bit lightening or shadow call allocates and builds afresh.
extern "C" SPRBANK_API void SPRBANK_CALL SprDll_Free(void) noexcept {
    LibraryState &st = gState;
    const SpinGuard guard(st.effectTablesLock);
    for (EffectTable *table : {&st.TabEcl, &st.TabOmb}) {
        table->ready.store(nullptr, std::memory_order_relaxed);
        std::free(table->heapBlock);
        // Cleared so that a second call frees null, which does nothing.
        table->heapBlock = nullptr;
    }
}

// Asks for the choice afresh, so it needs no earlier SprDll_Init.
extern "C" SPRBANK_API const char *SPRBANK_CALL SprDll_Kernels(void) noexcept { return chooseKernels().name; }
