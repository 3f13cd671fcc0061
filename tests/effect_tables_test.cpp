// The lightening and shadow tables: contents against their definitions, the
// saturating byte arithmetic, and the allocation lifecycle (host allocator,
// C heap, failure, release, rebuilding).
#include "core/effect_pixel.h"
#include "core/effect_tables.h"
#include "support/reference.h"
#include "support/library.h"
#include "support/sprites.h"
#include "support/test_surface.h"

#include <sprbank.h>
#include <sprbank/bank_writer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace sprbank;

namespace {

// Eff(r, g, b, X) through both tables against the channel formulas of
// lightening (c + level, 6-bit green by twice the level, up to the channel's
// top) and shadow (c (32 - level) / 32, rounded down, 6-bit green by twice),
// for every pixel and every level of each channel. The second set of levels
// differs per channel, so a plane that read another channel's row shows; bit
// 15 of a 5-5-5 pixel carries no colour and comes out clear.
TEST(EffectTables, EffMatchesTheChannelFormulasForEveryPixelAndLevel) {
    struct Layout {
        int mode;
        uint32_t redShift, greenBits;
    };
    for (const Layout lay : {Layout{0, 11, 6}, Layout{1, 10, 5}}) {
        SprDll_Free();
        ASSERT_EQ(sprtest::initMode(lay.mode), SPR_INIT_OK);
        const uint32_t *ecl = effectTable(EffectKind::Lighten);
        const uint32_t *omb = effectTable(EffectKind::Shadow);
        ASSERT_NE(ecl, nullptr);
        ASSERT_NE(omb, nullptr);
        const uint32_t greenMax = (1u << lay.greenBits) - 1, greenStep = lay.greenBits == 6 ? 2 : 1;
        for (uint32_t level = 0; level < 32; ++level) {
            for (const bool sameLevels : {true, false}) {
                const uint32_t lr = level, lg = sameLevels ? level : (7 * level + 3) & 31, lb = sameLevels ? level : 31 - level;
                for (uint32_t x = 0; x < 0x10000; ++x) {
                    const uint32_t r = (x >> lay.redShift) & 31, g = (x >> 5) & greenMax, b = x & 31;
                    const uint32_t lit = std::min(r + lr, 31u) << lay.redShift |
                                         std::min(g + greenStep * lg, greenMax) << 5 | std::min(b + lb, 31u);
                    const uint32_t dark = ((32 - lr) * r / 32) << lay.redShift |
                                          ((greenMax + 1 - greenStep * lg) * g / (greenMax + 1)) << 5 |
                                          (32 - lb) * b / 32;
                    ASSERT_EQ(eff(ecl, lr << 8, lg << 8, lb << 8, x), lit)
                        << "mode " << lay.mode << " levels " << lr << " " << lg << " " << lb << " x " << x;
                    ASSERT_EQ(eff(omb, lr << 8, lg << 8, lb << 8, x), dark)
                        << "mode " << lay.mode << " levels " << lr << " " << lg << " " << lb << " x " << x;
                }
            }
        }
    }
}

TEST(EffectTables, ReadingFormValues) {
    struct Case { int mode; EffectKind kind; uint32_t level, x, expected; } cases[] = {
        {0, EffectKind::Lighten, 31, 0x0000, 0xFFDF}, {1, EffectKind::Lighten, 31, 0x0000, 0x7FFF},
        {0, EffectKind::Lighten, 1, 0x0000, 0x0841},  {1, EffectKind::Lighten, 1, 0x0000, 0x0421},
        {0, EffectKind::Shadow, 31, 0xFFFF, 0x0020},  {1, EffectKind::Shadow, 31, 0x7FFF, 0x0000},
        {0, EffectKind::Shadow, 16, 0xFFFF, 0x7BEF},  {1, EffectKind::Shadow, 16, 0x7FFF, 0x3DEF},
    };
    for (const Case &c : cases) {
        SprDll_Free();
        ASSERT_EQ(sprtest::initMode(c.mode), SPR_INIT_OK);
        const uint32_t row = c.level << 8;
        EXPECT_EQ(eff(effectTable(c.kind), row, row, row, c.x), c.expected) << c.mode << " " << c.level;
    }
}

// Every byte value under every amount, with different values in each lane so
// that a carry or borrow crossing lanes shows.
TEST(EffectTables, SaturatingByteArithmeticWholeDomain) {
    for (uint32_t v = 0; v < 256; ++v)
        for (uint32_t a = 0; a < 32; ++a) {
            const uint32_t d = v | ((v + 85) & 0xFF) << 8 | ((v + 170) & 0xFF) << 16 | (255 - v) << 24;
            const uint32_t r = 31 - a, g = (a * 7) & 31, b = a;
            ASSERT_EQ(addSat32(d, packAmounts(r, g, b)), ref::addSat32(d, r, g, b)) << v << " " << a;
            ASSERT_EQ(subSat32(d, packAmounts(r, g, b)), ref::subSat32(d, r, g, b)) << v << " " << a;
        }
}

// ---- Allocation lifecycle -------------------------------------------------------

// A host allocator handing out static blocks (which the library must never
// release: freeing one would crash), counting its calls; it can be told to fail.
struct HostBlocks {
    static constexpr int kBlocks = 4;
    alignas(16) static inline uint8_t blocks[kBlocks][kEffectTableBytes];
    static inline int calls = 0, handedOut = 0;
    static inline bool failing = false;
    static inline std::vector<uint32_t> sizes;

    static void *SPRBANK_CALL alloc(uint32_t size) {
        ++calls;
        sizes.push_back(size);
        if (failing || handedOut == kBlocks) return nullptr;
        return blocks[handedOut++];
    }
    static const uint32_t *table(int i) { return reinterpret_cast<const uint32_t *>(blocks[i]); }
    static void reset() {
        calls = handedOut = 0;
        failing = false;
        sizes.clear();
    }
};

class EffectTableLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        SprDll_Free();
        HostBlocks::reset();
        bank_ = buildOneCopyPixel();
    }
    void TearDown() override { SprDll_Free(); }

    // Lightens or shadows the pixel px (of its own size) by 31, 31, 31;
    // returns the call's result.
    template <class Pixel>
    int32_t light(Pixel &px, uint32_t number = 0) const {
        return onePixel(px, [&](SprSurface &s) { return AFF_SPRECL(bank_.data(), &s, 0, 0, number, 31, 31, 31); });
    }
    template <class Pixel>
    int32_t shadow(Pixel &px, uint32_t number = 0) const {
        return onePixel(px, [&](SprSurface &s) { return AFF_SPROMB(bank_.data(), &s, 0, 0, number, 31, 31, 31); });
    }

private:
    template <class Pixel, class Call>
    static int32_t onePixel(Pixel &px, Call call) {
        int32_t result = 0;
        px = static_cast<Pixel>(sprtest::drawOnOnePixel(sizeof(Pixel), px, [&](SprSurface &s) { result = call(s); }));
        return result;
    }
    static std::vector<uint8_t> buildOneCopyPixel() {
        return buildBank(sprtest::onePixelBank(PixelFormat::Index8, LineEncoding::Alpha, RunKind::Copy, 0));
    }
    std::vector<uint8_t> bank_;
};

TEST_F(EffectTableLifecycle, HostAllocatorCalledOncePerTableAndAgainAfterFree) {
    ASSERT_EQ(sprtest::initMode(0, &HostBlocks::alloc), SPR_INIT_OK);
    uint16_t px = 0;
    EXPECT_EQ(light(px), SPR_RESULT_DONE);
    EXPECT_EQ(px, 0xFFDF);
    EXPECT_EQ(light(px), SPR_RESULT_DONE);
    EXPECT_EQ(HostBlocks::calls, 1);
    EXPECT_EQ(shadow(px), SPR_RESULT_DONE);
    EXPECT_EQ(shadow(px), SPR_RESULT_DONE);
    EXPECT_EQ(HostBlocks::calls, 2);
    EXPECT_EQ(HostBlocks::sizes, (std::vector<uint32_t>{0x18000, 0x18000}));
    // The tables live in the host's blocks, the lightening table in the first.
    EXPECT_EQ(eff(HostBlocks::table(0), 31 << 8, 31 << 8, 31 << 8, 0x0000), 0xFFDF);
    EXPECT_EQ(eff(HostBlocks::table(1), 31 << 8, 31 << 8, 31 << 8, 0xFFFF), 0x0020);
    // Host blocks are forgotten, not released (releasing a static block would
    // crash): the next call asks for a new one.
    SprDll_Free();
    px = 0;
    EXPECT_EQ(light(px), SPR_RESULT_DONE);
    EXPECT_EQ(px, 0xFFDF);
    EXPECT_EQ(HostBlocks::calls, 3);
    EXPECT_EQ(eff(HostBlocks::table(2), 31 << 8, 31 << 8, 31 << 8, 0x0000), 0xFFDF);
}

TEST_F(EffectTableLifecycle, FailedAllocationAnswers7AndTheNextCallRetries) {
    ASSERT_EQ(sprtest::initMode(1, &HostBlocks::alloc), SPR_INIT_OK);
    HostBlocks::failing = true;
    uint16_t px = 0x1234;
    EXPECT_EQ(light(px), SPR_RESULT_NO_TABLE);
    EXPECT_EQ(light(px, 99), SPR_RESULT_NO_TABLE);  // before the sprite is looked up
    EXPECT_EQ(shadow(px), SPR_RESULT_NO_TABLE);
    EXPECT_EQ(px, 0x1234);
    EXPECT_EQ(HostBlocks::calls, 3);

    HostBlocks::failing = false;
    EXPECT_EQ(light(px), SPR_RESULT_DONE);
    EXPECT_EQ(px, 0x7FFF);
    EXPECT_EQ(HostBlocks::calls, 4);
    // The lightening table does not stand in for a shadow table that failed.
    HostBlocks::failing = true;
    EXPECT_EQ(shadow(px), SPR_RESULT_NO_TABLE);
    EXPECT_EQ(px, 0x7FFF);
    EXPECT_EQ(light(px, 99), 99);
    HostBlocks::failing = false;
    EXPECT_EQ(shadow(px), SPR_RESULT_DONE);
    EXPECT_EQ(px, 0x0000);
    EXPECT_EQ(HostBlocks::calls, 6);
}

TEST_F(EffectTableLifecycle, WideModesNeverAllocate) {
    for (AllocFn alloc : {&HostBlocks::alloc, AllocFn{nullptr}}) {
        for (int mode : {2, 3}) {
            ASSERT_EQ(sprtest::initMode(mode, alloc), SPR_INIT_OK);
            HostBlocks::failing = true;
            uint32_t px = 0x00808080;
            EXPECT_EQ(light(px), SPR_RESULT_DONE);
            EXPECT_EQ(px, 0x00FFFFFFu);
            EXPECT_EQ(shadow(px), SPR_RESULT_DONE);
            EXPECT_EQ(px, 0x00070707u);
        }
    }
    EXPECT_EQ(HostBlocks::calls, 0);
    // No table was built: the first 16-bit calls ask for both.
    ASSERT_EQ(sprtest::initMode(0, &HostBlocks::alloc), SPR_INIT_OK);
    HostBlocks::failing = false;
    uint16_t px = 0;
    EXPECT_EQ(light(px), SPR_RESULT_DONE);
    EXPECT_EQ(shadow(px), SPR_RESULT_DONE);
    EXPECT_EQ(HostBlocks::calls, 2);
}

// Tables from the C heap: kept across a later SprDll_Init, forgotten by
// SprDll_Free and built again, from the configuration of that moment, by the
// next call. (A block forgotten without being released would show as a leak
// under the sanitizer build.)
TEST_F(EffectTableLifecycle, HeapTablesAreReleasedAndBuiltAgain) {
    ASSERT_EQ(sprtest::initMode(0), SPR_INIT_OK);
    uint16_t px = 0;
    EXPECT_EQ(light(px), SPR_RESULT_DONE);
    EXPECT_EQ(shadow(px), SPR_RESULT_DONE);
    EXPECT_EQ(px, 0x0020);
    ASSERT_EQ(sprtest::initMode(1), SPR_INIT_OK);
    px = 0;
    EXPECT_EQ(light(px), SPR_RESULT_DONE);
    EXPECT_EQ(px, 0xFFDF);  // still the 5-6-5 table
    SprDll_Free();
    px = 0;
    EXPECT_EQ(light(px), SPR_RESULT_DONE);
    EXPECT_EQ(px, 0x7FFF);  // built again, for 5-5-5
    px = 0x7FFF;
    EXPECT_EQ(shadow(px), SPR_RESULT_DONE);
    EXPECT_EQ(px, 0x0000);
}

// A table is built from the configuration current at its first use; a later
// SprDll_Init neither allocates nor rebuilds it.
TEST_F(EffectTableLifecycle, LaterInitKeepsTheBuiltTable) {
    ASSERT_EQ(sprtest::initMode(0, &HostBlocks::alloc), SPR_INIT_OK);
    uint16_t px = 0;
    EXPECT_EQ(light(px), SPR_RESULT_DONE);
    ASSERT_EQ(sprtest::initMode(1, &HostBlocks::alloc), SPR_INIT_OK);
    px = 0;
    EXPECT_EQ(light(px), SPR_RESULT_DONE);
    EXPECT_EQ(px, 0xFFDF);  // the 5-6-5 table, not 0x7FFF
    EXPECT_EQ(HostBlocks::calls, 1);
}

// Drawing computes Eff without reading the table only where the table holds
// the 565 layout of mode 0 or the 555 layout of mode 1; a table built from any
// other configuration (channels elsewhere, or one layout's channels in the
// other mode) is read as built. A 256 x 256 sprite of copy runs over every
// 16-bit pixel, against the tables' definition.
TEST_F(EffectTableLifecycle, EveryConfigurationLightensAsItsTableIsBuilt) {
    const SprDisplayConfig configs[] = {
        {0, 11, 3, 5, 2, 0, 3},  // 5-6-5
        {1, 10, 3, 5, 3, 0, 3},  // 5-5-5
        {0, 0, 3, 5, 2, 11, 3},  // 5-6-5 with red and blue swapped
        {1, 11, 3, 5, 2, 0, 3},  // 5-6-5 channels in mode 1
        {0, 10, 3, 5, 3, 0, 3},  // 5-5-5 channels in mode 0
    };
    const std::vector<uint8_t> bank = buildBank(sprtest::bankOf(PixelFormat::Index8, PaletteKind::FourByte,
                                                                LineEncoding::Alpha, {sprtest::solidSprite(256, 256, 0)}));
    const sprtest::SurfaceShape shape = sprtest::wholeShape(256, 256, 2);
    struct Amounts {
        uint32_t r, g, b;
    };
    for (const SprDisplayConfig &c : configs) {
        SprDll_Free();
        ASSERT_EQ(SprDll_Init("PentiumII", &c, nullptr), SPR_INIT_OK);
        const ref::Config cfg{c.mode, c.redShift, c.redLoss, c.greenShift, c.greenLoss, c.blueShift, c.blueLoss};
        for (bool lighten : {true, false})
            for (const Amounts &a : {Amounts{31, 31, 31}, Amounts{12, 20, 28}, Amounts{1, 0, 17}}) {
                sprtest::TestSurface surface = sprtest::TestSurface::filledWith(shape, 0);
                for (uint32_t x = 0; x < 65536; ++x) surface.setPixel(x / 256, x % 256, x);
                SprSurface view = surface.view();
                ASSERT_EQ(lighten ? AFF_SPRECL(bank.data(), &view, 0, 0, 0, a.r, a.g, a.b)
                                  : AFF_SPROMB(bank.data(), &view, 0, 0, 0, a.r, a.g, a.b),
                          SPR_RESULT_DONE);
                for (uint32_t x = 0; x < 65536; ++x) {
                    const auto px = static_cast<uint16_t>(x);
                    const uint16_t want = lighten ? ref::ecl16(cfg, a.r, a.g, a.b, px) : ref::omb16(cfg, a.r, a.g, a.b, px);
                    ASSERT_EQ(surface.pixel(x / 256, x % 256), want)
                        << (lighten ? "lightening" : "shadow") << " mode " << int(c.mode) << " red shift "
                        << int(c.redShift) << " pixel " << x;
                }
            }
    }
}

}  // namespace
