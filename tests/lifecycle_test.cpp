// SprDll_Init's acceptance rules, and what it stores as later calls see it:
// the mode and blend tables through drawing, the channel bytes through the
// palette conversion, the allocator through the first lightening call.
#include "support/library.h"
#include "support/sprites.h"
#include "support/test_surface.h"

#include "core/load.h"

#include <sprbank.h>
#include <sprbank/bank_writer.h>

#include <gtest/gtest.h>

#include <vector>

using namespace sprtest;
using sprbank::LineEncoding;
using sprbank::PixelFormat;
using sprbank::RunKind;

namespace {

void *SPRBANK_CALL refuseBlocks(uint32_t) { return nullptr; }

TEST(Lifecycle, ProcessorNames) {
    const SprDisplayConfig cfg = configFor(0);
    struct Case { const char *name; int32_t result; } cases[] = {
        {"PentiumII", SPR_INIT_OK}, {"PentiumPro", SPR_INIT_OK}, {"pentiumii", SPR_INIT_REFUSED},
        {"PENTIUMPRO", SPR_INIT_REFUSED}, {" PentiumII", SPR_INIT_REFUSED}, {"PentiumII ", SPR_INIT_REFUSED},
        {"PentiumI", SPR_INIT_REFUSED}, {"PentiumPro2", SPR_INIT_REFUSED}, {"", SPR_INIT_REFUSED},
        {"Pentium", SPR_INIT_REFUSED},
    };
    for (const Case &c : cases) EXPECT_EQ(SprDll_Init(c.name, &cfg, nullptr), c.result) << '"' << c.name << '"';
}

// One pixel of `kind` (16-bit colour 0) drawn by AFF_SPR over `destination`
// in a 16-bit surface; a mode of 4-byte pixels would write past it.
uint32_t drawn(LineEncoding encoding, RunKind kind, uint32_t destination) {
    const auto bank = sprbank::buildBank(onePixelBank(PixelFormat::Color16, encoding, kind, 0));
    return drawOnOnePixel(2, destination, [&](SprSurface &s) {
        EXPECT_EQ(AFF_SPR(bank.data(), &s, 0, 0, 0), SPR_RESULT_DONE);
    });
}

// A halving shade drawn by AFF_SPRTRS at level 16 over `destination`: Att of
// Adj(16, 15).
uint32_t gradedHalving(uint32_t destination) {
    const auto bank = sprbank::buildBank(onePixelBank(PixelFormat::Index8, LineEncoding::Halving, RunKind::Shade, 0));
    return drawOnOnePixel(2, destination, [&](SprSurface &s) {
        EXPECT_EQ(AFF_SPRTRS(bank.data(), &s, 0, 0, 0, 16), SPR_RESULT_DONE);
    });
}

// The working colour SPR_CONVPAL16 makes of the 4-byte entry B, G, R = 0x10,
// 0x20, 0x30 with the stored channel bytes.
uint32_t convertedEntry() {
    sprbank::BankDesc d = bankOf(PixelFormat::Index8, sprbank::PaletteKind::FourByte, LineEncoding::Simple, {});
    for (size_t i = 0; i < d.paletteBytes.size(); i += 4) sprbank::store32(d.paletteBytes.data(), i, 0x00302010);
    auto bank = sprbank::buildBank(d);
    SPR_CONVPAL16(bank.data());
    return sprbank::load16(bank.data(), 4);
}

// The first lightening call of a 16-bit mode, after the tables were released.
int32_t firstLightening() {
    SprDll_Free();
    const auto bank = sprbank::buildBank(onePixelBank(PixelFormat::Color16, LineEncoding::Alpha, RunKind::Copy, 0));
    int32_t result = -1;
    drawOnOnePixel(2, 0, [&](SprSurface &s) { result = AFF_SPRECL(bank.data(), &s, 0, 0, 0, 1, 1, 1); });
    return result;
}

TEST(Lifecycle, RefusedCallChangesNothing) {
    const SprDisplayConfig cfg = {1, 10, 3, 5, 3, 0, 3};
    ASSERT_EQ(SprDll_Init("PentiumPro", &cfg, &refuseBlocks), SPR_INIT_OK);
    // Mode 1 as drawing shows it (the halving mask 0x7BDE, Att of the 5-5-5
    // tables, Adj in the high byte), and the 5-5-5 channel bytes.
    const auto probe = [] {
        return std::vector<uint32_t>{drawn(LineEncoding::Halving, RunKind::Shade, 0x7FFF),
                                     drawn(LineEncoding::Alpha, RunKind::Shade, 0x7FFF), gradedHalving(0x7FFF),
                                     convertedEntry()};
    };
    const std::vector<uint32_t> before = probe();
    EXPECT_EQ(before, (std::vector<uint32_t>{0x3DEF, 0x7BBE, 0x5EF7, 0x1882}));
    EXPECT_EQ(firstLightening(), SPR_RESULT_NO_TABLE);  // the host allocator, which refuses

    const SprDisplayConfig other = configFor(2);
    const SprDisplayConfig badMode = {4, 10, 3, 5, 3, 0, 3};
    EXPECT_EQ(SprDll_Init("Athlon", &other, nullptr), SPR_INIT_REFUSED);
    EXPECT_EQ(SprDll_Init(nullptr, &other, nullptr), SPR_INIT_REFUSED);
    EXPECT_EQ(SprDll_Init("PentiumII", nullptr, nullptr), SPR_INIT_REFUSED);
    EXPECT_EQ(SprDll_Init("PentiumII", &badMode, nullptr), SPR_INIT_REFUSED);
    EXPECT_EQ(probe(), before);
    EXPECT_EQ(firstLightening(), SPR_RESULT_NO_TABLE);
    SprDll_Free();
}

TEST(Lifecycle, StoresConfigurationAndAllocator) {
    ASSERT_EQ(initMode(0, &refuseBlocks), SPR_INIT_OK);
    EXPECT_EQ(convertedEntry(), 0x3102u);  // 5-6-5 channel bytes
    EXPECT_EQ(firstLightening(), SPR_RESULT_NO_TABLE);
    // A null allocator replaces the host's: the table comes from the C heap.
    ASSERT_EQ(initMode(1), SPR_INIT_OK);
    EXPECT_EQ(convertedEntry(), 0x1882u);  // 5-5-5 channel bytes
    EXPECT_EQ(firstLightening(), SPR_RESULT_DONE);
    EXPECT_EQ(drawn(LineEncoding::Halving, RunKind::Shade, 0x7FFF), 0x3DEFu);
    ASSERT_EQ(initMode(0), SPR_INIT_OK);
    EXPECT_EQ(drawn(LineEncoding::Halving, RunKind::Shade, 0x7FFF), 0x3BEFu);  // the 5-6-5 mask 0xF7DE
    SprDll_Free();
}

}  // namespace
