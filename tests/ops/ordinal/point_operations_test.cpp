#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "ops/ordinal/point_operations.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::Row;
using korv_test::Values;

namespace {
using korv_test::kNaN;
}  // namespace

TEST(ClipPixelValue, BoundsAreInclusiveAndTestedInOrder) {
    auto img = Row<Int16Image>({9, 10, 20, 21, -5});
    ClipPixelValue(img, short(10), short(20));
    EXPECT_EQ(Values(img), (std::vector<short>{10, 10, 20, 20, 10}));

    auto reversed = Row<ByteImage>({19, 20, 30});
    ClipPixelValue(reversed, static_cast<unsigned char>(20), static_cast<unsigned char>(10));
    EXPECT_EQ(Values(reversed), (std::vector<unsigned char>{20, 10, 10}));
}

TEST(ClipPixelValue, NaNBoundsSetNoLimit) {
    auto img = Row<DoubleImage>({-1e9, 5.0, 1e9});
    ClipPixelValue(img, kNaN, 10.0);
    EXPECT_EQ(Values(img), (std::vector<double>{-1e9, 5.0, 10.0}));
    ClipPixelValue(img, 0.0, kNaN);
    EXPECT_EQ(Values(img), (std::vector<double>{0.0, 5.0, 10.0}));
}

TEST(ContrastStretch, IntegerResultsAreTruncated) {
    auto img = Row<ByteImage>({0, 100, 253});
    ContrastStretch(img, static_cast<unsigned char>(0), static_cast<unsigned char>(128));
    EXPECT_EQ(Values(img), (std::vector<unsigned char>{0, 50, 127}));  // 253 x (128 / 253) is just below 128

    auto narrow = Row<ByteImage>({3, 10, 5});
    ContrastStretch(narrow, static_cast<unsigned char>(0), static_cast<unsigned char>(255));
    EXPECT_EQ(Values(narrow), (std::vector<unsigned char>{0, 255, 72}));
}

TEST(ContrastStretch, OneValueImageIsUnchanged) {
    auto img = Row<Int32Image>({42, 42, 42});
    ContrastStretch(img, 0, 255);
    EXPECT_EQ(Values(img), (std::vector<int>{42, 42, 42}));
}

TEST(ContrastStretch, ReversedBoundsReverseTheOrder) {
    auto img = Row<Int8Image>({-10, 0, 10});
    ContrastStretch(img, char(100), char(-100));
    EXPECT_EQ(Values(img), (std::vector<char>{100, 0, -100}));
}

TEST(ContrastStretch, FullInt32SpanDoesNotOverflow) {
    auto img = Row<Int32Image>({std::numeric_limits<int>::min(), 0, std::numeric_limits<int>::max()});
    ContrastStretch(img, 0, 255);
    EXPECT_EQ(Values(img), (std::vector<int>{0, 127, 255}));
}

TEST(ContrastStretch, RealTypes) {
    auto d = Row<DoubleImage>({0.25, 0.5, 1.0});
    ContrastStretch(d, 0.0, 255.0);
    EXPECT_EQ(Values(d), (std::vector<double>{0.0, 85.0, 255.0}));
    auto f = Row<FloatImage>({1.0f, 2.0f, 3.0f});
    ContrastStretch(f, -1.0f, 1.0f);
    EXPECT_EQ(Values(f), (std::vector<float>{-1.0f, 0.0f, 1.0f}));
}

TEST(PointOperations, UninitialisedImage) {
    FloatImage empty;
    try {
        ContrastStretch(empty, 0.0f, 1.0f);
        FAIL();
    } catch (const QZ_Korvcore_V3::Error& e) {
        EXPECT_STREQ(e.what(), "[ContrastStretch] image is not initialised");
    }
    try {
        ClipPixelValue(empty, 0.0f, 1.0f);
        FAIL();
    } catch (const QZ_Korvcore_V3::Error& e) {
        EXPECT_STREQ(e.what(), "[ClipPixelValue] image is not initialised");
    }
}
