/*
 * Pins Random to the C standard's example generator and checks its contract. The same seed
 * reproduces the same sequence within 0..kRandomMax, separate instances keep separate state, both
 * ends of the range occur, and DrawUntil consumes exactly the values Next would have given.
 */
#include "model/random.h"

#include <gtest/gtest.h>

using namespace velmira;

namespace {

// The first values of the C standard's example generator after srand(1).
constexpr int32_t kFirstValuesOfSeed1[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};

TEST(Random, FollowsTheStandardExampleGenerator)
{
    Random random(1);
    for (int32_t value : kFirstValuesOfSeed1) EXPECT_EQ(random.Next(), value);
}

TEST(Random, SeedingReproducesTheSequenceAndStaysInRange)
{
    // Seeds 0 and the largest uint32_t cover both ends of the seed range.
    for (uint32_t seed : {0u, 42u, 4294967295u}) {
        Random random(seed);
        int32_t first[1000];
        for (int32_t& v : first) {
            v = random.Next();
            ASSERT_GE(v, 0);
            ASSERT_LE(v, kRandomMax);
        }
        Random again(seed);
        for (int32_t v : first) ASSERT_EQ(again.Next(), v);
    }
}

TEST(Random, GeneratorsDoNotShareState)
{
    Random a(1), b(1);
    a.Next();
    a.Next();
    // b still gives the first value even though a has drawn twice, and a goes on with the third.
    EXPECT_EQ(b.Next(), kFirstValuesOfSeed1[0]);
    EXPECT_EQ(a.Next(), kFirstValuesOfSeed1[2]);
}

TEST(Random, ReachesBothEndsOfItsRange)
{
    Random random(3);
    bool zero = false, top = false;
    // The loop stops once both ends have been seen, and a million draws bound it.
    for (int i = 0; i < 1000000 && !(zero && top); ++i) {
        const int32_t v = random.Next();
        zero |= v == 0;
        top |= v == kRandomMax;
    }
    EXPECT_TRUE(zero);
    EXPECT_TRUE(top);
}

TEST(Random, DrawUntilTakesExactlyTheValuesNextWould)
{
    for (int stop_after : {1, 2, 3, 4, 7, 100}) {
        Random reference(77);
        int32_t expected[101];
        // Takes stop_after + 1 values: the ones DrawUntil should see, and the one Next must give
        // after it.
        for (int i = 0; i <= stop_after; ++i) expected[i] = reference.Next();
        Random random(77);
        int seen = 0;
        random.DrawUntil([&](int32_t r) {
            EXPECT_EQ(r, expected[seen]) << "value " << seen;
            // Returning true on the stop_after-th value ends the drawing.
            return ++seen == stop_after;
        });
        EXPECT_EQ(seen, stop_after);
        EXPECT_EQ(random.Next(), expected[stop_after]) << "the generator must continue after the last value drawn";
    }
}

}  // namespace
