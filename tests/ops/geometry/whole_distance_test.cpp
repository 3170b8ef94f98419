#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "ops/geometry/whole_distance.h"

using namespace QZ_Korvcore_V3;

namespace {
// The distance to the whole numbers on either side, written out plainly.
double PlainDistance(double v) { return std::min(v - std::floor(v), std::ceil(v) - v); }
}  // namespace

// Bit for bit against the plain distance: halves, values just below and above a whole number on
// both sides of zero, signed zeros, subnormals, values past 2^52 and past the 64-bit range.
TEST(DistanceToWhole, EqualsThePlainDistance) {
    using L = std::numeric_limits<double>;
    const double twoTo52 = 4503599627370496.0;
    const double cases[] = {
        0.0, -0.0, 0.5, -0.5, 2.5, -2.5, 1.0, -1.0, 0.25, -0.75, 0.9999999999999999, -0.9999999999999999,
        1.0000000000000002, -1.0000000000000002, 7.999999999999999, -7.999999999999999,
        L::denorm_min(), -L::denorm_min(), L::min(), -L::min(),
        twoTo52 - 0.5, -(twoTo52 - 0.5), twoTo52 - 0.25, twoTo52, -twoTo52, twoTo52 + 2.0,
        2147483648.5, -2147483648.5, 9.3e18, -9.3e18, L::max(), L::lowest(),
    };
    for (const double v : cases)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(DistanceToWhole(v)), std::bit_cast<std::uint64_t>(PlainDistance(v)))
            << v;
    for (const double v : {L::infinity(), -L::infinity(), L::quiet_NaN()}) EXPECT_TRUE(std::isnan(DistanceToWhole(v)));

    // Random bit patterns (every exponent) and fractions around small whole numbers.
    std::mt19937_64 gen(5);
    for (int k = 0; k < 100000; ++k) {
        const double v = k % 2 ? std::bit_cast<double>(gen())
                               : static_cast<double>(static_cast<std::int64_t>(gen() % 4001) - 2000) / 16.0;
        if (!std::isfinite(v)) continue;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(DistanceToWhole(v)), std::bit_cast<std::uint64_t>(PlainDistance(v)))
            << v;
    }
}
