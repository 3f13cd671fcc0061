// Drawing calls of every family (SprDraw with any options among them) on
// several threads at once, each into its own surface, while the first
// lightening and shadow calls race to build their tables: the results equal
// those of the same calls made one after another.
#include <version>

// Some Windows toolchains' standard libraries come without threads, and so does
// WebAssembly built without -pthread.
#if (!defined(__GLIBCXX__) || defined(_GLIBCXX_HAS_GTHREADS)) && !(defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__))

#include "core/state.h"
#include "support/draw_compare.h"
#include "support/draw_options.h"
#include "support/family_calls.h"
#include "support/library.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

using namespace sprtest;

namespace {

// A host allocator safe to call from several threads, handing out static blocks.
struct SharedBlocks {
    static constexpr int kBlocks = 2;
    alignas(16) static inline uint8_t blocks[kBlocks][sprbank::kEffectTableBytes];
    static inline std::atomic<int> calls{0};

    static void *SPRBANK_CALL alloc(uint32_t) {
        const int i = calls.fetch_add(1);
        return i < kBlocks ? blocks[i] : nullptr;
    }
};

struct Draw {
    Family family;
    Call call;
};

// One thread's work: a bank, a surface and the calls it makes on it.
struct Job {
    TestBank bank;
    SurfaceShape shape;
    std::vector<Draw> draws;
    std::vector<int32_t> results;

    void run(TestSurface &surface) {
        SprSurface s = surface.view();
        for (const Draw &d : draws) results.push_back(callFamily(Library{}, d.family, bank.bytes.data(), &s, d.call));
    }
};

Job makeJob(sprtest::Random &rng, int index) {
    const sprbank::PixelFormat format = index % 2 == 0 ? sprbank::PixelFormat::Index8 : sprbank::PixelFormat::Color16;
    const sprbank::PaletteKind palette =
        format == sprbank::PixelFormat::Index8 ? sprbank::PaletteKind::FourByte : sprbank::PaletteKind::None;
    const auto encoding = index % 3 == 0 ? sprbank::LineEncoding::Halving : sprbank::LineEncoding::Alpha;
    Job job{makeBank(rng, format, palette, encoding), {}, {}, {}};
    job.shape.pixelSize = 2;
    job.shape.bufWidth = job.shape.bufHeight = 64;
    job.shape.clipBottom = job.shape.clipRight = 64;
    for (int i = 0; i < 300; ++i) {
        // The effect families, and SprDraw with any options now and then.
        const size_t pick = static_cast<size_t>(rng.below(std::size(kEffectFamilies) + 2));
        Draw d{pick < std::size(kEffectFamilies) ? kEffectFamilies[pick] : Family::Draw, {}};
        const SlotPick slot = randomSlot(rng, job.bank.desc);
        d.call.number = slot.number;
        d.call.args = {rng.between(0u, 31u), rng.between(0u, 31u), rng.between(0u, 31u), rng.between(0u, 31u)};
        d.call.options = randomOptions(rng, slot.sprite);
        // The first call of each thread needs a table, so the builds race.
        if (i == 0) {
            d.family = index % 4 == 0 ? Family::Ecl : index % 4 == 1 ? Family::Omb : Family::Draw;
            d.call.options.effect = index % 2 == 0 ? SPR_EFFECT_ECL : SPR_EFFECT_OMB;
        }
        if (slot.sprite) {
            const Placement at = d.family == Family::Draw
                                     ? randomPlacement(rng, *slot.sprite, d.call.options, job.shape, false)
                                     : randomPlacement(rng, *slot.sprite, job.shape, false);
            d.call.x = at.x;
            d.call.y = at.y;
        }
        job.draws.push_back(d);
    }
    return job;
}

TEST(EffectThreads, ConcurrentCallsMatchSequentialOnes) {
    constexpr int kThreads = 8;
    sprtest::SeededRandom rng(77);
    for (int round = 0; round < 10; ++round) {
        SprDll_Free();
        SharedBlocks::calls = 0;
        ASSERT_EQ(initMode(0, &SharedBlocks::alloc), SPR_INIT_OK);
        std::vector<Job> jobs;
        std::vector<TestSurface> parallel, sequential;
        for (int t = 0; t < kThreads; ++t) {
            jobs.push_back(makeJob(rng, t));
            parallel.emplace_back(jobs.back().shape, rng.bits());
            sequential.push_back(parallel.back());
        }
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                jobs[static_cast<size_t>(t)].run(parallel[static_cast<size_t>(t)]);
            });
        for (std::thread &th : threads) th.join();
        EXPECT_EQ(SharedBlocks::calls.load(), 2) << "round " << round;

        for (int t = 0; t < kThreads; ++t) {
            Job &job = jobs[static_cast<size_t>(t)];
            const std::vector<int32_t> concurrent = std::move(job.results);
            job.results.clear();
            job.run(sequential[static_cast<size_t>(t)]);
            EXPECT_EQ(concurrent, job.results) << "round " << round << " thread " << t;
            EXPECT_TRUE(sameContents(sequential[static_cast<size_t>(t)], parallel[static_cast<size_t>(t)]))
                << "round " << round << " thread " << t;
        }
    }
    SprDll_Free();
}

}  // namespace

#endif
