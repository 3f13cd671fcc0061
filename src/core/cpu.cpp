// Choosing the run kernels once, from what the processor supports and what
// the environment turns off.
#include "core/kernels.h"

#include <cstdlib>
#include <cstring>

namespace sprbank {

namespace {

// Whether `name` is one of the comma-separated names in `list`.
bool listed(const char *list, const char *name) {
    const size_t length = std::strlen(name);
    for (const char *at = list; at != nullptr && *at != '\0';) {
        const char *comma = std::strchr(at, ',');
        const size_t n = comma != nullptr ? static_cast<size_t>(comma - at) : std::strlen(at);
        if (n == length && std::strncmp(at, name, n) == 0) return true;
        at = comma != nullptr ? comma + 1 : nullptr;
    }
    return false;
}

bool forcedScalar() {
    const char *v = std::getenv("SPRBANK_FORCE_SCALAR");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

}  // namespace

// Every SIMD table of every build, best first, each where the build has it
// and the processor runs it; this file is built for the target's baseline, so
// asking costs no instruction the processor might lack.
KernelList supportedKernels() {
    KernelList list;
    [[maybe_unused]] auto add = [&list](const Kernels &k, bool runs) {
        if (runs) list.tables[list.count++] = &k;
    };
#if defined(SPRBANK_HAVE_SSE2) || defined(SPRBANK_HAVE_AVX2)
    // The processor is asked before the first SprDll_Init, from the tests'
    // static initialisers too.
    __builtin_cpu_init();
#endif
#if defined(SPRBANK_HAVE_AVX512)
    // The processor's answer covers the system too: these features count as
    // there only where the system saves the mask and 64-byte registers.
    add(kAvx512Kernels, __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vl"));
#endif
#if defined(SPRBANK_HAVE_AVX2)
    add(kAvx2Kernels, __builtin_cpu_supports("avx2"));
#endif
#if defined(SPRBANK_HAVE_SSE2)
    add(kSse2Kernels, __builtin_cpu_supports("sse2"));
#endif
#if defined(SPRBANK_HAVE_NEON)
    // Advanced SIMD is part of every ARM64 processor.
    add(kNeonKernels, true);
#endif
#if defined(SPRBANK_HAVE_SIMD128)
    // An engine without SIMD128 refuses the whole module: running at all
    // means that it is there.
    add(kSimd128Kernels, true);
#endif
    list.tables[list.count++] = &scalarKernels();
    return list;
}

const Kernels &pickKernels(const char *disabled) {
    for (const Kernels *k : supportedKernels())
        if (k == &scalarKernels() || !listed(disabled, k->name)) return *k;
    return scalarKernels();
}

const Kernels &chooseKernels() {
    static const Kernels &chosen = forcedScalar() ? scalarKernels() : pickKernels(std::getenv("SPRBANK_DISABLE"));
    return chosen;
}

}  // namespace sprbank
