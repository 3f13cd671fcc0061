// Placeholders for exports not built yet: they draw and change nothing.
#include <sprbank.h>

extern "C" SPRBANK_API int32_t SPRBANK_CALL AFF_SPRZOOM(const void *, const SprSurface *, int32_t, int32_t, int32_t, int32_t, uint32_t) noexcept { return 0; }
