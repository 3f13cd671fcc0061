// Turning RGBA images into sprites: run kinds, 5-bit alphas and stored
// colours chosen for one target depth, and the palette of indexed banks.
//
// How a pixel is encoded. Let alpha = A / 255 for the image's alpha byte A,
// S the pixel's straight colour and D any destination colour. The reference
// is the ordinary composite alpha * S + (1 - alpha) * D. For each pixel the
// encoder tries every run kind the line encoding has and keeps the one whose
// drawn result lies closest to the reference for the worst destination (the
// largest channel error, measured in 8-bit steps), preferring skip, then copy,
// then shade, then blend when two are equally close:
//   - A = 0 always gives a skip, A = 255 a copy. Copies store S itself,
//     rounded to the target's channels. Simple lines (skip and copy only)
//     copy where A >= 128 and skip elsewhere.
//   - Blend on 16-bit targets draws P + Att(a, D): D keeps (31 - a) / 32 per
//     channel with the blend tables' rounding and P is added unscaled. So P
//     is stored premultiplied (about alpha * S) and a is the one whose kept
//     share best matches 1 - alpha, about 32 * alpha - 1. P is also offset to
//     centre the tables' rounding, and each channel is clamped to
//     max - Att(a, max): then P + Att(a, D) never exceeds the channel's range
//     for any D, so nothing carries into the next channel.
//   - Blend on 4-byte targets draws (D * (32 - a) + P * a) >> 5 per byte, so
//     P is stored straight (about S, offset for the rounding down) and a is
//     about 32 * alpha; a = 0 draws nothing and is never used.
//   - With `shadow`, translucent pure black pixels (R = G = B = 0) become
//     shade runs instead of blends: under the Alpha encoding with the level
//     that comes closest (runs of equal levels share one level byte); under
//     the Halving encoding only where alpha lies within 1/32 of one half.
//
// Colours and palettes. Copy and blend colours are values of the bank's pixel
// format: a 16-bit colour in the target's 565 or 555 layout, or a 4-byte
// colour whose bytes are B, G, R, 0. Indexed banks share one palette over all
// their sprites. When all stored colours (straight copies and premultiplied
// blends alike) number at most 256, the palette holds exactly those, in
// ascending order; otherwise a median-cut palette refined by k-means passes,
// with black always present, and each pixel takes the entry that draws
// closest (an entry that would overflow a blend is never taken). Entries:
//   - 2-byte palettes (16-bit targets only) hold the 16-bit colours;
//   - 4-byte palettes hold B, G, R, 0. For a 16-bit target each byte is the
//     channel widened by repeating its top bits, so that the host's
//     SPR_CONVPAL16 (which keeps the top 5 or 6 bits) yields the intended
//     16-bit colour: call it once after loading, before drawing in mode 0/1.
// Unused entries are 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "sprbank/bank_writer.h"
#include "sprbank/image.h"

namespace sprbank {

// The destination the colours and alphas are chosen for.
enum class Target : uint8_t { Rgb565, Rgb555, Bgra32 };

struct EncodeOptions {
    PixelFormat format = PixelFormat::Color32;
    PaletteKind palette = PaletteKind::None;  // TwoByte or FourByte for Index8
    LineEncoding encoding = LineEncoding::Alpha;
    Target target = Target::Bgra32;
    bool shadow = false;  // translucent black pixels become shade runs
};

// Throws std::invalid_argument for options no target can draw: a palette kind
// that does not go with the pixel format, 16-bit colours or a 2-byte palette
// for a 4-byte target, 32-bit colours for a 16-bit target.
void checkOptions(const EncodeOptions &options);

// A bank description with the options' format, palette kind and encoding and
// nothing in it yet.
BankDesc emptyBank(const EncodeOptions &options);

// Runs job(0) ... job(count - 1), in any order and on any threads; the jobs
// are independent. An empty function runs them one after another.
using ForEach = std::function<void(size_t count, const std::function<void(size_t)> &job)>;

struct EncodedSprites {
    std::vector<SpriteDesc> sprites;     // one per image, hot spot (0, 0)
    std::vector<uint8_t> paletteBytes;   // 512 or 1024 bytes for indexed formats, else empty
    bool exactPalette = true;            // every stored colour found its own entry
    size_t colours = 0;                  // distinct stored colours before any quantizing
};

// Encodes the images with one shared palette. Images must be 1 to 65535
// pixels wide and high (std::invalid_argument otherwise). `forEach` runs the
// per-image work (analysis, then mapping onto the palette).
//
// `paletteColours`, when given for an indexed format, is the palette to use
// instead of one made for the images: entry i is colour i (R, G, B; at most
// 256, the rest black). A 2-byte palette holds them rounded to the target's
// channels, a 4-byte one as they are (16-bit targets then read their top
// bits). Each pixel takes the first entry holding the colour it wants, else
// the entry that draws closest, as with a quantized palette; exactPalette
// says whether every stored colour was held.
EncodedSprites encodeImages(std::span<const Image> images, const EncodeOptions &options,
                            const ForEach &forEach = {},
                            std::span<const std::array<uint8_t, 3>> paletteColours = {});
// The same for rectangles of images, read in place; each must lie inside its
// image.
EncodedSprites encodeImages(std::span<const ImageView> images, const EncodeOptions &options,
                            const ForEach &forEach = {},
                            std::span<const std::array<uint8_t, 3>> paletteColours = {});

// The colour and alpha a sprite stands for, read back from its runs: skip
// pixels are transparent, copies opaque, blends and shades get the alpha
// their 5-bit value means on the target, and premultiplied 16-bit blend
// colours are divided back. `palette` is the bank's palette area (empty for
// colour formats); a 4-byte palette converted for 16-bit drawing (flag
// 0x0400) is read at its 16-bit working colours.
//
// Of the pixels that stand for a run's pixel, the one taken is one that
// encodeImages with the same options turns into that run kind, alpha or
// level and stored colour again (searched near the values above), so that
// sprites read back and encoded again give the same runs: with the bank's
// own palette (paletteColours), or with none when the palette holds just the
// stored colours in ascending order, as encodeImages makes it.
Image decodeSprite(const SpriteDesc &sprite, const EncodeOptions &options, std::span<const uint8_t> palette,
                   bool paletteConverted = false);

// The entries of a palette area as 8-bit R, G, B, as decodeSprite reads them:
// 2-byte entries and converted working colours widened from the target's
// channels, 4-byte entries as stored. Empty for colour formats.
std::vector<std::array<uint8_t, 3>> paletteColours(std::span<const uint8_t> palette, const EncodeOptions &options,
                                                   bool paletteConverted = false);

}  // namespace sprbank
