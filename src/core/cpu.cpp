// Choosing the run kernels once, from what the processor supports.
#include "core/kernels.h"

#include <cstdlib>
#include <cstring>

namespace sprbank {

#if !defined(SPRBANK_HAVE_SSE2)
const Kernels *sse2Kernels() { return nullptr; }
#endif
#if !defined(SPRBANK_HAVE_AVX2)
const Kernels *avx2Kernels() { return nullptr; }
#endif

namespace {

bool forcedScalar() {
    const char *v = std::getenv("SPRBANK_FORCE_SCALAR");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

const Kernels &detect() {
    if (forcedScalar()) return scalarKernels();
#if defined(SPRBANK_HAVE_SSE2) || defined(SPRBANK_HAVE_AVX2)
    __builtin_cpu_init();
#endif
    if (const Kernels *k = avx2Kernels()) return *k;
    if (const Kernels *k = sse2Kernels()) return *k;
    return scalarKernels();
}

}  // namespace

const Kernels &chooseKernels() {
    static const Kernels &chosen = detect();
    return chosen;
}

}  // namespace sprbank
