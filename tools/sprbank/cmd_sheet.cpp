// sprbank sheet: a contact sheet of every sprite of a bank (every member of
// an SPW bank), each drawn on a checkerboard with its number, size and hot
// spot marked.
#include "commands.h"
#include "errors.h"
#include "files.h"
#include "font.h"
#include "names.h"
#include "progress.h"
#include "scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>

namespace tool {
namespace {

using sprbank::Image;

// Lays out all sprites of a bank in a grid of equal cells and saves the grid as one image. A first
// pass reads the records and adds up the tile areas, so an oversized bank is refused before any
// drawing. The tiles are then drawn, and their largest extent together with the label widths fixes
// the cell size, from which the columns, rows and sheet size follow. Only then is the sheet
// allocated and filled, each tile being pasted, marked and labelled in turn.
constexpr uint8_t kPaper[3] = {30, 36, 44}, kInk[3] = {224, 228, 232}, kMark[3] = {255, 0, 255};
constexpr int kGap = 8;                            // between cells and around the sheet
constexpr int kLabelLines = 3, kLineHeight = 9;   // number, size, hot spot
constexpr int kMaxWidth = 1600;                    // default columns keep the sheet within this

struct Item {
    std::string number;  // "3", or "1.2" for member 2 of group 1
    std::shared_ptr<const sprbank::SpriteDesc> shared;  // one per record, however many slots name it
    DrawCall call;
    const sprbank::SpriteDesc &sprite() const { return *shared; }
};

// Enlarges by repeating pixels, without blending: at scale 3, output columns 0 to 2 all take
// source column 0.
Image scaled(const Image &src, uint32_t scale) {
    Image out(src.width * scale, src.height * scale);
    for (uint32_t y = 0; y < out.height; ++y)
        for (uint32_t x = 0; x < out.width; ++x) std::copy_n(src.at(x / scale, y / scale), 4, out.at(x, y));
    return out;
}

// Points outside the image are dropped, so callers such as markHotSpot may run over an edge. What
// is written becomes opaque.
void put(Image &img, int x, int y, const uint8_t (&c)[3]) {
    if (x < 0 || y < 0 || x >= static_cast<int>(img.width) || y >= static_cast<int>(img.height)) return;
    uint8_t *p = img.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    std::copy(c, c + 3, p);
    p[3] = 255;
}

// The source's alpha is ignored: a pixel replaces what lies beneath it rather than blending with
// it.
void paste(Image &dst, const Image &src, int x, int y) {
    for (uint32_t row = 0; row < src.height; ++row)
        for (uint32_t col = 0; col < src.width; ++col) {
            const uint8_t *s = src.at(col, row);
            put(dst, x + static_cast<int>(col), y + static_cast<int>(row), {s[0], s[1], s[2]});
        }
}

// A cross of 4-pixel arms around the hot spot's pixel, which stays visible.
void markHotSpot(Image &img, int cx, int cy, int scale) {
    // The arms start clear of the enlarged pixel and grow with it: at scale 1 they cover distances
    // 2 to 4 from the centre, at scale 4 distances 4 to 7.
    const int reach = std::max(4, scale + 3);
    for (int d = std::max(2, scale); d <= reach; ++d) {
        put(img, cx - d, cy, kMark);
        put(img, cx + d, cy, kMark);
        put(img, cx, cy - d, kMark);
        put(img, cx, cy + d, kMark);
    }
}

}  // namespace

int runSheet(const SheetArgs &args) {
    if (args.scale < 1 || args.scale > 16) throw UsageError("--scale is 1..16");
    const Background background = parseBackground(args.background);
    const LoadedBank bank = loadBank(args.bank);
    const sprbank::BankInfo &info = bank.reader.info();
    const sprbank::Target mode = args.mode.empty() ? naturalTarget(info) : parseTarget(args.mode);

    // Each record read once; the tiles together (what the sheet holds) within
    // the pixel limit before any is drawn.
    std::vector<Item> items;
    std::unordered_map<size_t, std::shared_ptr<const sprbank::SpriteDesc>> read;
    uint64_t pixels = 0;
    // `sprite` is a callable and not a sprite, so the record is decoded only when its offset has
    // not been met before.
    const auto add = [&](std::string number, size_t at, const auto &sprite, DrawCall call) {
        auto &shared = read[at];
        if (!shared) shared = std::make_shared<const sprbank::SpriteDesc>(*sprite());
        const Box box = spriteBox(*shared, call).joined({0, 0, 1, 1});
        // Counted for each place, even where the record is shared, because each place gets its own
        // tile. The box includes the origin, so a 100x50 box at scale 2 adds 20000 pixels.
        pixels += uint64_t(box.width()) * uint64_t(box.height()) * args.scale * args.scale;
        if (pixels > kDefaultMaxPixels)
            throw InputError(args.bank + ": the sheet's tiles up to " + number + " come to " +
                             pixelsAbove(pixels, kDefaultMaxPixels));
        items.push_back({std::move(number), shared, call});
    };
    try {
        for (uint32_t i = 0; i < info.count; ++i) {
            DrawCall call;
            call.number = i;
            if (!info.spw) {
                // Empty slots get no cell. The cells after them close up, so a sprite is known by
                // its label and not by its position in the grid.
                if (const auto at = bank.reader.spriteOffset(i))
                    add(std::to_string(i), *at, [&] { return bank.reader.sprite(i); }, call);
                continue;
            }
            for (uint32_t m = 0, n = bank.reader.groupSize(i); m < n; ++m) {
                call.member = m;
                if (const auto at = bank.reader.memberOffset(i, m))
                    add(std::to_string(i) + "." + std::to_string(m), *at, [&] { return bank.reader.member(i, m); },
                        call);
            }
        }
    } catch (const sprbank::BankError &e) {
        // Only reader errors are caught here; the InputError that `add` throws for the pixel limit
        // passes through with its own text.
        throw InputError(args.bank + ": " + e.what());
    }
    // The code below relies on at least one item: it takes items[0] and divides by a column count
    // that is capped at the number of items.
    if (items.empty()) throw InputError(args.bank + ": the bank holds no sprite to show");
    // One call can stand for all, since the items' calls differ only in number and member.
    requireDraws(bank, args.bank, mode, items[0].call);
    const std::vector<uint8_t> prepared = prepareBank(bank.bytes, mode);

    // Tiles first, then one cell size for all, wide enough for the labels.
    const auto scale = static_cast<int>(args.scale);
    std::vector<Tile> tiles;
    int cellW = 0, cellH = 0;
    {
        Progress bar("drawing sprites", items.size());
        for (const Item &item : items) {
            tiles.push_back(drawTile(prepared, mode, item.call, item.sprite(), background));
            const Tile &t = tiles.back();
            const sprbank::SpriteDesc &s = item.sprite();
            const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
            const std::string hot = "hot " + std::to_string(s.hotX) + "," + std::to_string(s.hotY);
            // Only the image is multiplied by the scale; label text keeps its size, so small
            // sprites get cells as wide as their longest label.
            cellW = std::max({cellW, static_cast<int>(t.image.width) * scale, textWidth(item.number), textWidth(size),
                              textWidth(hot)});
            cellH = std::max(cellH, static_cast<int>(t.image.height) * scale);
            bar.step();
        }
    }
    const int labelH = kLabelLines * kLineHeight;
    int columns = static_cast<int>(args.columns);
    if (columns == 0)
        columns = std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(items.size())))), 1,
                             std::max(1, (kMaxWidth - kGap) / (cellW + kGap)));
    // A requested column count is not held to kMaxWidth, only to the number of sprites, so no
    // column stays empty.
    columns = std::min(columns, static_cast<int>(items.size()));
    // Rounds up, so a part-filled last row counts: 10 sprites in 4 columns take 3 rows.
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    const uint64_t sheetW = kGap + uint64_t(columns) * uint64_t(cellW + kGap);
    const uint64_t sheetH = kGap + uint64_t(rows) * uint64_t(cellH + labelH + kGap);
    // Needed besides the limit on the tiles, which leaves out the gaps, the labels and the padding
    // of small tiles to the common cell size.
    checkPixels(args.bank + ": the sheet", sheetW, sheetH, kDefaultMaxPixels);
    Image sheet(static_cast<uint32_t>(sheetW), static_cast<uint32_t>(sheetH));
    for (size_t p = 0; p < sheet.rgba.size(); p += 4) {
        std::copy(kPaper, kPaper + 3, sheet.rgba.begin() + static_cast<std::ptrdiff_t>(p));
        sheet.rgba[p + 3] = 255;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        // Fills row by row: with 4 columns and cells 40 wide, item 5 falls in column 1 of row 1,
        // at x = 8 + 1 * 48 = 56.
        const int x = kGap + static_cast<int>(i) % columns * (cellW + kGap);
        const int y = kGap + static_cast<int>(i) / columns * (cellH + labelH + kGap);
        const Tile &t = tiles[i];
        paste(sheet, scaled(t.image, args.scale), x, y);
        // Drawn after the paste, which would cover it. Half the scale is added to reach the middle
        // of the enlarged pixel: anchor 3 at scale 4 covers 12 to 15 and is marked around 14.
        markHotSpot(sheet, x + t.anchorX * scale + scale / 2, y + t.anchorY * scale + scale / 2, scale);
        const sprbank::SpriteDesc &s = items[i].sprite();
        // Measured from the cell's height and not the tile's, so the labels of a row line up under
        // tiles of different heights.
        const int ly = y + cellH + 2;
        drawText(sheet, x, ly, items[i].number, kInk[0], kInk[1], kInk[2]);
        drawText(sheet, x, ly + kLineHeight, std::to_string(s.width) + "x" + std::to_string(s.height), kInk[0],
                 kInk[1], kInk[2]);
        drawText(sheet, x, ly + 2 * kLineHeight, "hot " + std::to_string(s.hotX) + "," + std::to_string(s.hotY),
                 kInk[0], kInk[1], kInk[2]);
    }
    writePng(args.output, sheet);
    std::printf("%s: %s in %d %s of %d, drawn in mode %s at scale %u, %ux%u pixels\n", args.output.c_str(),
                plural(items.size(), info.spw ? "member" : "sprite").c_str(), rows, rows == 1 ? "row" : "rows",
                columns, targetName(mode).c_str(), args.scale, sheet.width, sheet.height);
    return 0;
}

}  // namespace tool
