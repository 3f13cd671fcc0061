// Drawing never allocates: every drawing call, collision test and query, on
// banks of every format, in every mode, counted through replaced global
// operators new and delete and, where the C library lets a program wrap its
// allocator (glibc, without a sanitizer that replaces it), through malloc,
// calloc and realloc too. Each family is called once before counting: the
// first lightening or shadow call of a 16-bit mode allocates its table.
#include "support/allocation_counter.h"
#include "support/draw_compare.h"
#include "support/library.h"
#include "support/random_bank.h"
#include "support/seeded_random.h"

#include <sprbank.h>
#include <sprbank/bank_writer.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#    define SPRBANK_TEST_SANITIZER 1
#elif defined(__has_feature)
#    if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#        define SPRBANK_TEST_SANITIZER 1
#    endif
#endif
#if defined(__GLIBC__) && !defined(SPRBANK_TEST_SANITIZER)
#    define SPRBANK_TEST_WRAPS_MALLOC 1
#endif

namespace {

// Blocks from operator new are counted by the test executable's replacement
// of it (support/allocation_counter.cpp); malloc and friends here.
std::atomic<bool> gCounting{false};
std::atomic<uint64_t> gMallocs{0};

[[maybe_unused]] void noteMalloc() {
    if (gCounting.load(std::memory_order_relaxed)) gMallocs.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

#if defined(SPRBANK_TEST_WRAPS_MALLOC)
// glibc's allocator under its own names; the program's malloc and friends
// take the place of the library's for the whole process.
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);

void *malloc(size_t n) noexcept {
    noteMalloc();
    return __libc_malloc(n);
}
void *calloc(size_t count, size_t n) noexcept {
    noteMalloc();
    return __libc_calloc(count, n);
}
void *realloc(void *p, size_t n) noexcept {
    noteMalloc();
    return __libc_realloc(p, n);
}
void *aligned_alloc(size_t alignment, size_t n) noexcept {
    noteMalloc();
    return __libc_memalign(alignment, n);
}
}
constexpr bool kWrapsMalloc = true;
#else
constexpr bool kWrapsMalloc = false;
#endif

namespace {

// Counts allocations for one scope.
class Counting {
public:
    Counting() {
        gMallocs = 0;
        gCounting = true;
    }
    ~Counting() { gCounting = false; }
    Counting(const Counting &) = delete;
    Counting &operator=(const Counting &) = delete;
    uint64_t news() const { return news_.blocks(); }
    uint64_t mallocs() const { return gMallocs; }

private:
    sprtest::AllocationCounter news_;
};

// Somewhere for the self-check's blocks to go, so no compiler drops them.
void *volatile gSink = nullptr;

TEST(Allocation, CountersSeeOperatorNew) {
    uint64_t news = 0;
    {
        const Counting counting;
        gSink = ::operator new(24);
        ::operator delete(gSink);
        news = counting.news();
    }
    EXPECT_EQ(news, 1u);
}

// Both a block of the test's own and the library's first allocation, the
// lightening table, are seen.
TEST(Allocation, CountersSeeMalloc) {
    if (!kWrapsMalloc) GTEST_SKIP() << "malloc is not wrapped on this platform";
    uint64_t own = 0, library = 0;
    {
        const Counting counting;
        gSink = std::malloc(24);
        std::free(gSink);
        own = counting.mallocs();
    }
    ASSERT_EQ(sprtest::initMode(0), SPR_INIT_OK);
    SprDll_Free();
    std::vector<uint16_t> pixels(64);
    const SprSurface s{pixels.data(), 8, 0, 8, 0, 8};
    const uint8_t noSprites[12] = {};
    {
        const Counting counting;
        AFF_SPRECL(noSprites, &s, 0, 0, 0, 1, 2, 3);
        library = counting.mallocs();
    }
    SprDll_Free();
    EXPECT_EQ(own, 1u);
    EXPECT_EQ(library, 1u);
}

// Banks of every plain format, ordinary and SPW, with stored positions or
// not.
struct Banks {
    std::vector<sprtest::TestBank> plain, spw;
};

Banks makeBanks(sprtest::Random &rng) {
    Banks banks;
    for (const auto &combo : sprtest::plainWorkerCombos())
        for (int variant = 0; variant < 3; ++variant) {
            sprtest::RandomBankOptions options;
            options.storedPositions = variant == 1;
            options.spw = variant == 2;
            auto bank = sprtest::makeBank(rng, combo.format, combo.palette, combo.encoding, options);
            (options.spw ? banks.spw : banks.plain).push_back(std::move(bank));
        }
    return banks;
}

// Every effect, mirrored, at its own size and at sizes smaller and larger.
constexpr SprDrawOptions kOptions[] = {
    {SPR_EFFECT_PLAIN, 0, 0, 0, 0, SPR_MIRROR_X, 0, 0},   {SPR_EFFECT_TRS50, 0, 0, 0, 0, SPR_MIRROR_Y, 37, 5},
    {SPR_EFFECT_TRS, 11, 0, 0, 0, 3, 3, 200},             {SPR_EFFECT_ALPHA, 0, 0, 0, 0, 1, 0, 0},
    {SPR_EFFECT_ECL, 0, 5, 9, 20, SPR_MIRROR_X, 37, 5},   {SPR_EFFECT_OMB, 0, 20, 9, 5, 0, 3, 200},
};

// Every drawing call, collision test and query on every bank, at positions
// inside, across each edge and outside the clip rectangle, zoomed smaller and
// larger.
void callEverything(const Banks &banks, const SprSurface &s) {
    const int32_t places[][2] = {{20, 12}, {-6, 10}, {s.clipRight - 3, 4}, {8, -5}, {10, s.clipBottom - 2},
                                 {-400, -400}, {SPR_STORED_POSITION, 0}};
    SprSize size;
    SprOffset offset;
    SprZone zone;
    for (const auto &bank : banks.plain) {
        const void *b = bank.bytes.data();
        const uint32_t count = GET_NBSPR(b);
        for (uint32_t n = 0; n <= count; ++n)
            for (const auto &p : places) {
                const int32_t x = p[0], y = p[1];
                AFF_SPR(b, &s, x, y, n);
                AFF_SPRTRS50(b, &s, x, y, n);
                AFF_SPRTRS(b, &s, x, y, n, 11);
                AFF_SPRALPHA(b, &s, x, y, n);
                AFF_SPRECL(b, &s, x, y, n, 5, 9, 20);
                AFF_SPROMB(b, &s, x, y, n, 20, 9, 5);
                AFF_SPRZOOM(b, &s, x, y, 37, 5, n);
                AFF_SPRZOOM(b, &s, x, y, 3, 200, n);
                const SprPoint point{x + 3, y + 2};
                SPR_COLLISION(b, &point, x, y, n);
                GET_SPRT(b, n, &size);
                GET_SPROFF(b, n, &offset);
                GET_SPRZ(b, &s, x, y, n, &zone);
                for (const SprDrawOptions &o : kOptions) {
                    SprDraw(b, &s, x, y, n, &o);
                    SprHit(b, &point, x, y, n, &o);
                    SprGetZone(b, &s, x, y, n, &o, &zone);
                }
            }
    }
    for (const auto &bank : banks.spw) {
        const void *b = bank.bytes.data();
        for (uint32_t g = 0; g < bank.desc.groups.size(); ++g)
            for (uint32_t m = 0; m < bank.desc.groups[g].size(); ++m) {
                AFF_SPW(b, &s, g, m);
                for (const SprDrawOptions &o : kOptions) SprDrawMember(b, &s, g, m, &o);
                const SprPoint point{2, 1};
                SPW_COLLISION(b, &point, g, m);
                GET_SPWZ(b, &s, g, m, &zone);
            }
    }
}

TEST(Allocation, DrawingNeverAllocates) {
    sprtest::SeededRandom rng(13);
    const Banks banks = makeBanks(rng);
    std::vector<uint32_t> pixels(96 * 40);
    for (int mode = 0; mode < 4; ++mode) {
        ASSERT_EQ(sprtest::initMode(mode), SPR_INIT_OK);
        const int32_t pitch = mode < 2 ? 2 * 96 : 96;
        const SprSurface s{pixels.data(), static_cast<uint32_t>(pitch), 2, 38, 3, pitch - 5};
        callEverything(banks, s);  // builds what is built on first use
        uint64_t news = 0, mallocs = 0;
        {
            const Counting counting;
            callEverything(banks, s);
            news = counting.news();
            mallocs = counting.mallocs();
        }
        EXPECT_EQ(news, 0u) << "mode " << mode;
        EXPECT_EQ(mallocs, 0u) << "mode " << mode;
    }
    SprDll_Free();
}

}  // namespace
