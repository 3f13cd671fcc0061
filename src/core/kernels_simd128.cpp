// The WebAssembly SIMD128 table: 16-byte vectors (8 pixels of 16 bits, 4 of
// 32), then 8-byte ones for short runs. Compiled with -msimd128 and reached
// only through the table.
#include "core/kernels.h"
#include "core/kernels_rows.h"

#include <wasm_simd128.h>

namespace sprbank {
namespace {

// Palette lookups of vectors of kVectorBytes: each index byte (kStride apart
// from p + kFirst) read on its own and its entry loaded straight into the
// colour's lane, with no scalar shifts between them. Lane 0 takes the last
// index when kReversed. The index bytes are read through a volatile pointer,
// so that each read stays beside its entry's load: the compiler would
// otherwise gather the reads into wider loads and shifts ahead of the
// entries' loads, a larger module (some 1 KB) that runs no faster.
template <uint32_t kVectorBytes>
struct LaneLookups {
    // Colour lane k from the entry of index byte kByte from `index`.
    template <uint32_t kLaneBytes, uint32_t kEntryBytes, int k, int kByte>
    SPRBANK_STEP static v128_t entryInto(v128_t v, const uint8_t *palette, const uint8_t *index) {
        const uint8_t *entry = palette + kEntryBytes * static_cast<const volatile uint8_t *>(index)[kByte];
        if constexpr (kLaneBytes == 2) return wasm_v128_load16_lane(entry, v, k);
        else return wasm_v128_load32_lane(entry, v, k);
    }
    template <uint32_t kLaneBytes, uint32_t kEntryBytes, int kStride, int kFirst, bool kReversed>
    SPRBANK_STEP static v128_t lanes(const uint8_t *palette, const uint8_t *p) {
        constexpr int kLanes = kVectorBytes / kLaneBytes;
        v128_t v = wasm_i32x4_splat(0);
        [&]<int... k>(std::integer_sequence<int, k...>) SPRBANK_ALWAYS_INLINE {
            ((v = entryInto<kLaneBytes, kEntryBytes, k, kStride * (kReversed ? kLanes - 1 - k : k) + kFirst>(v, palette, p)),
             ...);
        }(std::make_integer_sequence<int, kLanes>{});
        return v;
    }
    template <uint32_t kEntryBytes, bool kReversed>
    SPRBANK_STEP static v128_t lookup16(const uint8_t *palette, const uint8_t *index) {
        return lanes<2, kEntryBytes, 1, 0, kReversed>(palette, index);
    }
    template <uint32_t kEntryBytes, bool kReversed>
    SPRBANK_STEP static v128_t lookupPairs16(const uint8_t *palette, const uint8_t *pairs) {
        return lanes<2, kEntryBytes, 2, 1, kReversed>(palette, pairs);
    }
    template <bool kReversed>
    SPRBANK_STEP static v128_t lookup32(const uint8_t *palette, const uint8_t *index) {
        return lanes<4, 4, 1, 0, kReversed>(palette, index);
    }
    template <bool kReversed>
    SPRBANK_STEP static v128_t lookupPairs32(const uint8_t *palette, const uint8_t *pairs) {
        return lanes<4, 4, 2, 1, kReversed>(palette, pairs);
    }
};

struct Simd128 : LaneLookups<16> {
    using V = v128_t;
    static constexpr uint32_t kBytes = 16;
    // The module is downloaded: one copy of each step per row, which V8's
    // code runs no slower than the unrolled short paths.
    static constexpr bool kCompact = true;
    static V load(const void *p) { return wasm_v128_load(p); }
    static void store(void *p, V v) { wasm_v128_store(p, v); }
    static V zero() { return wasm_i32x4_splat(0); }
    static V set16(int v) { return wasm_i16x8_splat(static_cast<int16_t>(v)); }
    static V set32(int v) { return wasm_i32x4_splat(v); }
    static V and_(V a, V b) { return wasm_v128_and(a, b); }
    static V or_(V a, V b) { return wasm_v128_or(a, b); }
    static V add16(V a, V b) { return wasm_i16x8_add(a, b); }
    static V add32(V a, V b) { return wasm_i32x4_add(a, b); }
    static V sub16(V a, V b) { return wasm_i16x8_sub(a, b); }
    static V min16(V a, V b) { return wasm_i16x8_min(a, b); }
    static V mullo16(V a, V b) { return wasm_i16x8_mul(a, b); }
    template <int k>
    static V srli16(V a) { return wasm_u16x8_shr(a, k); }
    template <int k>
    static V slli16(V a) { return wasm_i16x8_shl(a, k); }
    template <int k>
    static V srli32(V a) { return wasm_u32x4_shr(a, k); }
    template <int k>
    static V slli32(V a) { return wasm_i32x4_shl(a, k); }
    static V unpacklo8(V a, V b) { return wasm_i8x16_shuffle(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23); }
    static V unpackhi8(V a, V b) {
        return wasm_i8x16_shuffle(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    }
    static V packus16(V a, V b) { return wasm_u8x16_narrow_i16x8(a, b); }
    static V widen8to16(const uint8_t *p) { return wasm_u16x8_load8x8(p); }
    static V widen8to32(const uint8_t *p) { return wasm_u32x4_extend_low_u16x8(wasm_u16x8_extend_low_u8x16(wasm_v128_load32_zero(p))); }
    static V widenPairs32(const uint8_t *p) { return wasm_u32x4_load16x4(p); }
    static V first16(uint16_t x) { return wasm_i16x8_splat(static_cast<int16_t>(x)); }
    template <int k>
    static V lane16(V v, uint16_t x) { return wasm_i16x8_replace_lane(v, k, static_cast<int16_t>(x)); }
    static V make32(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        return wasm_u32x4_make(a, b, c, d);
    }
    // Each byte's weights (32 - a, a) as bytes of the pixel's four lanes; the
    // byte products widen to 16 bits, and the sums stay below 8161.
    SPRBANK_STEP static V blend32(V d, V p, V a32) {
        const V a = wasm_i32x4_mul(a32, wasm_i32x4_splat(0x01010101));
        const V keep = wasm_i8x16_sub(wasm_i8x16_splat(32), a);
        const V lo = wasm_i16x8_add(wasm_u16x8_extmul_low_u8x16(d, keep), wasm_u16x8_extmul_low_u8x16(p, a));
        const V hi = wasm_i16x8_add(wasm_u16x8_extmul_high_u8x16(d, keep), wasm_u16x8_extmul_high_u8x16(p, a));
        return wasm_u8x16_narrow_i16x8(wasm_u16x8_shr(lo, 5), wasm_u16x8_shr(hi, 5));
    }
    static V reverse16(V v) { return wasm_i8x16_shuffle(v, v, 14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1); }
    static V reverse32(V v) { return wasm_i8x16_shuffle(v, v, 12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3); }
};

// 8 bytes in the low half: 4 pixels of 16 bits, 2 of 32. The upper half holds
// whatever the arithmetic leaves there and is never stored.
struct Simd128Half : Simd128, LaneLookups<8> {
    static constexpr uint32_t kBytes = 8;
    using LaneLookups<8>::lookup16;
    using LaneLookups<8>::lookupPairs16;
    using LaneLookups<8>::lookup32;
    using LaneLookups<8>::lookupPairs32;
    static V load(const void *p) { return wasm_v128_load64_zero(p); }
    static void store(void *p, V v) { wasm_v128_store64_lane(p, v, 0); }
    static V widen8to16(const uint8_t *p) { return wasm_u16x8_extend_low_u8x16(wasm_v128_load32_zero(p)); }
    static V widen8to32(const uint8_t *p) { return wasm_u32x4_extend_low_u16x8(wasm_u16x8_extend_low_u8x16(first16(read16(p)))); }
    static V widenPairs32(const uint8_t *p) { return wasm_u32x4_extend_low_u16x8(wasm_v128_load32_zero(p)); }
    static V reverse16(V v) { return wasm_i8x16_shuffle(v, v, 6, 7, 4, 5, 2, 3, 0, 1, 8, 9, 10, 11, 12, 13, 14, 15); }
    static V reverse32(V v) { return wasm_i8x16_shuffle(v, v, 4, 5, 6, 7, 0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15); }
};

}  // namespace

// Declared extern in core/kernels.h, so this constant has external linkage.
constexpr Kernels kSimd128Kernels = Rows<Widths<Simd128, Simd128Half>>::table("simd128");

}  // namespace sprbank
