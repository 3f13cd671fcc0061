// The SSE2 table, the x86-64 baseline: 16-byte vectors (8 pixels of 16 bits,
// 4 of 32), then 8-byte ones for short runs. Compiled with -msse2 (on 32-bit
// x86 the rest of the library is not) and reached only through the table.
#include "core/kernels.h"
#include "core/kernels_x86.h"

namespace sprbank {

// Declared extern in core/kernels.h, so this constant has external linkage.
constexpr Kernels kSse2Kernels = Rows<Widths<Sse2, Sse2Half>>::table("sse2");

}  // namespace sprbank
