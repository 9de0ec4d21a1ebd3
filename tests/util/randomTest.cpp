/*
 * Tests the 15-bit generator and the helpers built on it: range, spread, repeatability from a seed
 * and separate state per thread. Each test seeds first, so its numbers are the same on each run
 * and the statistical limits cannot fail by chance.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "util/random.h"

namespace
{
std::vector<int> Draw(unsigned seed, int count)
{
    SeedRand15(seed);
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
    {
        values.push_back(Rand15());
    }
    return values;
}
} // namespace

TEST(Random, Rand15StaysInRangeAndCoversIt)
{
    SeedRand15(12345);
    int low = 32767, high = 0;
    std::vector<int> buckets(8, 0);
    for (int i = 0; i < 100000; ++i)
    {
        int value = Rand15();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
        low = std::min(low, value);
        high = std::max(high, value);
        // 32768 values over 4096 give indices 0 to 7, and 100000 draws put about 12500 in each
        // bucket.
        ++buckets[value / 4096];
    }
    EXPECT_LT(low, 16);
    EXPECT_GT(high, 32750);
    for (int count : buckets)
    {
        EXPECT_NEAR(count, 12500, 1000);
    }
}

TEST(Random, FixedSeedRepeatsPerThread)
{
    std::vector<int> first = Draw(7, 50);
    EXPECT_EQ(Draw(7, 50), first);
    EXPECT_NE(Draw(8, 50), first);

    // Another thread has its own generator: seeding here does not move it,
    // and it gives the same sequence for the same seed.
    std::vector<int> other;
    SeedRand15(7);
    std::thread thread([&] { other = Draw(7, 50); });
    thread.join();
    EXPECT_EQ(other, first);
    // Had the other thread shared this generator, its 50 draws would have moved it past first[0].
    EXPECT_EQ(Rand15(), first[0]);
}

TEST(Random, Helpers)
{
    SeedRand15(99);
    for (int i = 0; i < 10000; ++i)
    {
        int pick = RandomInt(6);
        ASSERT_GE(pick, 0);
        ASSERT_LT(pick, 6);
        float f = RandomFloat(2.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 2.0f);
    }
    EXPECT_EQ(RandomInt(0), 0);
    EXPECT_EQ(RandomInt(1), 0);
}
