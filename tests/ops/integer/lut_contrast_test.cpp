/*
 * Images small enough to work out by hand check four contrast mappings: stretching, gamma,
 * inversion and histogram equalization. A test fills an image, lets the operation change it in
 * place and compares the pixels with expected values. Most cases pin down the arithmetic at its
 * edges: truncation toward zero, results beyond the image's own range, extreme integers, constant
 * and uninitialised images. The last test compares two images with each other instead.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <vector>

#include "tests/support/image_fixtures.h"
#include "ops/integer/lut_contrast.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Row;
using korv_test::Values;

namespace {
using uchar = unsigned char;
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();
}  // namespace

TEST(ContrastStretchLUT, RoundsHalfUp) {
    auto img = Row<ByteImage>({0, 1, 2, 3, 4});  // s = 2.5
    ContrastStretchLUT(img, uchar(0), uchar(10));
    EXPECT_EQ(Values(img), (std::vector<uchar>{0, 3, 5, 8, 10}));
}

TEST(ContrastStretchLUT, ReversedBoundsReverseTheGreyScale) {
    auto img = Row<ByteImage>({10, 20, 30});
    // The scale is -255 / 20 = -12.75, so 20 becomes -127.5 + 0.5 + 255 = 128.
    ContrastStretchLUT(img, uchar(255), uchar(0));
    EXPECT_EQ(Values(img), (std::vector<uchar>{255, 128, 0}));
}

// 0.5 is added before the truncation toward zero, so negative entries move up.
TEST(ContrastStretchLUT, NegativeEntriesTruncateTowardZero) {
    auto img = Row<Int8Image>({0, 5, 10});
    // With s = 2 the smallest value gives 0.5 - 10 = -9.5, cut to -9, so the lower bound itself is
    // not reached; 5 gives 0.5, cut to 0.
    ContrastStretchLUT(img, char(-10), char(10));
    EXPECT_EQ(Values(img), (std::vector<char>{-9, 0, 10}));
}

TEST(ContrastStretchLUT, ResultMayLeaveTheImageRange) {
    auto img = Row<Int16Image>({100, 200});
    // The bounds may lie outside 100..200: the ends become -999.5 and 1000.5 before the cut.
    ContrastStretchLUT(img, short(-1000), short(1000));
    EXPECT_EQ(Values(img), (std::vector<short>{-999, 1000}));
}

// A sparse range wider than 32 bits: exact 64-bit differences, no table larger than the image.
TEST(ContrastStretchLUT, FullInt32Range) {
    auto img = Row<Int32Image>({kIntMin, 0, kIntMax});
    // 0 lies 2147483648 above the minimum in a span of 4294967295, just over half, so it gives
    // slightly more than 127.5 + 0.5 and is cut to 128.
    ContrastStretchLUT(img, 0, 255);
    EXPECT_EQ(Values(img), (std::vector<int>{0, 128, 255}));
}

TEST(GammaLUT, GammaOneIsIdentityAndTwoSquares) {
    ByteImage all(1, 256);
    for (int v = 0; v < 256; ++v) all.GetFirstPixelPtr()[v] = static_cast<uchar>(v);
    // The 0.5 added before the cut absorbs rounding in (v / 255) x 255, which could otherwise end
    // just below v and lose one.
    GammaLUT(all, 1.0);
    for (int v = 0; v < 256; ++v) EXPECT_EQ(all.GetFirstPixelPtr()[v], v);

    auto img = Row<ByteImage>({0, 50, 100});
    // 50 is half the range: 0.5 squared is 0.25, and 0.25 x 100 + 0.5 is cut to 25.
    GammaLUT(img, 2.0);
    EXPECT_EQ(Values(img), (std::vector<uchar>{0, 25, 100}));
}

TEST(GammaLUT, NegativeMinimumTruncatesTowardZero) {
    auto img = Row<Int8Image>({-10, 0, 10});
    // Even an exponent of 1 changes a negative minimum: -10 + 0.5 = -9.5 is cut to -9.
    GammaLUT(img, 1.0);
    EXPECT_EQ(Values(img), (std::vector<char>{-9, 0, 10}));
}

TEST(GammaLUT, GammaZeroGivesMax) {
    auto img = Row<ByteImage>({3, 7, 9});
    // pow(0, 0) is 1, so the minimum is raised to the top as well: 1 x 6 + 3 + 0.5, cut to 9.
    GammaLUT(img, 0.0);
    EXPECT_EQ(Values(img), (std::vector<uchar>{9, 9, 9}));
}

// The entry of min is infinite: the conversion gives the smallest 32-bit integer, whose low
// 16 bits are 0.
TEST(GammaLUT, NegativeGammaIsDefined) {
    auto img = Row<Int16Image>({0, 50, 100});
    // 50 is half the range and 0.5 to the power -1 is 2, so it becomes 200, above the image's
    // maximum: results are not clamped to the old range.
    GammaLUT(img, -1.0);
    EXPECT_EQ(Values(img), (std::vector<short>{0, 200, 100}));
}

TEST(HistogramEqualize, TwoEqualHalves) {
    ByteImage img(1, 1000);
    for (int i = 0; i < 1000; ++i) img.GetFirstPixelPtr()[i] = i < 500 ? 0 : 255;
    // Unlike the stretch and gamma, this mapping adds no 0.5 before the cut, so 127.5 stays at
    // 127.
    HistogramEqualize(img);
    EXPECT_EQ(img.GetFirstPixelPtr()[0], 127);  // 0.255 x 500, truncated
    EXPECT_EQ(img.GetFirstPixelPtr()[999], 255);

    // (255 / 50) x 50 evaluates just below 255, so max maps to 254.
    ByteImage small(5, 10);
    for (int i = 0; i < 50; ++i) small.GetFirstPixelPtr()[i] = i < 25 ? 0 : 255;
    HistogramEqualize(small);
    EXPECT_EQ(small.GetFirstPixelPtr()[0], 127);
    EXPECT_EQ(small.GetFirstPixelPtr()[49], 254);
}

TEST(HistogramEqualize, SpreadsByCumulativeCount) {
    // min -10, max 10, N 4: s = 5; counts up to -10, 0, 10 are 1, 3, 4.
    auto img = Row<Int16Image>({0, -10, 10, 0});
    // Both zeros count, so 0 becomes 5 x 3 - 10 = 5. The minimum counts itself and moves up to 5 x
    // 1 - 10 = -5.
    HistogramEqualize(img);
    EXPECT_EQ(Values(img), (std::vector<short>{5, -5, 10, 5}));
}

TEST(HistogramEqualize, TooWideARangeIsRefusedByTheHistogram) {
    auto img = Row<Int32Image>({0, 1 << 28});
    EXPECT_EQ(ErrorOf([&] { HistogramEqualize(img); }), "[CalcHistogram] value range too wide for a histogram");
    // The refusal must come before a pixel is written.
    EXPECT_EQ(Values(img), (std::vector<int>{0, 1 << 28}));
}

TEST(InvertLUT, MirrorsTheRangeAndTwiceRestores) {
    auto img = Row<Int8Image>({-100, -40, 20});
    // A value v becomes min + max - v, here -80 - v. The extremes only swap places, so their sum
    // is the same for the second call, which therefore undoes the first.
    InvertLUT(img);
    EXPECT_EQ(Values(img), (std::vector<char>{20, -40, -100}));
    InvertLUT(img);
    EXPECT_EQ(Values(img), (std::vector<char>{-100, -40, 20}));

    auto wide = Row<Int32Image>({kIntMin, 0, kIntMax});
    // min + max is -1 here, so 0 becomes -1 and the two ends swap.
    InvertLUT(wide);
    EXPECT_EQ(Values(wide), (std::vector<int>{kIntMax, -1, kIntMin}));
}

TEST(LUTContrast, ConstantImagesStayUnchanged) {
    // With max equal to min the scale would divide by zero, so the image is kept, even though -7
    // lies outside the requested 0..255.
    auto img = Row<Int16Image>({-7, -7, -7});
    ContrastStretchLUT(img, short(0), short(255));
    GammaLUT(img, 2.0);
    HistogramEqualize(img);
    InvertLUT(img);
    EXPECT_EQ(Values(img), (std::vector<short>{-7, -7, -7}));
}

TEST(LUTContrast, UninitialisedImage) {
    Int32Image empty;
    EXPECT_EQ(ErrorOf([&] { ContrastStretchLUT(empty, 0, 255); }), "[ContrastStretch] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { GammaLUT(empty, 2.0); }), "[Gamma] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { HistogramEqualize(empty); }), "[HistogramEqualize] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { InvertLUT(empty); }), "[Invert] image is not initialised");
}

// A wide range over few pixels is mapped pixel by pixel, a dense one through the table: the same
// value must come out the same either way.
TEST(LUTContrast, TableAndPixelPathsAgree) {
    Int32Image dense(1, 100000);
    for (int v = 0; v < 100000; ++v) dense.GetFirstPixelPtr()[v] = v;
    // The sample must hold both 0 and 99999: the mappings depend on the image's extremes, so the
    // two images agree only if these are the same.
    const std::vector<int> sample = {0, 1, 12345, 50000, 77777, 99999};
    auto check = [&](auto operation) {
        Int32Image tabled(dense);
        auto sparse = Row<Int32Image>(sample);
        operation(tabled);
        operation(sparse);
        // In the dense image a value equals its position, so the sample value serves as the index
        // of its mapped counterpart.
        for (std::size_t i = 0; i < sample.size(); ++i)
            EXPECT_EQ(sparse.GetFirstPixelPtr()[i], tabled.GetFirstPixelPtr()[sample[i]]) << sample[i];
    };
    // Histogram equalization cannot join these checks, because its result depends on pixel counts,
    // which differ between the two images.
    check([](Int32Image& img) { ContrastStretchLUT(img, -1000, 1000); });
    check([](Int32Image& img) { GammaLUT(img, 0.7); });
    check([](Int32Image& img) { InvertLUT(img); });
}
