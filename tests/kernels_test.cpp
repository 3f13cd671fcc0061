// Every SIMD run kernel against its scalar twin: the attenuation over every
// level and pixel, each row on random runs of every length from 1 to 300 at
// unaligned places, and whole drawings of random banks (plain and at half
// opacity) with each table.
#include "core/kernels.h"
#include "core/state.h"
#include "support/library.h"
#include "support/random_bank.h"
#include "support/seeded_random.h"

#include <sprbank.h>
#include <sprbank/bank_writer.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace sprbank;

namespace {

// The SIMD tables this build has and this processor runs.
std::vector<const Kernels *> simdTables() {
    std::vector<const Kernels *> t;
    for (const Kernels *k : {sse2Kernels(), avx2Kernels()})
        if (k != nullptr) t.push_back(k);
    return t;
}

class SimdKernels : public testing::TestWithParam<const Kernels *> {};

std::string tableName(const testing::TestParamInfo<const Kernels *> &info) { return info.param->name; }

// Random bytes standing for line data and a palette area.
std::vector<uint8_t> randomBytes(sprtest::Random &rng, size_t n) {
    std::vector<uint8_t> v(n);
    for (auto &b : v) b = static_cast<uint8_t>(rng.bits());
    return v;
}

// A row kernel applied to a destination, whatever its depth and signature.
template <class Pixel>
using Apply = std::function<void(const Kernels &, Pixel *dst, uint32_t n)>;

// Runs `apply` with the table under test and with the scalar one on the same
// random destination, n pixels from an unaligned start inside guard pixels,
// and compares every pixel, guards included.
template <class Pixel>
void expectSameRow(const Kernels &k, const Apply<Pixel> &apply, sprtest::Random &rng, uint32_t n, uint32_t offset,
                   const std::string &what) {
    constexpr uint32_t kGuard = 40;
    std::vector<Pixel> want(n + 2 * kGuard + offset);
    for (auto &p : want) p = static_cast<Pixel>(rng.bits());
    std::vector<Pixel> got = want;
    apply(scalarKernels(), want.data() + kGuard + offset, n);
    apply(k, got.data() + kGuard + offset, n);
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] != got[i]) {
            ADD_FAILURE() << what << ": n " << n << " offset " << offset << " pixel " << int64_t(i) - kGuard - offset
                          << " want " << want[i] << " got " << got[i];
            return;
        }
}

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

// How a row reads its source: alpha bytes per pixel (2 for (alpha, index)
// pairs, whose index is the second byte) and colour bytes per pixel.
struct Source {
    uint32_t alphaBytes;   // 0, 1 or 2
    uint32_t colourBytes;  // 0, 1 (index), 2 or 4
};

// Source buffers sized to the run exactly, so that a row reading past its
// run's data is caught by the address sanitizer. Alphas are mostly valid, some
// above 31 (read as 31).
struct RunData {
    std::vector<uint8_t> alpha, colour;
    const uint8_t *alphaPtr = nullptr, *colourPtr = nullptr;
    RunData(sprtest::Random &rng, Source src, uint32_t n) {
        alpha = randomBytes(rng, src.alphaBytes * n);
        for (size_t i = 0; i < alpha.size(); i += src.alphaBytes)
            if (!rng.oneIn(4)) alpha[i] &= 31;
        if (src.alphaBytes == 2) {
            alphaPtr = alpha.data();
            colourPtr = alphaPtr + 1;
        } else {
            colour = randomBytes(rng, src.colourBytes * n);
            alphaPtr = alpha.data();
            colourPtr = colour.data();
        }
    }
};


// A colour row of any signature, as the run loop calls it.
template <class Pixel>
using AnyRow = std::function<void(Pixel *, const uint8_t *, const uint8_t *, const uint8_t *, uint32_t)>;

// A half-opacity row with the mode's halving mask bound.
template <class Pixel, class HalfRow>
AnyRow<Pixel> withMask(HalfRow row, uint32_t mask) {
    return [row, mask](Pixel *d, const uint8_t *a, const uint8_t *c, const uint8_t *p, uint32_t n) { row(d, a, c, p, mask, n); };
}

// One run length of every row of one depth: the colour rows, each on fresh
// source data of exactly the run's size, then the rows that only darken.
template <class Pixel, class Row>
struct ColourRowCase {
    const char *name;
    Source source;
    std::function<Row(const Kernels &)> row;
};
template <class Pixel>
struct DarkRowCase {
    const char *name;
    Apply<Pixel> apply;
};

template <class Pixel, class Row>
void checkRows(const Kernels &k, sprtest::Random &rng, uint32_t n, uint32_t offset, const std::vector<uint8_t> &palette,
               const std::vector<ColourRowCase<Pixel, Row>> &colourRows, const std::vector<DarkRowCase<Pixel>> &darkRows) {
    for (const auto &c : colourRows) {
        const RunData data(rng, c.source, n);
        expectSameRow<Pixel>(
            k, [&](const Kernels &t, Pixel *d, uint32_t m) { c.row(t)(d, data.alphaPtr, data.colourPtr, palette.data(), m); },
            rng, n, offset, c.name);
    }
    for (const auto &c : darkRows) expectSameRow<Pixel>(k, c.apply, rng, n, offset, c.name);
}

// Every row on random data, for every run length from 1 to 300 and a few
// misalignments of the destination.
TEST_P(SimdKernels, RowsMatchScalarOnRandomRuns) {
    const Kernels &k = *GetParam();
    sprtest::SeededRandom rng(2);
    const auto palette = randomBytes(rng, 1024);  // 4-byte entries, or 2-byte ones and more
    for (int mode : {0, 1, 2}) {
        ASSERT_EQ(sprtest::initMode(mode), SPR_INIT_OK);
        const uint32_t maskHalf = gState.MaskHalf;
        // The tables hold the mode's own 16-bit layout; 16-bit rows run in modes
        // 0 and 1, 4-byte rows in mode 2.
        const Layout16 layout = mode == 0 ? k565 : k555;
        for (uint32_t n = 1; n <= 300; ++n) {
            const uint32_t offset = n % 4;
            const uint32_t level = rng.between(0u, 39u);  // a few above 31
            if (mode != 2) {
                checkRows<uint16_t, AnyRow<uint16_t>>(
                    k, rng, n, offset, palette,
                    {{"copy16 index2", {0, 1}, [](const Kernels &t) { return t.copy16[kIndex2]; }},
                     {"copy16 index4", {0, 1}, [](const Kernels &t) { return t.copy16[kIndex4]; }},
                     {"copy16 direct", {0, 2}, [](const Kernels &t) { return t.copy16[kDirect]; }},
                     {"blend16 index2", {2, 1}, [&](const Kernels &t) { return t.blend16[layout][kIndex2]; }},
                     {"blend16 index4", {2, 1}, [&](const Kernels &t) { return t.blend16[layout][kIndex4]; }},
                     {"blend16 direct", {1, 2}, [&](const Kernels &t) { return t.blend16[layout][kDirect]; }},
                     {"halfCopy16 index2", {0, 1}, [&](const Kernels &t) { return withMask<uint16_t>(t.halfCopy16[kIndex2], maskHalf); }},
                     {"halfCopy16 index4", {0, 1}, [&](const Kernels &t) { return withMask<uint16_t>(t.halfCopy16[kIndex4], maskHalf); }},
                     {"halfBlend16 index2", {2, 1},
                      [&](const Kernels &t) { return withMask<uint16_t>(t.halfBlend16[layout][kIndex2], maskHalf); }},
                     {"halfBlend16 index4", {2, 1},
                      [&](const Kernels &t) { return withMask<uint16_t>(t.halfBlend16[layout][kIndex4], maskHalf); }}},
                    {{"shade16", [&](const Kernels &t, uint16_t *d, uint32_t m) { t.shade16[layout](d, level, m); }},
                     {"half16", [&](const Kernels &t, uint16_t *d, uint32_t m) { t.half16(d, maskHalf, m); }}});
            } else {
                checkRows<uint32_t, AnyRow<uint32_t>>(
                    k, rng, n, offset, palette,
                    {{"copy32 index4", {0, 1}, [](const Kernels &t) { return t.copy32[kIndex4]; }},
                     {"copy32 direct", {0, 4}, [](const Kernels &t) { return t.copy32[kDirect]; }},
                     {"blend32 index4", {2, 1}, [](const Kernels &t) { return t.blend32[kIndex4]; }},
                     {"blend32 direct", {1, 4}, [](const Kernels &t) { return t.blend32[kDirect]; }},
                     {"halfCopy32 index4", {0, 1}, [&](const Kernels &t) { return withMask<uint32_t>(t.halfCopy32[kIndex4], maskHalf); }},
                     {"halfBlend32 index4", {2, 1}, [](const Kernels &t) { return t.halfBlend32[kIndex4]; }}},
                    {{"shade32", [&](const Kernels &t, uint32_t *d, uint32_t m) { t.shade32(d, level, m); }},
                     {"half32", [&](const Kernels &t, uint32_t *d, uint32_t m) { t.half32(d, maskHalf, m); }}});
            }
        }
    }
}

// Whole drawings of random banks (clipped on every side at times) with the
// table under test and with the scalar one.
TEST_P(SimdKernels, DrawingsMatchScalar) {
    const Kernels *simd = GetParam();
    sprtest::SeededRandom rng(3);
    for (const auto &combo : sprtest::plainWorkerCombos()) {
        for (int mode : {0, 1, 2}) {
            const bool wide = mode == 2;
            if (wide ? !combo.onFourByte : !combo.on16Bit) continue;
            const auto bank = buildBank(sprtest::randomBank(rng, combo.format, combo.palette, combo.encoding));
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
                gState.kernels = &scalarKernels();
                AFF_SPR(bank.data(), &sw, x, y, number);
                AFF_SPRTRS50(bank.data(), &sw, x + 7, y + 3, number);
                gState.kernels = simd;
                AFF_SPR(bank.data(), &sg, x, y, number);
                AFF_SPRTRS50(bank.data(), &sg, x + 7, y + 3, number);
            }
            ASSERT_EQ(frame, want) << sprtest::comboName(combo) << " mode " << mode;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, SimdKernels, testing::ValuesIn(simdTables()), tableName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SimdKernels);

// The table SprDll_Init picks: the reference when asked for it, else the best
// one this processor runs.
TEST(Kernels, InitialisationPicksTheBestTable) {
    ASSERT_EQ(sprtest::initMode(0), SPR_INIT_OK);
    const char *forced = std::getenv("SPRBANK_FORCE_SCALAR");
    const auto simd = simdTables();
    if ((forced != nullptr && std::strcmp(forced, "1") == 0) || simd.empty())
        EXPECT_EQ(gState.kernels, &scalarKernels());
    else
        EXPECT_EQ(gState.kernels, simd.back());
}

}  // namespace
