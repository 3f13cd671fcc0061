// SPR_COLLISION and SPW_COLLISION: the run under the point decides, in every
// layout the test serves; lookup results; agreement with decoded pixels on
// random banks in every display mode.
#include "support/draw_compare.h"
#include "support/library.h"
#include "support/sprites.h"

#include "core/load.h"

#include <sprbank.h>
#include <sprbank/bank_writer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

using namespace sprtest;
using sprbank::BankDesc;
using sprbank::LineEncoding;
using sprbank::PaletteKind;
using sprbank::PixelFormat;
using sprbank::Run;
using sprbank::RunKind;
using sprbank::SpriteDesc;

namespace {

Run run(RunKind kind, uint32_t length, uint8_t alpha = 7) {
    Run r{kind, length, 9, {}, {}};
    if (kind == RunKind::Copy || kind == RunKind::Blend) r.pixels.assign(length, 1);
    if (kind == RunKind::Blend) r.alphas.assign(length, alpha);
    return r;
}

// Width 8, hot spot (1, 2). Line 0: copy 3, skip 2, copy 1. Line 1: empty.
// Line 2 (four-kind encodings): blend 2 with alpha 0, shade 2, copy 1.
SpriteDesc sampleSprite(LineEncoding encoding) {
    SpriteDesc s;
    s.width = 8;
    s.height = 3;
    s.hotX = 1;
    s.hotY = 2;
    s.lines = {{run(RunKind::Copy, 3), run(RunKind::Skip, 2), run(RunKind::Copy, 1)}, {}, {}};
    if (encoding != LineEncoding::Simple)
        s.lines[2] = {run(RunKind::Blend, 2, 0), run(RunKind::Shade, 2), run(RunKind::Copy, 1)};
    return s;
}

const Layout kServed[] = {
    {PixelFormat::Index8, PaletteKind::TwoByte, LineEncoding::Simple},
    {PixelFormat::Index8, PaletteKind::FourByte, LineEncoding::Alpha},
    {PixelFormat::Index8, PaletteKind::TwoByte, LineEncoding::Halving},
    {PixelFormat::Color16, PaletteKind::None, LineEncoding::Simple},
    {PixelFormat::Color16, PaletteKind::None, LineEncoding::Alpha},
    {PixelFormat::Color16, PaletteKind::None, LineEncoding::Halving},
};

TEST(Collision, RunUnderThePointDecides) {
    // Columns -1 to 8 of each line; the sprite is placed at (10, 20), so its
    // top-left pixel lies at (9, 18).
    const int32_t H = SPR_RESULT_HIT, M = SPR_RESULT_NO_HIT;
    const int32_t line0[] = {M, H, H, H, M, M, H, M, M, M};
    const int32_t line2[] = {M, H, H, M, M, H, M, M, M, M};
    for (const Layout &l : kServed) {
        const auto bank = sprbank::buildBank(bankOf(l, {sampleSprite(l.encoding)}));
        const auto spw = sprbank::buildBank(spwBankOf(l, {{sampleSprite(l.encoding)}}));
        const bool fourKinds = l.encoding != LineEncoding::Simple;
        const bool halving = l.encoding == LineEncoding::Halving;
        for (int32_t c = -1; c <= 8; ++c) {
            const int index = c + 1;
            const int32_t want[] = {line0[index], M, fourKinds ? line2[index] : M};
            for (int32_t r = 0; r < 3; ++r) {
                const SprPoint p{9 + c, 18 + r};
                EXPECT_EQ(SPR_COLLISION(bank.data(), &p, 10, 20, 0), want[r]) << "row " << r << " column " << c;
                // SPW members sit at (0, 0): the top-left pixel is at (-1, -2).
                // SPW banks of flag 0x0200 are refused.
                const SprPoint q{-1 + c, -2 + r};
                EXPECT_EQ(SPW_COLLISION(spw.data(), &q, 0, 0), halving ? M : want[r]) << "row " << r << " column " << c;
            }
        }
        // Rows outside the sprite.
        for (int32_t r : {-1, 3}) {
            const SprPoint p{10, 18 + r};
            EXPECT_EQ(SPR_COLLISION(bank.data(), &p, 10, 20, 0), SPR_RESULT_NO_HIT);
        }
    }
}

TEST(Collision, HotSpotAndStoredPosition) {
    // One copy pixel at column 3 of line 1, the hot spot on it.
    SpriteDesc s;
    s.width = 5;
    s.height = 2;
    s.hotX = 3;
    s.hotY = 1;
    s.storedX = 100;
    s.storedY = 60;
    s.lines = {{}, {run(RunKind::Skip, 3), run(RunKind::Copy, 1)}};
    const Layout l{PixelFormat::Color16, PaletteKind::None, LineEncoding::Simple};
    const auto spw = sprbank::buildBank(spwBankOf(l, {{s}}));
    BankDesc stored = bankOf(l, {s});
    stored.storedPositions = true;
    const auto bank = sprbank::buildBank(stored);
    const auto plain = sprbank::buildBank(bankOf(l, {s}));

    const SprPoint origin{0, 0}, besideOrigin{1, 0}, atStored{100, 60}, at40{40, 5};
    EXPECT_EQ(SPW_COLLISION(spw.data(), &origin, 0, 0), SPR_RESULT_HIT);
    EXPECT_EQ(SPW_COLLISION(spw.data(), &besideOrigin, 0, 0), SPR_RESULT_NO_HIT);
    EXPECT_EQ(SPR_COLLISION(bank.data(), &atStored, INT32_MIN, 12345, 0), SPR_RESULT_HIT);
    EXPECT_EQ(SPR_COLLISION(bank.data(), &at40, 40, 5, 0), SPR_RESULT_HIT);
    EXPECT_EQ(SPR_COLLISION(bank.data(), &atStored, 40, 5, 0), SPR_RESULT_NO_HIT);
    // Without flag 0x0800, 0x80000000 is an ordinary, far away position.
    EXPECT_EQ(SPR_COLLISION(plain.data(), &atStored, INT32_MIN, 60, 0), SPR_RESULT_NO_HIT);
    const SprPoint far{INT32_MIN, 60};
    EXPECT_EQ(SPR_COLLISION(plain.data(), &far, INT32_MIN, 60, 0), SPR_RESULT_HIT);
}

// A point near the sprite's rectangle (or anywhere, now and then).
SprPoint pointNear(sprtest::Random &rng, const SpriteDesc *sprite, int64_t left, int64_t top) {
    auto between = [&](int64_t lo, int64_t hi) { return rng.between(lo, hi); };
    if (!sprite || between(0, 19) == 0)
        return {static_cast<int32_t>(between(-300, 300)), static_cast<int32_t>(between(-300, 300))};
    const int64_t x = left + between(-2, sprite->width + 1), y = top + between(-2, sprite->height + 1);
    return {static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
            static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX))};
}

// Every pixel format and encoding, with stored positions or as SPW banks,
// compared with the reference decoder in every mode.
TEST(Collision, MatchesDecodedPixelsInEveryMode) {
    const ref::Model model(refConfig(0));
    int hits = 0, misses = 0;
    for (int mode = 0; mode < 4; ++mode) {
        ASSERT_EQ(initMode(mode), SPR_INIT_OK);
        sprtest::SeededRandom rng(600);  // the same banks and points in every mode
        for (const FormatCombo &combo : plainWorkerCombos()) {
            for (int b = 0; b < 24; ++b) {
                RandomBankOptions options;
                options.storedPositions = b % 3 == 1;
                options.spw = b % 3 == 2;
                const TestBank bank = makeBank(rng, combo.format, combo.palette, combo.encoding, options);
                const SurfaceShape around{64, 64, 2, 0, 64, 0, 64};
                for (int d = 0; d < 40; ++d) {
                    int32_t got, want;
                    if (options.spw) {
                        const MemberPick pick = randomMember(rng, bank.desc);
                        const int64_t left = pick.sprite ? -int64_t{pick.sprite->hotX} : 0;
                        const int64_t top = pick.sprite ? -int64_t{pick.sprite->hotY} : 0;
                        const SprPoint p = pointNear(rng, pick.sprite, left, top);
                        got = SPW_COLLISION(bank.bytes.data(), &p, pick.group, pick.member);
                        want = model.SPW_COLLISION(bank.bytes.data(), &p, pick.group, pick.member);
                    } else {
                        const SlotPick slot = randomSlot(rng, bank.desc);
                        Placement at;
                        int64_t left = 0, top = 0;
                        if (slot.sprite) {
                            at = randomPlacement(rng, *slot.sprite, around, options.storedPositions);
                            const bool storedAt = options.storedPositions && at.x == INT32_MIN;
                            left = int64_t{storedAt ? slot.sprite->storedX : at.x} - slot.sprite->hotX;
                            top = int64_t{storedAt ? slot.sprite->storedY : at.y} - slot.sprite->hotY;
                        }
                        const SprPoint p = pointNear(rng, slot.sprite, left, top);
                        got = SPR_COLLISION(bank.bytes.data(), &p, at.x, at.y, slot.number);
                        want = model.SPR_COLLISION(bank.bytes.data(), &p, at.x, at.y, slot.number);
                    }
                    ASSERT_EQ(got, want) << "mode " << mode << " " << comboName(combo) << " bank " << b << " test "
                                         << d;
                    hits += got == 1;
                    misses += got == 0;
                }
            }
        }
    }
    // Both answers must be common for the comparison to mean anything.
    EXPECT_GT(hits, 2000);
    EXPECT_GT(misses, 2000);
}

}  // namespace
