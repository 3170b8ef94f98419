#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "ops/geometry/floor_lane.h"

using namespace QZ_Korvcore_V3;

// FloorLane against std::floor bit for bit: zeros keep their sign, NaN stays NaN, and values past
// 2^52 (all whole) and past the 64-bit range pass through.
TEST(FloorLane, EqualsFloorBitForBit) {
    using L = std::numeric_limits<double>;
    const double twoTo52 = 4503599627370496.0;
    const double cases[] = {
        0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 1.5, -1.5, 0.9999999999999999, -0.9999999999999999,
        L::denorm_min(), -L::denorm_min(), L::min(), -L::min(),
        twoTo52 - 0.5, -(twoTo52 - 0.5), twoTo52, -twoTo52, twoTo52 + 2.0,
        2147483648.5, -2147483648.5, 9.3e18, -9.3e18, L::max(), L::lowest(), L::infinity(), -L::infinity(),
    };
    for (const double x : cases)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(FloorLane(x)), std::bit_cast<std::uint64_t>(std::floor(x))) << x;
    EXPECT_TRUE(std::isnan(FloorLane(L::quiet_NaN())));

    // Random bit patterns (every exponent) and fractions around small whole numbers.
    std::mt19937_64 gen(3);
    for (int k = 0; k < 100000; ++k) {
        const double x = k % 2 ? std::bit_cast<double>(gen())
                               : static_cast<double>(static_cast<std::int64_t>(gen() % 4001) - 2000) / 16.0;
        if (std::isnan(x)) continue;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(FloorLane(x)), std::bit_cast<std::uint64_t>(std::floor(x))) << x;
    }
}
