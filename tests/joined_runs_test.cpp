// Sprites of short runs, which plain drawing draws with the copy and blend
// runs beside one another joined into one row call: against the reference
// model in every mode, against the same drawing run by run, and with banks
// between inaccessible pages, since the joined runs' data is read back from
// each run's end. Lines of stored colours join their alphas; lines of
// indices, on 16-bit targets, their (alpha, index) pairs.
#include "draw/joined_runs.h"
#include "draw/plain_rows.h"
#include "draw/walker.h"
#include "support/draw_compare.h"
#include "support/draw_options.h"
#include "support/page_fence.h"
#include "support/sprites.h"

#include <sprbank.h>
#include <sprbank/bank_writer.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace sprtest;
using sprbank::LineEncoding;
using sprbank::PaletteKind;
using sprbank::PixelFormat;
using sprbank::RunKind;

namespace {

// Lines of short runs of every kind, copy and blend runs mostly side by side,
// now and then one long enough not to join; `unbroken` lines hold short copy
// and blend runs alone, all of which join.
sprbank::SpriteDesc shortRunSprite(Random &rng, PixelFormat format, LineEncoding encoding, uint16_t width,
                                   uint16_t height, bool unbroken) {
    sprbank::SpriteDesc s;
    s.width = width;
    s.height = height;
    s.hotX = static_cast<int16_t>(rng.between(0, int{width}));
    s.hotY = static_cast<int16_t>(rng.between(0, int{height}));
    for (uint16_t y = 0; y < height; ++y) {
        sprbank::Line line;
        for (uint32_t x = 0; x < width;) {
            sprbank::Run run;
            const uint32_t roll = rng.between(unbroken ? 2u : 0u, 19u);
            run.kind = roll < 1 ? RunKind::Skip : roll < 2 ? RunKind::Shade : roll < 11 ? RunKind::Copy : RunKind::Blend;
            const uint32_t longest = !unbroken && rng.oneIn(12) ? 40 : 9;
            run.length = std::min<uint32_t>(width - x, rng.between(1u, longest));
            for (uint32_t i = 0; i < run.length && (run.kind == RunKind::Copy || run.kind == RunKind::Blend); ++i)
                run.pixels.push_back(format == PixelFormat::Color16  ? rng.between(0u, 0xFFFFu)
                                     : format == PixelFormat::Index8 ? rng.between(0u, 0xFFu)
                                                                     : rng.bits());
            for (uint32_t i = 0; i < run.length && run.kind == RunKind::Blend; ++i)
                run.alphas.push_back(static_cast<uint8_t>(rng.between(0u, 31u)));
            if (run.kind == RunKind::Shade && encoding == LineEncoding::Alpha) run.level = static_cast<uint8_t>(rng.between(0u, 31u));
            x += run.length;
            line.push_back(std::move(run));
        }
        s.lines.push_back(std::move(line));
    }
    return s;
}

struct Case {
    PixelFormat format;
    LineEncoding encoding;
    PaletteKind palette = PaletteKind::None;
};
constexpr Case kCases[] = {{PixelFormat::Color16, LineEncoding::Alpha},
                           {PixelFormat::Color16, LineEncoding::Halving},
                           {PixelFormat::Color32, LineEncoding::Alpha},
                           {PixelFormat::Color32, LineEncoding::Halving},
                           {PixelFormat::Index8, LineEncoding::Alpha, PaletteKind::TwoByte},
                           {PixelFormat::Index8, LineEncoding::Halving, PaletteKind::TwoByte},
                           {PixelFormat::Index8, LineEncoding::Alpha, PaletteKind::FourByte},
                           {PixelFormat::Index8, LineEncoding::Halving, PaletteKind::FourByte}};

// Indices into 4-byte entries draw in every mode, the other formats on one
// depth.
bool drawsOn(const Case &c, int mode) {
    if (c.palette == PaletteKind::FourByte) return true;
    return (c.format == PixelFormat::Color32) == (mode >= 2);
}

// Four sprites of short runs, the first unbroken and of rows longer than one
// call joins; with wildAlphas about half the alpha and level bytes above
// 31, which drawing reads as 31.
TestBank shortRunBank(Random &rng, const Case &c, bool wildAlphas) {
    TestBank bank;
    bank.desc.format = c.format;
    bank.desc.palette = c.palette;
    bank.desc.encoding = c.encoding;
    for (size_t i = 0; i < paletteSize(c.palette); ++i) bank.desc.paletteBytes.push_back(static_cast<uint8_t>(rng.bits()));
    for (int i = 0; i < 4; ++i) {
        const auto width = static_cast<uint16_t>(i == 0 ? rng.between(257, 300) : rng.between(1, 200));
        const auto height = static_cast<uint16_t>(rng.between(1, 6));
        bank.desc.sprites.push_back(shortRunSprite(rng, c.format, c.encoding, width, height, i == 0));
    }
    bank.bytes = sprbank::buildBank(bank.desc);
    if (wildAlphas) inflateLevelBytes(rng, bank);
    return bank;
}

// Surfaces wide enough to show whole rows longer than one call joins.
constexpr uint32_t kSurfaceSide = 320;

using JoinedRuns = ModeCompare;

// Whole sprites and sprites cut on any side, as the model draws them.
TEST_P(JoinedRuns, DrawLikeTheModel) {
    SeededRandom rng = modeRng(7000u);
    for (const Case &c : kCases) {
        if (!drawsOn(c, mode())) continue;
        for (int b = 0; b < 12; ++b) {
            const TestBank bank = shortRunBank(rng, c, b % 2 == 1);
            for (int d = 0; d < 30; ++d) {
                SurfaceShape shape = randomShape(rng, pixelSize(), kSurfaceSide);
                const SlotPick slot = randomSlot(rng, bank.desc);
                const Placement at = randomPlacement(rng, slot, shape, false);
                const auto result = drawsLikeModel(shape, rng.bits(), [&](SprSurface &s, bool useModel) {
                    return useModel ? model.AFF_SPR(bank.bytes.data(), &s, at.x, at.y, slot.number)
                                    : AFF_SPR(bank.bytes.data(), &s, at.x, at.y, slot.number);
                });
                ASSERT_TRUE(result) << "bank " << b << " draw " << d << " sprite " << slot.number;
            }
        }
    }
}

// The same pixels as the runs drawn one call each, for every row path.
template <class T, class F>
void expectJoinedLikeRunByRun(Random &rng, int mode, const Case &c) {
    for (int b = 0; b < 8; ++b) {
        const TestBank bank = shortRunBank(rng, c, b % 2 == 1);
        const sprbank::BankView view(bank.bytes.data());
        for (uint32_t slot = 0; slot < view.count(); ++slot) {
            const uint8_t *record = view.slots() + view.slotOffset(slot);
            for (int d = 0; d < 20; ++d) {
                const SurfaceShape shape = randomShape(rng, mode < 2 ? 2 : 4, kSurfaceSide);
                const Placement at = randomPlacement(rng, *bank.desc.sprites[slot], shape, false);
                TestSurface joined(shape, rng.bits());
                TestSurface byRun(joined);
                SprSurface a = joined.view(), r = byRun.view();
                const auto rows = sprbank::plainRows<T>(F::kSource, c.encoding, view.palette());
                typename sprbank::JoiningWriter<T, F>::Joined held;
                sprbank::drawSprite<F>(sprbank::JoiningWriter<T, F>(rows, held), record, a, at.x, at.y, 0);
                sprbank::drawSprite<F>(sprbank::RunWriter<T, F>(rows), record, r, at.x, at.y, 0);
                ASSERT_TRUE(sameContents(byRun, joined)) << "bank " << b << " sprite " << slot << " draw " << d;
            }
        }
    }
}

TEST_P(JoinedRuns, DrawLikeTheRunsOneByOne) {
    SeededRandom rng = modeRng(7100u);
    using sprbank::Format;
    using sprbank::Source;
    if (mode() < 2) {
        expectJoinedLikeRunByRun<sprbank::Target16, Format<LineEncoding::Alpha, Source::Colour16>>(rng, mode(), kCases[0]);
        expectJoinedLikeRunByRun<sprbank::Target16, Format<LineEncoding::Halving, Source::Colour16>>(rng, mode(), kCases[1]);
        expectJoinedLikeRunByRun<sprbank::Target16, Format<LineEncoding::Alpha, Source::Palette2>>(rng, mode(), kCases[4]);
        expectJoinedLikeRunByRun<sprbank::Target16, Format<LineEncoding::Halving, Source::Palette2>>(rng, mode(), kCases[5]);
        expectJoinedLikeRunByRun<sprbank::Target16, Format<LineEncoding::Alpha, Source::Palette4>>(rng, mode(), kCases[6]);
        expectJoinedLikeRunByRun<sprbank::Target16, Format<LineEncoding::Halving, Source::Palette4>>(rng, mode(), kCases[7]);
    } else {
        expectJoinedLikeRunByRun<sprbank::Target32, Format<LineEncoding::Alpha, Source::Colour32>>(rng, mode(), kCases[2]);
        expectJoinedLikeRunByRun<sprbank::Target32, Format<LineEncoding::Halving, Source::Colour32>>(rng, mode(), kCases[3]);
    }
}

// Each bank once right after an inaccessible page and once right before
// one: drawing its sprites whole and cut reads nothing outside it.
TEST_P(JoinedRuns, ReadNothingOutsideTheBank) {
    SeededRandom rng = modeRng(7200u);
    for (const Case &c : kCases) {
        if (!drawsOn(c, mode())) continue;
        for (int b = 0; b < 6; ++b) {
            const TestBank bank = shortRunBank(rng, c, false);
            PageFence fence(bank.bytes.size());
            for (uint8_t *at : {fence.begin(), fence.end() - bank.bytes.size()}) {
                std::memcpy(at, bank.bytes.data(), bank.bytes.size());
                for (uint32_t slot = 0; slot < bank.desc.sprites.size(); ++slot) {
                    const SurfaceShape shape = randomShape(rng, pixelSize(), 240);
                    const Placement place = randomPlacement(rng, *bank.desc.sprites[slot], shape, false);
                    const auto result = drawsLikeModel(shape, rng.bits(), [&](SprSurface &s, bool useModel) {
                        return useModel ? model.AFF_SPR(bank.bytes.data(), &s, place.x, place.y, slot)
                                        : AFF_SPR(at, &s, place.x, place.y, slot);
                    });
                    ASSERT_TRUE(result) << "bank " << b << " sprite " << slot;
                }
            }
        }
    }
}

// Drawn with options, mirrored every way: rows put bottom to top still join
// their runs, rows put right to left do not.
TEST_P(JoinedRuns, DrawMirroredLikeTheModel) {
    SeededRandom rng = modeRng(7300u);
    for (const Case &c : kCases) {
        if (!drawsOn(c, mode())) continue;
        for (int b = 0; b < 6; ++b) {
            const TestBank bank = shortRunBank(rng, c, b % 2 == 1);
            for (int d = 0; d < 24; ++d) {
                const SurfaceShape shape = randomShape(rng, pixelSize(), 240);
                const SlotPick slot = randomSlot(rng, bank.desc);
                const SprDrawOptions o{SPR_EFFECT_PLAIN, 0, 0, 0, 0, static_cast<uint32_t>(d % 4), 0, 0};
                Placement at;
                if (slot.sprite) at = randomPlacement(rng, *slot.sprite, o, shape, false);
                const auto result = drawsLikeModel(shape, rng.bits(), [&](SprSurface &s, bool useModel) {
                    return useModel ? model.SprDraw(bank.bytes.data(), &s, at.x, at.y, slot.number, &o)
                                    : SprDraw(bank.bytes.data(), &s, at.x, at.y, slot.number, &o);
                });
                ASSERT_TRUE(result) << "bank " << b << " draw " << d << " mirror " << o.mirror;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, JoinedRuns, ::testing::Values(0, 1, 2, 3));

}  // namespace
