// The bank reader against the bank writer: random banks of every format read
// back into descriptions that lay out as the same bytes, and banks cut short
// or with broken lines refused with an error instead of read past their end.
#include <gtest/gtest.h>


#include "sprbank/bank_reader.h"
#include "support/random_bank.h"
#include "support/seeded_random.h"
#include "support/sprites.h"

namespace {

using namespace sprbank;
using Bytes = std::vector<uint8_t>;

TEST(BankReader, RandomBanksReadBackToTheSameBytes) {
    sprtest::SeededRandom rng(20240607);
    for (const sprtest::FormatCombo &c : sprtest::plainWorkerCombos())
        for (int variant = 0; variant < 3; ++variant) {
            sprtest::RandomBankOptions o;
            o.storedPositions = variant == 1;
            o.spw = variant == 2;
            const BankDesc desc = sprtest::randomBank(rng, c.format, c.palette, c.encoding, o);
            const Bytes bank = buildBank(desc);
            const BankReader reader(bank);
            EXPECT_EQ(reader.info().count, desc.spw ? desc.groups.size() : desc.sprites.size());
            EXPECT_EQ(buildBank(reader.desc()), bank) << sprtest::comboName(c) << " variant " << variant;
        }
}

// A bank of one sprite per run kind, cut at every length: each prefix is
// refused when reading it whole, and the full bank reads.
TEST(BankReader, EveryTruncationIsRefused) {
    sprtest::SeededRandom rng(7);
    for (const sprtest::FormatCombo &c : sprtest::plainWorkerCombos()) {
        BankDesc desc;
        desc.format = c.format;
        desc.palette = c.palette;
        desc.encoding = c.encoding;
        desc.paletteBytes.assign(sprtest::paletteSize(c.palette), 1);
        desc.sprites.emplace_back(sprtest::randomSprite(rng, c.format, c.encoding, 9, 4));
        desc.sprites.emplace_back(sprtest::randomSprite(rng, c.format, c.encoding, 3, 2));
        const Bytes bank = buildBank(desc);
        EXPECT_NO_THROW(BankReader(bank).desc());
        for (size_t n = 0; n < bank.size(); ++n) {
            const Bytes cut(bank.begin(), bank.begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_THROW(BankReader(cut).desc(), BankError) << sprtest::comboName(c) << ", " << n << " bytes";
        }
    }
}

// Lines whose runs outgrow the sprite, and alphas or levels above 31.
TEST(BankReader, BrokenLinesAreRefused) {
    // Index bank, four run kinds, 2-byte palette; one 2x1 sprite.
    Bytes bank(4 + 512 + 4 + 4, 0);
    bank[0] = 0x74;
    bank[516] = 1;  // count
    bank[520] = 4;  // slot 0 right after the slot index
    const Bytes record = {2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bank.insert(bank.end(), record.begin(), record.end());
    const auto withLine = [&](const Bytes &line) {
        Bytes b = bank;
        b.insert(b.end(), line.begin(), line.end());
        return b;
    };
    EXPECT_NO_THROW(BankReader(withLine({0x0A, 31, 1, 31, 2, 0x02})).sprite(0));  // blend 2, end after blend
    const std::vector<Bytes> broken = {
        {0x12, 0, 1, 0, 2, 0, 3, 0x02},  // blend 3 in a sprite 2 wide
        {0x0A, 32, 1, 0, 2, 0x02},       // alpha 32
        {0x06, 40, 0x02},                // shade level 40
    };
    for (const Bytes &line : broken) EXPECT_THROW(BankReader(withLine(line)).sprite(0), BankError);
    EXPECT_THROW(BankReader(bank).sprite(1), BankError);  // out of range
}

TEST(BankReader, FlagsWithoutAFormatAreRefused) {
    for (uint32_t flags : {0x0000u, 0x0060u, 0x00A4u, 0x01A0u, 0x0080u, 0x006Cu}) {
        Bytes bank(8 + 1024, 0);
        bank[0] = static_cast<uint8_t>(flags);
        bank[1] = static_cast<uint8_t>(flags >> 8);
        EXPECT_THROW(BankReader{bank}, BankError) << std::hex << flags;
    }
}

}  // namespace
