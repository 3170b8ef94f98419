#include "base/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

using namespace QZ_Util;

namespace {
// The sequence as defined, computed independently: state * 214013 + 2531011, bits 16 to 30.
struct Reference {
    std::uint32_t state;
    int Next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7fff);
    }
};
}  // namespace

TEST(Random, SequenceFromSeed) {
    RandomSeed(1);
    Reference reference{1};
    const int firstFive[] = {41, 18467, 6334, 26500, 19169};
    for (int expected : firstFive) {
        EXPECT_EQ(reference.Next(), expected);
        EXPECT_EQ(Random(0, 32767), expected);
    }
    RandomSeed(-7);
    reference = Reference{static_cast<std::uint32_t>(-7)};
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(Random(0, 32767), reference.Next());
}

TEST(Random, Ranges) {
    RandomSeed(1);
    EXPECT_DOUBLE_EQ(Random(0.0, 32767.0), 41.0);
    EXPECT_FLOAT_EQ(Random(10.0f, 10.0f), 10.0f);
    EXPECT_EQ(Random(5, 5), 5);
    RandomSeed(1);
    EXPECT_EQ(Random(100, 109), 100 + 41 % 10);
    EXPECT_EQ(Random(-3, 3), -3 + 18467 % 7);

    // The full int range and inverted ranges stay defined.
    EXPECT_EQ(Random(INT_MIN, INT_MAX), INT_MIN + 6334);
    EXPECT_EQ(Random(5, 4), 5);
    EXPECT_EQ(Random(5, -100), 5);

    RandomSeed(12345);
    for (int i = 0; i < 2000; ++i) {
        const double d = Random(-2.0, 3.0);
        ASSERT_GE(d, -2.0);
        ASSERT_LE(d, 3.0);
        const int k = Random(-2, 3);
        ASSERT_GE(k, -2);
        ASSERT_LE(k, 3);
    }
}

TEST(Random, BothEndsReachable) {
    // Find the seeds' draws giving r = 0 and r = 32767 through the reference and replay them.
    for (int wanted : {0, 32767}) {
        Reference reference{1};
        int draws = 1;
        while (reference.Next() != wanted) ++draws;
        RandomSeed(1);
        for (int i = 1; i < draws; ++i) Random(0, 0);
        const double value = Random(-1.5, 2.5);
        EXPECT_DOUBLE_EQ(value, wanted == 0 ? -1.5 : 2.5);
    }
}

TEST(Random, BlocksOfNumbers) {
    // A state advanced k steps at once is the state of k single steps, for step counts with
    // few and many bits; a block taken leaves the sequence right after it.
    for (std::uint64_t steps : {0ull, 1ull, 2ull, 15ull, 16ull, 1000ull, 65537ull}) {
        Reference reference{987654321u};
        for (std::uint64_t k = 0; k < steps; ++k) reference.Next();
        EXPECT_EQ(AdvanceRandomState(987654321u, steps), reference.state) << steps;

        RandomSeed(987654321);
        EXPECT_EQ(TakeRandomNumbers(steps), 987654321u);
        EXPECT_EQ(Random(0, 32767), reference.Next()) << steps;
    }
    EXPECT_EQ(AdvanceRandomState(5u, std::uint64_t{1} << 32), 5u);  // the sequence's period is 2^32
}
