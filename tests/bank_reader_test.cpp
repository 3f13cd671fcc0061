// The bank reader against the bank writer: random banks of every format read
// back into descriptions that lay out as the same bytes, and banks cut short
// or with broken lines refused with an error instead of read past their end.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "core/load.h"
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

// Group sizes as the header describes them, found group by group: the table
// ends at the first of its records, the next table or the end of the bank.
std::optional<uint64_t> plainGroupSize(const Bytes &b, uint32_t g) {
    const size_t slots = 4 + 512 + 4, count = load32(b.data(), slots - 4);
    const uint32_t offset = load32(b.data(), slots + 4 * size_t{g});
    if (offset == 0) return 0;
    const size_t table = slots + offset;
    if (table >= b.size()) return std::nullopt;
    size_t limit = b.size() - table;
    for (size_t other = 0; other < count; ++other) {
        const size_t start = slots + load32(b.data(), slots + 4 * other);
        if (start > table) limit = std::min(limit, start - table);
    }
    size_t entries = 0;
    for (; 4 * (entries + 1) <= limit; ++entries)
        if (const uint32_t e = load32(b.data(), table + 4 * entries)) limit = std::min<size_t>(limit, e);
    return entries;
}

// SPW banks from the writer with their group slots pointed at one another's
// tables, into the middle of tables and past the end, and table entries
// changed: every group's size, and every member read alone, as the plain way
// and group() say.
TEST(BankReader, GroupSizesAndMembersMatchThePlainWay) {
    sprtest::SeededRandom rng(20250119);
    const auto pick = [&](uint32_t lo, uint32_t hi) { return rng.between(lo, hi); };
    const auto bytesOf = [](const SpriteDesc &sprite) {  // a sprite as the bytes of a bank of it alone
        BankDesc d;
        d.palette = PaletteKind::TwoByte;
        d.paletteBytes.assign(512, 0);
        d.sprites.push_back(sprite);
        return buildBank(d);
    };
    for (int i = 0; i < 300; ++i) {
        sprtest::RandomBankOptions o;
        o.spw = true;
        o.maxWidth = 20;
        o.maxHeight = 4;
        BankDesc desc = sprtest::randomBank(rng, PixelFormat::Index8, PaletteKind::TwoByte, LineEncoding::Simple, o);
        for (uint32_t extra = pick(0, 30); extra > 0; --extra) desc.groups.emplace_back();
        Bytes bank = buildBank(desc);
        const size_t slots = 4 + 512 + 4;
        const auto groups = static_cast<uint32_t>(desc.groups.size());
        for (uint32_t k = pick(0, 2 * groups); k > 0; --k) {
            const uint32_t g = pick(0, groups - 1), other = pick(0, groups - 1);
            const uint32_t roll = pick(0, 9);
            const uint32_t to = roll == 0   ? static_cast<uint32_t>(bank.size() - slots + pick(0, 3))
                                : roll == 1 ? 0
                                            : load32(bank.data(), slots + 4 * other) + 4 * pick(0, roll == 2 ? 3 : 0);
            store32(bank.data(), slots + 4 * g, to);
        }
        for (uint32_t k = pick(0, 4); k > 0; --k) {
            const uint32_t at = load32(bank.data(), slots + 4 * pick(0, groups - 1));
            if (at != 0 && slots + at + 4 <= bank.size()) store32(bank.data(), slots + at, pick(0, 400));
        }
        const BankReader reader(bank);
        for (uint32_t g = 0; g < groups; ++g) {
            const std::optional<uint64_t> want = plainGroupSize(bank, g);
            if (!want) {
                EXPECT_THROW(reader.groupSize(g), BankError);
                continue;
            }
            ASSERT_EQ(reader.groupSize(g), *want) << "bank " << i << ", group " << g;
            std::vector<std::optional<SpriteDesc>> whole;
            try {
                whole = reader.group(g);
            } catch (const BankError &) {
                continue;  // a member's record broken by the changes
            }
            for (uint32_t m = 0; m < whole.size(); ++m) {
                const std::optional<SpriteDesc> one = reader.member(g, m);
                ASSERT_EQ(one.has_value(), whole[m].has_value());
                if (one) {
                    EXPECT_EQ(bytesOf(*one), bytesOf(*whole[m]));
                }
                EXPECT_EQ(reader.memberOffset(g, m).has_value(), one.has_value());
            }
            EXPECT_THROW(reader.member(g, static_cast<uint32_t>(whole.size())), BankError);
        }
    }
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
