/*
 * Checks two per-pixel kernels by calling them directly on small arrays, with no image walk
 * involved. ReorderKernel copies listed bands into a new order, and NdviKernel turns two bands
 * into one float, (nir - vis) / (nir + vis), with -1 as the result when the sum is not above a
 * small limit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/image_classes.h"
#include "ops/multichannel/mc_kernels.h"
#include "tests/ops/multichannel/mc_test_support.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::Cast;

namespace {
template <class Img>
class BandKernelTest : public ::testing::Test {};
TYPED_TEST_SUITE(BandKernelTest, korv_test::McClasses);
}  // namespace

TYPED_TEST(BandKernelTest, ReorderTakesTheListedBands) {
    using T = typename TypeParam::PixelType;
    const std::vector<T> b = Cast<TypeParam>({7, 8, 9});
    std::vector<T> d(3);
    // Output k takes the band named by entry k, so {2, 0, 1} turns 7, 8, 9 into 9, 7, 8.
    ReorderKernel<T>{{2, 0, 1}, 3}(b.data(), d.data());
    EXPECT_EQ(d, Cast<TypeParam>({9, 7, 8}));
    // Repeats are allowed, and entries after the n-th are not read.
    ReorderKernel<T>{{1, 1, 0, 99}, 3}(b.data(), d.data());
    EXPECT_EQ(d, Cast<TypeParam>({8, 8, 7}));
}

TYPED_TEST(BandKernelTest, NormalisedDifferenceOfTwoBands) {
    using T = typename TypeParam::PixelType;
    struct Case {
        std::vector<long long> bands;
        int nir, vis;
        float expected;
    };
    // The sum 100 + 50 exceeds the signed 8-bit range and must be formed in a wider type. Using
    // band 0 for both inputs gives 0 / 14 = 0 for a 7, but -1 for a 0.
    const std::vector<Case> cases = {
        {{100, 50}, 0, 1, 50.0f / 150.0f},
        {{50, 100, 3}, 1, 0, 50.0f / 150.0f},
        {{0, 0}, 0, 1, -1.0f},
        {{7, 0}, 0, 0, 0.0f},
        {{0, 7}, 0, 0, -1.0f},
    };
    for (const Case& c : cases) {
        const std::vector<T> b = Cast<TypeParam>(c.bands);
        // Starting from 5, a value no case expects, exposes a kernel that writes nothing.
        float out = 5;
        NdviKernel<T>{c.nir, c.vis}(b.data(), &out);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(BandKernelNdviTest, SumsAtOrBelowTheEpsilonGiveMinusOne) {
    const float eps = std::numeric_limits<float>::epsilon();
    float out = 0;
    const std::vector<short> opposite = {5, -5};
    NdviKernel<short>{0, 1}(opposite.data(), &out);
    EXPECT_EQ(out, -1.0f);
    const std::vector<float> atEpsilon = {eps, 0.0f};
    NdviKernel<float>{0, 1}(atEpsilon.data(), &out);
    EXPECT_EQ(out, -1.0f);
    const std::vector<float> above = {2 * eps, 0.0f};
    NdviKernel<float>{0, 1}(above.data(), &out);
    EXPECT_EQ(out, 1.0f);
    // A NaN sum fails every comparison, so only a test of the form sum > epsilon sends it to -1.
    // Checking sum <= epsilon instead would let it reach the division.
    const std::vector<double> notANumber = {std::nan(""), 1.0};
    NdviKernel<double>{0, 1}(notANumber.data(), &out);
    EXPECT_EQ(out, -1.0f);
    const std::vector<unsigned char> bytes = {200, 100};
    NdviKernel<unsigned char>{0, 1}(bytes.data(), &out);
    EXPECT_EQ(out, 0.33333334f);
}
