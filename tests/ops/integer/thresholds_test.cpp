/*
 * Checks the integer thresholds that overwrite an image with 0 and 1: a value band, a set of
 * values, hysteresis from seed pixels and the iso-data split, plus the replacement of a set of
 * values by one value. Most cases are written as plain ints and cast to each of four pixel types,
 * so one table serves them all. Since the operations work in place, each call gets its own copy or
 * a freshly built row, and refused calls are checked for their exact error text.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "ops/integer/hysteresis_isodata.h"
#include "ops/integer/value_set_thresholds.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Row;
using korv_test::Values;

namespace {
template <class Img>
class IntegerThresholdTest : public ::testing::Test {};
using ThresholdIntClasses = ::testing::Types<ByteImage, Int8Image, Int16Image, Int32Image>;
TYPED_TEST_SUITE(IntegerThresholdTest, ThresholdIntClasses);

template <class Img>
Img ThresholdRow(const std::vector<int>& values) {
    return korv_test::RowCast<Img, int>(values);
}
// Expected values go through the same cast as the input, so both sides of a comparison are vectors
// of the image's own pixel type.
template <class Img>
std::vector<typename Img::PixelType> ThresholdValues(const std::vector<int>& values) {
    return Values(ThresholdRow<Img>(values));
}

// A grid from rows of digits-as-ints.
ByteImage HysteresisGrid(const std::vector<std::vector<int>>& rows) {
    // The width comes from the first row, so there must be at least one row and all rows must be
    // equally long; a longer one would spill into the next row's pixels.
    ByteImage img(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            img.GetFirstPixelPtr()[y * rows[0].size() + x] = static_cast<unsigned char>(rows[y][x]);
    return img;
}
}  // namespace

TYPED_TEST(IntegerThresholdTest, ThresholdFastBands) {
    using T = typename TypeParam::PixelType;
    struct Case {
        int low, high;
        std::vector<int> expected;
    };
    const std::vector<int> pixels = {0, 10, 20, 30, 40, 50, 60};
    // Both ends of a band belong to it. When low is above high the band is the outside part:
    // 50..10 marks values <= 10 or >= 50, so 0, 10, 50 and 60 become 1.
    const Case cases[] = {
        {20, 40, {0, 0, 1, 1, 1, 0, 0}},
        {30, 30, {0, 0, 0, 1, 0, 0, 0}},
        {0, 60, {1, 1, 1, 1, 1, 1, 1}},
        {50, 10, {1, 1, 0, 0, 0, 1, 1}},  // the band wraps
    };
    for (const Case& c : cases) {
        auto img = ThresholdRow<TypeParam>(pixels);
        ThresholdFast(img, T(c.low), T(c.high), T(0), T(60));
        EXPECT_EQ(Values(img), ThresholdValues<TypeParam>(c.expected)) << c.low << ".." << c.high;
    }
    auto outside = ThresholdRow<TypeParam>({5, 70, 10});
    ThresholdFast(outside, T(0), T(10), T(0), T(60));
    EXPECT_EQ(Values(outside), ThresholdValues<TypeParam>({1, 0, 1}));  // beyond the declared range: 0
}

// Each call but the last breaks more than one rule, so the text shows which check comes first. The
// empty image also has min 3 > max 0, and the band 10..20 also lies outside 40..30, yet the
// earlier check is the one reported.
TYPED_TEST(IntegerThresholdTest, ThresholdFastRefusalsInOrder) {
    using T = typename TypeParam::PixelType;
    TypeParam empty;
    auto img = ThresholdRow<TypeParam>({1, 2});
    EXPECT_EQ(ErrorOf([&] { ThresholdFast(empty, T(1), T(2), T(3), T(0)); }), "[ThresholdFast] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { ThresholdFast(img, T(10), T(20), T(40), T(30)); }), "[ThresholdFast] min > max");
    EXPECT_EQ(ErrorOf([&] { ThresholdFast(img, T(10), T(20), T(30), T(40)); }),
              "[ThresholdFast] low and/or high not in range min..max");
    // The refusals must come before any pixel is written, as the operation works in place.
    EXPECT_EQ(Values(img), ThresholdValues<TypeParam>({1, 2}));
}

TYPED_TEST(IntegerThresholdTest, ValueSets) {
    using T = typename TypeParam::PixelType;
    const std::vector<int> pixels = {1, 2, 3, 2, 9};
    auto multi = ThresholdRow<TypeParam>(pixels);
    // 50 is above the largest pixel, 9, so a set may hold values the image doesn't have; they must
    // neither match nor disturb the lookup.
    ThresholdMulti(multi, std::set<T>{2, 9, 50});
    EXPECT_EQ(Values(multi), ThresholdValues<TypeParam>({0, 1, 0, 1, 1}));
    auto none = ThresholdRow<TypeParam>(pixels);
    ThresholdMulti(none, std::set<T>{});
    EXPECT_EQ(Values(none), ThresholdValues<TypeParam>({0, 0, 0, 0, 0}));

    auto set = ThresholdRow<TypeParam>(pixels);
    // The new value 2 is itself in the set: 1 becomes 2 and 2 stays 2, while 3 and 9 are left as
    // they were.
    SetMultiToValueLUT(set, std::set<T>{1, 2}, T(2));
    EXPECT_EQ(Values(set), ThresholdValues<TypeParam>({2, 2, 3, 2, 9}));
    auto unchanged = ThresholdRow<TypeParam>(pixels);
    // 0 lies below the smallest pixel and 20 above the largest, so nothing may change on either
    // side of the image's range.
    SetMultiToValueLUT(unchanged, std::set<T>{0, 20}, T(7));
    EXPECT_EQ(Values(unchanged), ThresholdValues<TypeParam>(pixels));
    // A constant image has smallest = largest, a range of a single value, which must still be
    // replaced.
    auto constant = ThresholdRow<TypeParam>({4, 4});
    SetMultiToValueLUT(constant, std::set<T>{4}, T(5));
    EXPECT_EQ(Values(constant), ThresholdValues<TypeParam>({5, 5}));

    TypeParam empty;
    EXPECT_EQ(ErrorOf([&] { ThresholdMulti(empty, std::set<T>{}); }), "[ThresholdMulti] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { SetMultiToValueLUT(empty, std::set<T>{}, T(0)); }),
              "[SetMultiToValueLUT] image is not initialised");
}

// The values span 4000000000, which does not fit in a signed 32-bit difference, and a table with
// an entry per value would take billions of entries. The result must therefore come from the set
// without such a table.
TEST(ThresholdMulti, WideSparseInt32RangeNeedsNoTable) {
    auto img = Row<Int32Image>({-2000000000, 5, 2000000000});
    ThresholdMulti(img, std::set<int>{5, 2000000000});
    EXPECT_EQ(Values(img), (std::vector<int>{0, 1, 1}));
}

TEST(ThresholdHysteresis, WeakRegionsWithASeed) {
    // Left region touches 210 directly, the right one only diagonally, the middle one not.
    const auto grid = HysteresisGrid({
        {60, 210, 0, 90, 0, 0, 0},
        {190, 70, 0, 80, 0, 0, 220},
        {0, 0, 0, 0, 0, 60, 0},
    });
    // The seeds are the pixels from 200 up, 210 and 220. With eight neighbours 220 reaches the 60
    // diagonally below it, so both are marked; 90 and 80 are above 50 but touch no seed and become
    // 0.
    auto eight = grid;
    ThresholdHysteresis(eight, static_cast<unsigned char>(50), static_cast<unsigned char>(200), Connected::EightConnected);
    EXPECT_EQ(Values(eight), (std::vector<unsigned char>{1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}));
    // With four neighbours the diagonal step is gone: 220 stays as a region of its own and the 60
    // below it drops out, the only difference from the result above.
    auto four = grid;
    ThresholdHysteresis(four, static_cast<unsigned char>(50), static_cast<unsigned char>(200), Connected::FourConnected);
    EXPECT_EQ(Values(four), (std::vector<unsigned char>{1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    auto equal = grid;  // low = high: exactly the pixels at or above it
    ThresholdHysteresis(equal, static_cast<unsigned char>(80), static_cast<unsigned char>(80), Connected::EightConnected);
    EXPECT_EQ(Values(equal), (std::vector<unsigned char>{0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ThresholdHysteresis, DarkObjectsWhenHighIsBelowLow) {
    // With low 100 and high 20 the roles turn round: 10 is the seed and values below 100 are weak.
    // 90 and 95 touch the seed and are marked; 80 and 99 are just as dark, but 200 cuts them off,
    // so they become 0.
    auto img = Row<ByteImage>({90, 10, 95, 200, 80, 99});
    ThresholdHysteresis(img, static_cast<unsigned char>(100), static_cast<unsigned char>(20), Connected::EightConnected);
    EXPECT_EQ(Values(img), (std::vector<unsigned char>{1, 1, 1, 0, 0, 0}));
    Int16Image empty;
    EXPECT_EQ(ErrorOf([&] { ThresholdHysteresis(empty, short(1), short(2), Connected::FourConnected); }),
              "[ThresholdHysteresis] image is not initialised");
}

TYPED_TEST(IntegerThresholdTest, IsoData) {
    // Histogram {10: 100, 100: 50}: the iso-data value is 55.
    TypeParam img(1, 150);
    // The first 100 pixels hold 10 and the last 50 hold 100. The expected 55 is the midpoint of
    // the two class means, (10 + 100) / 2, and not the overall mean, which would be 6000 / 150 =
    // 40.
    for (int i = 0; i < 150; ++i) img.GetFirstPixelPtr()[i] = static_cast<typename TypeParam::PixelType>(i < 100 ? 10 : 100);
    auto bright = img, dark = img;
    EXPECT_EQ(ThresholdIsoData(bright, ObjectBrightness::BrightObject), 55);
    EXPECT_EQ(ThresholdIsoData(dark, ObjectBrightness::DarkObject), 55);
    EXPECT_EQ(bright.GetFirstPixelPtr()[0], 0);
    EXPECT_EQ(bright.GetFirstPixelPtr()[149], 1);
    EXPECT_EQ(dark.GetFirstPixelPtr()[0], 1);
    EXPECT_EQ(dark.GetFirstPixelPtr()[149], 0);

    // With one grey value the threshold is that value, and the dark side includes the threshold
    // itself, so every pixel is marked.
    auto constant = ThresholdRow<TypeParam>({7, 7});
    EXPECT_EQ(ThresholdIsoData(constant, ObjectBrightness::DarkObject), 7);
    EXPECT_EQ(Values(constant), ThresholdValues<TypeParam>({1, 1}));
    TypeParam empty;
    EXPECT_EQ(ErrorOf([&] { ThresholdIsoData(empty, ObjectBrightness::BrightObject); }),
              "[ThresholdIsoData] image is not initialised");
}

TYPED_TEST(IntegerThresholdTest, IsoDataUnderAMask) {
    // Masked values 10 and 100; 120 outside the mask lies beyond the masked max and becomes 0.
    const auto pixels = ThresholdRow<TypeParam>({10, 100, 90, 120, 20});
    // Only mask value 1 selects: the pixel 20 under mask value 2 is left out, otherwise the dark
    // mean would be 15 and the threshold would move off 55. The mask steers the histogram, not the
    // marking: 90 lies outside it and still becomes 1.
    const auto mask = ThresholdRow<TypeParam>({1, 1, 0, 0, 2});
    auto bright = pixels;
    EXPECT_EQ(ThresholdIsoData(bright, mask, ObjectBrightness::BrightObject), 55);
    EXPECT_EQ(Values(bright), ThresholdValues<TypeParam>({0, 1, 1, 0, 0}));

    // No pixel selected: the image's largest value, and only the pixels holding it are marked.
    const auto nothing = ThresholdRow<TypeParam>({0, 0, 0, 0, 0});
    // Both brightness settings must give the same result here, so the empty selection is handled
    // apart from the usual dark or bright comparison.
    for (ObjectBrightness b : {ObjectBrightness::BrightObject, ObjectBrightness::DarkObject}) {
        auto img = pixels;
        EXPECT_EQ(ThresholdIsoData(img, nothing, b), 120);
        EXPECT_EQ(Values(img), ThresholdValues<TypeParam>({0, 0, 0, 1, 0}));
    }
    auto img = pixels;
    // The size check is the histogram's, so its name appears in the text.
    EXPECT_EQ(ErrorOf([&] { ThresholdIsoData(img, ThresholdRow<TypeParam>({1}), ObjectBrightness::DarkObject); }),
              "[CalcHistogram] height and/or width of image and mask are different");
}

// The whole-vector and tail parts of the band test, with bands that touch the type's ends.
TYPED_TEST(IntegerThresholdTest, ThresholdFastLongRowsAtTheTypeEnds) {
    using T = typename TypeParam::PixelType;
    using L = std::numeric_limits<T>;
    std::vector<T> row;
    // Every fifth pixel is an end of the type, the maximum at even i and the minimum at odd i. The
    // others are multiples of 41, which the cast wraps in the 8-bit types, so values are spread
    // over the range.
    for (int i = 0; i < 301; ++i) row.push_back(i % 5 == 0 ? (i % 2 ? L::min() : L::max()) : static_cast<T>(i * 41));
    // The band 50..-50 depends on the type: in the signed types it wraps, while in bytes -50
    // becomes 206 and the band is an ordinary 50..206.
    const std::pair<T, T> bands[] = {{L::min(), L::max()}, {L::min(), T(0)}, {T(1), L::max()},
                                     {L::max(), L::min()}, {T(50), T(-50)}, {L::max(), L::max()}};
    for (const auto& [low, high] : bands) {
        auto img = Row<TypeParam>(row);
        ThresholdFast(img, low, high, L::min(), L::max());
        for (std::size_t i = 0; i < row.size(); ++i) {
            const T v = row[i];
            // The band rule written out for one pixel, as the reference for the operation: inside
            // both ends when low <= high, otherwise at or beyond either end.
            const bool in = low <= high ? (v >= low && v <= high) : (v <= high || v >= low);
            ASSERT_EQ(img.GetFirstPixelPtr()[i], T(in)) << int(v) << " in " << int(low) << ".." << int(high);
        }
    }
}
