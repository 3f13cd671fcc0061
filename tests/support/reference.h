// A plain, slow, per-pixel model of every drawing, collision and zone call,
// for the test suites to compare the library against.
//
// Everything here is computed from the defining formulas, one pixel at a time,
// with placement in 64 bits: decode every visible line whole through the line
// table, then for each sprite pixel inside the clip rectangle that a copy,
// blend or shade run covers, write the family's formula of D.
//
// Values the bank format does not allow are given one meaning each:
// - alpha and level bytes above 31 in line data read as 31, in every family
//   and on both depths (they are clamped before any formula sees them);
// - level and amount arguments count by their low byte, clamped to 31;
// - a record whose width or height is 0 draws nothing;
// - an empty first-level slot of an SPW bank counts like an empty member;
// - zoom sizes outside 1..65535 draw nothing;
// - the calls with options read a bank as AFF_SPR does, except that the
//   alpha, lightening and shadow effects read it as their own calls do
//   wherever those draw it.
#pragma once

#include <sprbank.h>

#include <cstdint>
#include <vector>

namespace ref {

// ---- Display configuration ---------------------------------------------------

struct Config {
    uint8_t mode = 0;
    uint8_t redShift = 11, redLoss = 3, greenShift = 5, greenLoss = 2, blueShift = 0, blueLoss = 3;
};

// The channel bytes that describe each built-in layout.
Config config565();           // mode 0
Config config555();           // mode 1
Config config32(uint8_t mode = 2);  // modes 2 and 3; channel bytes unused

// ---- Pixel formulas ------------------------------------------------------------
// Rows, levels and amounts above 31 read as 31 in every helper.

// Att(v, X): a 16-bit pixel with every channel scaled by (31 - v) / 32, built
// as the sum of the high-byte part and the low-byte part of the attenuation
// tables of mode 0 (565) or mode 1 (555).
uint16_t att16(uint8_t mode, uint32_t v, uint16_t x);
// The two parts separately: the element for the high byte and for the low byte.
uint32_t attHigh(uint8_t mode, uint32_t v, uint8_t highByte);
uint32_t attLow(uint32_t v, uint8_t lowByte);

// Half(X) through the halving mask of the mode (0xF7DE, 0x7BDE, 0x00FEFEFE).
uint16_t half16(uint8_t mode, uint16_t x);
uint32_t half32(uint32_t x);

// Adj(L, a) = floor(L * (a AND 31) / 31).
uint32_t adj(uint32_t level, uint32_t a);

// The three planes of the lightening and shadow tables: element [level][column]
// of plane 0 (red), 1 (green) or 2 (blue), from the channel bytes of cfg.
uint32_t eclElement(const Config &cfg, int plane, uint32_t level, uint8_t column);
uint32_t ombElement(const Config &cfg, int plane, uint32_t level, uint8_t column);
// Eff(r, g, b, X): plane 0 by the high byte, plane 1 by bits 5..12, plane 2 by
// the low byte, the three elements summed and truncated to 16 bits.
uint16_t ecl16(const Config &cfg, uint32_t r, uint32_t g, uint32_t b, uint16_t x);
uint16_t omb16(const Config &cfg, uint32_t r, uint32_t g, uint32_t b, uint16_t x);

// 4-byte pixels, every byte on its own (fourth byte included unless noted).
uint32_t blend32(uint32_t d, uint32_t p, uint32_t a);  // (D (32 - a) + P a) >> 5
uint32_t shade32(uint32_t d, uint32_t l);              // (D (31 - l)) >> 5
// Blue, green, red raised / lowered by 8 * amount with saturation; the fourth
// byte is kept.
uint32_t addSat32(uint32_t d, uint32_t r, uint32_t g, uint32_t b);
uint32_t subSat32(uint32_t d, uint32_t r, uint32_t g, uint32_t b);

// ---- Bank reading ---------------------------------------------------------------

enum class Encoding : uint8_t { Simple, Alpha, Halving };  // flag 0x0020, flags 0x0030, flag 0x0200
enum class PixelFormat : uint8_t { Index8, Color16, Color32 };
// The kind of the run that covers a decoded pixel; None right of a line's last run.
enum class RunKind : uint8_t { None, Skip, Copy, Blend, Shade };

// Flag 0x0200 -> Halving, else flag 0x0010 -> Alpha, else Simple.
Encoding encodingOf(uint32_t flags);
// The format key of the low ten bits of flags (0..59).
uint32_t formatKey(uint32_t flags);
// Size of the palette area (0, 512 or 1024).
uint32_t paletteBytes(uint32_t flags);

struct DecodedPixel {
    RunKind kind = RunKind::None;  // None: right of the line's last run
    uint32_t value = 0;                // copy and blend: index or colour
    uint8_t alpha = 0;                 // blend: the alpha byte as stored
    uint8_t level = 0;                 // shade: the level byte as stored (0 if none)
};

struct DecodedLine {
    std::vector<DecodedPixel> pixels;  // width of them
    uint32_t end = 0;       // where the next line begins, from the data base
    bool wellFormed = true;  // false when runs pass the width
};

struct DecodedSprite {
    uint32_t width = 0, height = 0;
    int32_t hotX = 0, hotY = 0;
    std::vector<DecodedLine> lines;
    // Runs within the width on every line, lineOffset[0] == 0, and every
    // lineOffset[r + 1] equal to where line r ended.
    bool wellFormed = true;
    const DecodedPixel &at(uint32_t row, uint32_t col) const { return lines[row].pixels[col]; }
};

// Decodes line row of the record at record, reached through its line table.
DecodedLine decodeLine(const uint8_t *record, uint32_t row, Encoding enc, PixelFormat fmt);
DecodedSprite decode(const uint8_t *record, Encoding enc, PixelFormat fmt);
// Takes the encoding from flags and the pixel format as the plain format key
// does (flag 0x0100, else 0x0080, else indices).
DecodedSprite decode(const uint8_t *bank, const uint8_t *record);

// ---- The model ---------------------------------------------------------------------

// Every member mirrors the export of the same name: same arguments, same
// result, same pixels written. Lightening and shadow tables are taken as built
// from this configuration; AFF_SPRECL / AFF_SPROMB never return 7.
class Model {
public:
    explicit Model(const Config &cfg) : cfg_(cfg) {}
    const Config &config() const { return cfg_; }

    int32_t AFF_SPR(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number) const;
    int32_t AFF_SPW(const void *bank, const SprSurface *s, uint32_t group, uint32_t member) const;
    int32_t AFF_SPRTRS50(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number) const;
    int32_t AFF_SPRTRS(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number,
                       uint32_t level) const;
    int32_t AFF_SPRALPHA(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number) const;
    int32_t AFF_SPRECL(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number,
                       uint32_t red, uint32_t green, uint32_t blue) const;
    int32_t AFF_SPROMB(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number,
                       uint32_t red, uint32_t green, uint32_t blue) const;
    int32_t AFF_SPRZOOM(const void *bank, const SprSurface *s, int32_t x, int32_t y, int32_t zoomWidth,
                        int32_t zoomHeight, uint32_t number) const;
    int32_t SPR_COLLISION(const void *bank, const SprPoint *point, int32_t x, int32_t y, uint32_t number) const;
    int32_t SPW_COLLISION(const void *bank, const SprPoint *point, uint32_t group, uint32_t member) const;
    void GET_SPRZ(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number,
                  SprZone *zone) const;
    void GET_SPWZ(const void *bank, const SprSurface *s, uint32_t group, uint32_t member, SprZone *zone) const;

    // The calls with options. Every pixel of the (scaled, mirrored) image is
    // mapped back to its source pixel one at a time; the table of lightening
    // and shadow is always there (SPR_NO_TABLE never comes back).
    int32_t SprDraw(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number,
                    const SprDrawOptions *options) const;
    int32_t SprDrawMember(const void *bank, const SprSurface *s, uint32_t group, uint32_t member,
                          const SprDrawOptions *options) const;
    int32_t SprHit(const void *bank, const SprPoint *point, int32_t x, int32_t y, uint32_t number,
                   const SprDrawOptions *options) const;
    int32_t SprGetZone(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number,
                       const SprDrawOptions *options, SprZone *zone) const;

private:
    bool target32() const { return (cfg_.mode & 2) != 0; }

    Config cfg_;
};

// ---- Zoom mapping -------------------------------------------------------------------

// The source column (or row) that target column j shows when size is scaled
// to zoomSize: floor(j * floor(size * 65536 / zoomSize) / 65536).
uint32_t zoomSource(uint32_t j, uint32_t size, uint32_t zoomSize);
// The scaled hot spot: floor(hot * floor(zoomSize * 65536 / size) / 65536).
int64_t zoomHotSpot(int32_t hot, uint32_t size, uint32_t zoomSize);

}  // namespace ref
