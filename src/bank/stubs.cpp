// Placeholders for exports not built yet: they draw and change nothing.
#include <sprbank.h>

extern "C" SPRBANK_API void SPRBANK_CALL CONV_SPR32_64(void *) noexcept {}
