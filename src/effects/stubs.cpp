// Placeholders for exports not built yet: they draw and change nothing.
#include <sprbank.h>

// Every export here returns the constant 0 without reading its unnamed arguments, so null pointers
// and out-of-range numbers give the same result.
extern "C" SPRBANK_API int32_t SPRBANK_CALL AFF_SPRTRS50(const void *, const SprSurface *, int32_t, int32_t, uint32_t) noexcept { return 0; }
extern "C" SPRBANK_API int32_t SPRBANK_CALL AFF_SPRTRS(const void *, const SprSurface *, int32_t, int32_t, uint32_t, uint32_t) noexcept { return 0; }
extern "C" SPRBANK_API int32_t SPRBANK_CALL AFF_SPRALPHA(const void *, const SprSurface *, int32_t, int32_t, uint32_t) noexcept { return 0; }
// light.cpp also defines this name and AFF_SPROMB with C linkage, so one binary can link only one
// of the two files.
extern "C" SPRBANK_API int32_t SPRBANK_CALL AFF_SPRECL(const void *, const SprSurface *, int32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t) noexcept { return 0; }
extern "C" SPRBANK_API int32_t SPRBANK_CALL AFF_SPROMB(const void *, const SprSurface *, int32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t) noexcept { return 0; }
