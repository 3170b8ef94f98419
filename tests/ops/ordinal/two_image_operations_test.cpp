/*
 * Combines two images pixel by pixel, with the result written into the first, and checks absolute
 * difference, maximum, minimum, mean and the comparison IsTheSame. ExpectPairs runs one operation
 * over rows of dest, src and expected pixels for several types, chosen for overflow, rounding and
 * NaN. The remaining tests fix the order of the argument checks and show that refused calls change
 * nothing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ops/ordinal/two_image_operations.h"
#include "tests/ops/ordinal/ordinal_cases.h"
#include "tests/support/error_text.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::After;
using korv_test::ErrorOf;
using korv_test::kNaN;
using korv_test::PixelOf;
using korv_test::Px;
using korv_test::SameValues;

namespace {
using T = ImageType;
using korv_test::kIntMin;
using korv_test::kIntMax;

// Pixels are given as double, which holds every 32-bit integer exactly.
struct PairCase {
    T type;
    std::vector<double> dest, src, expected;
};

void ExpectPairs(const char* what, const std::vector<PairCase>& cases, auto op) {
    for (const auto& c : cases)
        EXPECT_TRUE(SameValues(After(c.type, c.dest, c.src, op), c.expected)) << what << " on " << ImageTypeName(c.type);
}
}  // namespace

TEST(Difference, WrapsInThePixelWidth) {
    // The smaller pixel is taken from the larger, so 5 and 9 give 4. For Int8, 127 - (-128) = 255
    // does not fit and is stored as -1; for Int32, 0 - kIntMin wraps back to kIntMin.
    ExpectPairs("Difference", {
        {T::Int8, {127, -128, 5}, {-128, 127, 9}, {-1, -1, 4}},
        {T::Int16, {32767, 3}, {-32768, -3}, {-1, 6}},
        {T::Int32, {kIntMax, kIntMin}, {kIntMin, 0}, {-1, kIntMin}},
        {T::Byte, {0, 255, 10}, {255, 0, 3}, {255, 255, 7}},  // unsigned order: never wraps
        {T::Float, {1.5, -2, kNaN}, {-1.5, -2, 1}, {3, 0, kNaN}},
        {T::Double, {1.5, 1}, {-1.5, kNaN}, {3, kNaN}},
    }, [](auto& d, const auto& s) { Difference(d, s); });
}

TEST(MaxMin, NaNOnEitherSideGivesTheSource) {
    // The result behaves like dest > src ? dest : src. Any comparison with NaN is false, so src is
    // taken: NaN against 3 gives 3, but 1 against NaN gives NaN. Swapping the operands would
    // change these rows.
    ExpectPairs("Max", {
        {T::Int8, {-3, 5, -128}, {2, -7, 127}, {2, 5, 127}},
        {T::Byte, {200, 10}, {100, 20}, {200, 20}},
        {T::Int32, {kIntMin, 7}, {kIntMax, 7}, {kIntMax, 7}},
        {T::Float, {kNaN, 1, 3}, {3, kNaN, 2}, {3, kNaN, 3}},
        {T::Double, {kNaN, 1}, {3, kNaN}, {3, kNaN}},
    }, [](auto& d, const auto& s) { Max(d, s); });
    ExpectPairs("Min", {
        {T::Int8, {-3, 5}, {2, -7}, {-3, -7}},
        {T::Byte, {200, 10}, {100, 20}, {100, 10}},
        {T::Int16, {-32768, 32767}, {0, 0}, {-32768, 0}},
        {T::Float, {kNaN, 1.0}, {1.0, kNaN}, {1.0, kNaN}},
        {T::Double, {kNaN, 1.0, -1}, {1.0, kNaN, 2}, {1.0, kNaN, -1}},
    }, [](auto& d, const auto& s) { Min(d, s); });
}

TEST(Mean, TruncatesTowardZero) {
    // Bytes are summed in a wider type: 255 + 254 = 509 halves to 254, where a wrapped sum would
    // give 126. Int32 has no such room, so kIntMax + 1 becomes kIntMin and halves to -1073741824.
    // A right shift instead of a division would turn -3 into -2.
    ExpectPairs("Mean", {
        {T::Byte, {255, 3}, {254, 4}, {254, 3}},
        {T::Int8, {-3, 127, -128}, {0, 127, -128}, {-1, 127, -128}},  // -1, not -2
        {T::Int16, {32767, -32768}, {32767, -32767}, {32767, -32767}},
        {T::Int32, {kIntMax, -3}, {1, 0}, {-1073741824, -1}},  // the sum wraps first
        {T::Float, {1, 16777216}, {2, 1}, {1.5, 8388608}},  // the float sum loses the 1
        {T::Double, {1, 16777216}, {2, 1}, {1.5, 8388608.5}},
    }, [](auto& d, const auto& s) { Mean(d, s); });
}

TEST(TwoImageOperations, ChecksInOrderBeforeAnyPixelChanges) {
    using Op = std::function<void(Int16Image&, const Int16Image&)>;
    // Wrapping each call in a lambda fixes the pixel type and gives all four operations one
    // signature.
    const std::pair<const char*, Op> ops[] = {
        {"Difference", [](Int16Image& d, const Int16Image& s) { Difference(d, s); }},
        {"Max", [](Int16Image& d, const Int16Image& s) { Max(d, s); }},
        {"Mean", [](Int16Image& d, const Int16Image& s) { Mean(d, s); }},
        {"Min", [](Int16Image& d, const Int16Image& s) { Min(d, s); }},
    };
    for (const auto& [name, op] : ops) {
        const std::string prefix = std::string("[") + name + "] ";
        Int16Image empty, otherEmpty, a(10, 20), b(20, 10);
        // A marker that shows at the end whether a refused call has touched the image.
        a.PixelAt(3, 3) = 9;
        // With both images empty, src is the one reported, so its check comes first.
        EXPECT_EQ(ErrorOf([&] { op(otherEmpty, empty); }), prefix + "src is not initialised");
        EXPECT_EQ(ErrorOf([&] { op(a, empty); }), prefix + "src is not initialised");
        EXPECT_EQ(ErrorOf([&] { op(a, a); }), prefix + "src and dest are the same image");
        EXPECT_EQ(ErrorOf([&] { op(a, b); }), prefix + "height and/or width do not match");  // same count
        // An empty dest has no message of its own; it shows up as a size mismatch.
        EXPECT_EQ(ErrorOf([&] { op(empty, a); }), prefix + "height and/or width do not match");
        EXPECT_EQ(a.PixelAt(3, 3), 9);
    }
}

TEST(IsTheSame, ComparesTheLargestDifferenceWithDiff) {
    auto a = korv_test::Row<Int16Image>({1, 5, -7});
    // Unlike the operations above, IsTheSame accepts one image as both arguments. The largest
    // difference is then 0, which passes for 0 and fails for -1.
    EXPECT_TRUE(IsTheSame(a, a, short(0)));
    EXPECT_FALSE(IsTheSame(a, a, short(-1)));
    EXPECT_EQ(korv_test::Values(a), (std::vector<short>{1, 5, -7}));

    // The difference image holds -1 everywhere, which is below 0.
    auto high = korv_test::Row<Int8Image>({127, 127}), low = korv_test::Row<Int8Image>({-128, -128});
    // The true distance is 255, but it wraps to -1 in Int8, and -1 <= 0 counts as the same.
    EXPECT_TRUE(IsTheSame(high, low, char(0)));

    auto f1 = korv_test::Row<FloatImage>({1.0f, 2.0f}), f2 = korv_test::Row<FloatImage>({1.25f, 2.0f});
    // The largest difference is exactly 0.25, and equality with diff is enough. A NaN limit makes
    // the comparison false.
    EXPECT_TRUE(IsTheSame(f1, f2, 0.25f));
    EXPECT_FALSE(IsTheSame(f1, f2, 0.125f));
    EXPECT_FALSE(IsTheSame(f1, f2, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(korv_test::Values(f1), (std::vector<float>{1.0f, 2.0f}));
}

TEST(IsTheSame, Errors) {
    // 2 x 3 and 3 x 2 hold six pixels each, so comparing pixel counts alone would miss the
    // mismatch.
    ByteImage empty, a(2, 3), b(3, 2);
    EXPECT_EQ(ErrorOf([&] { IsTheSame(empty, empty, Px<unsigned char>(0)); }), "[IsTheSame] i1 is not initialised");
    EXPECT_EQ(ErrorOf([&] { IsTheSame(a, empty, Px<unsigned char>(0)); }), "[IsTheSame] i2 is not initialised");
    EXPECT_EQ(ErrorOf([&] { IsTheSame(a, b, Px<unsigned char>(0)); }), "[IsTheSame] height and/or width do not match");
}
