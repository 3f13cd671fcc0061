// Sprite sheets: cells cut from their images, encoded together, placed in
// slots or groups.
#include "sprbank/sheet.h"

#include "author/target_colour.h"
#include "core/load.h"

#include <sprbank.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace sprbank {

// Turns a sheet description into a bank description. sheetBank() first resolves each sprite to a
// view of its image, using cellView() to reject cells that reach outside it, then encodes all
// views in one call and finally places the results in slots or in groups. Encoded sprite i belongs
// to sheet sprite i throughout, so the order must be kept between these steps. cutCell() uses the
// same check but returns a copy of the pixels.
ImageView cellView(const Image &image, const Cell &cell) {
    // The offsets are tested before they are subtracted, so the differences cannot go below zero.
    // With an image 48 wide, a cell at x = 40 has 8 columns left, and a width of 10 is refused.
    if (cell.width == 0 || cell.height == 0 || cell.x > image.width || cell.y > image.height ||
        image.width - cell.x < cell.width || image.height - cell.y < cell.height)
        throw std::invalid_argument("cell " + std::to_string(cell.x) + "," + std::to_string(cell.y) + " " +
                                    std::to_string(cell.width) + "x" + std::to_string(cell.height) +
                                    " is not inside its image of " + std::to_string(image.width) + "x" +
                                    std::to_string(image.height));
    return {image, cell.x, cell.y, cell.width, cell.height};
}

Image cutCell(const Image &image, const Cell &cell) {
    const ImageView view = cellView(image, cell);
    Image out(cell.width, cell.height);
    // Goes row by row, four bytes to a pixel, since a row of the cell is only part of a row of the
    // image.
    for (uint32_t y = 0; y < cell.height; ++y) std::copy(view.at(0, y), view.at(0, y) + size_t{cell.width} * 4, out.at(0, y));
    return out;
}

BankDesc sheetBank(const SheetDesc &sheet, const ForEach &forEach) {
    if (sheet.spw && sheet.storedPositions) throw std::invalid_argument("two-level banks keep no stored positions");
    // Every sprite reads its image where it lies: sprites of one sheet share it.
    std::vector<ImageView> views;
    views.reserve(sheet.sprites.size());
    for (size_t i = 0; i < sheet.sprites.size(); ++i) {
        const SheetSprite &s = sheet.sprites[i];
        if (s.image >= sheet.images.size())
            throw std::invalid_argument("sprite " + std::to_string(i) + " names image " + std::to_string(s.image) +
                                        " of " + std::to_string(sheet.images.size()));
        const Image &img = sheet.images[s.image];
        views.push_back(s.cell ? cellView(img, *s.cell) : ImageView(img));
    }
    if (sheet.paletteConverted &&
        (sheet.options.palette != PaletteKind::FourByte || sheet.options.target == Target::Bgra32))
        throw std::invalid_argument("a converted palette is a 4-byte palette made for target 565 or 555");
    EncodedSprites enc = encodeImages(std::span<const ImageView>(views), sheet.options, forEach, sheet.paletteColours);

    BankDesc desc = emptyBank(sheet.options);
    desc.paletteBytes = std::move(enc.paletteBytes);
    if (sheet.paletteConverted) {
        // B, G, R narrowed to the display's channels by their top bits, the
        // colour then stored as working and reference colour.
        const ChannelLayout layout = channelLayoutOf(sheet.options.target);
        for (size_t i = 0; i < desc.paletteBytes.size(); i += 4) {
            // Points into the entry that the stores below overwrite, so the whole colour has to be
            // worked out before the first of them.
            const uint8_t *e = &desc.paletteBytes[i];
            Channels c{};
            // Entries lie as B, G, R, so e[2 - k] reads them in the order R, G, B. For a 5-bit
            // channel 200 becomes 200 >> 3 = 25.
            for (size_t k = 0; k < 3; ++k) c[k] = uint32_t{e[2 - k]} >> (8u - layout[k].bits);
            const auto colour = static_cast<uint16_t>(pack(layout, c));
            store16(desc.paletteBytes.data(), i, colour);
            store16(desc.paletteBytes.data(), i + 2, colour);
        }
        desc.extraFlags |= SPR_FLAG_PAL_CONVERTED;
    }
    desc.storedPositions = sheet.storedPositions;
    desc.spw = sheet.spw;
    uint32_t nextSlot = 0, group = 0;
    for (size_t i = 0; i < sheet.sprites.size(); ++i) {
        const SheetSprite &s = sheet.sprites[i];
        SpriteDesc &sprite = enc.sprites[i];
        sprite.hotX = s.hotX;
        sprite.hotY = s.hotY;
        sprite.storedX = s.storedX;
        sprite.storedY = s.storedY;
        std::vector<std::optional<SpriteDesc>> *places = &desc.sprites;
        if (sheet.spw) {
            // A sprite without a group joins the group of the sprite before it, starting with
            // group 0.
            group = s.group.value_or(group);
            if (desc.groups.size() <= group) desc.groups.resize(size_t{group} + 1);
            // Taken after the resize, which may move the inner lists and would leave an earlier
            // pointer dangling.
            places = &desc.groups[group];
        }
        const auto next = static_cast<uint32_t>(places->size());
        // The defaults differ: a member goes after the highest place used in its group, a slot
        // after the previous sprite's slot. With places 5 and 2 given and the third left out, the
        // group picks 6 and the flat bank 3.
        const uint32_t at = sheet.spw ? s.member.value_or(next) : s.slot.value_or(nextSlot);
        // Grows only when needed; places skipped on the way stay empty.
        if (places->size() <= at) places->resize(size_t{at} + 1);
        // A default can also land on a taken slot: after explicit slots 3 and 2, the next sprite
        // without one gets 3 and is refused.
        if ((*places)[at])
            throw std::invalid_argument("sprite " + std::to_string(i) + ": " +
                                        (sheet.spw ? "group " + std::to_string(group) + " member " : "slot ") +
                                        std::to_string(at) + " already holds a sprite");
        (*places)[at] = std::move(sprite);
        nextSlot = at + 1;
    }
    return desc;
}

}  // namespace sprbank
