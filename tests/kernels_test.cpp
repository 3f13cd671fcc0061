// Every run kernel table against the scalar reference: the attenuation over
// every level and pixel, every row on random runs of every length from 1 to
// 300, every row of every table between inaccessible pages at every alignment,
// whole drawings of random banks with each table, and which table the library
// picks and names.
#include "core/copy_bytes.h"
#include "core/effect_tables.h"
#include "core/inline.h"
#include "core/kernels.h"
#include "core/state.h"
#include "effects/effect_rows.h"
#include "support/draw_compare.h"
#include "support/library.h"
#include "support/page_fence.h"
#include "support/random_bank.h"
#include "support/seeded_random.h"

#include <sprbank.h>
#include <sprbank/bank_writer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace sprbank;

namespace {

// The tables this processor runs, the scalar reference last.
std::vector<const Kernels *> allTables() {
    const KernelList list = supportedKernels();
    return {list.begin(), list.end()};
}
std::vector<const Kernels *> simdTables() {
    std::vector<const Kernels *> t = allTables();
    t.pop_back();
    return t;
}

std::string tableName(const testing::TestParamInfo<const Kernels *> &info) { return info.param->name; }

// Draws with table `k` for one scope, then puts the library's table back.
class KernelsInUse {
public:
    explicit KernelsInUse(const Kernels &k) : saved_(gState.kernels) { gState.kernels = &k; }
    ~KernelsInUse() { gState.kernels = saved_; }
    KernelsInUse(const KernelsInUse &) = delete;
    KernelsInUse &operator=(const KernelsInUse &) = delete;

private:
    const Kernels *saved_;
};

// Random bytes standing for line data and a palette area.
std::vector<uint8_t> randomBytes(sprtest::Random &rng, size_t n) {
    std::vector<uint8_t> v(n);
    for (auto &b : v) b = static_cast<uint8_t>(rng.bits());
    return v;
}

// Alpha and level bytes: mostly 0..32 (32 is a mix row's copy pixel, which
// the other rows read as 31), a quarter anything.
uint8_t randomAlpha(sprtest::Random &rng) {
    const auto b = static_cast<uint8_t>(rng.bits());
    return rng.oneIn(4) ? b : static_cast<uint8_t>(b % 33);
}

// ---- the rows ---------------------------------------------------------------------

// Where a row reads its run: alpha bytes per pixel (2 for (alpha, index)
// pairs, whose index is the second byte), colour bytes per pixel (1 for an
// index) and the bytes of a palette entry the indices select; and the bytes
// past the run's alphas and colours it may read (rows over gathered data).
struct Shape {
    uint32_t alphaBytes = 0, colourBytes = 0, entryBytes = 0;
    uint32_t padding = 0;
};

struct Streams {
    const uint8_t *alpha = nullptr, *colour = nullptr, *palette = nullptr;
};

// One row of a table as the tests call it. `arg` is the level of a shade or
// graded row and the halving mask of the rows that take one; `mode` is the display mode
// whose tables and mask the row runs with.
template <class Pixel>
struct RowCase {
    std::string name;
    int mode;
    Shape shape;
    bool takesLevel;
    std::function<void(const Kernels &, Pixel *, const Streams &, uint32_t arg, uint32_t n)> run;
    bool takesAmounts = false;  // lightening and shadow: three amounts packed as the rows take them
};

template <class Pixel, class Pick>
auto colourRow(Pick pick) {
    return [pick](const Kernels &t, Pixel *d, const Streams &s, uint32_t, uint32_t n) {
        pick(t)(d, s.alpha, s.colour, s.palette, n);
    };
}
// Rows with one argument before the length: the halving mask or the level.
template <class Pixel, class Pick>
auto argRow(Pick pick) {
    return [pick](const Kernels &t, Pixel *d, const Streams &s, uint32_t arg, uint32_t n) {
        pick(t)(d, s.alpha, s.colour, s.palette, arg, n);
    };
}
// Half-opacity rows: the palette and the halving mask passed together.
template <class Pixel, class Pick>
auto halfRow(Pick pick) {
    return [pick](const Kernels &t, Pixel *d, const Streams &s, uint32_t mask, uint32_t n) {
        const HalfArguments arguments{s.palette, mask};
        pick(t)(d, s.alpha, s.colour, argumentsOf(arguments), n);
    };
}
template <class Pixel, class Pick>
auto darkRow(Pick pick) {
    return [pick](const Kernels &t, Pixel *d, const Streams &, uint32_t arg, uint32_t n) { pick(t)(d, arg, n); };
}

constexpr Shape kIndex2Copy{0, 1, 2}, kIndex4Copy{0, 1, 4}, kIndex2Pairs{2, 0, 2}, kIndex4Pairs{2, 0, 4};

// The name of a row reading its run backwards: its forward twin's and this.
constexpr const char *kReversedName = " reversed";

// The lightening (kLighten) or shadow table of the current 16-bit mode,
// built once per mode from its configuration; none in the 4-byte modes.
const uint32_t *lightTable(bool lighten) {
    if (gState.mode > 1) return nullptr;
    static std::vector<uint32_t> tables[2][2];
    std::vector<uint32_t> &t = tables[lighten][gState.mode];
    if (t.empty()) {
        t.resize(kEffectTableBytes / sizeof(uint32_t));
        if (lighten) Init_Tabecl(t.data());
        else Init_Tabomb(t.data());
    }
    return t.data();
}
template <class Pixel, class Pick>
auto lightRow(Pick pick, bool lighten) {
    return [pick, lighten](const Kernels &t, Pixel *d, const Streams &s, uint32_t amounts, uint32_t n) {
        pick(t)(d, s.alpha, lightTable(lighten), amounts, n);
    };
}

// Amounts l, l + 11 and l + 23 (each modulo 32) packed: over l = 0..31 every
// channel sees every amount, and no two channels the same.
uint32_t spreadAmounts(uint32_t l) { return l % 32 | ((l + 11) % 32) << 8 | ((l + 23) % 32) << 16; }

// The lightening and shadow rows of one depth: copies, and blends of each
// alpha layout in both directions.
template <class Pixel, class Pick>
std::vector<RowCase<Pixel>> lightRows(const std::string &depth, const std::string &m, int mode, Pick pick) {
    std::vector<RowCase<Pixel>> rows;
    for (bool lighten : {true, false}) {
        const std::string effect = lighten ? "light" : "shadow";
        const std::string copy = effect + "Copy" + depth + m, blend = effect + "Blend" + depth;
        auto of = [pick, lighten](auto member) {
            return lightRow<Pixel>([=](const Kernels &t) { return pick(t, lighten).*member; }, lighten);
        };
        using Rows = std::remove_cvref_t<decltype(pick(scalarKernels(), true))>;
        const std::vector<RowCase<Pixel>> add = {
            {copy, mode, {}, false, of(&Rows::copy), true},
            {blend + " pairs" + m, mode, {2, 0, 0}, false, of(&Rows::blendPairs), true},
            {blend + " direct" + m, mode, {1, 0, 0}, false, of(&Rows::blendDirect), true},
            {blend + " pairs" + m + kReversedName, mode, {2, 0, 0}, false, of(&Rows::blendPairsReversed), true},
            {blend + " direct" + m + kReversedName, mode, {1, 0, 0}, false, of(&Rows::blendDirectReversed), true},
        };
        rows.insert(rows.end(), add.begin(), add.end());
    }
    return rows;
}

// Every row of the 16-bit targets, in modes 0 (5-6-5) and 1 (5-5-5).
std::vector<RowCase<uint16_t>> rows16() {
    std::vector<RowCase<uint16_t>> rows;
    for (int mode : {0, 1}) {
        const Layout16 l = mode == 0 ? k565 : k555;
        const std::string m = mode == 0 ? " 565" : " 555";
        using P = uint16_t;
        const std::vector<RowCase<P>> add = {
            {"copy16 index2", mode, kIndex2Copy, false, colourRow<P>([](const Kernels &t) { return t.copy16[kIndex2]; })},
            {"copy16 index4", mode, kIndex4Copy, false, colourRow<P>([](const Kernels &t) { return t.copy16[kIndex4]; })},
            {"copy16 direct", mode, {0, 2, 0}, false, colourRow<P>([](const Kernels &t) { return t.copy16[kDirect]; })},
            {"blend16 index2" + m, mode, kIndex2Pairs, false,
             colourRow<P>([l](const Kernels &t) { return t.blend16[l][kIndex2]; })},
            {"blend16 index4" + m, mode, kIndex4Pairs, false,
             colourRow<P>([l](const Kernels &t) { return t.blend16[l][kIndex4]; })},
            {"blend16 direct" + m, mode, {1, 2, 0}, false,
             colourRow<P>([l](const Kernels &t) { return t.blend16[l][kDirect]; })},
            {"shade16" + m, mode, {}, true, darkRow<P>([l](const Kernels &t) { return t.shade16[l]; })},
            {"half16", mode, {}, false, darkRow<P>([](const Kernels &t) { return t.half16; })},
            {"halfCopy16 index2", mode, kIndex2Copy, false,
             halfRow<P>([](const Kernels &t) { return t.halfCopy16[kIndex2]; })},
            {"halfCopy16 index4", mode, kIndex4Copy, false,
             halfRow<P>([](const Kernels &t) { return t.halfCopy16[kIndex4]; })},
            {"halfBlend16 index2" + m, mode, kIndex2Pairs, false,
             halfRow<P>([l](const Kernels &t) { return t.halfBlend16[l][kIndex2]; })},
            {"halfBlend16 index4" + m, mode, kIndex4Pairs, false,
             halfRow<P>([l](const Kernels &t) { return t.halfBlend16[l][kIndex4]; })},
            {"halfCopy16 direct", mode, {0, 2, 0}, false,
             halfRow<P>([](const Kernels &t) { return t.halfCopy16[kDirect]; })},
            {"halfBlend16 direct" + m, mode, {1, 2, 0}, false,
             halfRow<P>([l](const Kernels &t) { return t.halfBlend16[l][kDirect]; })},
            {"gradedCopy16 scaled" + m, mode, kIndex2Copy, true,
             argRow<P>([l](const Kernels &t) { return t.scaledCopy16[l]; })},
            {"gradedBlend16 scaled" + m, mode, kIndex2Pairs, true,
             argRow<P>([l](const Kernels &t) { return t.scaledBlend16[l]; })},
            {"gradedCopy16 gathered" + m, mode, {0, 2, 0, kGatherPadding}, true,
             argRow<P>([l](const Kernels &t) { return t.gatheredCopy16[l]; })},
            {"gradedBlend16 gathered" + m, mode, {1, 2, 0, kGatherPadding}, true,
             argRow<P>([l](const Kernels &t) { return t.gatheredBlend16[l]; })},
        };
        rows.insert(rows.end(), add.begin(), add.end());
        // The rows reading their runs backwards, named as their forward twins,
        // and the graded rows of both directions.
        for (ColourLayout c : {kIndex2, kIndex4, kDirect}) {
            const char *name = c == kIndex2 ? " index2" : c == kIndex4 ? " index4" : " direct";
            const Shape copyShape = c == kIndex2 ? kIndex2Copy : c == kIndex4 ? kIndex4Copy : Shape{0, 2, 0};
            const Shape blendShape = c == kIndex2 ? kIndex2Pairs : c == kIndex4 ? kIndex4Pairs : Shape{1, 2, 0};
            const std::vector<RowCase<P>> perLayout = {
                {std::string("copy16") + name + kReversedName, mode, copyShape, false,
                 colourRow<P>([c](const Kernels &t) { return t.copy16Reversed[c]; })},
                {std::string("blend16") + name + m + kReversedName, mode, blendShape, false,
                 colourRow<P>([l, c](const Kernels &t) { return t.blend16Reversed[l][c]; })},
                {std::string("halfCopy16") + name + kReversedName, mode, copyShape, false,
                 halfRow<P>([c](const Kernels &t) { return t.halfCopy16Reversed[c]; })},
                {std::string("halfBlend16") + name + m + kReversedName, mode, blendShape, false,
                 halfRow<P>([l, c](const Kernels &t) { return t.halfBlend16Reversed[l][c]; })},
                {std::string("gradedCopy16") + name + m, mode, copyShape, true,
                 argRow<P>([l, c](const Kernels &t) { return t.gradedCopy16[l][c]; })},
                {std::string("gradedBlend16") + name + m, mode, blendShape, true,
                 argRow<P>([l, c](const Kernels &t) { return t.gradedBlend16[l][c]; })},
                {std::string("gradedCopy16") + name + m + kReversedName, mode, copyShape, true,
                 argRow<P>([l, c](const Kernels &t) { return t.gradedCopy16Reversed[l][c]; })},
                {std::string("gradedBlend16") + name + m + kReversedName, mode, blendShape, true,
                 argRow<P>([l, c](const Kernels &t) { return t.gradedBlend16Reversed[l][c]; })},
            };
            rows.insert(rows.end(), perLayout.begin(), perLayout.end());
        }
        const auto light = lightRows<P>("16", m, mode, [l](const Kernels &t, bool lighten) -> const LightRows<LightRow16> & {
            return (lighten ? t.lighten16 : t.shadow16)[l];
        });
        rows.insert(rows.end(), light.begin(), light.end());
    }
    return rows;
}

// Every row of the 4-byte targets (mode 2).
std::vector<RowCase<uint32_t>> rows32() {
    using P = uint32_t;
    std::vector<RowCase<P>> rows = lightRows<P>("32", "", 2, [](const Kernels &t, bool lighten) -> const LightRows<LightRow32> & {
        return lighten ? t.lighten32 : t.shadow32;
    });
    const std::vector<RowCase<P>> others = {
        {"copy32 index4", 2, kIndex4Copy, false, colourRow<P>([](const Kernels &t) { return t.copy32[kIndex4]; })},
        {"copy32 direct", 2, {0, 4, 0}, false, colourRow<P>([](const Kernels &t) { return t.copy32[kDirect]; })},
        {"blend32 index4", 2, kIndex4Pairs, false, colourRow<P>([](const Kernels &t) { return t.blend32[kIndex4]; })},
        {"blend32 direct", 2, {1, 4, 0}, false, colourRow<P>([](const Kernels &t) { return t.blend32[kDirect]; })},
        {"mix32 index4", 2, kIndex4Pairs, false, colourRow<P>([](const Kernels &t) { return t.mix32[kIndex4]; })},
        {"mix32 direct", 2, {1, 4, 0}, false, colourRow<P>([](const Kernels &t) { return t.mix32[kDirect]; })},
        {"shade32", 2, {}, true, darkRow<P>([](const Kernels &t) { return t.shade32; })},
        {"half32", 2, {}, false, darkRow<P>([](const Kernels &t) { return t.half32; })},
        {"halfCopy32 index4", 2, kIndex4Copy, false, halfRow<P>([](const Kernels &t) { return t.halfCopy32[kIndex4]; })},
        {"halfBlend32 index4", 2, kIndex4Pairs, false,
         halfRow<P>([](const Kernels &t) { return t.halfBlend32[kIndex4]; })},
        {"halfCopy32 direct", 2, {0, 4, 0}, false, halfRow<P>([](const Kernels &t) { return t.halfCopy32[kDirect]; })},
        {"halfBlend32 direct", 2, {1, 4, 0}, false,
         halfRow<P>([](const Kernels &t) { return t.halfBlend32[kDirect]; })},
        {std::string("copy32 index4") + kReversedName, 2, kIndex4Copy, false,
         colourRow<P>([](const Kernels &t) { return t.copy32Reversed[kIndex4]; })},
        {std::string("copy32 direct") + kReversedName, 2, {0, 4, 0}, false,
         colourRow<P>([](const Kernels &t) { return t.copy32Reversed[kDirect]; })},
        {std::string("blend32 index4") + kReversedName, 2, kIndex4Pairs, false,
         colourRow<P>([](const Kernels &t) { return t.blend32Reversed[kIndex4]; })},
        {std::string("blend32 direct") + kReversedName, 2, {1, 4, 0}, false,
         colourRow<P>([](const Kernels &t) { return t.blend32Reversed[kDirect]; })},
        {std::string("halfCopy32 index4") + kReversedName, 2, kIndex4Copy, false,
         halfRow<P>([](const Kernels &t) { return t.halfCopy32Reversed[kIndex4]; })},
        {std::string("halfCopy32 direct") + kReversedName, 2, {0, 4, 0}, false,
         halfRow<P>([](const Kernels &t) { return t.halfCopy32Reversed[kDirect]; })},
        {std::string("halfBlend32 index4") + kReversedName, 2, kIndex4Pairs, false,
         halfRow<P>([](const Kernels &t) { return t.halfBlend32Reversed[kIndex4]; })},
        {std::string("halfBlend32 direct") + kReversedName, 2, {1, 4, 0}, false,
         halfRow<P>([](const Kernels &t) { return t.halfBlend32Reversed[kDirect]; })},
        {"gradedCopy32 index4", 2, kIndex4Copy, true, argRow<P>([](const Kernels &t) { return t.gradedCopy32[kIndex4]; })},
        {"gradedCopy32 direct", 2, {0, 4, 0}, true, argRow<P>([](const Kernels &t) { return t.gradedCopy32[kDirect]; })},
        {"gradedBlend32 index4", 2, kIndex4Pairs, true,
         argRow<P>([](const Kernels &t) { return t.gradedBlend32[kIndex4]; })},
        {"gradedBlend32 direct", 2, {1, 4, 0}, true,
         argRow<P>([](const Kernels &t) { return t.gradedBlend32[kDirect]; })},
        {std::string("gradedCopy32 index4") + kReversedName, 2, kIndex4Copy, true,
         argRow<P>([](const Kernels &t) { return t.gradedCopy32Reversed[kIndex4]; })},
        {std::string("gradedCopy32 direct") + kReversedName, 2, {0, 4, 0}, true,
         argRow<P>([](const Kernels &t) { return t.gradedCopy32Reversed[kDirect]; })},
        {std::string("gradedBlend32 index4") + kReversedName, 2, kIndex4Pairs, true,
         argRow<P>([](const Kernels &t) { return t.gradedBlend32Reversed[kIndex4]; })},
        {std::string("gradedBlend32 direct") + kReversedName, 2, {1, 4, 0}, true,
         argRow<P>([](const Kernels &t) { return t.gradedBlend32Reversed[kDirect]; })},
    };
    rows.insert(rows.end(), others.begin(), others.end());
    return rows;
}

// Runs `each(row)` for every row of every depth, with the library initialised
// for the row's mode.
template <class Each16, class Each32>
void forEveryRow(Each16 each16, Each32 each32) {
    int mode = -1;
    auto enter = [&](int m) {
        if (m != mode) {
            ASSERT_EQ(sprtest::initMode(m), SPR_INIT_OK);
        }
        mode = m;
    };
    for (const auto &row : rows16()) {
        enter(row.mode);
        each16(row);
    }
    for (const auto &row : rows32()) {
        enter(row.mode);
        each32(row);
    }
}

// The level or the mode's halving mask, whichever the row takes.
template <class Pixel>
uint32_t argOf(const RowCase<Pixel> &row, sprtest::Random &rng) {
    if (row.takesAmounts) return rng.between(0u, 31u) | rng.between(0u, 31u) << 8 | rng.between(0u, 31u) << 16;
    return row.takesLevel ? rng.between(0u, 39u) : gState.MaskHalf;  // levels above 31 read as 31
}

class SimdKernels : public testing::TestWithParam<const Kernels *> {};
class AllKernels : public testing::TestWithParam<const Kernels *> {};

// ---- attenuation ------------------------------------------------------------------

// The attenuation for every level (and a few above 31, read as 31) and every
// 16-bit pixel, through the shade rows and each blend layout, in both modes.
TEST_P(SimdKernels, AttenuationMatchesTablesForEveryLevelAndPixel) {
    const Kernels &k = *GetParam();
    const Kernels &ref = scalarKernels();
    sprtest::SeededRandom rng(1);
    std::vector<uint16_t> all(65536);
    for (uint32_t x = 0; x < 65536; ++x) all[x] = static_cast<uint16_t>(x);
    const auto palette = randomBytes(rng, 1024 + 4);
    const auto colours = randomBytes(rng, 2 * 65536);
    std::vector<uint8_t> alphas(65536), pairs(2 * 65536);
    for (int mode : {0, 1}) {
        ASSERT_EQ(sprtest::initMode(mode), SPR_INIT_OK);
        const Layout16 layout = mode == 0 ? k565 : k555;
        for (uint32_t v : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 19u,
                           20u, 21u, 22u, 23u, 24u, 25u, 26u, 27u, 28u, 29u, 30u, 31u, 32u, 100u, 255u}) {
            std::memset(alphas.data(), static_cast<int>(v), alphas.size());
            for (size_t i = 0; i < 65536; ++i) {
                pairs[2 * i] = static_cast<uint8_t>(v);
                pairs[2 * i + 1] = colours[i];
            }
            auto expectSame = [&](const char *what, const std::function<void(const Kernels &, uint16_t *)> &run) {
                std::vector<uint16_t> want = all, got = all;
                run(ref, want.data());
                run(k, got.data());
                for (uint32_t x = 0; x < 65536; ++x)
                    if (want[x] != got[x])
                        FAIL() << what << " mode " << mode << " level " << v << " pixel " << x << " want " << want[x]
                               << " got " << got[x];
            };
            expectSame("shade16", [&](const Kernels &t, uint16_t *d) { t.shade16[layout](d, v, 65536); });
            expectSame("blend16 direct", [&](const Kernels &t, uint16_t *d) {
                t.blend16[layout][kDirect](d, alphas.data(), colours.data(), nullptr, 65536);
            });
            for (ColourLayout c : {kIndex2, kIndex4})
                expectSame("blend16 indexed", [&](const Kernels &t, uint16_t *d) {
                    t.blend16[layout][c](d, pairs.data(), pairs.data() + 1, palette.data(), 65536);
                });
        }
    }
}

// ---- random runs ------------------------------------------------------------------

// Source data sized to the run exactly, so that the address sanitizer sees a
// row reading past its run's data.
struct RunData {
    std::vector<uint8_t> alpha, colour;
    Streams streams;
    RunData(sprtest::Random &rng, const Shape &shape, const std::vector<uint8_t> &palette, uint32_t n)
        : alpha(shape.alphaBytes * size_t{n} + (shape.alphaBytes ? shape.padding : 0)),
          colour(randomBytes(rng, shape.colourBytes * size_t{n} + (shape.colourBytes ? shape.padding : 0))) {
        for (size_t i = 0; i < alpha.size(); ++i)
            alpha[i] = i % shape.alphaBytes == 0 ? randomAlpha(rng) : static_cast<uint8_t>(rng.bits());
        streams.alpha = alpha.data();
        // Pairs hold their indices after the alphas (an empty run has neither).
        if (shape.alphaBytes != 2) streams.colour = colour.data();
        else if (!alpha.empty()) streams.colour = alpha.data() + 1;
        streams.palette = palette.data();
    }
};

// The row with table k and with the reference on the same random destination,
// n pixels from `offset` inside guard pixels; compares every pixel, guards
// included.
template <class Pixel>
void expectSameOnRun(const Kernels &k, const RowCase<Pixel> &row, sprtest::Random &rng, const RunData &data,
                     uint32_t arg, uint32_t n, uint32_t offset) {
    constexpr uint32_t kGuard = 40;
    std::vector<Pixel> want(n + 2 * kGuard + offset);
    for (auto &p : want) p = static_cast<Pixel>(rng.bits());
    std::vector<Pixel> got = want;
    row.run(scalarKernels(), want.data() + kGuard + offset, data.streams, arg, n);
    row.run(k, got.data() + kGuard + offset, data.streams, arg, n);
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] != got[i]) {
            ADD_FAILURE() << row.name << ": n " << n << " offset " << offset << " argument " << arg << " pixel "
                          << int64_t(i) - kGuard - offset << " want " << want[i] << " got " << got[i];
            return;
        }
}
template <class Pixel>
void expectSameOnRandomRun(const Kernels &k, const RowCase<Pixel> &row, sprtest::Random &rng,
                           const std::vector<uint8_t> &palette, uint32_t n, uint32_t offset) {
    const RunData data(rng, row.shape, palette, n);
    expectSameOnRun(k, row, rng, data, argOf(row, rng), n, offset);
}

// Every row on random data, for every run length from 1 to 300 and a few
// misalignments of the destination.
TEST_P(SimdKernels, RowsMatchScalarOnRandomRuns) {
    const Kernels &k = *GetParam();
    sprtest::SeededRandom rng(2);
    const auto palette = randomBytes(rng, 1024);  // 4-byte entries, or 2-byte ones and more
    auto check = [&](const auto &row) {
        for (uint32_t n = 1; n <= 300; ++n) expectSameOnRandomRun(k, row, rng, palette, n, n % 4);
    };
    forEveryRow(check, check);
}

bool isGraded(const std::string &name) { return name.rfind("graded", 0) == 0; }
bool isBlend(const std::string &name) { return name.find("Blend") != std::string::npos; }

// The graded rows at every level (and a few above 31, read as 31) on random
// runs of every length from 0 to 70, forwards and backwards.
TEST_P(SimdKernels, GradedRowsMatchScalarAtEveryLevel) {
    const Kernels &k = *GetParam();
    sprtest::SeededRandom rng(6);
    const auto palette = randomBytes(rng, 1024);
    auto check = [&](const auto &row) {
        if (!isGraded(row.name)) return;
        for (uint32_t level = 0; level <= 34; ++level)
            for (uint32_t n = 0; n <= 70; ++n) {
                const RunData data(rng, row.shape, palette, n);
                expectSameOnRun(k, row, rng, data, level, n, (n + level) % 4);
            }
    };
    forEveryRow(check, check);
}

// Graded copies sampled from a run give the graded copy row over the same
// samples gathered one by one, in every table that has them (the scalar one
// always), on each depth and colour layout: steps of the edges (the smallest, whole pixels, the largest) and
// random ones, runs of 1 to 70 pixels ending at an inaccessible page,
// starting at random pixels and fractions, every level and a few above 31,
// up to 100 samples.
template <class Pixel, class Row, class Graded>
void expectSampledCopiesOfSamples(sprtest::Random &rng, Row sampled, Graded graded, uint32_t colourBytes,
                                  const std::vector<uint8_t> &palette, const std::string &name) {
    if (sampled == nullptr) return;  // the table's drawing gathers samples
    constexpr uint32_t kLongest = 70, kMostSamples = 100, kGuard = 20;
    sprtest::PageFence fence(4 * kLongest);
    for (uint8_t *p = fence.begin(); p != fence.end(); ++p) *p = static_cast<uint8_t>(rng.bits());
    std::vector<uint32_t> steps = {1, 0x4000, 0x8000, 0xFFFF, 0x10000, 0x10001, 0x18000, 0x1FFFF, kMaxSampledStep};
    for (int i = 0; i < 8; ++i) steps.push_back(rng.between(1u, kMaxSampledStep));
    for (uint32_t step : steps)
        for (uint32_t length = 1; length <= kLongest; ++length) {
            const uint8_t *colour = fence.end() - colourBytes * length;
            const uint32_t at = rng.between(0u, length - 1) << 16 | rng.between(0u, 0xFFFFu);
            const uint32_t inRun = static_cast<uint32_t>(((uint64_t{length} << 16) - 1 - at) / step + 1);
            const uint32_t n = std::min(inRun, kMostSamples);
            const uint32_t level = rng.between(0u, 34u);
            std::vector<uint8_t> samples(colourBytes * size_t{n});
            for (uint32_t j = 0; j < n; ++j)
                std::memcpy(&samples[colourBytes * j], colour + colourBytes * ((at + j * step) >> 16), colourBytes);
            std::vector<Pixel> want(n + 2 * kGuard);
            for (auto &p : want) p = static_cast<Pixel>(rng.bits());
            std::vector<Pixel> got = want;
            graded(want.data() + kGuard, nullptr, samples.data(), palette.data(), level, n);
            sampled(got.data() + kGuard, colour, palette.data(), length, at, step, level, n);
            ASSERT_EQ(want, got) << name << " step " << step << " length " << length << " at " << at << " level "
                                 << level;
        }
}
TEST_P(AllKernels, SampledCopiesGiveTheGradedPixelsOfTheirSamples) {
    const Kernels &k = *GetParam();
    const Kernels &ref = scalarKernels();
    sprtest::SeededRandom rng(8);
    const auto palette = randomBytes(rng, 1024);
    for (int mode : {0, 1}) {
        ASSERT_EQ(sprtest::initMode(mode), SPR_INIT_OK);
        const Layout16 l = mode == 0 ? k565 : k555;
        expectSampledCopiesOfSamples<uint16_t>(rng, k.sampledCopy16[l], ref.gradedCopy16[l][kDirect], 2, palette,
                                               "sampledCopy16 mode " + std::to_string(mode));
    }
    ASSERT_EQ(sprtest::initMode(2), SPR_INIT_OK);
    expectSampledCopiesOfSamples<uint32_t>(rng, k.sampledCopy32[kIndex4], ref.gradedCopy32[kIndex4], 1, palette,
                                           "sampledCopy32 index4");
    expectSampledCopiesOfSamples<uint32_t>(rng, k.sampledCopy32[kDirect], ref.gradedCopy32[kDirect], 4, palette,
                                           "sampledCopy32 direct");
}

// A palette scaled once by the level, then drawn by the scaled rows, gives
// the graded rows' pixels over the palette itself: every level (and a few
// above 31) with every 16-bit colour as an entry of a 2-byte and of a 4-byte
// palette, in both modes, over random destinations and alphas, with each
// table.
TEST_P(AllKernels, ScaledPalettesGiveTheGradedPixels) {
    if (kCompactCode) GTEST_SKIP() << "compact builds draw without scaled palettes";
    const Kernels &k = *GetParam();
    sprtest::SeededRandom rng(8);
    std::vector<uint8_t> indices(256), pairs(512);
    for (uint32_t i = 0; i < 256; ++i) {
        indices[i] = static_cast<uint8_t>(i);
        pairs[2 * i + 1] = static_cast<uint8_t>(i);
    }
    for (int mode : {0, 1}) {
        ASSERT_EQ(sprtest::initMode(mode), SPR_INIT_OK);
        const KernelsInUse tested(k);
        for (Source source : {Source::Palette2, Source::Palette4}) {
            const uint32_t entryBytes = source == Source::Palette2 ? 2 : 4;
            const ColourLayout layout = source == Source::Palette2 ? kIndex2 : kIndex4;
            std::vector<uint8_t> palette(256 * entryBytes);
            for (uint32_t level = 0; level <= 34; ++level) {
                const EffectArguments args{level, 0, 0, 0};
                for (uint32_t first = 0; first < 65536; first += 256) {
                    for (uint32_t i = 0; i < 256; ++i) {
                        palette[entryBytes * i] = static_cast<uint8_t>(first + i);
                        palette[entryBytes * i + 1] = static_cast<uint8_t>((first + i) >> 8);
                        pairs[2 * i] = randomAlpha(rng);
                    }
                    EffectState st = effectState<Target16>(Effect::Graded, args, palette.data(), nullptr);
                    uint16_t scaled[256];
                    scalePalette(Target16{}, BankFormat{LineEncoding::Simple, source}, st, scaled);
                    ASSERT_NE(st.scaledPalette, nullptr);
                    std::vector<uint16_t> want(256), got(256);
                    for (auto &p : want) p = static_cast<uint16_t>(rng.bits());
                    got = want;
                    std::vector<uint16_t> wantBlend = want, gotBlend = want;
                    const uint32_t l = st.level;
                    scalarKernels().gradedCopy16[st.layout][layout](want.data(), nullptr, indices.data(),
                                                                     palette.data(), l, 256);
                    k.scaledCopy16[st.layout](got.data(), nullptr, indices.data(), st.scaledPalette, l, 256);
                    scalarKernels().gradedBlend16[st.layout][layout](wantBlend.data(), pairs.data(), pairs.data() + 1,
                                                                      palette.data(), l, 256);
                    k.scaledBlend16[st.layout](gotBlend.data(), pairs.data(), pairs.data() + 1, st.scaledPalette, l,
                                               256);
                    ASSERT_EQ(want, got) << "copy, mode " << mode << " level " << level << " colours from " << first;
                    ASSERT_EQ(wantBlend, gotBlend)
                        << "blend, mode " << mode << " level " << level << " colours from " << first;
                }
            }
        }
    }
}

// The blend rows' Adj(L, a), computed in lanes, against the table the
// reference reads: every level with every alpha byte, over random colours
// and destinations (white among them, where each factor gives its own
// channel values).
TEST_P(SimdKernels, GradedAndLightBlendsMatchTheAdjustTableForEveryLevelAndAlpha) {
    const Kernels &k = *GetParam();
    sprtest::SeededRandom rng(7);
    const auto palette = randomBytes(rng, 1024);
    constexpr uint32_t kRepeats = 8, kN = 256 * kRepeats;
    auto check = [&]<class Pixel>(const RowCase<Pixel> &row) {
        if (!(isGraded(row.name) || row.takesAmounts) || !isBlend(row.name)) return;
        RunData data(rng, row.shape, palette, kN);
        for (uint32_t i = 0; i < kN; ++i) data.alpha[size_t{i} * row.shape.alphaBytes] = static_cast<uint8_t>(i);
        for (uint32_t level = 0; level <= 31; ++level) {
            std::vector<Pixel> want(kN);
            for (uint32_t i = 0; i < kN; ++i)
                want[i] = i / 256 % 2 == 0 ? static_cast<Pixel>(~Pixel{0}) : static_cast<Pixel>(rng.bits());
            std::vector<Pixel> got = want;
            const uint32_t arg = row.takesAmounts ? spreadAmounts(level) : level;
            row.run(scalarKernels(), want.data(), data.streams, arg, kN);
            row.run(k, got.data(), data.streams, arg, kN);
            for (uint32_t i = 0; i < kN; ++i)
                if (want[i] != got[i]) {
                    ADD_FAILURE() << row.name << ": level " << level << " alpha " << i % 256 << " pixel " << i
                                  << " want " << want[i] << " got " << got[i];
                    return;
                }
        }
    };
    forEveryRow(check, check);
}

// The lightening and shadow copy rows, which compute Eff in lanes on 16-bit
// targets, against the tables the reference reads: every amount on every
// channel over every 16-bit pixel; on 4-byte targets over pixels whose
// blue, green and red bytes each take every value.
TEST_P(SimdKernels, LightCopiesMatchScalarForEveryAmountAndPixel) {
    const Kernels &k = *GetParam();
    auto check = [&]<class Pixel>(const RowCase<Pixel> &row) {
        if (!row.takesAmounts || isBlend(row.name)) return;
        std::vector<Pixel> all(65536);
        for (uint32_t x = 0; x < 65536; ++x)
            all[x] = static_cast<Pixel>(sizeof(Pixel) == 2 ? x : x | ((x * 0x9E37u) & 0xFFFFu) << 16);
        for (uint32_t l = 0; l <= 31; ++l) {
            std::vector<Pixel> want = all, got = all;
            row.run(scalarKernels(), want.data(), {}, spreadAmounts(l), 65536);
            row.run(k, got.data(), {}, spreadAmounts(l), 65536);
            for (uint32_t x = 0; x < 65536; ++x)
                if (want[x] != got[x]) {
                    ADD_FAILURE() << row.name << ": amounts " << std::hex << spreadAmounts(l) << " pixel " << all[x]
                                  << " want " << want[x] << " got " << got[x];
                    return;
                }
        }
    };
    forEveryRow(check, check);
}

// ---- fenced rows ------------------------------------------------------------------

// Lengths every row is tried with between the fences.
std::vector<uint32_t> fencedLengths() {
    std::vector<uint32_t> n;
    for (uint32_t i = 0; i <= 100; ++i) n.push_back(i);
    for (uint32_t i : {127u, 128u, 129u, 255u, 256u, 257u, 1000u, 4099u}) n.push_back(i);
    return n;
}
constexpr uint32_t kLongestFenced = 4099;
// Source and destination byte offsets from a page start: every offset within
// the widest vector (32 bytes).
constexpr uint32_t kOffsets = 32;
// Pixels around the run compared with the reference, to see stray writes.
constexpr uint32_t kAround = 16;

// The fenced buffers of one test: an alpha, a colour, a palette and a
// destination area, each between inaccessible pages, holding random bytes.
struct Fences {
    sprtest::PageFence alpha{2 * kLongestFenced + kOffsets + kGatherPadding},
        colour{4 * kLongestFenced + kOffsets + kGatherPadding},
        palette{1024}, dst{4 * (kLongestFenced + 2 * kAround) + kOffsets};
    explicit Fences(sprtest::Random &rng) {
        for (uint8_t *p = alpha.begin(); p != alpha.end(); ++p) *p = randomAlpha(rng);
        for (auto *f : {&colour, &palette})
            for (uint8_t *p = f->begin(); p != f->end(); ++p) *p = static_cast<uint8_t>(rng.bits());
    }
};

// One row call with its streams placed `at` bytes from the start of their
// areas, or ending at the end of them (or where their padding ends) when `at`
// is kOffsets; the destination
// at the same distance from the start of its area (rounded down to whole
// pixels), or ending at its end. The palette always ends at its area's end.
template <class Pixel>
void expectSameFenced(const Kernels &k, const RowCase<Pixel> &row, Fences &f, sprtest::Random &rng, uint32_t n,
                      uint32_t at) {
    const bool atEnd = at == kOffsets;
    auto place = [&](const sprtest::PageFence &area, size_t bytes, uint32_t offset) {
        return atEnd ? area.end() - bytes - row.shape.padding : area.begin() + offset;
    };
    Streams s;
    // The alpha and colour streams sit at different offsets.
    s.alpha = place(f.alpha, row.shape.alphaBytes * size_t{n}, at);
    s.colour = row.shape.alphaBytes == 2 ? s.alpha + 1 : place(f.colour, row.shape.colourBytes * size_t{n}, (at * 7 + 3) % kOffsets);
    s.palette = f.palette.end() - 256 * row.shape.entryBytes;
    const uint32_t dstOffset = (at * 5 + 1) % kOffsets / sizeof(Pixel);
    auto *first = reinterpret_cast<Pixel *>(f.dst.begin());
    auto *last = reinterpret_cast<Pixel *>(f.dst.end());
    Pixel *dst = atEnd ? last - n : first + kAround + dstOffset;
    Pixel *from = dst - kAround;
    Pixel *to = atEnd ? last : dst + n + kAround;
    for (Pixel *p = from; p != to; ++p) *p = static_cast<Pixel>(rng.bits());
    std::vector<Pixel> want(from, to);
    const uint32_t arg = argOf(row, rng);
    row.run(scalarKernels(), want.data() + kAround, s, arg, n);
    row.run(k, dst, s, arg, n);
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] != from[i]) {
            ADD_FAILURE() << row.name << ": n " << n << (atEnd ? " ending at the fences" : " at offset ")
                          << (atEnd ? std::string() : std::to_string(at)) << " pixel " << int64_t(i) - kAround
                          << " want " << want[i] << " got " << from[i];
            return;
        }
}


// Every row of every table, every length from 0 to 100 and a few long ones,
// from every source and destination offset within the widest vector and
// ending right at an inaccessible page: a row that reads or writes a byte
// outside its run's data faults. The reference is fenced too.
TEST_P(AllKernels, RowsStayInsideTheirRunsAtEveryAlignment) {
    const Kernels &k = *GetParam();
    sprtest::SeededRandom rng(4);
    Fences fences(rng);
    auto check = [&](const auto &row) {
        for (uint32_t n : fencedLengths())
            for (uint32_t at = 0; at <= kOffsets; ++at) expectSameFenced(k, row, fences, rng, n, at);
    };
    forEveryRow(check, check);
}

// Every row reading its run backwards against its forward twin given the
// run turned round (pixel k's alpha, index or colour where pixel n - 1 - k's
// was), in every table, on random runs of every length from 1 to 300.
TEST_P(AllKernels, ReversedRowsReadTheirRunsBackwards) {
    const Kernels &k = *GetParam();
    sprtest::SeededRandom rng(5);
    const auto palette = randomBytes(rng, 1024);
    auto check = [&]<class Pixel>(const std::vector<RowCase<Pixel>> &rows) {
        for (const RowCase<Pixel> &backwards : rows) {
            const std::string &name = backwards.name;
            const size_t at = name.find(kReversedName);
            if (at == std::string::npos) continue;
            const RowCase<Pixel> *forwards = nullptr;
            for (const RowCase<Pixel> &r : rows)
                if (r.name == name.substr(0, at) && r.mode == backwards.mode) forwards = &r;
            ASSERT_NE(forwards, nullptr) << name;
            ASSERT_EQ(sprtest::initMode(backwards.mode), SPR_INIT_OK);
            const Shape &shape = backwards.shape;
            for (uint32_t n = 1; n <= 300; ++n) {
                const RunData data(rng, shape, palette, n);
                RunData turned = data;
                auto turn = [n](std::vector<uint8_t> &v, const std::vector<uint8_t> &from, uint32_t size) {
                    if (size == 0) return;  // a stream the row does not read
                    for (uint32_t e = 0; e < n; ++e)
                        std::memcpy(v.data() + size_t{size} * e, from.data() + size_t{size} * (n - 1 - e), size);
                };
                turn(turned.alpha, data.alpha, shape.alphaBytes);
                turn(turned.colour, data.colour, shape.colourBytes);
                turned.streams.alpha = turned.alpha.data();
                turned.streams.colour = shape.alphaBytes == 2 ? turned.alpha.data() + 1 : turned.colour.data();
                const uint32_t arg = argOf(backwards, rng);
                std::vector<Pixel> want(n), got(n);
                for (auto &p : want) p = static_cast<Pixel>(rng.bits());
                got = want;
                forwards->run(k, want.data(), turned.streams, arg, n);
                backwards.run(k, got.data(), data.streams, arg, n);
                ASSERT_EQ(want, got) << name << " n " << n;
            }
        }
    };
    check(rows16());
    check(rows32());
}

// ---- short copies turned round ---------------------------------------------------

// The writers' short copies of 16-bit colours turned round (for runs put
// right to left), for every even size up to the longest they take, from
// sources that start or end at an inaccessible page into a destination with
// guard bytes on both sides: colour k of the copy is colour n - 1 - k of the
// source, and no other byte changes.
TEST(ShortCopies, TurnTheirColoursRoundAndStayInsideTheirBytes) {
    sprtest::SeededRandom rng(8);
    sprtest::PageFence fence(kShortCopyBytes);
    for (uint8_t *p = fence.begin(); p != fence.end(); ++p) *p = static_cast<uint8_t>(rng.bits());
    constexpr size_t kGuard = 16;
    for (size_t bytes = 0; bytes <= kShortCopyBytes; bytes += 2)
        for (const uint8_t *src : {fence.begin(), fence.end() - bytes}) {
            std::vector<uint8_t> got = randomBytes(rng, bytes + 2 * kGuard), want = got;
            for (size_t k = 0; k < bytes; k += 2) std::memcpy(want.data() + kGuard + k, src + bytes - 2 - k, 2);
            copyShortTurned16(got.data() + kGuard, src, bytes);
            ASSERT_EQ(want, got) << bytes << " bytes, source " << (src == fence.begin() ? "at the start" : "at the end");
        }
}

// ---- sampling rows -----------------------------------------------------------------

// The sampling rows of every table against the reference, for each element
// size: steps from far enlargements to reductions past any window, first
// positions with fractions at both ends and between, lengths 0..80 and a few
// long ones. The sampled data ends right at an inaccessible page and the
// output too, so a row that reads past its last sampled element or writes
// past its n elements faults.
TEST_P(AllKernels, SampleRowsMatchScalarInsideTheirData) {
    const Kernels &k = *GetParam();
    sprtest::SeededRandom rng(6);
    constexpr uint32_t kSteps[] = {1,       0x100,   0x8000,  0xFFFF,  0x10000, 0x10001, 0x18000, 0x1FFFF,
                                   0x20000, 0x20001, 0x22222, 0x3FFFF, 0x40000, 0x44444, 0x50000, 0x123456};
    std::vector<uint32_t> lengths;
    for (uint32_t n = 0; n <= 80; ++n) lengths.push_back(n);
    for (uint32_t n : {100u, 255u, 256u, 300u}) lengths.push_back(n);
    constexpr size_t kMostSource = 4 * ((3 + 300 * size_t{0x123456 >> 16} + 300) + 1);
    sprtest::PageFence source(kMostSource), output(4 * 300);
    for (uint8_t *p = source.begin(); p != source.end(); ++p) *p = static_cast<uint8_t>(rng.bits());
    for (uint32_t size : {1u, 2u, 4u}) {
        const SampleRow row = k.sample[size], reference = scalarKernels().sample[size];
        for (uint32_t step : kSteps)
            for (uint32_t n : lengths)
                for (uint32_t fraction : {0u, 0xFFFFu, static_cast<uint32_t>(rng.bits() & 0xFFFF)}) {
                    const uint32_t at = static_cast<uint32_t>(rng.bits() % 4) << 16 | fraction;
                    const auto elements = n == 0 ? size_t{0} : static_cast<size_t>(((at + uint64_t{n - 1} * step) >> 16) + 1);
                    const uint8_t *src = source.end() - size * elements;
                    std::vector<uint8_t> want(size_t{size} * n);
                    reference(want.data(), src, at, step, n);
                    uint8_t *out = output.end() - want.size();
                    row(out, src, at, step, n);
                    ASSERT_EQ(want, std::vector<uint8_t>(out, output.end()))
                        << "size " << size << " step " << step << " n " << n << " at " << at;
                }
    }
}

// ---- drawings ---------------------------------------------------------------------

// Whole drawings of random banks (clipped on every side at times), plain,
// zoomed and with every effect, mirrored too, with the table under test and
// with the scalar one.
TEST_P(SimdKernels, DrawingsMatchScalar) {
    const Kernels &simd = *GetParam();
    sprtest::SeededRandom rng(3);
    for (const auto &combo : sprtest::plainWorkerCombos()) {
        for (int mode : {0, 1, 2}) {
            const bool wide = mode == 2;
            if (wide ? !combo.onFourByte : !combo.on16Bit) continue;
            sprtest::RandomBankOptions spwOptions;
            spwOptions.spw = true;
            const auto bank = buildBank(sprtest::randomBank(rng, combo.format, combo.palette, combo.encoding));
            const auto spwDesc = sprtest::randomBank(rng, combo.format, combo.palette, combo.encoding, spwOptions);
            const auto spw = buildBank(spwDesc);
            const uint32_t count = GET_NBSPR(bank.data());
            constexpr int32_t kW = 160, kH = 48;
            std::vector<uint32_t> frame(kW * kH);
            for (auto &p : frame) p = rng.bits();
            std::vector<uint32_t> want = frame;
            ASSERT_EQ(sprtest::initMode(mode), SPR_INIT_OK);
            const int32_t pitch = wide ? kW : 2 * kW;
            SprSurface sw{want.data(), static_cast<uint32_t>(pitch), 4, kH - 4, 8, pitch - 8};
            SprSurface sg{frame.data(), static_cast<uint32_t>(pitch), 4, kH - 4, 8, pitch - 8};
            for (uint32_t i = 0; i < 24; ++i) {
                const int32_t x = rng.between(-20, pitch + 19);
                const int32_t y = rng.between(-10, 49);
                const uint32_t number = count == 0 ? 0 : static_cast<uint32_t>(rng.below(count));
                const int32_t zw = rng.between(1, 400), zh = rng.between(1, 40);
                const uint32_t level = rng.between(0u, 31u), r = rng.between(0u, 31u), g = rng.between(0u, 31u),
                               b = rng.between(0u, 31u);
                const sprtest::MemberPick member = sprtest::randomMember(rng, spwDesc);
                auto drawAll = [&](const SprSurface &s) {
                    AFF_SPR(bank.data(), &s, x, y, number);
                    AFF_SPW(spw.data(), &s, member.group, member.member);
                    AFF_SPRTRS50(bank.data(), &s, x + 7, y + 3, number);
                    AFF_SPRTRS(bank.data(), &s, x - 5, y + 1, number, level);
                    AFF_SPRALPHA(bank.data(), &s, x + 3, y - 2, number);
                    AFF_SPRECL(bank.data(), &s, x - 2, y + 5, number, r, g, b);
                    AFF_SPROMB(bank.data(), &s, x + 1, y - 4, number, r, g, b);
                    AFF_SPRZOOM(bank.data(), &s, x - 9, y - 1, zw, zh, number);
                    // Every effect mirrored, at its own size and at a size.
                    for (uint32_t effect = 0; effect < 6; ++effect) {
                        const SprDrawOptions own{effect, level, r, g, b, 1 + effect % 3, 0, 0};
                        const SprDrawOptions sized{effect, level, r, g, b, effect % 4, static_cast<uint32_t>(zw),
                                                   static_cast<uint32_t>(zh)};
                        SprDraw(bank.data(), &s, x + 4, y + 2, number, &own);
                        SprDraw(bank.data(), &s, x - 6, y + 3, number, &sized);
                        SprDrawMember(spw.data(), &s, member.group, member.member, &own);
                    }
                };
                {
                    const KernelsInUse scalar(scalarKernels());
                    drawAll(sw);
                }
                const KernelsInUse tested(simd);
                drawAll(sg);
            }
            ASSERT_EQ(frame, want) << sprtest::comboName(combo) << " mode " << mode;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, SimdKernels, testing::ValuesIn(simdTables()), tableName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SimdKernels);
INSTANTIATE_TEST_SUITE_P(Tables, AllKernels, testing::ValuesIn(allTables()), tableName);

// ---- choosing a table -------------------------------------------------------------

// The names in a comma-separated list.
std::set<std::string> namesIn(const char *list) {
    std::set<std::string> names;
    std::stringstream in(list != nullptr ? list : "");
    for (std::string name; std::getline(in, name, ',');) names.insert(name);
    return names;
}

// The first supported table not named, or the reference.
const Kernels *bestNotIn(const std::set<std::string> &names) {
    for (const Kernels *k : allTables())
        if (k == &scalarKernels() || names.count(k->name) == 0) return k;
    return &scalarKernels();
}

TEST(Kernels, TablesAreTurnedOffByName) {
    EXPECT_EQ(allTables().back(), &scalarKernels());
    struct Case {
        const char *disabled;
        std::set<std::string> off;
    };
    const Case cases[] = {
        {nullptr, {}},
        {"", {}},
        {"avx2", {"avx2"}},
        {"avx512", {"avx512"}},
        {"avx512,avx2", {"avx512", "avx2"}},
        {"sse2", {"sse2"}},
        {"avx2,sse2", {"avx2", "sse2"}},
        {"sse2,avx2", {"avx2", "sse2"}},
        {"scalar", {}},  // the reference stays
        {"avx2,sse2,scalar", {"avx2", "sse2"}},
        {",avx2,", {"avx2"}},
        {"avx", {}},  // whole names only
        {"avx2x,sse", {}},
        {"AVX2", {}},
        {"neon", {"neon"}},
        {"simd128", {"simd128"}},
        {"neon,simd128,avx512,avx2,sse2", {"neon", "simd128", "avx512", "avx2", "sse2"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(&pickKernels(c.disabled), bestNotIn(c.off)) << (c.disabled ? c.disabled : "(null)");
}

// The table SprDll_Init picks: the reference when asked for it, else the best
// one this processor runs that SPRBANK_DISABLE leaves on (CI runs the suite
// with AVX2 turned off, so that the SSE2 rows draw everything).
TEST(Kernels, InitialisationPicksTheBestTableLeftOn) {
    ASSERT_EQ(sprtest::initMode(0), SPR_INIT_OK);
    const char *forced = std::getenv("SPRBANK_FORCE_SCALAR");
    if (forced != nullptr && std::strcmp(forced, "1") == 0)
        EXPECT_EQ(gState.kernels, &scalarKernels());
    else
        EXPECT_EQ(gState.kernels, bestNotIn(namesIn(std::getenv("SPRBANK_DISABLE"))));
    EXPECT_STREQ(SprDll_Kernels(), gState.kernels->name);
}

// The table CI expects on its machine for each target (SPRBANK_EXPECT_KERNELS:
// avx512, avx2, sse2, neon, simd128 or scalar) is the one that draws, and one of the
// tables the tests above compared with the reference: a build or a processor
// check that fell back to the scalar rows fails here.
TEST(Kernels, TheExpectedTableDraws) {
    const char *expected = std::getenv("SPRBANK_EXPECT_KERNELS");
    if (expected == nullptr || *expected == '\0') GTEST_SKIP() << "SPRBANK_EXPECT_KERNELS is not set";
    ASSERT_EQ(sprtest::initMode(0), SPR_INIT_OK);
    EXPECT_STREQ(SprDll_Kernels(), expected);
    std::set<std::string> supported;
    for (const Kernels *k : allTables()) supported.insert(k->name);
    EXPECT_EQ(supported.count(expected), 1u) << "supported: " << ::testing::PrintToString(supported);
}

}  // namespace
