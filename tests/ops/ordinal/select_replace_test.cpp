#include <gtest/gtest.h>

#include <set>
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
        for (double v : selected) set.insert(Px<P>(v));
        SetMultiToValue(img, set, Px<P>(value));
    };
}
}  // namespace

TEST(SetSelectedToValue, ClosedRangeInThePixelTypesOrder) {
    for (T type : kOrdTypes) {
        EXPECT_TRUE(SameValues(After(type, {2, 3, 4, 5, 6}, SetSelected(3, 5, 9)), {2, 9, 9, 9, 6})) << ImageTypeName(type);
        EXPECT_TRUE(SameValues(After(type, {3, 4}, SetSelected(4, 4, 0)), {3, 0})) << ImageTypeName(type);
    }
    EXPECT_TRUE(SameValues(After(T::Byte, {127, 128, 255, 0}, SetSelected(128, 255, 1)), {127, 1, 1, 0}));
    EXPECT_TRUE(SameValues(After(T::Int8, {-128, -1, 0, 127}, SetSelected(-128, -1, 5)), {5, 5, 0, 127}));
    // NaN is never selected, and NaN bounds select nothing without an error.
    EXPECT_TRUE(SameValues(After(T::Float, {kNaN, 1}, SetSelected(-10, 10, 0)), {kNaN, 0}));
    EXPECT_TRUE(SameValues(After(T::Double, {1, 2}, SetSelected(kNaN, 10, 0)), {1, 2}));
    EXPECT_TRUE(SameValues(After(T::Double, {1, 2}, SetSelected(0, kNaN, 0)), {1, 2}));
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
    for (T type : kOrdTypes) EXPECT_TRUE(SameValues(After(type, {1, 2, 3}, SetMulti({}, 0)), {1, 2, 3})) << ImageTypeName(type);

    // Exact equality: the float next to 0.5 is not replaced; -0.0 is equal to 0.0.
    EXPECT_TRUE(SameValues(After(T::Float, {0.5, 0.50000006, -0.0}, SetMulti({0.5, 0.0}, 7)), {7, static_cast<double>(0.50000006f), 7}));
    EXPECT_TRUE(SameValues(After(T::Double, {0.5, 1.5, 2.5}, SetMulti({0.5, 2.5, 9.5}, 1)), {1, 1.5, 1}));
    // A NaN pixel is equivalent to every element: replaced by a set of one, not by a larger set.
    EXPECT_TRUE(SameValues(After(T::Double, {kNaN}, SetMulti({4}, 1)), {1}));
    EXPECT_TRUE(SameValues(After(T::Float, {kNaN}, SetMulti({4, 5}, 1)), {kNaN}));
}

TEST(SelectAndReplace, Errors) {
    ByteImage empty, img(1, 2);
    img.PixelAt(0, 0) = 150;
    const unsigned char low = 200, high = 100, zero = 0;
    EXPECT_EQ(ErrorOf([&] { SetSelectedToValue(empty, high, low, zero); }), "[SetSelectedToValue] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { SetSelectedToValue(img, low, high, zero); }), "[SetSelectedToValue] low > high");
    EXPECT_EQ(ErrorOf([&] { RemoveSelectedLabels(empty, low, high); }), "[RemoveSelectedLabels] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { RemoveSelectedLabels(img, low, high); }), "[SetSelectedToValue] low > high");
    EXPECT_EQ(ErrorOf([&] { SetMultiToValue(empty, std::set<unsigned char>{}, zero); }), "[SetMultiToValue] image is not initialised");
    EXPECT_EQ(img.PixelAt(0, 0), 150);
}
