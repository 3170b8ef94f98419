#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "ops/geometry/lens_arctan.h"

using namespace QZ_Korvcore_V3;

// The fish-eye's retry rule rests on this bound: a relative error above it lets a pixel take a
// different source position than the library's arc tangent gives.
TEST(LensArcTan, WithinItsBoundOfTheLibrary) {
    double worst = 0, at = 0;
    auto check = [&](double t) {
        const double want = std::atan(t), error = std::abs(LensArcTan(t) - want) / want;
        if (error > worst) worst = error, at = t;
    };
    // Log-uniform over 1e-9 .. 1e9, then dense around the points where the reduction switches.
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> exponent(-9, 9);
    for (int i = 0; i < 400000; ++i) check(std::pow(10.0, exponent(gen)));
    for (double edge : {0.2679491924311227, 1.0, 3.7320508075688772})
        for (int k = -2000; k <= 2000; ++k) check(edge * (1 + k * 1e-6));
    for (double edge : {0.2679491924311227, 1.0, 3.7320508075688772}) {
        double below = edge, above = edge;
        for (int k = 0; k < 64; ++k) {
            check(below = std::nextafter(below, 0.0));
            check(above = std::nextafter(above, 10.0));
        }
    }
    for (double t : {1e-300, 5e-324, 1e300, std::numeric_limits<double>::max()}) check(t);
    EXPECT_LT(worst, kLensArcTanError / 10) << "at " << at;

    EXPECT_EQ(LensArcTan(0.0), 0.0);
    EXPECT_EQ(LensArcTan(std::numeric_limits<double>::infinity()), 1.5707963267948966);
    EXPECT_TRUE(std::isnan(LensArcTan(std::numeric_limits<double>::quiet_NaN())));
}
