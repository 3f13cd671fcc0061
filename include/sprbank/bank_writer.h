// Building sprite banks: sprites described as lines of runs become the bank
// bytes that the drawing calls read.
#pragma once

#include "sprbank/lines.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace sprbank {

// One run of a line. length may exceed what one control byte holds; the
// writer splits it into several runs of the same kind.
struct Run {
    RunKind kind = RunKind::Skip;
    uint32_t length = 0;
    uint8_t level = 0;             // shade level, lines with level bytes only (ignored elsewhere)
    std::vector<uint32_t> pixels;  // copy and blend: index, 16-bit or 32-bit colour per pixel
    std::vector<uint8_t> alphas;   // blend: alpha per pixel
};

using Line = std::vector<Run>;

struct SpriteDesc {
    uint16_t width = 0, height = 0;
    int16_t hotX = 0, hotY = 0;
    uint16_t storedX = 0, storedY = 0;  // written when the bank has stored positions
    std::vector<Line> lines;            // one per row, height of them
};

enum class PixelFormat : uint8_t { Index8, Color16, Color32 };
enum class PaletteKind : uint8_t { None, TwoByte, FourByte };

struct BankDesc {
    PixelFormat format = PixelFormat::Index8;
    PaletteKind palette = PaletteKind::FourByte;
    LineEncoding encoding = LineEncoding::Simple;
    bool storedPositions = false;   // flag 0x0800 (not for SPW banks)
    std::vector<uint8_t> paletteBytes;  // 512 or 1024 bytes, matching palette
    // Ordinary bank: one entry per slot; nullopt is an empty slot.
    std::vector<std::optional<SpriteDesc>> sprites;
    // SPW bank (flag 0x0001): groups of members; nullopt is an empty member.
    // Each group's table is followed by its members' records. A group without
    // members still needs a table (readers do not test first-level slots), so
    // it gets empty entries: its member 0 reads as empty. Every table has at
    // least two entries (8 bytes), which the queries read as a record header.
    bool spw = false;
    std::vector<std::vector<std::optional<SpriteDesc>>> groups;
    // OR-ed into the flags word (0x0400, 0x0002, ...). Bits that would change
    // how the bank is read (two-level index, encoding, pixel format, stored
    // positions, palette area size) are refused unless already implied.
    uint32_t extraFlags = 0;
};

// The flags word a bank built from desc carries; throws std::invalid_argument
// for a pixel format and palette kind that do not go together.
uint32_t bankFlags(const BankDesc &desc);

// Lays out the bank: flags, palette, count, slots, then the slot contents in
// slot order. Long runs are split, trailing skips and empty runs dropped.
// Throws std::invalid_argument when the description is inconsistent (run
// data not matching lengths, runs wider than the sprite, a run kind the
// encoding lacks, palette size wrong, ...).
std::vector<uint8_t> buildBank(const BankDesc &desc);

}  // namespace sprbank
