#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "core/image_classes.h"
#include "ops/geometry/bilinear.h"
#include "ops/geometry/bilinear_sample.h"
#include "ops/geometry/zoom.h"
#include "tests/ops/geometry/bilinear_cases.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Grid;
using korv_test::GridAfter;
using korv_test::kOrdTypes;

using korv_test::kBilinearPi;
using korv_test::kNearestPi;

namespace {
Grid ZoomedGrid(ImageType type, const Grid& src, double fx, double fy) {
    return GridAfter(type, src, [&](const auto& s, auto& d) { Zoom(s, d, fx, fy, kBilinearPi); });
}

// The zoom pixel by pixel: dest (i, j) from the source around (i / fy, j / fx), along the last
// row or column alone on or past it.
template <class T>
NumImage<T> PlainZoom(const NumImage<T>& src, double fx, double fy) {
    using namespace bilinear_detail;
    const int h = src.GetHeight(), w = src.GetWidth();
    NumImage<T> out(static_cast<int>(h * fy + 0.5), static_cast<int>(w * fx + 0.5));
    for (int i = 0; i < out.GetHeight(); ++i)
        for (int j = 0; j < out.GetWidth(); ++j) {
            const double sy = i / fy, sx = j / fx, y0 = std::floor(sy), x0 = std::floor(sx);
            const int r = static_cast<int>(y0), c = static_cast<int>(x0);
            const bool lastRow = r >= h - 1, lastColumn = c >= w - 1;
            auto at = [&](int x, int y) { return src.PixelAt(x, y); };
            T& v = out.PixelAt(j, i);
            if (lastRow && lastColumn) v = at(w - 1, h - 1);
            else if (lastRow) v = Linear(at(c, h - 1), at(c + 1, h - 1), sx - x0);
            else if (lastColumn) v = Linear(at(w - 1, r), at(w - 1, r + 1), sy - y0);
            else v = Interpolate<Cross::RightFirst>(at(c, r), at(c + 1, r), at(c, r + 1), at(c + 1, r + 1), sx - x0, sy - y0);
        }
    return out;
}

// The same bits, except that any two NaNs match: which operand's NaN comes out is the processor's choice.
template <class T>
bool SameBitsUpToNaN(const NumImage<T>& a, const NumImage<T>& b) {
    if (a.GetHeight() != b.GetHeight() || a.GetWidth() != b.GetWidth()) return false;
    for (std::int64_t i = 0; i < a.NrPixels(); ++i) {
        const T x = a.GetFirstPixelPtr()[i], y = b.GetFirstPixelPtr()[i];
        if (!(std::isnan(x) && std::isnan(y)) && std::memcmp(&x, &y, sizeof(T)) != 0) return false;
    }
    return true;
}
}  // namespace

// The worked examples, for every ordinal type where the values fit it.
TEST(BilinearZoom, WorkedExamplesOverTheOrdinalTypes) {
    struct Case {
        Grid src;
        double fx, fy;
        Grid expected;
    };
    const Case cases[] = {
        // Columns on or past the last source column take it.
        {{{0, 10}}, 2, 1, {{0, 5, 10, 10}}},
        {{{0, 10}, {20, 30}}, 2, 2, {{0, 5, 10, 10}, {10, 15, 20, 20}, {20, 25, 30, 30}, {20, 25, 30, 30}}},
        // One column: interpolated along the rows only.
        {{{0}, {10}}, 2, 2, {{0, 0}, {5, 5}, {10, 10}, {10, 10}}},
        {{{7}}, 3, 2, {{7, 7, 7}, {7, 7, 7}}},
        // Factors of 1 copy, the last row and column included.
        {{{1, 2, 3}, {4, 5, 6}}, 1, 1, {{1, 2, 3}, {4, 5, 6}}},
        // Halving samples positions 0, 2 and 4.
        {{{0, 1, 2, 3, 4}}, 0.5, 1, {{0, 2, 4}}},
    };
    for (const ImageType type : kOrdTypes)
        for (const Case& c : cases)
            EXPECT_EQ(ZoomedGrid(type, c.src, c.fx, c.fy), c.expected) << static_cast<int>(type);
}

// Halves are truncated toward zero in the integer types, kept in the real ones.
TEST(BilinearZoom, StoresTruncatedOrExact) {
    struct Case {
        ImageType type;
        Grid src, expected;
    };
    const Case cases[] = {
        {ImageType::Byte, {{0, 1}}, {{0, 0, 1, 1}}},     {ImageType::Int16, {{0, 1}}, {{0, 0, 1, 1}}},
        {ImageType::Int8, {{0, -1}}, {{0, 0, -1, -1}}},  {ImageType::Int32, {{0, -1}}, {{0, 0, -1, -1}}},
        {ImageType::Float, {{0, 1}}, {{0, 0.5, 1, 1}}},  {ImageType::Double, {{0, -1}}, {{0, -0.5, -1, -1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(ZoomedGrid(c.type, c.src, 2, 1), c.expected) << static_cast<int>(c.type);
}

TEST(BilinearZoom, SizeFormGivesTheAskedSize) {
    const ByteImage big = korv_test::Scrambled<ByteImage>(1000, 1000);
    ByteImage dest;
    Zoom(big, dest, HeightWidth(1, 1), kBilinearPi);
    ASSERT_TRUE(dest.SameHeightWidth(1, 1));
    EXPECT_EQ(dest.PixelAt(0, 0), big.PixelAt(0, 0));
    const FloatImage src = korv_test::Scrambled<FloatImage>(4, 14);
    FloatImage out;
    Zoom(src, out, HeightWidth(3, 18), kBilinearPi);
    EXPECT_TRUE(out.SameHeightWidth(3, 18));
}

TEST(BilinearZoom, RefusesBadArgumentsBeforeTouchingDest) {
    ByteImage src(4, 4), empty, dest(2, 3);
    struct Case {
        const ByteImage* source;
        ByteImage* target;
        double fx, fy;
        const char* text;
    };
    const Case cases[] = {
        {&empty, &dest, 1.0, 1.0, "[Zoom] src is not initialised"},
        {&src, &src, 1.0, 1.0, "[Zoom] src and dest are the same image"},
        {&src, &dest, 0.000001, 1.0, "[Zoom] factorX <= 0"},
        {&src, &dest, -1.0, 0.0, "[Zoom] factorX <= 0"},
        {&src, &dest, 1.0, 0.000001, "[Zoom] factorY <= 0"},
        {&src, &dest, korv_test::kNaN, 1.0, "[Zoom] factorX <= 0"},
        {&src, &dest, 0.0000011, 1.0, "[Zoom] image too small"},  // passes the factor check
        {&src, &dest, 1.0, 0.1, "[Zoom] image too small"},
        {&src, &dest, korv_test::kInf, 1.0, "[Zoom] resulting image too large"},
    };
    for (const PixelInterpolation pi : {kBilinearPi, static_cast<PixelInterpolation>(7)})
        for (const Case& c : cases) {
            EXPECT_EQ(ErrorOf([&] { Zoom(*c.source, *c.target, c.fx, c.fy, pi); }), c.text) << c.fx << " " << c.fy;
            EXPECT_TRUE(dest.SameHeightWidth(2, 3));
        }
    EXPECT_EQ(ErrorOf([&] { Zoom(src, dest, HeightWidth(0, 0), kBilinearPi); }), "[Zoom] factorX <= 0");
    EXPECT_EQ(ErrorOf([&] { Zoom(src, dest, HeightWidth(0, 3), kBilinearPi); }), "[Zoom] factorY <= 0");
    EXPECT_EQ(ErrorOf([&] { Zoom(empty, dest, HeightWidth(3, 3), kBilinearPi); }), "[Zoom] src is not initialised");
}

TEST(BilinearZoom, NearestIsTheZoomOfEveryType) {
    for (const ImageType type : kOrdTypes)
        korv_test::WithOrdClass(type, [&](auto cls) {
            using Img = typename decltype(cls)::type;
            const Img src = korv_test::Scrambled<Img>(7, 9);
            Img ours, all;
            Zoom(src, ours, 1.7, 0.6, kNearestPi);
            Zoom(src, all, 1.7, 0.6);
            EXPECT_TRUE(ours == all) << static_cast<int>(type);
            Zoom(src, ours, HeightWidth(5, 3), kNearestPi);
            Zoom(src, all, HeightWidth(5, 3));
            EXPECT_TRUE(ours == all) << static_cast<int>(type);
        });
}

// Zooms of reals whose fractions are all 0 (0.5, 0.25) blend each value with weights 0: the value
// itself, but an infinity or NaN beside it spreads and -0 becomes +0. Random values with those
// sprinkled in, widths around the vector blocks, odd and even sizes, one row, one column.
template <class Img>
class RealZoomTest : public ::testing::Test {};
using RealImages = ::testing::Types<FloatImage, DoubleImage>;
TYPED_TEST_SUITE(RealZoomTest, RealImages);

TYPED_TEST(RealZoomTest, WholeFractionsGiveThePlainFormula) {
    using T = typename TypeParam::PixelType;
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> value(-1000.0, 1000.0);
    const T specials[] = {std::numeric_limits<T>::infinity(), -std::numeric_limits<T>::infinity(),
                          std::numeric_limits<T>::quiet_NaN(), T(-0.0), T(0.0)};
    struct Size {
        int h, w;
    };
    const Size sizes[] = {{1, 1}, {1, 64}, {64, 1}, {2, 15}, {3, 16}, {4, 17}, {5, 31}, {6, 32},
                          {7, 33}, {8, 47}, {9, 64}, {10, 65}, {11, 96}, {12, 131}, {33, 200},
                          {3, 255}};  // the last block's window would pass the row's end
    const double factors[][2] = {{0.5, 0.5}, {0.25, 0.5}, {0.5, 1.0}, {1.0, 0.5}, {0.5, 2.0}};
    for (const Size& size : sizes) {
        TypeParam src(size.h, size.w);
        T* p = src.GetFirstPixelPtr();
        for (std::int64_t i = 0; i < src.NrPixels(); ++i)
            p[i] = gen() % 16 == 0 ? specials[gen() % std::size(specials)] : static_cast<T>(value(gen));
        for (const auto& f : factors) {
            if (size.w * f[0] + 0.5 < 1.0) continue;  // refused: no column left
            TypeParam dest;
            Zoom(src, dest, f[0], f[1], kBilinearPi);
            EXPECT_TRUE(SameBitsUpToNaN<T>(dest, PlainZoom<T>(src, f[0], f[1])))
                << size.h << "x" << size.w << " by " << f[0] << ", " << f[1];
        }
    }
}

// Enlargements whose destination rows share their source rows, with fractions that are not all
// whole: the pixel-by-pixel formula, bit for bit, for every ordinal type (the reals with
// infinities, NaNs and signed zeros among the values).
TEST(BilinearZoom, EnlargementsGiveThePlainFormula) {
    const int sizes[][2] = {{1, 1}, {2, 15}, {3, 16}, {5, 31}, {4, 33}, {9, 64}, {12, 131}};
    const double factors[][2] = {{2.0, 2.0}, {1.5, 3.0}, {0.75, 2.5}, {3.0, 1.25}, {1.0, 4.0}};
    for (const ImageType type : kOrdTypes)
        korv_test::WithOrdClass(type, [&](auto cls) {
            using Img = typename decltype(cls)::type;
            using T = typename Img::PixelType;
            std::mt19937 gen(11);
            std::uniform_real_distribution<double> value(-1000.0, 1000.0);
            for (const auto& size : sizes) {
                Img src(size[0], size[1]);
                T* p = src.GetFirstPixelPtr();
                for (std::int64_t i = 0; i < src.NrPixels(); ++i) {
                    if constexpr (std::is_floating_point_v<T>) {
                        const T specials[] = {std::numeric_limits<T>::infinity(), std::numeric_limits<T>::quiet_NaN(),
                                              T(-0.0), T(0.0)};
                        p[i] = gen() % 16 == 0 ? specials[gen() % std::size(specials)] : static_cast<T>(value(gen));
                    } else {
                        p[i] = static_cast<T>(gen());
                    }
                }
                for (const auto& f : factors) {
                    Img dest;
                    Zoom(src, dest, f[0], f[1], kBilinearPi);
                    EXPECT_TRUE(SameBitsUpToNaN<T>(dest, PlainZoom<T>(src, f[0], f[1])))
                        << static_cast<int>(type) << ": " << size[0] << "x" << size[1] << " by " << f[0] << ", " << f[1];
                }
            }
        });
}

TEST(BilinearZoom, SameResultOnOneAndOnAllThreads) {
    korv_test::ExpectSameOnAllThreads([](const auto& src, auto& dest) { Zoom(src, dest, 2.3, 1.7, kBilinearPi); });
}
