// Banks from the writer decode back to the pixels they were described with,
// read through an independent decoder, in every format and layout.
#include "bank/bank_view.h"
#include "support/random_bank.h"
#include "support/reference.h"
#include "support/seeded_random.h"

#include <sprbank/bank_writer.h>

#include <gtest/gtest.h>

using namespace sprbank;

namespace {

// Maps the writer's run kinds to the decoder's own enum, so the comparison in decodesAs is made in
// the decoder's terms.
ref::RunKind kindOf(RunKind k) {
    switch (k) {
    case RunKind::Skip: return ref::RunKind::Skip;
    case RunKind::Copy: return ref::RunKind::Copy;
    case RunKind::Blend: return ref::RunKind::Blend;
    case RunKind::Shade: return ref::RunKind::Shade;
    }
    // Reached only by a value outside the four enumerators, as every case above returns.
    return ref::RunKind::None;
}

// Each pixel as described; skips after the last other run are dropped by the
// writer and read back as "no run".
std::vector<ref::DecodedPixel> expand(const Line &line, uint32_t width, LineEncoding encoding) {
    // Starts with one default pixel per column; columns that no kept run reaches stay that way.
    std::vector<ref::DecodedPixel> out(width);
    // Steps back over the skips at the end: for copy 1, skip 4, skip 1 it stops at 1, so only the
    // copy is laid out.
    size_t last = line.size();
    while (last > 0 && line[last - 1].kind == RunKind::Skip) --last;
    // The column carries on from run to run and is not checked against the width, so the lengths
    // must add up to no more than it. The writer refuses wider lines, and the test builds the bank
    // before it compares.
    uint32_t col = 0;
    for (size_t r = 0; r < last; ++r) {
        const Run &run = line[r];
        for (uint32_t k = 0; k < run.length; ++k, ++col) {
            ref::DecodedPixel &p = out[col];
            p.kind = kindOf(run.kind);
            // Skips and shades have no pixels, and only blends have alphas; a run without them
            // leaves the default in place.
            if (!run.pixels.empty()) p.value = run.pixels[k];
            if (!run.alphas.empty()) p.alpha = run.alphas[k];
            // Halving lines store no level byte, so a level in the description cannot come back
            // from the bank and is not expected.
            if (run.kind == RunKind::Shade && encoding == LineEncoding::Alpha) p.level = run.level;
        }
    }
    return out;
}

::testing::AssertionResult decodesAs(const uint8_t *bank, const uint8_t *record, const SpriteDesc &sprite,
                                     LineEncoding encoding) {
    const ref::DecodedSprite d = ref::decode(bank, record);
    if (!d.wellFormed) return ::testing::AssertionFailure() << "record is not well formed";
    // The sizes must agree before the pixels are compared, because the loops below take their
    // bounds from the decoded sprite but index the described lines and columns with them.
    if (d.width != sprite.width || d.height != sprite.height || d.hotX != sprite.hotX || d.hotY != sprite.hotY)
        return ::testing::AssertionFailure() << "header " << d.width << "x" << d.height << " hot " << d.hotX << ","
                                             << d.hotY;
    for (uint32_t row = 0; row < d.height; ++row) {
        const auto want = expand(sprite.lines[row], sprite.width, encoding);
        for (uint32_t col = 0; col < d.width; ++col) {
            const ref::DecodedPixel &got = d.at(row, col), &exp = want[col];
            if (got.kind != exp.kind || got.value != exp.value || got.alpha != exp.alpha || got.level != exp.level)
                return ::testing::AssertionFailure()
                       << "pixel " << row << "," << col << ": kind " << int(got.kind) << " value " << got.value
                       << " alpha " << int(got.alpha) << " level " << int(got.level) << ", described kind "
                       << int(exp.kind) << " value " << exp.value << " alpha " << int(exp.alpha) << " level "
                       << int(exp.level);
        }
    }
    return ::testing::AssertionSuccess();
}

// Forty banks per combination take turns by b % 3: 14 with plain slots, 13 with stored positions
// and 13 with a two-level index.
TEST(BankRoundTrip, RandomBanksDecodeToTheirDescriptions) {
    sprtest::SeededRandom rng(77);
    for (const sprtest::FormatCombo &combo : sprtest::plainWorkerCombos()) {
        for (int b = 0; b < 40; ++b) {
            sprtest::RandomBankOptions options;
            options.storedPositions = b % 3 == 1;
            options.spw = b % 3 == 2;
            const BankDesc desc = sprtest::randomBank(rng, combo.format, combo.palette, combo.encoding, options);
            const std::vector<uint8_t> bytes = buildBank(desc);
            const BankView view(bytes.data());
            // The flags decide how everything after them is read, so a mismatch ends the test
            // here.
            ASSERT_EQ(view.flags(), bankFlags(desc));
            if (!options.spw) {
                ASSERT_EQ(view.count(), desc.sprites.size());
                for (uint32_t n = 0; n < desc.sprites.size(); ++n) {
                    // An empty slot is stored as offset 0, and such a slot has no record to
                    // decode.
                    ASSERT_EQ(view.slotOffset(n) == 0, !desc.sprites[n].has_value());
                    if (!desc.sprites[n]) continue;
                    const FoundSprite found = slotSprite(view, view.slotOffset(n), kStoredPositionX, 0);
                    // The position found is compared only where the bank stores one; the
                    // description's storedX and storedY are not written otherwise.
                    if (options.storedPositions) {
                        EXPECT_EQ(found.x, desc.sprites[n]->storedX);
                        EXPECT_EQ(found.y, desc.sprites[n]->storedY);
                    }
                    ASSERT_TRUE(decodesAs(bytes.data(), found.record, *desc.sprites[n], desc.encoding))
                        << sprtest::comboName(combo) << " bank " << b << " slot " << n;
                }
            } else {
                ASSERT_EQ(view.count(), desc.groups.size());
                for (uint32_t g = 0; g < desc.groups.size(); ++g)
                    for (uint32_t m = 0; m < desc.groups[g].size(); ++m) {
                        FoundSprite found;
                        int32_t result = -1;
                        const bool has = findMember(view, g, m, found, result);
                        // The lookup must find a member exactly where the description has one;
                        // absent members are then passed over, having nothing to compare.
                        ASSERT_EQ(has, desc.groups[g][m].has_value());
                        if (!has) continue;
                        ASSERT_TRUE(decodesAs(bytes.data(), found.record, *desc.groups[g][m], desc.encoding))
                            << sprtest::comboName(combo) << " bank " << b << " group " << g << " member " << m;
                    }
            }
        }
    }
}

}  // namespace
