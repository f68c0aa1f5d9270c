// The game's generator: the classic linear congruential sequence, worked out
// by hand from state * 214013 + 2531011 and bits 16 to 30.
#include <gtest/gtest.h>

#include "services/random.h"

namespace {

TEST(random, FirstValuesForSeveralSeeds)
{
    struct Case {
        unsigned int seed;
        int values[5];
    };
    // Seed 1 gives 1 * 214013 + 2531011 = 2745024, and shifting that right by 16 bits gives 41.
    const Case cases[] = {
        {1, {41, 18467, 6334, 26500, 19169}},
        {0, {38, 7719, 21238, 2437, 8855}},
        {42, {175, 400, 17869, 30056, 16083}},
        {12345, {7584, 19164, 25795, 22125, 5828}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seed);
        seedRandom(c.seed);
        for (int value : c.values)
            EXPECT_EQ(gameRandom(), value);
    }
}

TEST(random, StaysWithinFifteenBitsAndReseedingRepeats)
{
    // With the largest 32-bit seed the product already passes 32 bits at the first step.
    seedRandom(0xFFFFFFFFu);
    int first[100];
    for (int &v : first) {
        v = gameRandom();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
    // Seeding again must discard the state left by the hundred calls above.
    seedRandom(0xFFFFFFFFu);
    for (int v : first)
        EXPECT_EQ(gameRandom(), v);
}

}  // namespace
