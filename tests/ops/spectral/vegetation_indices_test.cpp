/*
 * Checks NDVI and NDRE pixel by pixel against hand-worked tables and against a scalar restatement
 * of the same rule. Lists of doubles become band images, the operation fills a destination image,
 * and its pixels are copied out and compared without tolerance. Typed tests repeat this for the
 * ordinal image classes with float and double results, while the edge tests pin signed bands, tiny
 * sums, pixel pairing and error texts. The pseudo-random bands come from fixed seeds, so a failure
 * can be repeated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/image_classes.h"
#include "ops/spectral/vegetation_indices.h"
#include "tests/support/error_text.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {

// The list sets how many pixels are written, with no bounds check, so it must hold at most height
// * width values.
template <class Img>
Img BandOf(int height, int width, const std::vector<double>& values) {
    Img img(height, width);
    for (std::size_t i = 0; i < values.size(); ++i)
        img.GetFirstPixelPtr()[i] = static_cast<typename Img::PixelType>(values[i]);
    return img;
}

template <class R>
std::vector<R> PixelsOf(const RealImage<R>& img) {
    return {img.GetFirstPixelPtr(), img.GetFirstPixelPtr() + std::int64_t{img.GetHeight()} * img.GetWidth()};
}

template <class Img>
class VegetationIndexTest : public ::testing::Test {};
using VegetationBands = korv_test::OrdinalImageClasses;
TYPED_TEST_SUITE(VegetationIndexTest, VegetationBands);

// Both results agree with the formula in their own precision; zero sums give div0.
template <class Img, class R, class Op>
void ExpectTable(Op op, const std::vector<double>& nir, const std::vector<double>& red,
                 const std::vector<double>& expected, R div0) {
    const auto n = BandOf<Img>(1, static_cast<int>(nir.size()), nir);
    const auto r = BandOf<Img>(1, static_cast<int>(red.size()), red);
    // Starts at a size no table uses, so the size checks pass only if the operation reshapes its
    // destination.
    RealImage<R> dest(7, 7);
    op(n, r, dest, div0);
    // Fatal checks, because the loop below indexes the copied pixels by the table's length.
    ASSERT_EQ(dest.GetHeight(), 1);
    ASSERT_EQ(dest.GetWidth(), static_cast<int>(nir.size()));
    const auto got = PixelsOf(dest);
    // Narrowing the expected value to R first makes exact equality fair: 0.6 becomes the nearest
    // float before it meets a float result.
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(got[i], static_cast<R>(expected[i])) << i;
}

}  // namespace

TYPED_TEST(VegetationIndexTest, FollowsTheFormulaWithDiv0ForZeroSums) {
    using T = typename TypeParam::PixelType;
    // By column: 75/125 = 0.6, -100/100 = -1, 100/100 = 1, a zero sum gives div0 (-7), 20/40 =
    // 0.5, and 0/40 = 0, which must not be mistaken for div0.
    const std::vector<double> nir{100, 0, 100, 0, 30, 20};
    const std::vector<double> red{25, 100, 0, 0, 10, 20};
    // Float result: quotient in single precision; double result: in double.
    const std::vector<double> wantD{0.6, -1, 1, -7, 0.5, 0};
    const std::vector<double> wantF{static_cast<float>(75.0f / 125.0f), -1, 1, -7, 0.5, 0};
    ExpectTable<TypeParam, float>([](auto&... a) { NDVI<T, float>(a...); }, nir, red, wantF, -7.0f);
    ExpectTable<TypeParam, double>([](auto&... a) { NDVI<T, double>(a...); }, nir, red, wantD, -7.0);
    ExpectTable<TypeParam, double>([](auto&... a) { NDRE<T, double>(a...); }, nir, red, wantD, -7.0);
}

TEST(VegetationIndexEdges, SignedBandsAndTinySums) {
    // The sum's magnitude counts, not its sign: -3 and 1 give -4 / -2 = 2, while -5 and 5 cancel
    // and give div0, 9.
    const std::vector<double> nir{-3, -5}, red{1, 5};
    ExpectTable<Int8Image, float>([](auto&... a) { NDVI<char, float>(a...); }, nir, red, {2, 9}, 9.0f);
    // |1e-8| is not above 2^-23 in either precision; 2e-7 is.
    ExpectTable<FloatImage, float>([](auto&... a) { NDVI<float, float>(a...); }, {1e-8, 2e-7}, {0, 0}, {3, 1}, 3.0f);
    ExpectTable<FloatImage, double>([](auto&... a) { NDVI<float, double>(a...); }, {1e-8, 2e-7}, {0, 0}, {3, 1}, 3.0);
    ExpectTable<DoubleImage, double>([](auto&... a) { NDVI<double, double>(a...); }, {1e-8}, {0}, {3}, 3.0);
    ExpectTable<ByteImage, float>([](auto&... a) { NDVI<unsigned char, float>(a...); }, {200}, {50}, {0.6f}, 0.0f);
}

TEST(VegetationIndexEdges, PairsPixelsByIndexAndChecksCounts) {
    // 10 x 20 and 20 x 10 both hold 200 pixels, so the call is accepted and the result takes nir's
    // shape. Pixels give (3 - 1) / 4 = 0.5, except the last, where red is 3 and the quotient 0.
    const auto nir = BandOf<ByteImage>(10, 20, std::vector<double>(200, 3));
    auto red = BandOf<ByteImage>(20, 10, std::vector<double>(200, 1));
    red.GetFirstPixelPtr()[199] = 3;
    FloatImage dest;
    NDVI(nir, red, dest, 0.0f);
    EXPECT_EQ(dest.GetHeight(), 10);
    EXPECT_EQ(dest.GetWidth(), 20);
    EXPECT_EQ(dest.GetFirstPixelPtr()[0], 0.5f);
    EXPECT_EQ(dest.GetFirstPixelPtr()[199], 0.0f);

    const ByteImage longer(10, 21), empty;
    // Keeps its width of 3 through every failing call, which shows that a rejected input leaves
    // the destination's width alone.
    FloatImage untouched(2, 3);
    struct Case { const ByteImage* n; const ByteImage* r; const char* error; };
    const Case cases[] = {
        {&empty, &nir, "[NDVI] nir is not initialised"},
        {&nir, &empty, "[NDVI] red is not initialised"},
        {&empty, &empty, "[NDVI] nir is not initialised"},
        {&nir, &longer, "[NDVI] nir and red image should have same size"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf([&] { NDVI(*c.n, *c.r, untouched, 0.0f); }), c.error);
        // NDRE is expected to report the very same texts, "[NDVI]" prefix included.
        EXPECT_EQ(ErrorOf([&] { NDRE(*c.n, *c.r, untouched, 0.0f); }), c.error);
        EXPECT_EQ(untouched.GetWidth(), 3);
    }
}

namespace {
// The vector loop gives, bit for bit, the per-pixel rule: the quotient where the sum's magnitude
// is above 2^-23, div0 elsewhere. Widths around the vector lengths; zero and tiny sums sprinkled.
template <class Img, class R>
void ExpectPerPixelRule(int height, int width, unsigned seed) {
    using T = typename Img::PixelType;
    const std::int64_t count = std::int64_t{height} * width;
    std::vector<double> nir(static_cast<std::size_t>(count)), red(nir.size());
    unsigned state = seed;
    // Unsigned arithmetic wraps modulo 2^32; the shift drops the low bits, which repeat with short
    // periods in such a generator.
    const auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 8; };
    for (std::size_t i = 0; i < nir.size(); ++i) {
        nir[i] = static_cast<double>(next() % 200) - (std::is_signed_v<T> ? 100.0 : 0.0);
        red[i] = next() % 5 == 0 ? -nir[i] : static_cast<double>(next() % 200) - (std::is_signed_v<T> ? 100.0 : 0.0);
        if constexpr (std::is_floating_point_v<T>)
            if (next() % 7 == 0) nir[i] *= 1e-9, red[i] = 0.0;  // sums on both sides of 2^-23
    }
    const auto n = BandOf<Img>(height, width, nir), r = BandOf<Img>(height, width, red);
    RealImage<R> dest;
    NDVI<T, R>(n, r, dest, R(-3));
    const auto got = PixelsOf(dest);
    for (std::int64_t i = 0; i < count; ++i) {
        // Both bands are converted to R before any arithmetic, so the sum and difference are
        // rounded in the result's precision.
        const R a = static_cast<R>(n.GetFirstPixelPtr()[i]), b = static_cast<R>(r.GetFirstPixelPtr()[i]);
        const R sum = a + b;
        const R want = std::abs(sum) > static_cast<R>(1.1920928955078125e-07) ? (a - b) / sum : R(-3);
        // Comparing bytes also tells -0 from 0, which == would not: bands of -20 and -20 give 0 /
        // -40 = -0.
        ASSERT_EQ(std::memcmp(&got[static_cast<std::size_t>(i)], &want, sizeof(R)), 0)
            << height << "x" << width << " at " << i;
    }
}
}  // namespace

TYPED_TEST(VegetationIndexTest, VectorLoopFollowsThePerPixelRule) {
    // Sizes such as 3 x 17 = 51 or 29 x 37 = 1073 pixels leave a remainder after whole vectors; 64
    // x 64 leaves none for power-of-two lengths up to 4096.
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 7}, {3, 17}, {5, 33}, {29, 37}, {64, 64}};
    unsigned seed = 1;
    for (auto [h, w] : sizes) {
        ExpectPerPixelRule<TypeParam, float>(h, w, ++seed);
        ExpectPerPixelRule<TypeParam, double>(h, w, ++seed);
    }
}
