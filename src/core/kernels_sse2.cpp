// The SSE2 table, the x86-64 baseline: 16-byte vectors (8 pixels of 16 bits,
// 4 of 32), then 8-byte ones for short runs.
#include "core/kernels.h"
#include "core/kernels_x86.h"

namespace sprbank {
namespace {

constexpr Kernels kSse2 = Rows<Widths<Sse2, Sse2Half>>::table("sse2");

}  // namespace

const Kernels *sse2Kernels() { return __builtin_cpu_supports("sse2") ? &kSse2 : nullptr; }

}  // namespace sprbank
