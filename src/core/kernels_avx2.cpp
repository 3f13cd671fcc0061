// The AVX2 table: 32-byte vectors (16 pixels of 16 bits, 8 of 32), then the
// narrower SSE widths for short runs. Compiled with -mavx2 and reached only
// through the table, once the processor has been checked.
#include "core/kernels.h"
#include "core/kernels_avx2.h"

namespace sprbank {

// Declared extern in core/kernels.h, so this constant has external linkage.
constexpr Kernels kAvx2Kernels = Rows<Widths<Avx2, Sse2Paired, Sse2HalfPaired>>::table("avx2");

}  // namespace sprbank
