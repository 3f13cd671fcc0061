// Reading a bank's header: format keys, palette area, count and slots.
#include "bank/bank_view.h"
#include "support/draw_compare.h"
#include "support/effect_calls.h"
#include "support/library.h"
#include "support/reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace sprbank;

namespace {

TEST(BankView, FormatKeyForEveryLowTenBitValue) {
    for (uint32_t flags = 0; flags < 0x400; ++flags) {
        ASSERT_EQ(kFormatKeys[flags >> 1], ref::formatKey(flags)) << std::hex << flags;
        ASSERT_EQ(formatKeyOf(flags | 0x0C00), formatKeyOf(flags));  // 0x0400 and 0x0800 change no key
    }
    struct Case { uint32_t flags, key; } cases[] = {
        {0x0074, 38}, {0x0078, 39}, {0x0274, 50}, {0x0064, 26}, {0x0068, 27}, {0x00A0, 28},
        {0x0120, 32}, {0x00B0, 40}, {0x0130, 44}, {0x02B0, 52}, {0x0330, 56}, {0x0C78, 39},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> bank(8 + paletteBytesOf(c.flags), 0);  // the count lies after the palette
        store32(bank.data(), 0, c.flags);
        EXPECT_EQ(BankView(bank.data()).formatKey(), c.key) << std::hex << c.flags;
    }
}

TEST(BankView, PaletteAreaCountAndSlots) {
    struct Case { uint32_t flags, palette; } cases[] = {{0x0080, 0}, {0x0074, 512}, {0x0078, 1024}, {0x007C, 1024}, {0x0002, 0}};
    for (const Case &c : cases) {
        std::vector<uint8_t> bank(8 + c.palette + 8, 0);
        store32(bank.data(), 0, c.flags);
        store32(bank.data(), 4 + c.palette, 1);
        store32(bank.data(), 8 + c.palette, 0x1234);
        const BankView v(bank.data());
        EXPECT_EQ(v.palette(), bank.data() + 4);
        EXPECT_EQ(v.count(), 1u) << c.flags;
        EXPECT_EQ(v.slots(), bank.data() + 8 + c.palette);
        EXPECT_EQ(v.slotOffset(0), 0x1234u);
    }
}

// A bank of three slots whose slot 2 holds a 2x1 sprite with the given line
// bytes (for SPW flags: group 2, whose member 0 is that sprite); slots 0 and
// 1 are empty.
std::vector<uint8_t> oneSpriteBank(uint32_t flags, const std::vector<uint8_t> &line) {
    std::vector<uint8_t> b(4 + ref::paletteBytes(flags));
    for (size_t i = 4; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 37);  // palette entries
    store32(b.data(), 0, flags);
    const size_t slots = b.size() + 4;
    b.resize(slots + 12, 0);
    store32(b.data(), slots - 4, 3);
    store32(b.data(), slots + 8, 12);
    if (flags & SPR_FLAG_SPW) {
        b.resize(b.size() + 8, 0);
        store32(b.data(), b.size() - 8, 8);  // member 0, right after its two-entry table
    }
    const size_t record = b.size();
    b.resize(record + 12, 0);
    store16(b.data(), record, 2);
    store16(b.data(), record + 2, 1);
    b.insert(b.end(), line.begin(), line.end());
    return b;
}

// Two lines that draw in one layout and read as an empty line in the other,
// whatever the encoding. Read as one stream, the first starts with 0x02: a
// copy of index 0x10 ending at the next byte (skip and copy runs only), or a
// blend of (0x10, 0) and a shade run, with level 2 or halving (four kinds).
// Read as two streams its control offset 0x1002 points at an end-of-line
// byte. The second starts with 0x08, an end-of-line code in both code tables;
// as two streams its control offset 0x1008 points at the same run codes, with
// the colour 0x88776655 in the pixel stream.
std::vector<uint8_t> oneStreamLine() {
    std::vector<uint8_t> line(0x1003, 0);
    const uint8_t runs[] = {0x02, 0x10, 0x00, 0x00, 0x02, 0x02};
    std::copy(std::begin(runs), std::end(runs), line.begin());
    return line;
}

std::vector<uint8_t> twoStreamLine() {
    std::vector<uint8_t> line(0x1010, 0);
    const uint8_t head[] = {0x08, 0x10, 0x00, 0x00, 0x55, 0x66, 0x77, 0x88};
    const uint8_t control[] = {0x02, 0x10, 0x00, 0x02, 0x02};
    std::copy(std::begin(head), std::end(head), line.begin());
    std::copy(std::begin(control), std::end(control), line.begin() + 0x1008);
    return line;
}

// Which families draw which banks, in which layout, and what the rest
// answer, for every value of the low ten flag bits in every mode.
TEST(BankView, EveryFamilyServesTheFlagsTheModelServes) {
    using Call = std::function<int32_t(bool useModel, const ref::Model &, const uint8_t *, SprSurface *)>;
    std::vector<std::pair<std::string, Call>> calls = {
        {"AFF_SPR", [](bool m, const ref::Model &model, const uint8_t *b, SprSurface *s) {
             return m ? model.AFF_SPR(b, s, 1, 1, 2) : ::AFF_SPR(b, s, 1, 1, 2);
         }},
        {"AFF_SPW", [](bool m, const ref::Model &model, const uint8_t *b, SprSurface *s) {
             return m ? model.AFF_SPW(b, s, 2, 0) : ::AFF_SPW(b, s, 2, 0);
         }},
        {"AFF_SPRZOOM", [](bool m, const ref::Model &model, const uint8_t *b, SprSurface *s) {
             return m ? model.AFF_SPRZOOM(b, s, 1, 1, 4, 2, 2) : ::AFF_SPRZOOM(b, s, 1, 1, 4, 2, 2);
         }},
        {"SPR_COLLISION", [](bool m, const ref::Model &model, const uint8_t *b, SprSurface *) {
             const SprPoint point{1, 1};
             return m ? model.SPR_COLLISION(b, &point, 1, 1, 2) : ::SPR_COLLISION(b, &point, 1, 1, 2);
         }},
        {"SPW_COLLISION", [](bool m, const ref::Model &model, const uint8_t *b, SprSurface *) {
             const SprPoint point{0, 0};
             return m ? model.SPW_COLLISION(b, &point, 2, 0) : ::SPW_COLLISION(b, &point, 2, 0);
         }},
    };
    for (const sprtest::EffectFamily f : sprtest::kEffectFamilies)
        calls.push_back({sprtest::effectName(f), [f](bool m, const ref::Model &model, const uint8_t *b, SprSurface *s) {
                             const sprtest::EffectArgs args{9, 9, 9, 9};
                             return m ? sprtest::callEffect(model, f, b, s, 1, 1, 2, args)
                                      : sprtest::callEffect(sprtest::Library{}, f, b, s, 1, 1, 2, args);
                         }});

    const std::vector<uint8_t> lines[] = {oneStreamLine(), twoStreamLine()};
    for (int mode = 0; mode < 4; ++mode) {
        SprDll_Free();  // lightening and shadow tables follow the configuration of their first use
        ASSERT_EQ(sprtest::initMode(mode), 0);
        const ref::Model model(sprtest::refConfig(mode));
        for (uint32_t flags = 0; flags < 0x400; ++flags)
            for (const std::vector<uint8_t> &line : lines) {
                const std::vector<uint8_t> bank = oneSpriteBank(flags, line);
                for (const auto &[name, call] : calls) {
                    std::vector<uint32_t> got(32, 0x5A6B7C8D), want = got;
                    SprSurface s{got.data(), 8, 0, 4, 0, 8}, ms{want.data(), 8, 0, 4, 0, 8};
                    if (mode < 2) s.pitch = ms.pitch = 16;  // the same buffer as 16-bit pixels
                    const int32_t result = call(false, model, bank.data(), &s);
                    ASSERT_EQ(result, call(true, model, bank.data(), &ms))
                        << name << " flags 0x" << std::hex << flags << std::dec << " mode " << mode;
                    ASSERT_EQ(got, want) << name << " flags 0x" << std::hex << flags << std::dec << " mode " << mode;
                }
            }
    }
}

}  // namespace
