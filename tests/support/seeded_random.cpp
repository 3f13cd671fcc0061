// Seeds of the random tests: the override from the environment and the note
// that names a seed with every failure.
#include "support/seeded_random.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace sprtest {
namespace {

std::string seedNote(uint64_t seed) {
    std::ostringstream out;
    out << "random seed " << seed << "; to run again with it: " << kSeedVariable << "=" << seed << " sprbank_tests";
    if (const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info())
        out << " --gtest_filter='" << test->test_suite_name() << "." << test->name() << "'";
    return out.str();
}

}  // namespace

uint64_t testSeed(uint64_t seed) {
    const char *given = std::getenv(kSeedVariable);
    if (given == nullptr || *given == '\0') return seed;
    char *end = nullptr;
    const unsigned long long value = std::strtoull(given, &end, 0);
    if (*end != '\0') {
        ADD_FAILURE() << kSeedVariable << "=" << given << " is not a number";
        return seed;
    }
    return value;
}

SeededRandom::SeededRandom(uint64_t seed, const char *file, int line)
    : Random(testSeed(seed)), trace_(file, line, seedNote(this->seed())) {}

}  // namespace sprtest
