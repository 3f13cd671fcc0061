// Choosing the run kernels once, from what the processor supports and what
// the environment turns off.
#include "core/kernels.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

namespace sprbank {

#if !defined(SPRBANK_HAVE_SSE2)
const Kernels *sse2Kernels() { return nullptr; }
#endif
#if !defined(SPRBANK_HAVE_AVX2)
const Kernels *avx2Kernels() { return nullptr; }
#endif

namespace {

// Every SIMD table of every build, best first; each gives null where it is
// not there.
constexpr const Kernels *(*kSimdTables[])() = {avx2Kernels, sse2Kernels};
static_assert(std::size(kSimdTables) < KernelList::kMax);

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

KernelList supportedKernels() {
#if defined(SPRBANK_HAVE_SSE2) || defined(SPRBANK_HAVE_AVX2)
    // The processor is asked before the first SprDll_Init, from the tests'
    // static initialisers too.
    __builtin_cpu_init();
#endif
    KernelList list;
    for (const auto table : kSimdTables)
        if (const Kernels *k = table()) list.tables[list.count++] = k;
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
