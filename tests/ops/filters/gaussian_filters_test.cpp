// The Gaussian family against the full square mask of its definition, and its edge cases.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <limits>
#include <numeric>
#include <random>
#include <typeinfo>

#include "ops/filters/convolution.h"
#include "ops/filters/gaussian_filters.h"
#include "ops/ordinal/ord_image_conversion.h"
#include "simd/cast_kernel.h"
#include "tests/ops/filters/filter_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/random_pixels.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

TEST(GaussianMaskSide, FollowsSigmaOrTheGivenSize) {
    const struct {
        double sigma;
        int size, side;
    } cases[] = {{0.1, 0, 3}, {0.5, 0, 3}, {0.75, 0, 5}, {1, 0, 5},   {1.4, 0, 7}, {1.5, 0, 9},
                 {2, 0, 11},  {2.5, 0, 15}, {3, 0, 17},  {1000, 0, 5999}, {1, 1, 3}, {1, 2, 3}, {1, 4, 5}, {1, 7, 7}};
    for (const auto& c : cases) EXPECT_EQ(GaussianMaskSide(c.sigma, c.size), c.side) << c.sigma << " " << c.size;
}

// The definition: two passes with full n x n masks whose middle row, then column, holds the weights.
template <class T>
OrdImage<T> GaussianByDefinition(const OrdImage<T>& image, double sigma, int size) {
    const int n = GaussianMaskSide(sigma, size), h = n / 2;
    const double d = (sigma + sigma) * sigma;
    Mask<double> rowMask(n, n), colMask(n, n);
    double sum = 0;
    for (int k = 0; k < n; ++k) {
        const double w = std::exp(-(static_cast<double>((k - h) * (k - h)) / d));
        rowMask.SetMaskValue(k, h, w);
        colMask.SetMaskValue(h, k, w);
        sum += w;
    }
    DoubleImage a, b;
    OrdImageTConversion(image, a);
    Convolution(a, b, sum, EdgeExtend, rowMask);
    Convolution(b, a, sum, EdgeExtend, colMask);
    OrdImage<T> out;
    OrdImageTConversion(a, out);
    return out;
}

TEST(GaussianFilter, EqualsTheTwoFullMaskPasses) {
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        for (double sigma : {0.5, 1.0, 2.5}) {
            const FloatImage src = korv_test::RandomImage<FloatImage>(13, 17, 5);
            FloatImage smoothed(src);
            GaussianFilter(smoothed, sigma, 0);
            EXPECT_TRUE(static_cast<NumImage<float>&>(smoothed) == GaussianByDefinition<float>(src, sigma, 0)) << sigma;
            const ByteImage bsrc = korv_test::RandomImage<ByteImage>(6, 9, 6, 0, 255);
            ByteImage bsmoothed(bsrc);
            GaussianFilter(bsmoothed, sigma, 4);
            EXPECT_TRUE(static_cast<NumImage<unsigned char>&>(bsmoothed) == GaussianByDefinition<unsigned char>(bsrc, sigma, 4));
        }
    }
}

// Every type, thin and single-pixel images, and masks whose outer weights are 0 (they must be
// left out: 0 times an infinity is NaN); real images carry NaN and infinities.
template <class Img>
void ExpectGaussianAsDefined() {
    using T = typename Img::PixelType;
    const struct {
        double sigma;
        int size, height, width;
    } cases[] = {{1.0, 3, 19, 23}, {0.8, 0, 1, 9}, {1.5, 0, 12, 1}, {1.0, 5, 1, 1}, {0.5, 45, 9, 50}, {2.5, 0, 16, 6},
                 // Tall enough for several bands of rows, each reading rows about its neighbours'.
                 {1.0, 7, 97, 31}, {0.5, 45, 170, 7},
                 // 2 and 3 pixels across or down: the vector's tail is all of the row.
                 {1.0, 0, 2, 2}, {1.0, 0, 3, 3}, {0.5, 0, 2, 17}, {1.0, 0, 17, 3}, {2.0, 0, 3, 8},
                 // Only the centre weight left (the others underflow to 0), and nine to fifteen taps
                 // over rows of a few vectors and a tail.
                 {0.02, 5, 7, 19}, {1.7, 0, 11, 45}, {2.2, 0, 23, 37}};
    for (const auto& c : cases) {
        Img src = korv_test::RandomImage<Img>(c.height, c.width, 3, -128, 127);
        if constexpr (std::is_floating_point_v<T>) {
            if (src.NrPixels() > 4) {
                src.GetFirstPixelPtr()[1] = std::numeric_limits<T>::infinity();
                src.GetFirstPixelPtr()[src.NrPixels() - 2] = std::numeric_limits<T>::quiet_NaN();
            }
        }
        const OrdImage<T> expected = GaussianByDefinition<T>(src, c.sigma, c.size);
        for (bool parallel : {false, true}) {
            korv_test::ParallelMode mode(parallel);
            Img smoothed(src), into;
            GaussianFilter(smoothed, c.sigma, c.size);
            EXPECT_TRUE(korv_test::SameBytes(smoothed, expected))
                << typeid(T).name() << " sigma " << c.sigma << " size " << c.size << " parallel " << parallel;
            // From src into another image: its bands read their neighbours' rows from src.
            GaussianFilter(src, into, c.sigma, c.size);
            EXPECT_TRUE(korv_test::SameBytes(into, expected))
                << typeid(T).name() << " sigma " << c.sigma << " size " << c.size << " parallel " << parallel;
        }
    }
}

TEST(GaussianFilter, EveryTypeAndShapeEqualsTheDefinition) {
    ExpectGaussianAsDefined<ByteImage>();
    ExpectGaussianAsDefined<Int8Image>();
    ExpectGaussianAsDefined<Int16Image>();
    ExpectGaussianAsDefined<Int32Image>();
    ExpectGaussianAsDefined<FloatImage>();
    ExpectGaussianAsDefined<DoubleImage>();
}

// Pixels for the value scan: every value of a 16-bit type shuffled, so that unlike values meet
// in every window, then random ones; the other types as RandomPixels gives them (every 8-bit
// value, the extremes, NaN, infinities, denormals and -0 of the reals).
template <class Img>
Img EveryValueImage(int height, int width, unsigned seed) {
    using T = typename Img::PixelType;
    Img img = korv_test::RandomPixels<Img>(height, width, seed);
    if constexpr (sizeof(T) == 2) {
        std::vector<T> all(65536);
        std::iota(all.begin(), all.end(), std::numeric_limits<T>::min());
        std::shuffle(all.begin(), all.end(), std::mt19937(seed));
        std::copy_n(all.begin(), std::min<std::int64_t>(img.NrPixels(), 65536), img.GetFirstPixelPtr());
    }
    return img;
}

template <class Img>
void ExpectEveryValueAsDefined(int height, int width) {
    using T = typename Img::PixelType;
    const Img src = EveryValueImage<Img>(height, width, 11);
    for (const double sigma : {0.5, 1.0, 1.7}) {
        const OrdImage<T> expected = GaussianByDefinition<T>(src, sigma, 0);
        for (bool parallel : {false, true}) {
            korv_test::ParallelMode mode(parallel);
            Img smoothed(src);
            GaussianFilter(smoothed, sigma, 0);
            EXPECT_TRUE(korv_test::SamePixelBits(static_cast<OrdImage<T>&>(smoothed), expected))
                << typeid(T).name() << " sigma " << sigma << " parallel " << parallel;
        }
    }
}

// The whole value range, beyond the small values above: sums that overflow to infinity, NaN,
// integers that need all 32 bits; widths that leave part of a vector at the row's end.
TEST(GaussianFilter, EveryValueOfTheNarrowTypesAndRandomWideOnesEqualTheDefinition) {
    ExpectEveryValueAsDefined<ByteImage>(19, 29);
    ExpectEveryValueAsDefined<Int8Image>(29, 19);
    ExpectEveryValueAsDefined<Int16Image>(193, 341);
    ExpectEveryValueAsDefined<Int32Image>(41, 45);
    ExpectEveryValueAsDefined<FloatImage>(43, 37);
    ExpectEveryValueAsDefined<DoubleImage>(37, 43);
}

// The Gaussian pixel by pixel: each pass sums weight times pixel over the non-zero weights in
// order from 0, with the edge pixel repeated, divides by the weight sum, and the result is cast
// by the plain-cast rule.
template <class T>
OrdImage<T> PlainGaussian(const OrdImage<T>& src, double sigma, int size) {
    const int n = GaussianMaskSide(sigma, size), half = n / 2, h = src.GetHeight(), w = src.GetWidth();
    const double d = (sigma + sigma) * sigma;
    std::vector<double> weights(static_cast<std::size_t>(n));
    double sum = 0;
    for (int k = 0; k < n; ++k) sum += weights[k] = std::exp(-(static_cast<double>((k - half) * (k - half)) / d));
    auto pass = [&](auto&& value, int x, int y, int dx, int dy) {
        double s = 0;
        for (int k = 0; k < n; ++k)
            if (weights[k] != 0)
                s += weights[k] * value(std::clamp(x + (k - half) * dx, 0, w - 1), std::clamp(y + (k - half) * dy, 0, h - 1));
        return s / sum;
    };
    std::vector<double> across(static_cast<std::size_t>(h) * w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            across[std::size_t(y) * w + x] =
                pass([&](int i, int j) { return static_cast<double>(src.GetFirstPixelPtr()[std::size_t(j) * w + i]); }, x, y, 1, 0);
    OrdImage<T> out(h, w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.GetFirstPixelPtr()[std::size_t(y) * w + x] =
                CastLane<T>(pass([&](int i, int j) { return across[std::size_t(j) * w + i]; }, x, y, 0, 1));
    return out;
}

// Every width a vector's tail can leave, one row, one column, and masks of 3, 5 and 7 taps (the
// kernels with a fixed tap count), of 9 and 15, and of the centre tap alone (the others
// underflow to 0); pixels with every 8-bit value and the reals' specials, and plain finite ones.
template <class Img>
void ExpectEveryTailAsThePlainReference() {
    using T = typename Img::PixelType;
    std::vector<std::pair<int, int>> shapes;  // height, width
    for (int width = 1; width <= 70; ++width) shapes.insert(shapes.end(), {{1, width}, {4, width}});
    for (int width : {127, 128, 129}) shapes.insert(shapes.end(), {{1, width}, {3, width}});
    for (int height : {2, 5, 9, 70, 129}) shapes.push_back({height, 1});
    const struct {
        double sigma;
        int size;
    } masks[] = {{0.5, 3}, {1.0, 5}, {7 / 6.0, 7}, {1.5, 9}, {2.5, 15}, {0.02, 5}};
    unsigned seed = 1;
    for (const auto& [height, width] : shapes) {
        for (const auto& m : masks) {
            for (const Img& src : {korv_test::RandomPixels<Img>(height, width, seed++),
                                   korv_test::RandomImage<Img>(height, width, seed++, -128, 127)}) {
                const OrdImage<T> expected = PlainGaussian<T>(src, m.sigma, m.size);
                Img inPlace(src), into;
                GaussianFilter(inPlace, m.sigma, m.size);
                GaussianFilter(src, into, m.sigma, m.size);
                ASSERT_TRUE(korv_test::SamePixelBits(static_cast<OrdImage<T>&>(inPlace), expected))
                    << typeid(T).name() << " " << height << " x " << width << " size " << m.size;
                ASSERT_TRUE(korv_test::SamePixelBits(static_cast<OrdImage<T>&>(into), expected))
                    << typeid(T).name() << " " << height << " x " << width << " size " << m.size;
            }
        }
    }
}

TEST(GaussianFilter, EveryTailWidthEqualsThePlainReference) {
    ExpectEveryTailAsThePlainReference<ByteImage>();
    ExpectEveryTailAsThePlainReference<Int8Image>();
    ExpectEveryTailAsThePlainReference<Int16Image>();
    ExpectEveryTailAsThePlainReference<Int32Image>();
    ExpectEveryTailAsThePlainReference<FloatImage>();
    ExpectEveryTailAsThePlainReference<DoubleImage>();
}

// Every sum starts at +0, so windows of -0 give +0, not -0.
TEST(GaussianFilter, WindowsOfNegativeZeroGivePositiveZero) {
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        for (const double sigma : {0.5, 1.0, 2.0}) {
            FloatImage f(9, 21);
            DoubleImage d(9, 21);
            for (std::int64_t i = 0; i < f.NrPixels(); ++i) f.GetFirstPixelPtr()[i] = -0.0f, d.GetFirstPixelPtr()[i] = -0.0;
            GaussianFilter(f, sigma, 0);
            GaussianFilter(d, sigma, 0);
            EXPECT_TRUE(korv_test::SameBytes(f, FloatImage(9, 21))) << sigma;
            EXPECT_TRUE(korv_test::SameBytes(d, DoubleImage(9, 21))) << sigma;
        }
    }
}

TEST(GaussianFilter, ABorderFrameTooLargeForAnImageIsRefused) {
    ByteImage img = korv_test::RandomImage<ByteImage>(300, 300, 1, 0, 255);
    const ByteImage before = img;
    EXPECT_EQ(ErrorOf([&] { GaussianFilter(img, 1, (1 << 23) + 1); }),
              "[ExtendBorder] image of 300 x 8388908 pixels is too large (height x width must stay below 2^31)");
    EXPECT_TRUE(img == before);
}

TEST(GaussianFilter, RefusesBeforeTouchingTheImage) {
    ByteImage img = korv_test::RandomImage<ByteImage>(3, 3, 1, 0, 255), empty;
    const ByteImage before = img;
    EXPECT_EQ(ErrorOf([&] { GaussianFilter(empty, 1, 3); }), "[GaussianFilter] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { GaussianFilter(img, -0.5, 3); }), "[GaussianFilter] insane value for sigma");
    EXPECT_EQ(ErrorOf([&] { GaussianFilter(img, 1000.5, 3); }), "[GaussianFilter] insane value for sigma");
    EXPECT_EQ(ErrorOf([&] { LoGFilter(img, -1, 3); }), "[LoGFilter] insane value for sigma");
    EXPECT_EQ(ErrorOf([&] { DoGFilter(empty, 1, 2, 3); }), "[DoGFilter] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { DoGFilter(img, 1, -2, 3); }), "[GaussianFilter] insane value for sigma");
    EXPECT_EQ(ErrorOf([&] { LoGFilter(img, 1, 5000); }),
              "[LoGFilter] mask of 25010001 cells is too large (at most 16777216 cells)");
    GaussianFilter(img, 1e-17, 3);
    EXPECT_TRUE(img == before);
    // Into another image: refused before it changes, a copy where the image is left as it is,
    // in place when it is the source.
    ByteImage other = korv_test::RandomImage<ByteImage>(2, 4, 2, 0, 255);
    const ByteImage otherBefore = other;
    EXPECT_EQ(ErrorOf([&] { GaussianFilter(img, other, -0.5, 3); }), "[GaussianFilter] insane value for sigma");
    EXPECT_EQ(ErrorOf([&] { GaussianFilter(empty, other, 1, 3); }), "[GaussianFilter] image is not initialised");
    EXPECT_TRUE(other == otherBefore);
    GaussianFilter(img, other, 1e-17, 3);
    EXPECT_TRUE(other == before);
    ByteImage inPlace(img), expected(img);
    GaussianFilter(expected, 1.0, 3);
    GaussianFilter(inPlace, inPlace, 1.0, 3);
    EXPECT_TRUE(inPlace == expected);
}

TEST(DoGAndLoG, DifferenceWrapsAndTheLaplacianOfAFlatImageIsZero) {
    ByteImage flat(5, 5);
    for (std::int64_t i = 0; i < flat.NrPixels(); ++i) flat.GetFirstPixelPtr()[i] = 77;
    LoGFilter(flat, 1.0, 0);
    EXPECT_TRUE(flat == ByteImage(5, 5));
    const FloatImage src = korv_test::RandomImage<FloatImage>(7, 7, 9);
    FloatImage lowHigh(src), highLow(src);
    DoGFilter(lowHigh, 1, 2, 5);
    DoGFilter(highLow, 2, 1, 5);
    for (std::int64_t i = 0; i < src.NrPixels(); ++i)
        EXPECT_EQ(lowHigh.GetFirstPixelPtr()[i], -highLow.GetFirstPixelPtr()[i]);
    // A sigmaLow of 0 leaves that copy as it was: the image minus its Gaussian, wrapped in a byte.
    ByteImage step = korv_test::ImageOf<ByteImage>(1, 3, {0, 0, 90});
    DoGFilter(step, 0, 1, 3);
    EXPECT_GT(step.PixelAt(1, 0), 200);  // 0 minus a positive smoothed value wraps around
}
