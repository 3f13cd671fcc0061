// Banks of many sprites cut from images or sprite sheets: each sprite names
// its image, optionally a cell of it, its hot spot, stored position and slot
// (or group and member of a two-level bank).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "sprbank/bank_writer.h"
#include "sprbank/image.h"
#include "sprbank/image_encoder.h"

namespace sprbank {

struct Cell {
    uint32_t x = 0, y = 0, width = 0, height = 0;
};

struct SheetSprite {
    size_t image = 0;             // index into SheetDesc::images
    std::optional<Cell> cell;     // the whole image when absent
    int16_t hotX = 0, hotY = 0;
    uint16_t storedX = 0, storedY = 0;  // used by banks with stored positions
    // Ordinary banks: the slot; by default the one after the previous
    // sprite's (0 for the first). Slots left out stay empty.
    std::optional<uint32_t> slot;
    // Two-level (SPW) banks: the group, by default the previous sprite's (0
    // for the first), and the member, by default the next one of that group.
    std::optional<uint32_t> group, member;
};

struct SheetDesc {
    EncodeOptions options;
    // The palette to use for an indexed format (see encodeImages); empty: one
    // made for the sprites.
    std::vector<std::array<uint8_t, 3>> paletteColours;
    // A 4-byte palette made for a 16-bit target, stored as SPR_CONVPAL16
    // leaves it for that target's display: each entry its 16-bit colour
    // twice, flag 0x0400 set.
    bool paletteConverted = false;
    bool storedPositions = false;
    bool spw = false;
    std::vector<Image> images;
    std::vector<SheetSprite> sprites;
};

// Encodes every sprite's cell (read in place: sprites naming one image share
// it) with one palette and places them. Throws std::invalid_argument for a
// missing image, a cell outside its image, two sprites in one place, stored
// positions in a two-level bank, or a converted palette that is not a 4-byte
// one for a 16-bit target.
BankDesc sheetBank(const SheetDesc &sheet, const ForEach &forEach = {});

// The cell of an image as a view of it, or as an image of its own; both
// throw std::invalid_argument for a cell not inside the image.
ImageView cellView(const Image &image, const Cell &cell);
Image cutCell(const Image &image, const Cell &cell);

}  // namespace sprbank
