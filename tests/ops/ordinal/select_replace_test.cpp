/*
 * Checks replacing pixels whose value lies in a closed range or belongs to a set, across the
 * ordinal pixel types. Small cases write pixels and expected results as doubles; a factory returns
 * a generic lambda that converts its arguments to the image's own pixel type, and After applies it
 * to an image of the requested type. The integer types are also swept over whole value ranges and
 * compared with a plain scalar rule. The last test fixes the error texts and which check answers
 * first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include "ops/ordinal/select_replace.h"
#include "tests/ops/ordinal/ordinal_cases.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::After;
using korv_test::ErrorOf;
using korv_test::kNaN;
using korv_test::PixelOf;
using korv_test::Px;
using korv_test::SameValues;

namespace {
using T = ImageType;
using korv_test::kOrdTypes;

// The bounds are captured by copy because the returned lambda runs after this call has ended.
auto SetSelected(double low, double high, double value) {
    return [=](auto& img) {
        using P = PixelOf<decltype(img)>;
        SetSelectedToValue(img, Px<P>(low), Px<P>(high), Px<P>(value));
    };
}

auto SetMulti(std::vector<double> selected, double value) {
    return [=](auto& img) {
        using P = PixelOf<decltype(img)>;
        std::set<P> set;
        // Converting before inserting makes membership a matter of the pixel type's values, so
        // doubles that convert to the same pixel become one member.
        for (double v : selected) set.insert(Px<P>(v));
        SetMultiToValue(img, set, Px<P>(value));
    };
}
}  // namespace

TEST(SetSelectedToValue, ClosedRangeInThePixelTypesOrder) {
    for (T type : kOrdTypes) {
        EXPECT_TRUE(SameValues(After(type, {2, 3, 4, 5, 6}, SetSelected(3, 5, 9)), {2, 9, 9, 9, 6})) << ImageTypeName(type);
        // With low equal to high the range still holds one value: 4 is replaced and 3 stays.
        EXPECT_TRUE(SameValues(After(type, {3, 4}, SetSelected(4, 4, 0)), {3, 0})) << ImageTypeName(type);
    }
    EXPECT_TRUE(SameValues(After(T::Byte, {127, 128, 255, 0}, SetSelected(128, 255, 1)), {127, 1, 1, 0}));
    EXPECT_TRUE(SameValues(After(T::Int8, {-128, -1, 0, 127}, SetSelected(-128, -1, 5)), {5, 5, 0, 127}));
    // NaN is never selected, and NaN bounds select nothing without an error.
    EXPECT_TRUE(SameValues(After(T::Float, {kNaN, 1}, SetSelected(-10, 10, 0)), {kNaN, 0}));
    EXPECT_TRUE(SameValues(After(T::Double, {1, 2}, SetSelected(kNaN, 10, 0)), {1, 2}));
    // No value is <= NaN, so 1 and 2 stay although both are above the low bound 0.
    EXPECT_TRUE(SameValues(After(T::Double, {1, 2}, SetSelected(0, kNaN, 0)), {1, 2}));
}

namespace {
// Every pixel of img after SetSelectedToValue beside the plain rule on its value.
template <class Img>
void ExpectSelectedAsThePlainRule(const Img& before, typename Img::PixelType low, typename Img::PixelType high) {
    using P = typename Img::PixelType;
    // Follows the bounds, and for a single-value range is 0x5A (90), which differs from the bound
    // in each such range used here. The xor needs integer pixels, and the cast undoes promotion to
    // int.
    const P value = static_cast<P>(low ^ high ^ 0x5A);
    Img img(before);
    SetSelectedToValue(img, low, high, value);
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) {
        // Read from the untouched copy, since img has been overwritten in place.
        const P v = before.GetFirstPixelPtr()[i];
        ASSERT_EQ(img.GetFirstPixelPtr()[i], v >= low && v <= high ? value : v)
            << "value " << +v << " in [" << +low << ", " << +high << "]";
    }
}

// Every value of an 8- or 16-bit type, each once; random values and the extremes of a wider one.
template <class Img>
Img AllValues() {
    using P = typename Img::PixelType;
    if constexpr (sizeof(P) <= 2) {
        using U = std::make_unsigned_t<P>;
        // Gives 4 x 64 = 256 pixels for 8 bits and 1024 x 64 = 65536 for 16 bits, one per value.
        Img img(1 << (8 * sizeof(P) - 6), 64);
        for (std::int64_t i = 0; i < img.NrPixels(); ++i) img.GetFirstPixelPtr()[i] = static_cast<P>(static_cast<U>(i));
        return img;
    } else {
        // 4087 pixels, an odd count, so no even number of vector lanes divides it. The fixed seed
        // repeats the same pixels in each run.
        Img img(61, 67);
        std::mt19937 random(7);
        for (std::int64_t i = 0; i < img.NrPixels(); ++i) img.GetFirstPixelPtr()[i] = static_cast<P>(random());
        img.GetFirstPixelPtr()[0] = std::numeric_limits<P>::min();
        img.GetFirstPixelPtr()[1] = std::numeric_limits<P>::max();
        return img;
    }
}

template <class Img>
void ExpectSelectedOverTheTypesRanges() {
    using P = typename Img::PixelType;
    using L = std::numeric_limits<P>;
    const Img img = AllValues<Img>();
    // For bytes the last range is 127 to 255. The casts are needed because arithmetic on narrow
    // types yields int, which braces would refuse to narrow.
    const std::pair<P, P> ranges[] = {{L::min(), L::max()}, {L::min(), L::min()}, {L::max(), L::max()},
                                      {static_cast<P>(L::min() + 1), static_cast<P>(L::max() - 1)},
                                      {P(0), P(0)}, {P(3), P(100)}, {static_cast<P>(L::max() / 2), L::max()}};
    for (const auto& [low, high] : ranges) ExpectSelectedAsThePlainRule(img, low, high);
    // Signed types only: as a byte, P(-1) is 255, which would put low above high.
    if constexpr (std::is_signed_v<P>) ExpectSelectedAsThePlainRule(img, P(-1), P(1));
}
}  // namespace

// The integer types in vector lanes, over every value of the 8- and 16-bit types and ranges
// that touch the ends of each type.
TEST(SetSelectedToValue, IntegerTypesAsThePlainRule) {
    ExpectSelectedOverTheTypesRanges<ByteImage>();
    ExpectSelectedOverTheTypesRanges<Int8Image>();
    ExpectSelectedOverTheTypesRanges<Int16Image>();
    ExpectSelectedOverTheTypesRanges<Int32Image>();
}

TEST(RemoveSelectedLabels, ClearsTheRange) {
    for (T type : kOrdTypes) {
        auto op = [](auto& img) { RemoveSelectedLabels(img, Px<PixelOf<decltype(img)>>(3), Px<PixelOf<decltype(img)>>(5)); };
        EXPECT_TRUE(SameValues(After(type, {1, 2, 3, 4, 5, 6}, op), {1, 2, 0, 0, 0, 6})) << ImageTypeName(type);
    }
}

TEST(SetMultiToValue, ReplacesExactlyTheMembers) {
    EXPECT_TRUE(SameValues(After(T::Byte, {0, 1, 128, 255}, SetMulti({0, 255}, 1)), {1, 1, 128, 1}));
    EXPECT_TRUE(SameValues(After(T::Int8, {-128, 3, 5, 7}, SetMulti({-128, 5}, 0)), {0, 3, 0, 7}));
    EXPECT_TRUE(SameValues(After(T::Int16, {-32768, 3, 5, 7, 32767}, SetMulti({3, 7, 32767}, 0)), {-32768, 0, 5, 0, 0}));
    EXPECT_TRUE(SameValues(After(T::Int32, {-1, 2000000000}, SetMulti({2000000000}, 9)), {-1, 9}));
    // An empty set is valid input and changes nothing.
    for (T type : kOrdTypes) EXPECT_TRUE(SameValues(After(type, {1, 2, 3}, SetMulti({}, 0)), {1, 2, 3})) << ImageTypeName(type);

    // Exact equality: the float next to 0.5 is not replaced; -0.0 is equal to 0.0.
    EXPECT_TRUE(SameValues(After(T::Float, {0.5, 0.50000006, -0.0}, SetMulti({0.5, 0.0}, 7)), {7, static_cast<double>(0.50000006f), 7}));
    // 9.5 matches no pixel and has no effect.
    EXPECT_TRUE(SameValues(After(T::Double, {0.5, 1.5, 2.5}, SetMulti({0.5, 2.5, 9.5}, 1)), {1, 1.5, 1}));
    // A NaN pixel is equivalent to every element: replaced by a set of one, not by a larger set.
    EXPECT_TRUE(SameValues(After(T::Double, {kNaN}, SetMulti({4}, 1)), {1}));
    EXPECT_TRUE(SameValues(After(T::Float, {kNaN}, SetMulti({4, 5}, 1)), {kNaN}));
}

TEST(SelectAndReplace, Errors) {
    ByteImage empty, img(1, 2);
    img.PixelAt(0, 0) = 150;
    const unsigned char low = 200, high = 100, zero = 0;
    // Passed as 100 to 200, a valid range, so only the uninitialised image can cause the error.
    EXPECT_EQ(ErrorOf([&] { SetSelectedToValue(empty, high, low, zero); }), "[SetSelectedToValue] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { SetSelectedToValue(img, low, high, zero); }), "[SetSelectedToValue] low > high");
    // Both the image and the bounds are wrong here; the image is reported first.
    EXPECT_EQ(ErrorOf([&] { RemoveSelectedLabels(empty, low, high); }), "[RemoveSelectedLabels] image is not initialised");
    // The bounds error carries the name SetSelectedToValue even when the call came through
    // RemoveSelectedLabels.
    EXPECT_EQ(ErrorOf([&] { RemoveSelectedLabels(img, low, high); }), "[SetSelectedToValue] low > high");
    EXPECT_EQ(ErrorOf([&] { SetMultiToValue(empty, std::set<unsigned char>{}, zero); }), "[SetMultiToValue] image is not initialised");
    // 150 lies between 100 and 200, so swapping the reversed bounds instead of rejecting them
    // would have turned it to 0.
    EXPECT_EQ(img.PixelAt(0, 0), 150);
}
