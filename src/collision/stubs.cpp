// Placeholders for exports not built yet: they draw and change nothing.
#include <sprbank.h>

extern "C" SPRBANK_API int32_t SPRBANK_CALL SPR_COLLISION(const void *, const SprPoint *, int32_t, int32_t, uint32_t) noexcept { return 0; }
extern "C" SPRBANK_API int32_t SPRBANK_CALL SPW_COLLISION(const void *, const SprPoint *, uint32_t, uint32_t) noexcept { return 0; }
