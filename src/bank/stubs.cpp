// Placeholders for exports not built yet: they draw and change nothing.
#include <sprbank.h>

extern "C" SPRBANK_API uint32_t SPRBANK_CALL GET_NBSPR(const void *) noexcept { return 0; }
extern "C" SPRBANK_API void SPRBANK_CALL GET_SPRT(const void *, uint32_t, SprSize *) noexcept {}
extern "C" SPRBANK_API void SPRBANK_CALL GET_SPROFF(const void *, uint32_t, SprOffset *) noexcept {}
extern "C" SPRBANK_API void SPRBANK_CALL MOD_SPROFF(void *, int32_t, int32_t, uint32_t) noexcept {}
extern "C" SPRBANK_API void SPRBANK_CALL GET_SPRZ(const void *, const SprSurface *, int32_t, int32_t, uint32_t, SprZone *) noexcept {}
extern "C" SPRBANK_API void SPRBANK_CALL GET_SPWZ(const void *, const SprSurface *, uint32_t, uint32_t, SprZone *) noexcept {}
extern "C" SPRBANK_API void SPRBANK_CALL SPR_CONVPAL16(void *) noexcept {}
extern "C" SPRBANK_API void SPRBANK_CALL SPR_CONVPAL32(void *) noexcept {}
extern "C" SPRBANK_API void SPRBANK_CALL SPR_REPAL(void *, const void *, uint32_t, uint32_t, uint32_t, uint32_t) noexcept {}
extern "C" SPRBANK_API void SPRBANK_CALL SPR_OMBREPAL(void *, uint32_t, const void *) noexcept {}
extern "C" SPRBANK_API void SPRBANK_CALL SPR_SAVPAL(const void *, void *) noexcept {}
extern "C" SPRBANK_API void SPRBANK_CALL SPR_RESTOPAL(void *, const void *) noexcept {}
extern "C" SPRBANK_API void SPRBANK_CALL CONV_SPR32_64(void *) noexcept {}
