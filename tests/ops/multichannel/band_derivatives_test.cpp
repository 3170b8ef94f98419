/*
 * Checks three differences taken along the bands of each pixel, the mean of each band over all
 * pixels, and an in-place linear stretch of each band to a target range. One table drives the
 * differences through a dispatcher, with results written as exact integers and cast to the pixel
 * type under test. Further tests pin down wrap-around, truncation and refusals, and the last one
 * compares the operations on one thread with the same operations on several.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/multichannel/band_derivatives.h"
#include "tests/ops/multichannel/mc_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::Banded;
using korv_test::Cast;
using korv_test::ErrorOf;
using korv_test::Values;

namespace {
template <class Img>
class BandDifferenceTest : public ::testing::Test {};
TYPED_TEST_SUITE(BandDifferenceTest, korv_test::McClasses);

// Forward runs MC1stDerivative2 and Central runs MC1stDerivative; the suffix 2 does not mean a
// second derivative.
enum class Difference { Forward, Central, Second };

template <class T>
void RunDifference(Difference which, const OrdImage<T>& src, OrdImage<T>& dest) {
    switch (which) {
        case Difference::Forward: return MC1stDerivative2(src, dest);
        case Difference::Central: return MC1stDerivative(src, dest);
        case Difference::Second: return MC2ndDerivative(src, dest);
    }
}

// Exact integer results; each pixel type holds them as a plain cast does, which is the
// wrap-around of the integer types.
struct DifferenceCase {
    const char* what;
    Difference which;
    std::int32_t bands;
    // Pixel after pixel in one row: 8 values with 4 bands are two pixels. A difference must not
    // run from the last band of one into the first band of the next.
    std::vector<long long> spectra;
    std::vector<long long> expected;
};

// Forward is s[b+1] - s[b] with 0 in the last band. Central is s[b-1] - s[b+1], where an end band
// stands in for its missing neighbour: 1, 4, 9, 16 starts with 1 - 4 = -3 and ends with 9 - 16 =
// -7. Second is 2 * s[b] - s[b-1] - s[b+1] with 0 at both ends, so 10, 20, 5 gives 40 - 10 - 5 =
// 25 in the middle.
const std::vector<DifferenceCase> kDifferenceCases = {
    {"forward, two pixels", Difference::Forward, 4, {1, 4, 9, 16, 5, 3, 2, 2}, {3, 5, 7, 0, -2, -1, 0, 0}},
    {"central", Difference::Central, 4, {1, 4, 9, 16, 5, 3, 2, 2}, {-3, -8, -12, -7, 2, 3, 1, 0}},
    {"second", Difference::Second, 4, {1, 4, 9, 16, 5, 3, 2, 2}, {0, -2, -2, 0, 0, -1, -1, 0}},
    {"wrapping forward", Difference::Forward, 3, {10, 20, 5}, {10, -15, 0}},
    {"wrapping central", Difference::Central, 3, {10, 20, 5}, {-10, 5, 15}},
    {"wrapping second", Difference::Second, 3, {10, 20, 5}, {0, 25, 0}},
    {"central, two bands", Difference::Central, 2, {10, 20}, {-10, -10}},
    {"second, two bands", Difference::Second, 2, {10, 20}, {0, 0}},
    {"forward, one band", Difference::Forward, 1, {4, 7, 9}, {0, 0, 0}},
    {"central, one band", Difference::Central, 1, {4, 7, 9}, {0, 0, 0}},
    {"second, one band", Difference::Second, 1, {4, 7, 9}, {0, 0, 0}},
};
}  // namespace

TYPED_TEST(BandDifferenceTest, DifferencesAlongTheBands) {
    for (const DifferenceCase& c : kDifferenceCases) {
        const TypeParam src = Banded<TypeParam>(1, c.bands, c.spectra);
        TypeParam dest;  // new, without pixels: the operation sizes it
        RunDifference(c.which, src, dest);
        // The cast carries the wrap-around: an expected -15 is compared as 241 for unsigned bytes.
        EXPECT_EQ(Values(dest), Cast<TypeParam>(c.expected)) << c.what;
        EXPECT_EQ(dest.GetNrChans(), c.bands) << c.what;
        EXPECT_EQ(dest.GetHeight(), 1) << c.what;
    }
}

TEST(BandDifferenceWrapTest, IntegerDifferencesWrapInThePixelType) {
    // 30000 - -30000 and 1 - INT_MIN leave their types; the low bits remain.
    Int16Image dest16;
    // The forward difference is -30000 - 30000 = -60000, and adding 65536 gives 5536.
    MC1stDerivative2(Banded<Int16Image>(1, 2, {30000, -30000}), dest16);
    EXPECT_EQ(Values(dest16), (std::vector<short>{5536, 0}));
    Int32Image dest32;
    MC1stDerivative2(Banded<Int32Image>(1, 2, {INT_MIN, 1}), dest32);
    EXPECT_EQ(Values(dest32), (std::vector<int>{INT_MIN + 1, 0}));
    // 2 * INT_MAX is 2^32 - 2, whose low 32 bits read as -2.
    MC2ndDerivative(Banded<Int32Image>(1, 3, {0, INT_MAX, 0}), dest32);
    EXPECT_EQ(Values(dest32), (std::vector<int>{0, -2, 0}));
    ByteImage dest8;
    // With two bands both results are 10 - 20 = -10, which is 246 in an unsigned byte.
    MC1stDerivative(Banded<ByteImage>(1, 2, {10, 20}), dest8);
    EXPECT_EQ(Values(dest8), (std::vector<unsigned char>{246, 246}));
}

TYPED_TEST(BandDifferenceTest, DifferencesRefuseEmptyAndSharedImages) {
    TypeParam src = Banded<TypeParam>(1, 2, {1, 5});
    TypeParam empty;
    TypeParam dest;
    EXPECT_EQ(ErrorOf([&] { MC1stDerivative2(empty, dest); }), "[MC1stDerivative2] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { MC1stDerivative(empty, dest); }), "[MC1stDerivative] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { MC2ndDerivative(empty, dest); }), "[MC2ndDerivative] src is not initialised");
    // Worked in place, a central difference would read a previous band that had already been
    // replaced by its result.
    EXPECT_EQ(ErrorOf([&] { MC1stDerivative(src, src); }), "[MCForEachPixel] src and dest are the same image");
    EXPECT_EQ(Values(src), Cast<TypeParam>({1, 5}));
    // The pixels stay, so the source passes the check for being initialised and reaches the one on
    // the band count.
    src.SetNrChans(0);
    EXPECT_EQ(ErrorOf([&] { MC2ndDerivative(src, dest); }), "[MC2ndDerivative] nrBands < 1");
}

TYPED_TEST(BandDifferenceTest, AverageOfEveryBand) {
    // Means 1.5 and 15, and for the signed types -1.5: integer means are cut toward zero.
    TypeParam dest(4, 4);
    // The old size must not survive: the result is a single pixel with one mean per band, here 1
    // row of 2 stored values.
    dest.SetNrChans(2);
    MCAvg(Banded<TypeParam>(1, 2, {1, 10, 2, 20}), dest);
    EXPECT_EQ(dest.GetHeight(), 1);
    EXPECT_EQ(dest.GetWidth(), 2);
    EXPECT_EQ(dest.GetNrChans(), 2);
    const bool integer = std::is_integral_v<typename TypeParam::PixelType>;
    EXPECT_EQ(Values(dest)[0], static_cast<typename TypeParam::PixelType>(integer ? 1 : 1.5));
    EXPECT_EQ(Values(dest)[1], static_cast<typename TypeParam::PixelType>(15));

    TypeParam one;
    // Two rows of two one-band pixels: the mean covers all rows, (2 + 4 + 6 + 8) / 4 = 5.
    MCAvg(Banded<TypeParam>(2, 1, {2, 4, 6, 8}), one);
    EXPECT_EQ(Values(one), Cast<TypeParam>({5}));
    EXPECT_EQ(one.GetNrChans(), 1);

    TypeParam empty;
    EXPECT_EQ(ErrorOf([&] { MCAvg(empty, dest); }), "[MCAvg] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { MCAvg(one, one); }), "[MCAvg] src and dest are the same image");
}

TEST(BandAverageSignTest, NegativeMeansAreCutTowardZero) {
    Int16Image dest;
    // The means are 1.5 and -1.5. Rounding down would turn the second into -2, so the expected -1
    // tells the two apart.
    MCAvg(Banded<Int16Image>(1, 2, {1, -1, 2, -2}), dest);
    EXPECT_EQ(Values(dest), (std::vector<short>{1, -1}));
}

namespace {
struct StretchCase {
    const char* what;
    // Target range of the stretch, as one value for all bands or one value per band.
    std::vector<long long> low;
    std::vector<long long> high;
    std::vector<long long> expected;
    // Empty where the call must succeed. Otherwise it is the exact message, and expected is left
    // empty and not read.
    std::string error;
};
// Three bands over three pixels: band 0 from 10 to 20, band 1 from 0 to 100, band 2 constant.
const std::vector<long long> kStretchSource = {10, 0, 7, 15, 50, 7, 20, 100, 7};
// A value v becomes low + (v - min) * (high - low) / (max - min), with min and max taken from its
// own band: 50 in band 1, stretched to 10 to 110, gives 60. The constant band has max - min = 0
// and keeps its 7. The number of lows decides: a single low uses only the first high, so 60 and 70
// have no effect, while three lows need three highs.
const std::vector<StretchCase> kStretchCases = {
    {"one range for all", {0}, {100}, {0, 0, 7, 50, 50, 7, 100, 100, 7}, ""},
    {"first high serves all", {5}, {45, 60, 70}, {5, 5, 7, 25, 25, 7, 45, 45, 7}, ""},
    {"one range per band", {0, 10, 20}, {100, 110, 120}, {0, 10, 7, 50, 60, 7, 100, 110, 7}, ""},
    {"two ranges for three bands", {0, 10}, {100, 110}, {}, "[MCContrastStretch] low and high should have 1 or nrOfBands value(s)"},
    {"one high for three lows", {0, 10, 20}, {100}, {}, "[MCContrastStretch] low and high should have 1 or nrOfBands value(s)"},
    {"no lows", {}, {}, {}, "[MCContrastStretch] low and high should have 1 or nrOfBands value(s)"},
};
}  // namespace

TYPED_TEST(BandDifferenceTest, ContrastStretchPerBand) {
    using T = typename TypeParam::PixelType;
    for (const StretchCase& c : kStretchCases) {
        for (bool parallel : {false, true}) {
            const korv_test::ParallelMode mode(parallel);
            // The stretch overwrites its image, so each run starts from a new one.
            TypeParam image = Banded<TypeParam>(1, 3, kStretchSource);
            const std::vector<T> low = Cast<TypeParam>(c.low);
            const std::vector<T> high = Cast<TypeParam>(c.high);
            const std::string error = ErrorOf([&] { MCContrastStretch(image, low, high); });
            if (c.error.empty()) {
                EXPECT_EQ(error, korv_test::kNoError) << c.what;
                EXPECT_EQ(Values(image), Cast<TypeParam>(c.expected)) << c.what;
            } else {
                EXPECT_EQ(error, c.error) << c.what;
                // A refusal must come before any pixel is written.
                EXPECT_EQ(Values(image), Cast<TypeParam>(kStretchSource)) << c.what;
            }
        }
    }
    TypeParam empty;
    EXPECT_EQ(ErrorOf([&] { MCContrastStretch(empty, std::vector<T>{0}, std::vector<T>{1}); }),
              "[MCContrastStretch] src is not initialised");
}

TYPED_TEST(BandDifferenceTest, SameResultsOnOneAndAllThreads) {
    using T = typename TypeParam::PixelType;
    std::vector<long long> values;
    // 3840 values make 64 rows of 12 pixels with 5 bands. The remainder keeps them at 0 to 100,
    // within a signed byte, and i / 7 breaks the regular step.
    for (int i = 0; i < 64 * 60; ++i) values.push_back((i * 37 + i / 7) % 101);
    const TypeParam src = Banded<TypeParam>(64, 5, values);
    auto run = [&](bool parallel) {
        const korv_test::ParallelMode mode(parallel);
        std::vector<std::vector<T>> out;
        for (Difference d : {Difference::Forward, Difference::Central, Difference::Second}) {
            TypeParam dest;
            RunDifference(d, src, dest);
            out.push_back(Values(dest));
        }
        TypeParam avg;
        MCAvg(src, avg);
        out.push_back(Values(avg));
        TypeParam stretched = src;
        // Each band has its own target range, so a value treated as part of another band would
        // generally come out different.
        MCContrastStretch(stretched, Cast<TypeParam>({3, 4, 5, 6, 7}), Cast<TypeParam>({90, 80, 70, 60, 50}));
        out.push_back(Values(stretched));
        return out;
    };
    // The vectors are compared without tolerance, so even for a floating-point pixel type the
    // results must not depend on how the work is split among threads.
    EXPECT_EQ(run(false), run(true));
}
