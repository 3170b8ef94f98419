// The Laplacian of Gaussian response against a plain per-pixel sum over the mask and against
// LoGFilter on a copy, bit for bit, for every ordinal type, on one thread and on several; and
// the cases it hands to LoGFilter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "base/numeric_cast.h"
#include "ops/edges/laplacian_of_gaussian.h"
#include "ops/filters/gaussian_filters.h"
#include "tests/ops/edges/edge_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"
#include "tests/support/random_pixels.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {

// Random pixels over most of the type's range; reals with fractions and both signs.
template <class Img>
Img RandomImage(int height, int width, unsigned seed) {
    using T = typename Img::PixelType;
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> real(-1000.0, 1000.0);
    return korv_edges_test::Synthetic<Img>(height, width, [&](int, int) -> double {
        if constexpr (std::is_floating_point_v<T>) return real(gen);
        else if constexpr (sizeof(T) == 1) return static_cast<double>(static_cast<T>(gen()));
        else if constexpr (sizeof(T) == 2) return static_cast<double>(static_cast<int>(gen() % 60001) - 30000);
        else return static_cast<double>(static_cast<int>(gen() % 2000001) - 1000000);
    });
}

// The rule written out: the n x n mask -exp(-r^2 / 2s^2) (r^2 - 2s^2) / s^4 with the centre
// making the sum 0; at each pixel 0 plus cell x pixel over the non-zero cells row by row, the
// image's rows and columns clamped; the double sum cast to T.
template <class T>
std::vector<T> PlainLoG(const OrdImage<T>& image, double sigma, int n) {
    const int half = n / 2, h = image.GetHeight(), w = image.GetWidth();
    const double s2 = sigma * sigma;
    std::vector<double> mask(static_cast<std::size_t>(n) * n);
    double sum = 0.0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (x == half && y == half) continue;
            const double r2 = (x - half) * (x - half) + (y - half) * (y - half);
            const double v = -(std::exp(-(r2 / (s2 + s2))) * ((r2 - (s2 + s2)) / (s2 * s2)));
            mask[static_cast<std::size_t>(y) * n + x] = v;
            sum += v;
        }
    mask[static_cast<std::size_t>(half) * n + half] = -sum;
    std::vector<T> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double s = 0.0;
            for (int my = 0; my < n; ++my)
                for (int mx = 0; mx < n; ++mx) {
                    const double v = mask[static_cast<std::size_t>(my) * n + mx];
                    if (v == 0) continue;
                    const int py = std::clamp(y + my - half, 0, h - 1), px = std::clamp(x + mx - half, 0, w - 1);
                    s = s + v * static_cast<double>(image.GetFirstPixelPtr()[std::int64_t{py} * w + px]);
                }
            out.push_back(NumericCast<T>(s));
        }
    return out;
}

template <class T>
bool SameBits(const T* a, const T* b, std::int64_t n) {
    return std::memcmp(a, b, static_cast<std::size_t>(n) * sizeof(T)) == 0;
}

template <class Img>
class LaplacianOfGaussianTyped : public ::testing::Test {};
TYPED_TEST_SUITE(LaplacianOfGaussianTyped, korv_edges_test::OrdClasses);

TYPED_TEST(LaplacianOfGaussianTyped, EveryPixelAsThePlainSumAndAsLoGFilter) {
    using T = typename TypeParam::PixelType;
    struct Case {
        int height, width;
        double sigma;
        int size;
    };
    // Widths about the 8- and 32-pixel blocks, one row or column, masks wider than the image,
    // sigmas whose masks hold zero cells (1: r^2 = 2) and those without.
    const Case cases[] = {{1, 1, 1.0, 0},   {1, 37, 1.0, 0},  {29, 1, 1.3, 0}, {3, 8, 0.7, 0},
                          {5, 31, 1.0, 0},  {6, 33, 2.0, 0},  {40, 65, 1.0, 0}, {17, 100, 1.5, 9},
                          {2, 2, 2.5, 0},   {70, 40, 1.0, 4}};
    unsigned seed = 1;
    for (const Case& c : cases) {
        const TypeParam src = RandomImage<TypeParam>(c.height, c.width, seed++);
        const int n = GaussianMaskSide(c.sigma, c.size);
        const std::vector<T> want = PlainLoG<T>(src, c.sigma, n);
        TypeParam viaFilter(src);
        LoGFilter(viaFilter, c.sigma, c.size);
        for (bool parallel : {false, true}) {
            const korv_test::ParallelMode mode(parallel);
            const std::string where = std::to_string(c.height) + "x" + std::to_string(c.width) + " sigma " +
                                      std::to_string(c.sigma) + " size " + std::to_string(c.size) +
                                      (parallel ? " parallel" : "");
            TypeParam dest;
            LaplacianOfGaussian(src, dest, c.sigma, c.size);
            ASSERT_EQ(dest.GetHeight(), c.height) << where;
            ASSERT_EQ(dest.GetWidth(), c.width) << where;
            EXPECT_TRUE(SameBits(dest.GetFirstPixelPtr(), want.data(), src.NrPixels())) << where;
            EXPECT_TRUE(SameBits(dest.GetFirstPixelPtr(), viaFilter.GetFirstPixelPtr(), src.NrPixels())) << where;
        }
    }
}

// Every value of the 8-bit types, random ones of the others with the reals' extremes, NaN,
// infinities and denormals, over widths that end inside a vector of eight pixels.
TYPED_TEST(LaplacianOfGaussianTyped, EveryValueAsThePlainSum) {
    using T = typename TypeParam::PixelType;
    for (const int width : {45, 8, 7}) {
        const TypeParam src = korv_test::RandomPixels<TypeParam>(23, width, 5);
        const std::vector<T> plain = PlainLoG<T>(src, 1.0, GaussianMaskSide(1.0, 0));
        TypeParam want(23, width), dest;
        std::copy(plain.begin(), plain.end(), want.GetFirstPixelPtr());
        LaplacianOfGaussian(src, dest, 1.0, 0);
        EXPECT_TRUE(korv_test::SamePixelBits(dest, want)) << width;
    }
}

// The cases LoGFilter keeps: a sigma too small to filter leaves a copy, a refused sigma reports
// under LoGFilter, a NaN sigma gives its result, and dest being src filters in place.
TEST(LaplacianOfGaussian, CasesLeftToLoGFilter) {
    const Int16Image src = RandomImage<Int16Image>(9, 11, 3);
    Int16Image dest;
    LaplacianOfGaussian(src, dest, 0.0, 0);
    EXPECT_TRUE(korv_edges_test::SameImage(dest, src));

    Int16Image untouched(2, 2);
    EXPECT_EQ(ErrorOf([&] { LaplacianOfGaussian(src, untouched, -1.0, 0); }), "[LoGFilter] insane value for sigma");
    Int16Image nanResponse, nanWant(src);
    LaplacianOfGaussian(src, nanResponse, std::numeric_limits<double>::quiet_NaN(), 0);
    LoGFilter(nanWant, std::numeric_limits<double>::quiet_NaN(), 0);
    EXPECT_TRUE(korv_edges_test::SameImage(nanResponse, nanWant));
    EXPECT_EQ(ErrorOf([&] { LaplacianOfGaussian(src, untouched, 1.0, 5000); }),
              "[LoGFilter] mask of 25010001 cells is too large (at most 16777216 cells)");

    Int16Image inPlace(src), want(src);
    LoGFilter(want, 1.2, 0);
    LaplacianOfGaussian(inPlace, inPlace, 1.2, 0);
    EXPECT_TRUE(korv_edges_test::SameImage(inPlace, want));
}

}  // namespace
