// The files library on hostile input: PNG headers refused by their size
// before any room is made for the pixels, PNG bytes round trips, manifests
// held to their limits (numbers, sprites, pixels, cells) with errors naming
// the entry and every image read once, streamed JSON laid out as the whole
// document would be, and sprites of one sheet encoded from the sheet itself.
#ifdef SPRBANK_FILES

#include "support/allocation_counter.h"
#include "support/png_image.h"

#include <sprbank/files/json_stream.h>
#include <sprbank/files/manifest.h>
#include <sprbank/files/png.h>
#include <sprbank/sheet.h>

#include <gtest/gtest.h>

#include <map>
#include <string_view>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

std::string errorOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const sprbank::FileError &e) {
        return e.what();
    }
    return "(no error)";
}

TEST(Files, PngsAboveTheLimitsAreRefusedFromTheirHeader) {
    struct Case {
        uint32_t width, height, bitDepth;
        uint64_t maxPixels;
        std::string mention;
    };
    const std::vector<Case> cases = {
        {65535, 65535, 1, sprbank::kDefaultMaxPixels, "the image is 65535x65535, 4294836225 pixels, above the limit of 268435456 (--max-pixels)"},
        {16385, 16384, 8, sprbank::kDefaultMaxPixels, "the image is 16385x16384"},
        {40, 30, 8, 1199, "the image is 40x30, 1200 pixels, above the limit of 1199"},
        {70000, 1, 8, sprbank::kDefaultMaxPixels, "not a readable PNG (Invalid IHDR data: Image width exceeds user limit in IHDR)"},
        {1, 70000, 8, sprbank::kDefaultMaxPixels, "not a readable PNG (Invalid IHDR data: Image height exceeds user limit in IHDR)"},
    };
    for (const Case &c : cases) {
        // Only the header and a row of the image: nothing of its full size is made.
        const std::vector<uint8_t> png = sprtest::greyPng(c.width, c.height, c.bitDepth, 1);
        const sprtest::AllocationCounter heap;
        const std::string error = errorOf([&] { sprbank::decodePng(png, "big.png", c.maxPixels); });
        EXPECT_NE(error.find("big.png: " + c.mention), std::string::npos) << error;
        EXPECT_LT(heap.peakBytes(), size_t{1} << 20) << c.width << "x" << c.height;
    }
    // At the limit the image is read.
    const std::vector<uint8_t> png = sprtest::greyPng(40, 30, 8, 30);
    EXPECT_EQ(sprbank::decodePng(png, "fits.png", 1200).rgba.size(), size_t{40 * 30 * 4});
    EXPECT_NE(errorOf([&] { sprbank::decodePng(sprtest::greyPng(40, 30, 8, 10), "short.png"); }).find("short.png"),
              std::string::npos);
    // A text chunk after the header saying it holds 1 GB, in a file of 100
    // bytes or so; and one whose length and type end the file.
    const std::vector<uint8_t> grey = sprtest::greyPng(4, 4, 8, 4);
    const std::vector<uint8_t> text = {0x3F, 0, 0, 0, 't', 'E', 'X', 't', 'a', 0, 'b'};
    std::vector<uint8_t> inside = grey, atEnd(grey.begin(), grey.begin() + 8 + 25);
    inside.insert(inside.begin() + 8 + 25, text.begin(), text.end());
    atEnd.insert(atEnd.end(), text.begin(), text.begin() + 8);
    for (const std::vector<uint8_t> &claims : {inside, atEnd}) {
        const sprtest::AllocationCounter heap;
        EXPECT_EQ(errorOf([&] { sprbank::decodePng(claims, "text.png"); }),
                  "text.png: not a readable PNG (a chunk runs past the end of the file)");
        EXPECT_LT(heap.peakBytes(), size_t{1} << 20);
    }
    const std::vector<uint8_t> notPng = {'G', 'I', 'F', '8', '9', 'a'};
    EXPECT_NE(errorOf([&] { sprbank::decodePng(notPng, "x.gif"); }).find("x.gif: not a readable PNG"), std::string::npos);
}

TEST(Files, PngBytesRoundTrip) {
    sprbank::Image image(7, 5);
    for (size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = static_cast<uint8_t>(i * 37 + 11);
    const sprbank::Image back = sprbank::decodePng(sprbank::encodePng(image), "round.png");
    EXPECT_EQ(back.width, 7u);
    EXPECT_EQ(back.height, 5u);
    EXPECT_EQ(back.rgba, image.rgba);
}

// A loader of one 64x64 image for any file, counting what it loads.
struct Loader {
    std::map<std::string, int> loads;
    sprbank::ImageLoader function() {
        return [this](const std::string &file) {
            ++loads[file];
            return sprbank::Image(64, 64);
        };
    }
};

TEST(Files, ManifestLimitsNameTheEntry) {
    const std::string many = std::to_string(sprbank::kManifestNumbers);
    struct Case {
        std::string sprites;
        uint64_t maxPixels;
        std::string error;
    };
    const std::vector<Case> cases = {
        {R"([{"image": "a.png", "slot": 100000000}])", sprbank::kDefaultMaxPixels, "sprites[0].slot: expected 0..65535"},
        {R"([{"image": "a.png", "slot": 65536}])", sprbank::kDefaultMaxPixels, "sprites[0].slot: expected 0..65535"},
        {R"([{"image": "a.png"}, {"image": "a.png", "group": 70000}])", sprbank::kDefaultMaxPixels,
         "sprites[1].group: expected 0..65535"},
        {R"([{"image": "a.png", "member": 4294967295}])", sprbank::kDefaultMaxPixels, "sprites[0].member: expected 0..65535"},
        // 4096 cells of 1x1 sixteen times, and one more.
        {R"([{"image": "a.png", "grid": {"cell": [1, 1]}}, {"image": "a.png", "grid": {"cell": [1, 1]}},
             {"image": "a.png", "grid": {"cell": [1, 1]}}, {"image": "a.png", "grid": {"cell": [1, 1]}},
             {"image": "a.png", "grid": {"cell": [1, 1]}}, {"image": "a.png", "grid": {"cell": [1, 1]}},
             {"image": "a.png", "grid": {"cell": [1, 1]}}, {"image": "a.png", "grid": {"cell": [1, 1]}},
             {"image": "a.png", "grid": {"cell": [1, 1]}}, {"image": "a.png", "grid": {"cell": [1, 1]}},
             {"image": "a.png", "grid": {"cell": [1, 1]}}, {"image": "a.png", "grid": {"cell": [1, 1]}},
             {"image": "a.png", "grid": {"cell": [1, 1]}}, {"image": "a.png", "grid": {"cell": [1, 1]}},
             {"image": "a.png", "grid": {"cell": [1, 1]}}, {"image": "a.png", "grid": {"cell": [1, 1]}},
             {"image": "a.png"}])",
         sprbank::kDefaultMaxPixels, "sprites[16]: more than " + many + " sprites"},
        {R"([{"image": "a.png"}, {"image": "b.png"}, {"image": "a.png", "cell": [0, 0, 2, 2]}])", 2 * 4096 + 3,
         "sprites[2]: the sprites up to here come to 8196 pixels, above the limit of 8195 (--max-pixels)"},
        {R"([{"image": "a.png", "grid": {"cell": [16, 16], "count": 17}}])", sprbank::kDefaultMaxPixels,
         "sprites[0].grid cell 16: cell 0,64 16x16 is not inside its image of 64x64"},
        {R"([{"image": "a.png", "cell": [60, 0, 5, 5]}])", sprbank::kDefaultMaxPixels,
         "sprites[0]: cell 60,0 5x5 is not inside its image of 64x64"},
        // Cells wider than the image, or an origin past it: no column fits.
        {R"([{"image": "a.png", "grid": {"cell": [65, 1], "count": 2}}])", sprbank::kDefaultMaxPixels,
         "sprites[0].grid cell 0: cell 0,0 65x1 is not inside its image of 64x64"},
        {R"([{"image": "a.png", "grid": {"cell": [1, 1], "origin": [70, 0], "count": 1}}])", sprbank::kDefaultMaxPixels,
         "sprites[0].grid cell 0: cell 70,0 1x1 is not inside its image of 64x64"},
    };
    for (const Case &c : cases) {
        Loader loader;
        const std::string error = errorOf([&] {
            sprbank::parseManifest("{\"sprites\": " + c.sprites + "}", "m.json", loader.function(), c.maxPixels);
        });
        EXPECT_EQ(error, "m.json: " + c.error) << c.sprites;
    }
    // At the limits: the highest numbers, and sprites of exactly the pixels allowed.
    Loader loader;
    const sprbank::Manifest m = sprbank::parseManifest(
        R"({"spw": true, "sprites": [{"image": "a.png", "group": 65535, "member": 65535},
            {"image": "b.png"}, {"image": "a.png", "cell": [0, 0, 2, 2]}, {"image": "b.png", "grid": {"cell": [32, 32]}}]})",
        "m.json", loader.function(), 3 * 4096 + 4);
    EXPECT_EQ(m.sheet.sprites.size(), 7u);
    EXPECT_EQ(m.sheet.images.size(), 2u);
    EXPECT_EQ(loader.loads, (std::map<std::string, int>{{"a.png", 1}, {"b.png", 1}}));
}

// Writing an array element by element gives what dump(2) of the whole
// document gives, for empty, flat and nested arrays.
TEST(Files, StreamedJsonIsTheWholeDocumentsLayout) {
    const json head = {{"name", "x"}, {"zeta", 1}, {"flags", json::array({1, 2})}};
    const std::vector<json> arrays = {
        json::array(),
        json::array({nullptr}),
        json::array({1, "two", json{{"b", 2}, {"a", json::array({3, 4})}}, nullptr}),
        json::array({json::array(), json::array({json{{"k", 1}}, nullptr}), json::array({5})}),
    };
    for (const json &array : arrays) {
        json whole = head;
        whole["list"] = array;
        std::string streamed;
        sprbank::JsonDocumentWriter doc([&](std::string_view text) { streamed += text; }, head, "list");
        for (const json &e : array) {
            if (!e.is_array()) {
                doc.array().element(e);
                continue;
            }
            sprbank::JsonArrayWriter inner = doc.array().nested();
            for (const json &x : e) inner.element(x);
            inner.finish();
        }
        doc.finish();
        EXPECT_EQ(streamed, whole.dump(2) + "\n") << array.dump();
    }
}

// Sprites naming one image read it where it lies: no copy of it is made, and
// the bank is the one its cut cells make.
TEST(Files, SpritesOfOneSheetShareItsPixels) {
    sprbank::Image sheet(96, 80);
    for (size_t i = 0; i < sheet.rgba.size(); ++i) sheet.rgba[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    sprbank::SheetDesc desc;
    desc.options.format = sprbank::PixelFormat::Index8;
    desc.options.palette = sprbank::PaletteKind::FourByte;
    desc.images.push_back(sheet);
    std::vector<sprbank::Image> cut;
    for (int k = 0; k < 12; ++k) {
        sprbank::SheetSprite s;
        if (k % 3 != 0) s.cell = sprbank::Cell{static_cast<uint32_t>(k * 5), static_cast<uint32_t>(k * 3), 20, 17};
        desc.sprites.push_back(s);
        cut.push_back(s.cell ? sprbank::cutCell(sheet, *s.cell) : sheet);
    }
    sprbank::BankDesc bank;
    {
        const sprtest::AllocationCounter heap(sheet.rgba.size());
        bank = sprbank::sheetBank(desc);
        EXPECT_EQ(heap.watchedBlocks(), 0u);
    }
    sprbank::SheetDesc copies = desc;
    copies.images = cut;
    for (size_t k = 0; k < copies.sprites.size(); ++k) {
        copies.sprites[k].image = k;
        copies.sprites[k].cell.reset();
    }
    EXPECT_EQ(sprbank::buildBank(bank), sprbank::buildBank(sprbank::sheetBank(copies)));
}

}  // namespace

#endif
