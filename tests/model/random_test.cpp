#include "model/random.h"

#include <gtest/gtest.h>

using namespace velmira;

namespace {

TEST(Random, FollowsTheStandardExampleGenerator)
{
    // The first values of the C standard's example generator after srand(1).
    SeedRandom(1);
    const int32_t expected[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};
    for (int32_t value : expected) EXPECT_EQ(NextRandom(), value);
}

TEST(Random, SeedingReproducesTheSequenceAndStaysInRange)
{
    for (uint32_t seed : {0u, 42u, 4294967295u}) {
        SeedRandom(seed);
        int32_t first[1000];
        for (int32_t& v : first) {
            v = NextRandom();
            ASSERT_GE(v, 0);
            ASSERT_LE(v, kRandomMax);
        }
        SeedRandom(seed);
        for (int32_t v : first) ASSERT_EQ(NextRandom(), v);
    }
}

TEST(Random, ReachesBothEndsOfItsRange)
{
    SeedRandom(3);
    bool zero = false, top = false;
    for (int i = 0; i < 1000000 && !(zero && top); ++i) {
        const int32_t v = NextRandom();
        zero |= v == 0;
        top |= v == kRandomMax;
    }
    EXPECT_TRUE(zero);
    EXPECT_TRUE(top);
}

TEST(Random, DrawUntilTakesExactlyTheValuesNextRandomWould)
{
    for (int stop_after : {1, 2, 3, 4, 7, 100}) {
        SeedRandom(77);
        int32_t expected[101];
        for (int i = 0; i <= stop_after; ++i) expected[i] = NextRandom();
        SeedRandom(77);
        const uint64_t before = RandomDrawCount();
        int seen = 0;
        DrawUntil([&](int32_t r) {
            EXPECT_EQ(r, expected[seen]) << "value " << seen;
            return ++seen == stop_after;
        });
        EXPECT_EQ(seen, stop_after);
        EXPECT_EQ(RandomDrawCount() - before, static_cast<uint64_t>(stop_after));
        EXPECT_EQ(NextRandom(), expected[stop_after]) << "the generator must continue after the last value drawn";
    }
}

}  // namespace
