// The scalar reference rows: one pixel at a time through the reading forms and
// lane formulas of core/pixel.h. Every SIMD row must match these to the bit.
// Each copy and blend row is written once for both directions: pixel k of
// the destination takes the data of pixel k of the run, or of pixel n - 1 - k
// when the run is read backwards.
#include "core/kernels.h"

#include "core/copy_bytes.h"
#include "core/effect_pixel.h"
#include "core/load.h"
#include "core/pixel.h"

#include <bit>
#include <cstring>
#include <type_traits>

namespace sprbank {
namespace scalar {

namespace {

// The index is widened before multiplying so the byte offset is computed in size_t. With 4-byte
// entries the 16-bit colour sits in the first two bytes of the entry: index 10 reads bytes 40 and
// 41, and bytes 42 and 43 are skipped.
inline uint16_t entry16(const uint8_t *palette, uint32_t index, uint32_t entryBytes) {
    return load16(palette, static_cast<size_t>(index) * entryBytes);
}
// A 32-bit colour fills a whole entry, so the stride is fixed at 4 and there is no entry size to
// pass.
inline uint32_t entry32(const uint8_t *palette, uint32_t index) { return load32(palette, 4 * static_cast<size_t>(index)); }

// The run pixel whose data destination pixel k takes.
template <bool kReversed>
constexpr size_t pixelOf(uint32_t k, uint32_t n) {
    // With n = 5 a reversed run maps k = 0 to pixel 4 and k = 4 to pixel 0. The rows here call it
    // only inside loops with k < n, so n is at least 1 and the subtraction cannot wrap; an empty
    // run never gets here.
    return kReversed ? n - 1 - static_cast<size_t>(k) : k;
}

// Runs of (alpha, index) pairs: the alpha and the index of a pixel.
inline uint32_t pairAlpha(const uint8_t *pairs, size_t pixel) { return clampLevel(pairs[2 * pixel]); }
// Pairs are stored alpha first: pixel 3 has its alpha at byte 6 and its index at byte 7. Only the
// alpha is clamped; the index keeps its full range of 0 to 255.
inline uint32_t pairIndex(const uint8_t *pairs, size_t pixel) { return pairs[2 * pixel + 1]; }

// Colours stored in the line as they are drawn: bytes on little-endian hosts.
template <class Pixel, bool kReversed>
void copyDirect(Pixel *dst, const uint8_t *colour, uint32_t n) {
    // On a little-endian host the stored bytes already have the layout of the line's pixels, so a
    // forward run can move as one block. A reversed run cannot, because its pixels change order
    // while the bytes inside each pixel must not.
    if constexpr (std::endian::native == std::endian::little && !kReversed) {
        // The byte count is formed in size_t, so a large n does not overflow 32 bits. The copy
        // step is memcpy, so the line and the run must not overlap.
        copyColours(reinterpret_cast<uint8_t *>(dst), colour, sizeof(Pixel) * static_cast<size_t>(n),
                    [](uint8_t *d, const uint8_t *s, size_t bytes) { std::memcpy(d, s, bytes); });
    } else {
        // General path: each colour is read as a value and stored in the host's own byte order,
        // one pixel at a time.
        for (uint32_t k = 0; k < n; ++k) {
            const uint8_t *p = colour + sizeof(Pixel) * pixelOf<kReversed>(k, n);
            // Only the chosen side of the conditional is evaluated, so a 2-byte run is never read
            // four bytes at a time, which would pass the end at its last pixel. The cast is there
            // because both sides must compile for either pixel type.
            dst[k] = sizeof(Pixel) == 2 ? load16(p) : static_cast<Pixel>(load32(p));
        }
    }
}

// Pixel k's colour in a run of indices into entries of kEntryBytes, or of
// stored 16-bit colours (kEntryBytes 0).
template <uint32_t kEntryBytes, bool kReversed>
uint16_t colour16At(const uint8_t *colour, const uint8_t *palette, uint32_t k, uint32_t n) {
    // Reversal is settled here, once, so both layouts below work from the same pixel number.
    const size_t pixel = pixelOf<kReversed>(k, n);
    // Stored colours take 2 bytes a pixel and leave the palette unread; indices take 1 byte a
    // pixel and go through it.
    if constexpr (kEntryBytes == 0) return load16(colour, 2 * pixel);
    else return entry16(palette, colour[pixel], kEntryBytes);
}

}  // namespace

// Copy rows overwrite the line without reading it. The unnamed second parameter is the alpha
// stream, which an opaque run does not need; it stays in the signature so that copy and blend rows
// fit the same pointer type.
template <bool kReversed>
void copy16Index2(uint16_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) dst[k] = colour16At<2, kReversed>(colour, palette, k, n);
}
// Same walk as the 2-byte row, but stepping 4 bytes per palette entry and using the low 16 bits of
// each.
template <bool kReversed>
void copy16Index4(uint16_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) dst[k] = colour16At<4, kReversed>(colour, palette, k, n);
}
// Goes through copyDirect rather than colour16At<0>, so that a forward run can become a block
// copy. The palette is ignored.
template <bool kReversed>
void copy16Direct(uint16_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *, uint32_t n) {
    copyDirect<uint16_t, kReversed>(dst, colour, n);
}

// Indexed blend runs hold alpha and index together in the alpha stream, so the separate colour
// pointer is left unread.
template <bool kReversed>
void blend16Index2(uint16_t *dst, const uint8_t *alpha, const uint8_t *, const uint8_t *palette, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) {
        // Reversal counts whole pairs, not bytes: with n = 3, destination pixel 0 takes pixel 2,
        // whose alpha is byte 4 and index byte 5.
        const size_t pixel = pixelOf<kReversed>(k, n);
        // The destination is read and then written at the same k, so each pixel depends only on
        // its own old value.
        dst[k] = blend16(dst[k], entry16(palette, pairIndex(alpha, pixel), 2), pairAlpha(alpha, pixel));
    }
}
// Differs from the 2-byte row only in the entry stride; the pairs are laid out the same way.
template <bool kReversed>
void blend16Index4(uint16_t *dst, const uint8_t *alpha, const uint8_t *, const uint8_t *palette, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) {
        const size_t pixel = pixelOf<kReversed>(k, n);
        dst[k] = blend16(dst[k], entry16(palette, pairIndex(alpha, pixel), 4), pairAlpha(alpha, pixel));
    }
}
// Here alpha and colour are separate streams, 1 and 2 bytes a pixel. Both are addressed by the
// same pixel number, which keeps them matched in either direction.
template <bool kReversed>
void blend16Direct(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) {
        const size_t pixel = pixelOf<kReversed>(k, n);
        dst[k] = blend16(dst[k], load16(colour, 2 * pixel), clampLevel(alpha[pixel]));
    }
}

void shade16(uint16_t *dst, uint32_t level, uint32_t n) {
    // The table row is computed once for the run. Clamping comes before the shift so the row never
    // passes 31 * 256 = 7936: a level of 40 uses the row of level 31.
    const uint32_t row = clampLevel(level) << 8;
    for (uint32_t k = 0; k < n; ++k) dst[k] = att(row, dst[k]);
}
// The caller's mask carries what depends on the 16-bit layout, so the kernel table needs a single
// half16 row where shade16 has one slot per layout.
void half16(uint16_t *dst, uint32_t mask, uint32_t n) {
    // The namespace must be spelled out: a plain half16 would find this row function itself, which
    // hides the pixel function of the same name.
    for (uint32_t k = 0; k < n; ++k) dst[k] = sprbank::half16(dst[k], mask);
}

// The whole 4-byte entry is stored, its fourth byte included.
template <bool kReversed>
void copy32Index4(uint32_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *palette, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) dst[k] = entry32(palette, colour[pixelOf<kReversed>(k, n)]);
}
// Shares copyDirect with the 16-bit row; only the pixel size changes.
template <bool kReversed>
void copy32Direct(uint32_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *, uint32_t n) {
    copyDirect<uint32_t, kReversed>(dst, colour, n);
}

// Each byte becomes (d * (32 - a) + p * a) >> 5, the sum the SIMD128 blend32 also computes. With d
// = 100, p = 200 and a = 8 that is (2400 + 1600) >> 5 = 125. An alpha of 0 leaves the destination
// as it was.
template <bool kReversed>
void blend32Index4(uint32_t *dst, const uint8_t *alpha, const uint8_t *, const uint8_t *palette, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) {
        const size_t pixel = pixelOf<kReversed>(k, n);
        dst[k] = blend32(dst[k], entry32(palette, pairIndex(alpha, pixel)), pairAlpha(alpha, pixel));
    }
}
// The alpha clamp at 31 means full alpha still keeps 1/32 of the destination: p = 255 over d = 0
// gives 7905 >> 5 = 247, not 255.
template <bool kReversed>
void blend32Direct(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) {
        const size_t pixel = pixelOf<kReversed>(k, n);
        dst[k] = blend32(dst[k], load32(colour, 4 * pixel), clampLevel(alpha[pixel]));
    }
}

// Alphas of 0..32 (above 32 read as 32): the lane formula holds for a = 32 too.
constexpr uint32_t mixAlpha(uint32_t a) { return a > 32 ? 32 : a; }

// Mix rows differ from blend32Index4 in the alpha limit. At 32 the weights are 0 and 32, so p * 32
// >> 5 returns the sprite's colour exactly, which an alpha held to 31 cannot do. They run forwards
// only.
void mix32Index4(uint32_t *dst, const uint8_t *alpha, const uint8_t *, const uint8_t *palette, uint32_t n) {
    // The pointer moves one pair per pixel, so alpha[0] is always the current alpha and alpha[1]
    // its index.
    for (uint32_t k = 0; k < n; ++k, alpha += 2)
        dst[k] = blend32(dst[k], load32(palette, 4 * static_cast<size_t>(alpha[1])), mixAlpha(alpha[0]));
}
// The alphas are one byte per pixel beside 4-byte colours, so the two streams advance at different
// rates from the same k.
void mix32Direct(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k)
        dst[k] = blend32(dst[k], load32(colour, 4 * static_cast<size_t>(k)), mixAlpha(alpha[k]));
}

void shade32(uint32_t *dst, uint32_t level, uint32_t n) {
    // The level is passed on as it is, not shifted to a table row as in shade16: the 4-byte
    // formula takes the number itself.
    const uint32_t l = clampLevel(level);
    for (uint32_t k = 0; k < n; ++k) dst[k] = sprbank::shade32(dst[k], l);
}
// As with half16, the namespace is needed to reach the pixel function behind this row's own name.
void half32(uint32_t *dst, uint32_t mask, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) dst[k] = sprbank::half32(dst[k], mask);
}

// The last pointer is not a palette here but the address of a HalfArguments holding both palette
// and mask. This lets a half row keep the parameter list of the other rows. Passing a bare palette
// would compile and be misread.
template <bool kReversed>
void halfCopy16Index2(uint16_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *arguments, uint32_t n) {
    // The name a stands for the arguments in the half rows, not for an alpha. It is a reference,
    // so the caller's structure must stay alive until the row returns.
    const HalfArguments &a = halfArguments(arguments);
    for (uint32_t k = 0; k < n; ++k)
        dst[k] = halfMix16(colour16At<2, kReversed>(colour, a.palette, k, n), dst[k], a.mask);
}
// Only the entry stride differs from the 2-byte row; the mask and the mix are the same.
template <bool kReversed>
void halfCopy16Index4(uint16_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *arguments, uint32_t n) {
    const HalfArguments &a = halfArguments(arguments);
    for (uint32_t k = 0; k < n; ++k)
        dst[k] = halfMix16(colour16At<4, kReversed>(colour, a.palette, k, n), dst[k], a.mask);
}
// The palette is handed to colour16At but not read, since an entry size of 0 selects the stored
// colours.
template <bool kReversed>
void halfCopy16Direct(uint16_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *arguments, uint32_t n) {
    const HalfArguments &a = halfArguments(arguments);
    for (uint32_t k = 0; k < n; ++k)
        dst[k] = halfMix16(colour16At<0, kReversed>(colour, a.palette, k, n), dst[k], a.mask);
}

namespace {
// Half(P) + Att(min(a, 31) >> 1, D).
inline uint16_t halfBlendPixel16(uint16_t d, uint32_t p, uint32_t a, uint32_t mask) {
    // The two shifts cannot be merged into a << 7. For a = 31 they give 15 << 8 = 3840, the start
    // of row 15, while 31 << 7 = 3968 would land in the middle of it. The alpha must already be
    // clamped, as the callers do.
    return halfAttMix16(p, mask, (a >> 1) << 8, d);
}
}  // namespace

// The sprite's half does not depend on its alpha; the alpha only picks how strongly the
// destination is attenuated.
template <bool kReversed>
void halfBlend16Index2(uint16_t *dst, const uint8_t *alpha, const uint8_t *, const uint8_t *arguments, uint32_t n) {
    const HalfArguments &a = halfArguments(arguments);
    for (uint32_t k = 0; k < n; ++k) {
        const size_t pixel = pixelOf<kReversed>(k, n);
        dst[k] = halfBlendPixel16(dst[k], entry16(a.palette, pairIndex(alpha, pixel), 2), pairAlpha(alpha, pixel),
                                  a.mask);
    }
}
// The palette comes from the arguments, while the indices still come from the pairs in the alpha
// stream.
template <bool kReversed>
void halfBlend16Index4(uint16_t *dst, const uint8_t *alpha, const uint8_t *, const uint8_t *arguments, uint32_t n) {
    const HalfArguments &a = halfArguments(arguments);
    for (uint32_t k = 0; k < n; ++k) {
        const size_t pixel = pixelOf<kReversed>(k, n);
        dst[k] = halfBlendPixel16(dst[k], entry16(a.palette, pairIndex(alpha, pixel), 4), pairAlpha(alpha, pixel),
                                  a.mask);
    }
}
template <bool kReversed>
void halfBlend16Direct(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *arguments,
                       uint32_t n) {
    // Only the mask is taken out, since stored colours need no palette.
    const uint32_t mask = halfArguments(arguments).mask;
    for (uint32_t k = 0; k < n; ++k) {
        const size_t pixel = pixelOf<kReversed>(k, n);
        dst[k] = halfBlendPixel16(dst[k], load16(colour, 2 * pixel), clampLevel(alpha[pixel]), mask);
    }
}

// Unlike halfBlend32Index4, this row has no alpha to halve, so it needs the mask as well as the
// palette.
template <bool kReversed>
void halfCopy32Index4(uint32_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *arguments, uint32_t n) {
    const HalfArguments &a = halfArguments(arguments);
    for (uint32_t k = 0; k < n; ++k)
        dst[k] = halfMix32(entry32(a.palette, colour[pixelOf<kReversed>(k, n)]), dst[k], a.mask);
}
template <bool kReversed>
void halfCopy32Direct(uint32_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *arguments, uint32_t n) {
    // The palette in the arguments is not looked at in this layout.
    const uint32_t mask = halfArguments(arguments).mask;
    for (uint32_t k = 0; k < n; ++k) dst[k] = halfMix32(load32(colour, 4 * pixelOf<kReversed>(k, n)), dst[k], mask);
}
template <bool kReversed>
void halfBlend32Index4(uint32_t *dst, const uint8_t *alpha, const uint8_t *, const uint8_t *arguments, uint32_t n) {
    // The mask is not needed: on 4-byte pixels the halving is done on the alpha, and blend32 does
    // the rest.
    const uint8_t *palette = halfArguments(arguments).palette;
    for (uint32_t k = 0; k < n; ++k) {
        const size_t pixel = pixelOf<kReversed>(k, n);
        // The order of clamp and shift matters. An alpha of 40 becomes 31 and then 15; shifting
        // first would give 20. So the sprite's weight is at most 15/32 and the destination keeps
        // at least 17/32.
        dst[k] = blend32(dst[k], entry32(palette, pairIndex(alpha, pixel)), pairAlpha(alpha, pixel) >> 1);
    }
}
// Stored colours with a halved alpha need neither palette nor mask, so the arguments pointer is
// ignored.
template <bool kReversed>
void halfBlend32Direct(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) {
        const size_t pixel = pixelOf<kReversed>(k, n);
        dst[k] = blend32(dst[k], load32(colour, 4 * pixel), clampLevel(alpha[pixel]) >> 1);
    }
}

namespace {
// A blend pixel's colour and alpha (read as at most 31) on a target of
// kPixelBytes: a stored colour and its alpha byte (kEntryBytes 0), or an
// (alpha, index) pair and the index's palette entry.
struct BlendPixel {
    // The colour is held in 32 bits for both targets; on a 2-byte target only the low 16 are used.
    uint32_t colour, alpha;
};
// Lets the graded blend rows be written once for every layout: they pass a pixel number already
// turned for direction and get back the same two values wherever these are stored.
template <uint32_t kPixelBytes, uint32_t kEntryBytes>
BlendPixel blendPixelAt(const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, size_t pixel) {
    if constexpr (kEntryBytes == 0) {
        // kPixelBytes is fixed at compile time and only the chosen load runs, so 2-byte colours
        // are not read as 4-byte ones.
        const uint32_t c = kPixelBytes == 2 ? load16(colour, 2 * pixel) : load32(colour, 4 * pixel);
        return {c, clampLevel(alpha[pixel])};
    } else {
        const uint32_t index = pairIndex(alpha, pixel);
        // The entry size matters only on 2-byte targets; a 4-byte target always steps 4 bytes per
        // entry.
        const uint32_t c = kPixelBytes == 2 ? entry16(palette, index, kEntryBytes) : entry32(palette, index);
        return {c, pairAlpha(alpha, pixel)};
    }
}
}  // namespace

// Graded opacity at level L: the sprite's colour scaled by L, the
// destination's by L or Adj(L, a) as the mode's tables give them.
// Att(31 - L, P) + Att(rowD, D), or P + Att(rowD, D) where P is already scaled.
template <bool kScaled>
uint16_t gradedMix16(uint32_t l, uint32_t p, uint32_t rowD, uint32_t d) {
    // With kScaled the level no longer touches the sprite, so the palette passed in must have been
    // scaled for this same level, or the sum can carry from one colour field into the next.
    // Otherwise l ^ 31 equals 31 - l for levels of 0 to 31: at l = 12 the sprite takes row 19 and
    // the destination row 12.
    if constexpr (kScaled) return static_cast<uint16_t>(p + att(rowD, d));
    else return attMix16((l ^ 31) << 8, p, rowD, d);
}
// Without per-pixel alphas the destination's row is l << 8 for the whole run; only the colours
// change from pixel to pixel.
template <uint32_t kEntryBytes, bool kReversed, bool kScaled>
void gradedCopy16(uint16_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *palette, uint32_t level,
                  uint32_t n) {
    // The clamp is what makes the XOR in gradedMix16 a subtraction: an unclamped 40 would give 40
    // ^ 31 = 55 instead of a level within 0 to 31.
    const uint32_t l = clampLevel(level);
    for (uint32_t k = 0; k < n; ++k)
        dst[k] = gradedMix16<kScaled>(l, colour16At<kEntryBytes, kReversed>(colour, palette, k, n), l << 8, dst[k]);
}
// Reads the run at a chosen pace: at and step are 16.16 fixed point. Starting at 0x18000 with a
// step of 0xC000, the positions are 1.5, 2.25 and 3.0, which read pixels 1, 2 and 3. The caller
// must keep each of the n positions inside the run.
void sampledCopy16(uint16_t *dst, const uint8_t *colour, const uint8_t *, uint32_t, uint32_t at, uint32_t step,
                   uint32_t level, uint32_t n) {
    const uint32_t l = clampLevel(level);
    for (uint32_t k = 0; k < n; ++k, at += step)
        dst[k] = gradedMix16<false>(l, load16(colour, 2 * (at >> 16)), l << 8, dst[k]);
}
template <bool kIndexed>
void sampledCopy32(uint32_t *dst, const uint8_t *colour, const uint8_t *palette, uint32_t, uint32_t at, uint32_t step,
                   uint32_t level, uint32_t n) {
    const uint32_t l = clampLevel(level);
    for (uint32_t k = 0; k < n; ++k, at += step) {
        // Dropping the fraction takes the pixel at or before the position, with no rounding to the
        // nearest and no mixing of neighbours.
        const size_t pixel = at >> 16;
        // The level serves directly as the blend alpha, the same for every pixel, just as in
        // gradedCopy32.
        dst[k] = blend32(dst[k], kIndexed ? entry32(palette, colour[pixel]) : load32(colour, 4 * pixel), l);
    }
}
template <uint32_t kEntryBytes, bool kReversed, bool kScaled>
void gradedBlend16(uint16_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t level,
                   uint32_t n) {
    const uint32_t l = clampLevel(level);
    for (uint32_t k = 0; k < n; ++k) {
        // The direction is resolved before the call, so blendPixelAt takes a plain pixel number.
        const BlendPixel b = blendPixelAt<2, kEntryBytes>(alpha, colour, palette, pixelOf<kReversed>(k, n));
        // The sprite's side depends on the level alone; the pixel's own alpha enters only through
        // the destination's row.
        dst[k] = gradedMix16<kScaled>(l, b.colour, adj(l, b.alpha), dst[k]);
    }
}
// One alpha, the clamped level, serves the whole run, so this is blend32 with the per-pixel alpha
// replaced by a constant.
template <bool kIndexed, bool kReversed>
void gradedCopy32(uint32_t *dst, const uint8_t *, const uint8_t *colour, const uint8_t *palette, uint32_t level,
                  uint32_t n) {
    const uint32_t l = clampLevel(level);
    for (uint32_t k = 0; k < n; ++k) {
        const size_t pixel = pixelOf<kReversed>(k, n);
        const uint32_t p = kIndexed ? entry32(palette, colour[pixel]) : load32(colour, 4 * pixel);
        dst[k] = blend32(dst[k], p, l);
    }
}
template <bool kIndexed, bool kReversed>
void gradedBlend32(uint32_t *dst, const uint8_t *alpha, const uint8_t *colour, const uint8_t *palette, uint32_t level,
                   uint32_t n) {
    const uint32_t l = clampLevel(level);
    for (uint32_t k = 0; k < n; ++k) {
        // The flag is turned into the entry size blendPixelAt expects: 4 selects pairs and the
        // palette, 0 selects stored colours with separate alphas.
        const BlendPixel b = blendPixelAt<4, kIndexed ? 4 : 0>(alpha, colour, palette, pixelOf<kReversed>(k, n));
        dst[k] = blend32(dst[k], b.colour, adj(l, b.alpha));
    }
}

// Lightening and shadow: Eff through the table on 16-bit targets, saturating
// byte additions or subtractions on 4-byte ones; Adj as the mode's table
// gives it (a table row on 16-bit targets).
namespace {
// Unpacks one amount per channel, red in the lowest byte: 0x0A1405 gives red 5, green 20 and blue
// 10. The top byte is ignored. The constructor is explicit so that a plain number does not turn
// into amounts by accident.
struct Amounts {
    uint32_t red, green, blue;
    explicit Amounts(uint32_t packed) : red(packed & 0xFF), green((packed >> 8) & 0xFF), blue((packed >> 16) & 0xFF) {}
};
// Saturation acts on each byte alone: adding 10 to 250 stops at 255 and does not carry into the
// next channel. Subtraction stops at 0 in the same way.
template <bool kLighten>
uint32_t light32(uint32_t d, uint32_t r, uint32_t g, uint32_t b) {
    return kLighten ? addSat32(d, packAmounts(r, g, b)) : subSat32(d, packAmounts(r, g, b));
}
}  // namespace

// The body does not consult kLighten: whether the line gets lighter or darker is decided by the
// table the caller passes, so table and row must be chosen together.
template <bool kLighten>
void lightCopy16(uint16_t *dst, const uint8_t *, const uint32_t *table, uint32_t amounts, uint32_t n) {
    const Amounts m(amounts);
    // Each amount is shifted to the start of its table row, 20 becoming 5120. The amounts are not
    // clamped here, unlike the level in shade16.
    for (uint32_t k = 0; k < n; ++k) dst[k] = eff(table, m.red << 8, m.green << 8, m.blue << 8, dst[k]);
}
// kStride is 1 for a run of bare alpha bytes and 2 for (alpha, index) pairs, where the index is
// stepped over because light needs no sprite colour.
template <bool kLighten, uint32_t kStride, bool kReversed>
void lightBlend16(uint16_t *dst, const uint8_t *alpha, const uint32_t *table, uint32_t amounts, uint32_t n) {
    const Amounts m(amounts);
    for (uint32_t k = 0; k < n; ++k) {
        // With a stride of 2, reversed and n = 4, destination pixel 0 reads byte 6, the alpha of
        // the last pair.
        const uint32_t a = clampLevel(alpha[kStride * pixelOf<kReversed>(k, n)]);
        dst[k] = eff(table, adj(m.red, a), adj(m.green, a), adj(m.blue, a), dst[k]);
    }
}
// The table parameter is only there to match the 16-bit form; saturating arithmetic needs none.
template <bool kLighten>
void lightCopy32(uint32_t *dst, const uint8_t *, const uint32_t *, uint32_t amounts, uint32_t n) {
    const Amounts m(amounts);
    for (uint32_t k = 0; k < n; ++k) dst[k] = light32<kLighten>(dst[k], m.red, m.green, m.blue);
}
template <bool kLighten, uint32_t kStride, bool kReversed>
void lightBlend32(uint32_t *dst, const uint8_t *alpha, const uint32_t *, uint32_t amounts, uint32_t n) {
    const Amounts m(amounts);
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t a = clampLevel(alpha[kStride * pixelOf<kReversed>(k, n)]);
        // The channels are adjusted separately by the pixel's alpha, so they must be worked out
        // again for each pixel, where lightCopy32 uses the same three amounts throughout.
        dst[k] = light32<kLighten>(dst[k], adj(m.red, a), adj(m.green, a), adj(m.blue, a));
    }
}

// Both directions of every row, for the tables and for the SIMD rows' last
// few pixels.
using RowFn16 = std::remove_pointer_t<Row16>;
using RowFn32 = std::remove_pointer_t<Row32>;
using HalfRowFn16 = std::remove_pointer_t<HalfRow16>;
using HalfRowFn32 = std::remove_pointer_t<HalfRow32>;
// The template bodies are in this source file, so other files can link only to the combinations
// listed here; a new one needs its own line. Naming the function type also makes the compiler
// check each row against the pointer type of its table slot.
template RowFn16 copy16Index2<false>;
template RowFn16 copy16Index2<true>;
template RowFn16 copy16Index4<false>;
template RowFn16 copy16Index4<true>;
template RowFn16 copy16Direct<false>;
template RowFn16 copy16Direct<true>;
template RowFn16 blend16Index2<false>;
template RowFn16 blend16Index2<true>;
template RowFn16 blend16Index4<false>;
template RowFn16 blend16Index4<true>;
template RowFn16 blend16Direct<false>;
template RowFn16 blend16Direct<true>;
template RowFn32 copy32Index4<false>;
template RowFn32 copy32Index4<true>;
template RowFn32 copy32Direct<false>;
template RowFn32 copy32Direct<true>;
template RowFn32 blend32Index4<false>;
template RowFn32 blend32Index4<true>;
template RowFn32 blend32Direct<false>;
template RowFn32 blend32Direct<true>;
// These stand among the plain 32-bit rows because Direction stores them as Row32.
template RowFn32 halfBlend32Index4<false>;
template RowFn32 halfBlend32Index4<true>;
template RowFn32 halfBlend32Direct<false>;
template RowFn32 halfBlend32Direct<true>;
template HalfRowFn16 halfCopy16Index2<false>;
template HalfRowFn16 halfCopy16Index2<true>;
template HalfRowFn16 halfCopy16Index4<false>;
template HalfRowFn16 halfCopy16Index4<true>;
template HalfRowFn16 halfCopy16Direct<false>;
template HalfRowFn16 halfCopy16Direct<true>;
template HalfRowFn16 halfBlend16Index2<false>;
template HalfRowFn16 halfBlend16Index2<true>;
template HalfRowFn16 halfBlend16Index4<false>;
template HalfRowFn16 halfBlend16Index4<true>;
template HalfRowFn16 halfBlend16Direct<false>;
template HalfRowFn16 halfBlend16Direct<true>;
template HalfRowFn32 halfCopy32Index4<false>;
template HalfRowFn32 halfCopy32Index4<true>;
template HalfRowFn32 halfCopy32Direct<false>;
template HalfRowFn32 halfCopy32Direct<true>;
using GradedRowFn16 = std::remove_pointer_t<GradedRow16>;
using GradedRowFn32 = std::remove_pointer_t<GradedRow32>;
// The third argument is left to its default. It must be false, since the rows with true are
// instantiated separately below and the same instantiation may not appear twice.
template GradedRowFn16 gradedCopy16<0, false>;
template GradedRowFn16 gradedCopy16<0, true>;
template GradedRowFn16 gradedCopy16<2, false>;
template GradedRowFn16 gradedCopy16<2, true>;
template GradedRowFn16 gradedCopy16<4, false>;
template GradedRowFn16 gradedCopy16<4, true>;
template GradedRowFn16 gradedBlend16<0, false>;
template GradedRowFn16 gradedBlend16<0, true>;
template GradedRowFn16 gradedBlend16<2, false>;
template GradedRowFn16 gradedBlend16<2, true>;
template GradedRowFn16 gradedBlend16<4, false>;
template GradedRowFn16 gradedBlend16<4, true>;
// Scaled palettes are served only with 2-byte entries read forwards, which is what the
// scaledCopy16 and scaledBlend16 slots use.
template GradedRowFn16 gradedCopy16<2, false, true>;
template GradedRowFn16 gradedBlend16<2, false, true>;
using SampledRowFn32 = std::remove_pointer_t<SampledRow32>;
// The 16-bit sampled row is an ordinary function, so it needs no line here.
template SampledRowFn32 sampledCopy32<false>;
template SampledRowFn32 sampledCopy32<true>;
template GradedRowFn32 gradedCopy32<false, false>;
template GradedRowFn32 gradedCopy32<false, true>;
template GradedRowFn32 gradedCopy32<true, false>;
template GradedRowFn32 gradedCopy32<true, true>;
template GradedRowFn32 gradedBlend32<false, false>;
template GradedRowFn32 gradedBlend32<false, true>;
template GradedRowFn32 gradedBlend32<true, false>;
template GradedRowFn32 gradedBlend32<true, true>;

using LightRowFn16 = std::remove_pointer_t<LightRow16>;
using LightRowFn32 = std::remove_pointer_t<LightRow32>;
template LightRowFn16 lightCopy16<true>;
template LightRowFn16 lightCopy16<false>;
template LightRowFn32 lightCopy32<true>;
template LightRowFn32 lightCopy32<false>;
// Both strides are needed in both directions, for lightening and for shadow, which makes eight
// rows for each pixel size.
template LightRowFn16 lightBlend16<true, 1, false>;
template LightRowFn16 lightBlend16<true, 1, true>;
template LightRowFn16 lightBlend16<true, 2, false>;
template LightRowFn16 lightBlend16<true, 2, true>;
template LightRowFn32 lightBlend32<true, 1, false>;
template LightRowFn32 lightBlend32<true, 1, true>;
template LightRowFn32 lightBlend32<true, 2, false>;
template LightRowFn32 lightBlend32<true, 2, true>;
template LightRowFn16 lightBlend16<false, 1, false>;
template LightRowFn16 lightBlend16<false, 1, true>;
template LightRowFn16 lightBlend16<false, 2, false>;
template LightRowFn16 lightBlend16<false, 2, true>;
template LightRowFn32 lightBlend32<false, 1, false>;
template LightRowFn32 lightBlend32<false, 1, true>;
template LightRowFn32 lightBlend32<false, 2, false>;
template LightRowFn32 lightBlend32<false, 2, true>;

// Gives the inline sampler an ordinary function address, so that the kernel table can point to it.
// kSize is the number of bytes in one sample.
template <uint32_t kSize>
void sample(uint8_t *out, const uint8_t *src, uint32_t at, uint32_t step, uint32_t n) {
    sampleInline<kSize>(out, src, at, step, n);
}
// Sizes 1, 2 and 4 match the three slots of the table's sample member.
template void sample<1>(uint8_t *, const uint8_t *, uint32_t, uint32_t, uint32_t);
template void sample<2>(uint8_t *, const uint8_t *, uint32_t, uint32_t, uint32_t);
template void sample<4>(uint8_t *, const uint8_t *, uint32_t, uint32_t, uint32_t);

}  // namespace scalar

namespace {

// The rows of one direction.
template <bool kReversed>
struct Direction {
    // The slot names must agree with the template arguments by hand: all the 16-bit rows share one
    // type, so a swapped index2 and index4 would still compile.
    static constexpr LayoutRows<Row16> copy16{.index2 = scalar::copy16Index2<kReversed>,
                                               .index4 = scalar::copy16Index4<kReversed>,
                                               .direct = scalar::copy16Direct<kReversed>};
    // The 16-bit attenuation reads the mode's tables: one row serves both layouts.
    static constexpr LayoutRows<Row16> blend16{.index2 = scalar::blend16Index2<kReversed>,
                                                .index4 = scalar::blend16Index4<kReversed>,
                                                .direct = scalar::blend16Direct<kReversed>};
    // A 2-byte entry cannot hold a 32-bit colour, so index2 is left out and keeps its default.
    // Callers must not pick that slot for 32-bit targets.
    static constexpr LayoutRows<Row32> copy32{.index4 = scalar::copy32Index4<kReversed>,
                                               .direct = scalar::copy32Direct<kReversed>};
    static constexpr LayoutRows<Row32> blend32{.index4 = scalar::blend32Index4<kReversed>,
                                                .direct = scalar::blend32Direct<kReversed>};
    // These rows expect a HalfArguments address in the palette position, so they cannot stand in
    // for the copy16 rows.
    static constexpr LayoutRows<HalfRow16> halfCopy16{.index2 = scalar::halfCopy16Index2<kReversed>,
                                                       .index4 = scalar::halfCopy16Index4<kReversed>,
                                                       .direct = scalar::halfCopy16Direct<kReversed>};
    static constexpr LayoutRows<HalfRow16> halfBlend16{.index2 = scalar::halfBlend16Index2<kReversed>,
                                                        .index4 = scalar::halfBlend16Index4<kReversed>,
                                                        .direct = scalar::halfBlend16Direct<kReversed>};
    static constexpr LayoutRows<HalfRow32> halfCopy32{.index4 = scalar::halfCopy32Index4<kReversed>,
                                                       .direct = scalar::halfCopy32Direct<kReversed>};
    // Typed as plain Row32, yet the index4 row still reads its last pointer as HalfArguments;
    // callers must pass one.
    static constexpr LayoutRows<Row32> halfBlend32{.index4 = scalar::halfBlend32Index4<kReversed>,
                                                    .direct = scalar::halfBlend32Direct<kReversed>};
    // The graded rows name their layout by a number: 2 and 4 are palette entry sizes, and 0 means
    // colours stored in the run.
    static constexpr LayoutRows<GradedRow16> gradedCopy16{.index2 = scalar::gradedCopy16<2, kReversed>,
                                                           .index4 = scalar::gradedCopy16<4, kReversed>,
                                                           .direct = scalar::gradedCopy16<0, kReversed>};
    static constexpr LayoutRows<GradedRow16> gradedBlend16{.index2 = scalar::gradedBlend16<2, kReversed>,
                                                            .index4 = scalar::gradedBlend16<4, kReversed>,
                                                            .direct = scalar::gradedBlend16<0, kReversed>};
    // On 4-byte targets the layout is a flag instead: true looks colours up in the palette, false
    // reads them from the run.
    static constexpr LayoutRows<GradedRow32> gradedCopy32{.index4 = scalar::gradedCopy32<true, kReversed>,
                                                           .direct = scalar::gradedCopy32<false, kReversed>};
    static constexpr LayoutRows<GradedRow32> gradedBlend32{.index4 = scalar::gradedBlend32<true, kReversed>,
                                                            .direct = scalar::gradedBlend32<false, kReversed>};
};

using Forwards = Direction<false>;
using Backwards = Direction<true>;

}  // namespace

// Declared extern in the header, so this constant has external linkage.
constexpr Kernels kScalarKernels{
    .name = "scalar",
    .copy16 = Forwards::copy16,
    .blend16 = {.rgb565 = Forwards::blend16, .rgb555 = Forwards::blend16},
    .shade16 = {.rgb565 = scalar::shade16, .rgb555 = scalar::shade16},
    .half16 = scalar::half16,
    .copy32 = Forwards::copy32,
    .blend32 = Forwards::blend32,
    .mix32 = {.index4 = scalar::mix32Index4, .direct = scalar::mix32Direct},
    .shade32 = scalar::shade32,
    .half32 = scalar::half32,
    .halfCopy16 = Forwards::halfCopy16,
    .halfBlend16 = {.rgb565 = Forwards::halfBlend16, .rgb555 = Forwards::halfBlend16},
    .halfCopy32 = Forwards::halfCopy32,
    .halfBlend32 = Forwards::halfBlend32,
    .gradedCopy16 = {.rgb565 = Forwards::gradedCopy16, .rgb555 = Forwards::gradedCopy16},
    .gradedBlend16 = {.rgb565 = Forwards::gradedBlend16, .rgb555 = Forwards::gradedBlend16},
    .gradedCopy32 = Forwards::gradedCopy32,
    .gradedBlend32 = Forwards::gradedBlend32,
    .scaledCopy16 = {.rgb565 = scalar::gradedCopy16<2, false, true>, .rgb555 = scalar::gradedCopy16<2, false, true>},
    .scaledBlend16 = {.rgb565 = scalar::gradedBlend16<2, false, true>, .rgb555 = scalar::gradedBlend16<2, false, true>},
    .gatheredCopy16 = {.rgb565 = scalar::gradedCopy16<0, false>, .rgb555 = scalar::gradedCopy16<0, false>},
    .gatheredBlend16 = {.rgb565 = scalar::gradedBlend16<0, false>, .rgb555 = scalar::gradedBlend16<0, false>},
    .sampledCopy16 = {.rgb565 = scalar::sampledCopy16, .rgb555 = scalar::sampledCopy16},
    .sampledCopy32 = {.index4 = scalar::sampledCopy32<true>, .direct = scalar::sampledCopy32<false>},
    .lighten16 = {.rgb565 = scalar::kLight16<true>, .rgb555 = scalar::kLight16<true>},
    .shadow16 = {.rgb565 = scalar::kLight16<false>, .rgb555 = scalar::kLight16<false>},
    .lighten32 = scalar::kLight32<true>,
    .shadow32 = scalar::kLight32<false>,
    .copy16Reversed = Backwards::copy16,
    .blend16Reversed = {.rgb565 = Backwards::blend16, .rgb555 = Backwards::blend16},
    .copy32Reversed = Backwards::copy32,
    .blend32Reversed = Backwards::blend32,
    .halfCopy16Reversed = Backwards::halfCopy16,
    .halfBlend16Reversed = {.rgb565 = Backwards::halfBlend16, .rgb555 = Backwards::halfBlend16},
    .halfCopy32Reversed = Backwards::halfCopy32,
    .halfBlend32Reversed = Backwards::halfBlend32,
    .gradedCopy16Reversed = {.rgb565 = Backwards::gradedCopy16, .rgb555 = Backwards::gradedCopy16},
    .gradedBlend16Reversed = {.rgb565 = Backwards::gradedBlend16, .rgb555 = Backwards::gradedBlend16},
    .gradedCopy32Reversed = Backwards::gradedCopy32,
    .gradedBlend32Reversed = Backwards::gradedBlend32,
    .sample = {.bytes1 = scalar::sample<1>, .bytes2 = scalar::sample<2>, .bytes4 = scalar::sample<4>},
};

}  // namespace sprbank
