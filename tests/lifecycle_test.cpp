// SprDll_Init's acceptance rules and what a refused call leaves in place.
#include "core/state.h"
#include "support/library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

using namespace sprbank;

namespace {

void *dummyAlloc(uint32_t) { return nullptr; }

TEST(Lifecycle, ProcessorNames) {
    const SprDisplayConfig cfg = sprtest::configFor(0);
    struct Case { const char *name; int32_t result; } cases[] = {
        {"PentiumII", 0}, {"PentiumPro", 0}, {"pentiumii", 1}, {"PENTIUMPRO", 1}, {" PentiumII", 1},
        {"PentiumII ", 1}, {"PentiumI", 1}, {"PentiumPro2", 1}, {"", 1}, {"Pentium", 1},
    };
    for (const Case &c : cases) EXPECT_EQ(SprDll_Init(c.name, &cfg, nullptr), c.result) << '"' << c.name << '"';
}

TEST(Lifecycle, RefusedCallChangesNothing) {
    const SprDisplayConfig cfg = {1, 10, 3, 5, 3, 0, 3};
    ASSERT_EQ(SprDll_Init("PentiumPro", &cfg, &dummyAlloc), 0);
    // The state holds locks and atomics and cannot be copied whole: keep what is compared.
    const uint32_t maskBefore = gState.MaskHalf;
    const std::vector<uint32_t> trsLoBefore(std::begin(gState.TabTrsLo), std::end(gState.TabTrsLo));
    const std::vector<uint32_t> ajustBefore(std::begin(gState.TabAjust), std::end(gState.TabAjust));
    const SprDisplayConfig other = sprtest::configFor(2);
    const SprDisplayConfig badMode = {4, 10, 3, 5, 3, 0, 3};
    EXPECT_EQ(SprDll_Init("Athlon", &other, nullptr), 1);
    EXPECT_EQ(SprDll_Init(nullptr, &other, nullptr), 1);
    EXPECT_EQ(SprDll_Init("PentiumII", nullptr, nullptr), 1);
    EXPECT_EQ(SprDll_Init("PentiumII", &badMode, nullptr), 1);
    EXPECT_EQ(gState.mode, 1);
    EXPECT_EQ(gState.redShift, 10);
    EXPECT_EQ(gState.alloc, &dummyAlloc);
    EXPECT_EQ(gState.MaskHalf, maskBefore);
    EXPECT_EQ(0, std::memcmp(gState.TabTrsLo, trsLoBefore.data(), sizeof gState.TabTrsLo));
    EXPECT_EQ(0, std::memcmp(gState.TabAjust, ajustBefore.data(), sizeof gState.TabAjust));
}

TEST(Lifecycle, StoresConfigurationAndAllocator) {
    const SprDisplayConfig cfg = {0, 11, 3, 5, 2, 0, 3};
    ASSERT_EQ(SprDll_Init("PentiumII", &cfg, &dummyAlloc), 0);
    EXPECT_EQ(gState.alloc, &dummyAlloc);
    ASSERT_EQ(SprDll_Init("PentiumII", &cfg, nullptr), 0);
    EXPECT_EQ(gState.alloc, nullptr);
    EXPECT_EQ(gState.greenLoss, 2);
    EXPECT_EQ(gState.redShift, 11);
}

}  // namespace
