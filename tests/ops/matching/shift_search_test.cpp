// The shifts a range of angles examines, the best shift with its refinement, and the sample
// distance, on signatures built by hand or from small images.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <numbers>
#include <vector>

#include "ops/matching/dva_signature.h"
#include "ops/matching/shift_search.h"
#include "tests/ops/matching/matching_test_support.h"
#include "tests/support/error_text.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::Filled;
using korv_test::Picture;
using Sig = DvaSignature<ByteImage>;

constexpr float kPi = std::numbers::pi_v<float>;

struct RangeCase {
    float begin, end;
    std::int32_t start, count;
};

// N = 8: a single angle gives the nearest bin (0.5 rounding up); a range from the bin below its
// start to the bin above its end, fewer when they are more than half the bins apart.
TEST(ShiftRange, EdgeCasesOfEightBins) {
    const std::vector<RangeCase> cases{
        {1.0f, 1.0f, 1, 1},
        {-1.0f, -1.0f, 7, 1},
        {-kPi / 2, -kPi / 2, 6, 1},
        {0.0f, 0.0f, 0, 1},
        {0.1f, 1.0f, 0, 3},
        {-0.5f, 0.5f, 7, 2},
        {0.0f, 5.0f, 0, 8},
        // The normalised -pi lies just below pi, the float pi just above it: start 3, end 5.
        {-kPi, kPi, 3, 6},
        {-6.283185f, 6.283185f, 0, 8},
    };
    for (const RangeCase& c : cases) {
        const ShiftRange r = ShiftRangeOf(8, c.begin, c.end);
        EXPECT_EQ(r.start, c.start) << c.begin << " " << c.end;
        EXPECT_EQ(r.count, c.count) << c.begin << " " << c.end;
    }
}

Sig Radii(std::vector<float> radii) {
    Sig sig;
    sig.nrOfRotations = static_cast<std::int32_t>(radii.size());
    sig.radii = std::move(radii);
    sig.maxRadius = 1;
    return sig;
}

Sig Built(const ByteImage& image, int n, float ratio = 0, int f = 0) {
    Sig sig;
    BuildDvaSignature(sig, 0, image, n, 0, ratio, f);
    return sig;
}

TEST(BestShift, IdenticalSignaturesFitAtShiftZero) {
    const Sig bar = Built(Filled<ByteImage>(1, 3), 8);
    float error = -1, angle = -1;
    BestShift(bar, bar, -0.5f, 0.5f, error, angle);
    EXPECT_EQ(error, 0.0f);
    EXPECT_EQ(angle, 0.0f);
}

// The bar against the square: three bins differ by 1 at every shift, so every sum is 3 and the
// first shift examined stays, without refinement (both neighbours equal it).
TEST(BestShift, EqualSumsKeepTheFirstShift) {
    const Sig bar = Built(Filled<ByteImage>(1, 3), 8);
    const Sig square = Built(Filled<ByteImage>(2, 2), 8);
    struct Case {
        float begin, end, angle;
    };
    const std::vector<Case> cases{
        {0.0f, 0.0f, 0.0f},
        {-0.5f, 0.5f, -0.785398f},  // shift 7: 2 pi 7/8 - 2 pi
        {-kPi, kPi, 2.3561945f},    // shift 3
        {1.0f, 1.0f, 0.785398f},
    };
    for (const Case& c : cases) {
        float error = -1, angle = -1;
        BestShift(bar, square, c.begin, c.end, error, angle);
        EXPECT_FLOAT_EQ(error, std::sqrt(3.0f / 8)) << c.begin;
        EXPECT_NEAR(angle, c.angle, 1e-6) << c.begin;
    }
}

// a = (1, 0.5, 0, ...), b = (1, 0, ...): D(0) = 0.25, D(1) = 1.25, D(7) = 2.25. The vertex of the
// parabola through sqrt(2.25/8), sqrt(0.25/8), sqrt(1.25/8) lies at shift 0.118034.
TEST(BestShift, RefinesWithinTheBin) {
    const Sig a = Radii({1, 0.5f, 0, 0, 0, 0, 0, 0});
    const Sig b = Radii({1, 0, 0, 0, 0, 0, 0, 0});
    float error = -1, angle = -1;
    BestShift(a, b, 0.0f, 5.0f, error, angle);
    EXPECT_FLOAT_EQ(error, 0.1767767f);
    EXPECT_NEAR(angle, 2 * std::numbers::pi * 0.118034 / 8, 1e-6);
    // Shifted the other way, the refined shift lies just below 0: a small negative angle.
    BestShift(b, a, 0.0f, 5.0f, error, angle);
    EXPECT_NEAR(angle, -2 * std::numbers::pi * 0.118034 / 8, 1e-6);
}

// Ring and filled square of 5x5: equal radii, fill masks 8 against 15 (3 bits differ in every
// bin). perimeterFillRatio 2.7 weighs them by w = 2 with M = 3N: sqrt(4 x 2 x (3/4)^2 / 12).
TEST(BestShift, FillMasksWeighByTheIntegerPartOfTheRatio) {
    const auto ring = Picture<ByteImage>({"11111", "1...1", "1...1", "1...1", "11111"});
    const auto square = Filled<ByteImage>(5, 5);
    float error = -1, angle = -1;
    BestShift(Built(ring, 4, 2.7f, 4), Built(square, 4, 2.7f, 4), -0.5f, 0.5f, error, angle);
    EXPECT_FLOAT_EQ(error, std::sqrt(0.375f));
    BestShift(Built(ring, 4, 0.5f, 4), Built(square, 4, 0.5f, 4), -0.5f, 0.5f, error, angle);
    EXPECT_EQ(error, 0.0f);
}

TEST(BestShift, NoSumBelowTheLargestFloatIsAnInternalError) {
    const Sig a = Radii({std::nanf(""), 0, 0});
    const Sig b = Radii({0, 0, 0});
    float error = 0, angle = 0;
    EXPECT_EQ(korv_test::ErrorOf([&] { BestShift(a, b, 0.0f, 5.0f, error, angle); }),
              "[BlobMatcher::BestShift] internal error");
}

// The search as its steps read: one shift after the other, each abandoned as soon as its running
// sum reaches the best, the neighbours summed in full.
void PlainBestShift(const Sig& a, const Sig& b, float beginAngle, float endAngle, float& error, float& angle) {
    const int n = a.nrOfRotations;
    const ShiftRange range = ShiftRangeOf(n, beginAngle, endAngle);
    const int w = static_cast<int>(a.perimeterFillRatio);
    const float m = static_cast<float>(w < 1 ? n : (w + 1) * n);
    auto sum = [&](int s, float limit, bool& done) {
        float total = 0;
        done = true;
        for (int j = 0; j < n; ++j) {
            const float diff = a.radii[static_cast<std::size_t>((s + j) % n)] - b.radii[static_cast<std::size_t>(j)];
            double term = static_cast<double>(diff) * diff;
            if (w >= 1) {
                const double c = std::popcount(a.fillMasks[static_cast<std::size_t>((s + j) % n)] ^
                                               b.fillMasks[static_cast<std::size_t>(j)]) /
                                 static_cast<double>(a.fillSampleSize);
                term += w * (c * c);
            }
            total = static_cast<float>(total + term);
            if (total >= limit) {
                done = false;
                return total;
            }
        }
        return total;
    };
    float best = std::numeric_limits<float>::max();
    int index = -1;
    for (int k = 0; k < range.count; ++k) {
        const int s = (range.start + k) % n;
        bool done = false;
        const float total = sum(s, best, done);
        if (done && total < best) {
            best = total;
            index = s;
        }
    }
    error = std::sqrt(best / m);
    bool done = false;
    const float ep = std::sqrt(sum((index - 1 + n) % n, std::numeric_limits<float>::infinity(), done) / m);
    const float eq = std::sqrt(sum((index + 1) % n, std::numeric_limits<float>::infinity(), done) / m);
    const float dp = ep - error, dq = eq - error;
    float shift = static_cast<float>(index);
    if ((dp > 0 || dq > 0) && dq + dp != 0) shift = static_cast<float>(index) - 0.5f * (dq - dp) / (dq + dp);
    angle = static_cast<float>(2 * std::numbers::pi * shift / n);
    if (angle > kPi) angle = static_cast<float>(angle - 2 * std::numbers::pi);
}

// Random signatures, with few distinct bin values so that equal sums occur, at every weight.
TEST(BestShift, AgreesWithTheSearchShiftByShift) {
    std::mt19937 gen(31);
    const std::vector<std::pair<float, float>> ranges{{0, 0},    {-0.5f, 0.5f}, {0.1f, 1.0f}, {-kPi, kPi},
                                                      {0, 6.28f}, {-6.28f, -1}, {2.5f, 2.6f}, {-3, 4}};
    for (const int n : {3, 7, 8, 36, 100})
        for (const float ratio : {0.0f, 1.0f, 3.5f})
            for (int trial = 0; trial < 20; ++trial) {
                Sig a = Radii(std::vector<float>(static_cast<std::size_t>(n))), b = a;
                a.perimeterFillRatio = b.perimeterFillRatio = ratio;
                a.fillSampleSize = b.fillSampleSize = 8;
                a.fillMasks.resize(static_cast<std::size_t>(n));
                b.fillMasks.resize(static_cast<std::size_t>(n));
                for (int j = 0; j < n; ++j) {
                    a.radii[static_cast<std::size_t>(j)] = static_cast<float>(gen() % 5) / 4;
                    b.radii[static_cast<std::size_t>(j)] = static_cast<float>(gen() % 5) / 4;
                    a.fillMasks[static_cast<std::size_t>(j)] = gen() & 0xff;
                    b.fillMasks[static_cast<std::size_t>(j)] = gen() & 0xff;
                }
                for (const auto& [begin, end] : ranges) {
                    float e1 = -1, a1 = -1, e2 = -2, a2 = -2;
                    BestShift(a, b, begin, end, e1, a1);
                    PlainBestShift(a, b, begin, end, e2, a2);
                    ASSERT_EQ(e1, e2) << n << " " << ratio << " " << begin << " " << end;
                    ASSERT_EQ(a1, a2) << n << " " << ratio << " " << begin << " " << end;
                }
            }
}

// from: centre (0, 0), radius 1; to: a 2 x 3 distance image, centre (0, 0), radius 1.
TEST(SampleDistance, InsideOutsideAndWithoutPoints) {
    Sig from;
    from.maxRadius = 1;
    Sig to;
    to.maxRadius = 1;
    to.distanceImage = ByteImage(2, 3);
    to.distanceImage.PixelAt(1, 0) = 25;
    EXPECT_EQ(SampleDistance(from, to, 0.0f), 0.0f);
    from.samplePoints = {{1, 0}};
    from.nrSamplePoints = 1;
    EXPECT_FLOAT_EQ(SampleDistance(from, to, 0.0f), 2.5f);
    // One column beyond the right border: the larger dimension, 3, unsquared.
    from.samplePoints = {{3, 0}};
    EXPECT_FLOAT_EQ(SampleDistance(from, to, 0.0f), std::sqrt(3.0f));
    // Scaled by to's radius over from's, and divided by to's radius.
    to.maxRadius = 2;
    from.samplePoints = {{1, 0}};
    EXPECT_FLOAT_EQ(SampleDistance(from, to, 0.0f), 0.0f);  // lands on (2, 0)
}

TEST(SampleDistance, OfASignatureOntoItselfIsZero) {
    const auto blob = Picture<ByteImage>({"..11.", ".111.", "1111.", ".11.."});
    Sig sig;
    BuildDvaSignature(sig, 0, blob, 16, 5, 0.0f, 0);
    EXPECT_EQ(SampleDistance(sig, sig, 0.0f), 0.0f);
}

}  // namespace
