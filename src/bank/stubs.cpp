// Placeholders for exports not built yet: they draw and change nothing.
#include <sprbank.h>

extern "C" SPRBANK_API void SPRBANK_CALL SPR_CONVPAL16(void *) noexcept {}
extern "C" SPRBANK_API void SPRBANK_CALL SPR_CONVPAL32(void *) noexcept {}
extern "C" SPRBANK_API void SPRBANK_CALL SPR_REPAL(void *, const void *, uint32_t, uint32_t, uint32_t, uint32_t) noexcept {}
extern "C" SPRBANK_API void SPRBANK_CALL SPR_OMBREPAL(void *, uint32_t, const void *) noexcept {}
extern "C" SPRBANK_API void SPRBANK_CALL SPR_SAVPAL(const void *, void *) noexcept {}
extern "C" SPRBANK_API void SPRBANK_CALL SPR_RESTOPAL(void *, const void *) noexcept {}
extern "C" SPRBANK_API void SPRBANK_CALL CONV_SPR32_64(void *) noexcept {}
