// How the code trades size for speed. Forced inlining for the few functions
// that run once per run or per control byte and must fold into their
// callers, whatever the compilers' size rules say of the caller; and
// kCompactCode for builds where code size counts more than speed (the
// WebAssembly module defines SPRBANK_COMPACT_CODE), which then leave out the
// paths that are second copies of others for speed alone.
#pragma once

#if defined(__GNUC__)
#define SPRBANK_PER_RUN [[gnu::always_inline]] inline
// The same for a lambda, after its parameter list.
#define SPRBANK_PER_RUN_LAMBDA __attribute__((always_inline))
#else
#define SPRBANK_PER_RUN inline
#define SPRBANK_PER_RUN_LAMBDA
#endif

namespace sprbank {
// Whether the code outside the kernels moves 16 bytes in one instruction
// (WebAssembly builds compile all their drawing code with SIMD128).
#if defined(__SSE2__) || defined(__x86_64__) || defined(__aarch64__) || defined(__ARM_NEON) || defined(_M_X64) || \
    defined(__wasm_simd128__)
inline constexpr bool kWideMoves = true;
#else
inline constexpr bool kWideMoves = false;
#endif

// Whether a 64-bit integer takes two general registers (32-bit x86, its
// SSE2 baseline included), where compilers work on its bytes one at a time
// rather than in a vector register.
#if defined(__i386__) || defined(_M_IX86)
inline constexpr bool kSplitWords = true;
#else
inline constexpr bool kSplitWords = false;
#endif

// Asks for the cache line of p ahead of a write to it; never faults.
inline void prefetchForWrite(const void *p) {
#if defined(__GNUC__)
    __builtin_prefetch(p, 1);
#else
    (void)p;
#endif
}

#if defined(SPRBANK_COMPACT_CODE)
inline constexpr bool kCompactCode = true;
#else
inline constexpr bool kCompactCode = false;
#endif
}  // namespace sprbank
