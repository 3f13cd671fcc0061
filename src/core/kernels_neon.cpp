// The NEON table (ARM64, where Advanced SIMD is always there): 16-byte
// vectors (8 pixels of 16 bits, 4 of 32), then 8-byte ones for short runs.
#include "core/kernels.h"
#include "core/kernels_rows.h"

#include <arm_neon.h>

namespace sprbank {
namespace {

// 16 bytes, held as eight 16-bit lanes; byte and 32-bit operations
// reinterpret them.
struct Neon {
    using V = uint16x8_t;
    static constexpr uint32_t kBytes = 16;
    static uint8x16_t bytes(V v) { return vreinterpretq_u8_u16(v); }
    static uint32x4_t words(V v) { return vreinterpretq_u32_u16(v); }
    static V of(uint8x16_t v) { return vreinterpretq_u16_u8(v); }
    static V of(uint32x4_t v) { return vreinterpretq_u16_u32(v); }

    static V load(const void *p) { return of(vld1q_u8(static_cast<const uint8_t *>(p))); }
    static void store(void *p, V v) { vst1q_u8(static_cast<uint8_t *>(p), bytes(v)); }
    static V zero() { return vdupq_n_u16(0); }
    static V set16(int v) { return vdupq_n_u16(static_cast<uint16_t>(v)); }
    static V set32(int v) { return of(vdupq_n_u32(static_cast<uint32_t>(v))); }
    static V and_(V a, V b) { return vandq_u16(a, b); }
    static V or_(V a, V b) { return vorrq_u16(a, b); }
    static V add16(V a, V b) { return vaddq_u16(a, b); }
    static V add32(V a, V b) { return of(vaddq_u32(words(a), words(b))); }
    static V sub16(V a, V b) { return vsubq_u16(a, b); }
    static V min16(V a, V b) { return vreinterpretq_u16_s16(vminq_s16(vreinterpretq_s16_u16(a), vreinterpretq_s16_u16(b))); }
    static V mullo16(V a, V b) { return vmulq_u16(a, b); }
    template <int k>
    static V srli16(V a) { return vshrq_n_u16(a, k); }
    template <int k>
    static V slli16(V a) { return vshlq_n_u16(a, k); }
    template <int k>
    static V srli32(V a) { return of(vshrq_n_u32(words(a), k)); }
    template <int k>
    static V slli32(V a) { return of(vshlq_n_u32(words(a), k)); }
    static V unpacklo8(V a, V b) { return of(vzip1q_u8(bytes(a), bytes(b))); }
    static V unpackhi8(V a, V b) { return of(vzip2q_u8(bytes(a), bytes(b))); }
    static V packus16(V a, V b) {
        return of(vcombine_u8(vqmovun_s16(vreinterpretq_s16_u16(a)), vqmovun_s16(vreinterpretq_s16_u16(b))));
    }
    // Up to 8 bytes in the low half, the rest 0.
    static uint8x8_t low(uint64_t v) { return vcreate_u8(v); }
    static V widen8to16(const uint8_t *p) { return vmovl_u8(vld1_u8(p)); }
    static V widen8to32(const uint8_t *p) { return of(vmovl_u16(vget_low_u16(vmovl_u8(low(read32(p)))))); }
    static V widenPairs32(const uint8_t *p) { return of(vmovl_u16(vreinterpret_u16_u8(vld1_u8(p)))); }
    static V first16(uint16_t x) { return vdupq_n_u16(x); }
    template <int k>
    static V lane16(V v, uint16_t x) { return vsetq_lane_u16(x, v, k); }
    static V make32(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        const uint64_t lo = a | uint64_t{b} << 32, hi = c | uint64_t{d} << 32;
        return of(vcombine_u32(vcreate_u32(lo), vcreate_u32(hi)));
    }
    // Each byte's weights (32 - a, a) as bytes of the pixel's four lanes; the
    // byte products widen to 16 bits, and the sums stay below 8161.
    SPRBANK_STEP static V blend32(V d, V p, V a32) {
        const uint8x16_t a = vreinterpretq_u8_u32(vmulq_n_u32(words(a32), 0x01010101u));
        const uint8x16_t keep = vsubq_u8(vdupq_n_u8(32), a);
        const uint16x8_t lo = vmlal_u8(vmull_u8(vget_low_u8(bytes(d)), vget_low_u8(keep)), vget_low_u8(bytes(p)),
                                       vget_low_u8(a));
        const uint16x8_t hi = vmlal_high_u8(vmull_high_u8(bytes(d), keep), bytes(p), a);
        return of(vshrn_high_n_u16(vshrn_n_u16(lo, 5), hi, 5));
    }
    // Turned round within each 8-byte half, then the halves swapped.
    static V reverse16(V v) {
        const uint16x8_t r = vrev64q_u16(v);
        return vextq_u16(r, r, 4);
    }
    static V reverse32(V v) {
        const uint32x4_t r = vrev64q_u32(words(v));
        return of(vextq_u32(r, r, 2));
    }
};

// 8 bytes in the low half: 4 pixels of 16 bits, 2 of 32. The upper half holds
// whatever the arithmetic leaves there and is never stored.
struct NeonHalf : Neon {
    static constexpr uint32_t kBytes = 8;
    static V load(const void *p) { return of(vcombine_u8(vld1_u8(static_cast<const uint8_t *>(p)), vdup_n_u8(0))); }
    static void store(void *p, V v) { vst1_u8(static_cast<uint8_t *>(p), vget_low_u8(bytes(v))); }
    static V widen8to16(const uint8_t *p) { return vmovl_u8(low(read32(p))); }
    static V widen8to32(const uint8_t *p) { return of(vmovl_u16(vget_low_u16(vmovl_u8(low(read16(p)))))); }
    static V widenPairs32(const uint8_t *p) { return of(vmovl_u16(vreinterpret_u16_u8(low(read32(p))))); }
    static V reverse16(V v) { return vrev64q_u16(v); }
    static V reverse32(V v) { return of(vrev64q_u32(words(v))); }
};

}  // namespace

// Declared extern in core/kernels.h, so this constant has external linkage.
constexpr Kernels kNeonKernels = Rows<Widths<Neon, NeonHalf>>::table("neon");

}  // namespace sprbank
