#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/numeric_cast.h"
#include "core/image_classes.h"
#include "ops/geometry/fish_eye.h"
#include "tests/ops/geometry/geometry_test_support.h"
#include "tests/support/random_pixels.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::HasTag;
using korv_test::Tag;
using korv_test::Tagged;

namespace {
template <class Img>
class FishEyeTest : public ::testing::Test {};
TYPED_TEST_SUITE(FishEyeTest, korv_test::AllImageClasses);

template <class Img>
class FishEyeOrdinalTest : public ::testing::Test {};
using OrdinalClasses = korv_test::OrdinalImageClasses;
TYPED_TEST_SUITE(FishEyeOrdinalTest, OrdinalClasses);

using korv_test::kNaN;
constexpr int kBorder = 99;
constexpr auto kBilinear = PixelInterpolation::BilinearPixelInterpolation;

template <class Img>
int CountBorder(const Img& img) {
    int n = 0;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x) n += HasTag(img, x, y, kBorder);
    return n;
}
}  // namespace

TYPED_TEST(FishEyeTest, NeutralMappingCopiesAllButTheLastRowAndColumn) {
    using T = typename TypeParam::PixelType;
    const auto src = Tagged<TypeParam>(4, 5);
    TypeParam dest;
    FishEye(src, dest, 4, 5, 0.0, 1.0, Tag<T>(kBorder));
    ASSERT_TRUE(dest.SameHeightWidth(4, 5));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_TRUE(HasTag(dest, x, y, x == 4 || y == 3 ? kBorder : 10 * y + x)) << x << "," << y;
}

TYPED_TEST(FishEyeTest, BorderOnlyAndSinglePointCases) {
    using T = typename TypeParam::PixelType;
    const T border = Tag<T>(kBorder);
    const auto src = Tagged<TypeParam>(5, 7);
    TypeParam dest;
    struct Case {
        double omega, scale;
        int borderCount;  // of the 3 x 4 destination
    };
    const Case cases[] = {
        {0.5, 0.0, 0},   // every pixel samples the source centre
        {0.0, 0.0, 12},  // zoom by an infinite factor: nothing inside
        {-0.5, 0.0, 12},
        {kNaN, 1.0, 12},
        {0.5, kNaN, 12},
        {-0.5, kNaN, 12},
    };
    for (const auto& c : cases) {
        FishEye(src, dest, 3, 4, c.omega, c.scale, border);
        ASSERT_TRUE(dest.SameHeightWidth(3, 4));
        EXPECT_EQ(CountBorder(dest), c.borderCount) << c.omega << " " << c.scale;
        if (c.borderCount == 0) {
            for (int i = 0; i < 12; ++i) EXPECT_TRUE(HasTag(dest, i % 4, i / 4, 23));  // row 2, column 3
        }
    }
    // A source one pixel wide or high has no samplable pixel.
    for (HeightWidth thin : {HeightWidth(1, 6), HeightWidth(6, 1)}) {
        const auto line = Tagged<TypeParam>(thin.height, thin.width);
        FishEye(line, dest, 4, 4, 0.0, 1.0, border);
        EXPECT_EQ(CountBorder(dest), 16);
    }
    // The odd destination's centre samples the odd source's centre in both modes.
    for (double omega : {0.3, -0.3}) {
        FishEye(src, dest, 9, 3, omega, 0.7, border);
        EXPECT_TRUE(HasTag(dest, 1, 4, 23)) << omega;
    }
    FishEye(src, dest, 0, 4, 0.1, 1.0, border);
    EXPECT_FALSE(dest.IsInitialised());
}

// A negative scale in the inverse mode is a plain zoom turned by half a turn.
TYPED_TEST(FishEyeTest, InverseWithNegativeScaleTurnsHalfRound) {
    using T = typename TypeParam::PixelType;
    const auto src = Tagged<TypeParam>(4, 5);
    TypeParam dest;
    FishEye(src, dest, 4, 5, -1.0, -1.0, Tag<T>(kBorder));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_TRUE(HasTag(dest, x, y, x == 0 || y == 0 ? kBorder : 10 * (3 - y) + 4 - x)) << x << "," << y;
}

TEST(FishEye, InverseModeReachesOnlyAQuarterTurn) {
    // omega -0.01: destination pixels 158 or more columns from the centre take the border value,
    // whatever the scale.
    ByteImage src(3, 401), dest;
    for (int x = 0; x < 401; ++x) src.PixelAt(x, 1) = 1;
    FishEye(src, dest, 1, 401, -0.01, 1000.0, static_cast<unsigned char>(kBorder));
    for (int x = 0; x < 401; ++x) EXPECT_EQ(dest.PixelAt(x, 0), x < 43 || x > 357 ? kBorder : 1) << x;
}

TYPED_TEST(FishEyeOrdinalTest, BilinearCopiesAllOfANeutralMapping) {
    using T = typename TypeParam::PixelType;
    const auto src = Tagged<TypeParam>(4, 5);
    TypeParam dest;
    FishEye(src, dest, 4, 5, 0.0, 1.0, T(kBorder), kBilinear);
    EXPECT_TRUE(dest == src);
    // One column is sampled through the copy of the last column.
    const auto column = Tagged<TypeParam>(4, 1);
    FishEye(column, dest, 4, 1, 0.0, 1.0, T(kBorder), kBilinear);
    EXPECT_TRUE(dest == column);
}

TYPED_TEST(FishEyeOrdinalTest, BilinearWeightsInThePixelsArithmetic) {
    using T = typename TypeParam::PixelType;
    // Scale 2 about the centres: destination (1, 1) samples the source at (0.5, 0.5).
    TypeParam src(3, 3), dest;
    const bool isSigned = std::numeric_limits<T>::is_signed;
    const T p00 = isSigned ? T(-1) : T(0), p01 = isSigned ? T(-2) : T(10), p10 = isSigned ? T(-2) : T(20),
            p11 = isSigned ? T(-2) : T(31);
    src.PixelAt(0, 0) = p00;
    src.PixelAt(1, 0) = p01;
    src.PixelAt(0, 1) = p10;
    src.PixelAt(1, 1) = p11;
    FishEye(src, dest, 5, 5, 0.0, 2.0, T(0), kBilinear);
    const double exact = isSigned ? -1.75 : 15.25;
    if constexpr (std::is_integral_v<T>)
        EXPECT_EQ(dest.PixelAt(1, 1), static_cast<T>(isSigned ? -1 : 15));  // toward zero
    else
        EXPECT_EQ(dest.PixelAt(1, 1), static_cast<T>(exact));
}

TEST(FishEye, PositionJustLeftOfTheSource) {
    // Column 0 of the destination maps to x = 1 - 2.2 = -1.2: nearest takes index 0, bilinear the
    // border value.
    auto src = Tagged<ByteImage>(3, 3);
    ByteImage nearest, bilinear;
    FishEye(src, nearest, 1, 3, 0.0, 1 / 2.2, static_cast<unsigned char>(kBorder));
    FishEye(src, bilinear, 1, 3, 0.0, 1 / 2.2, static_cast<unsigned char>(kBorder), kBilinear);
    EXPECT_EQ(nearest.PixelAt(0, 0), 10);
    EXPECT_EQ(bilinear.PixelAt(0, 0), kBorder);
}

TEST(FishEye, ParallelBilinearEqualsSerial) {
    auto src = Tagged<FloatImage>(60, 80);
    FloatImage serial, parallel;
    {
        korv_test::ParallelMode mode(false);
        FishEye(src, serial, 70, 90, 0.02, 0.9, 5.0f, kBilinear);
    }
    {
        korv_test::ParallelMode mode(true);
        FishEye(src, parallel, 70, 90, 0.02, 0.9, 5.0f, kBilinear);
    }
    EXPECT_TRUE(serial == parallel);
}

TEST(FishEye, Refusals) {
    ByteImage src(4, 4), empty, dest(1, 2);
    const unsigned char kZero = 0;
    for (auto interpolation : {PixelInterpolation::NearestPixelInterpolation, kBilinear}) {
        EXPECT_EQ(ErrorOf([&] { FishEye(empty, dest, 3, 3, 0.1, 1.0, kZero, interpolation); }),
                  "[FishEye] src is not initialised");
        EXPECT_EQ(ErrorOf([&] { FishEye(src, src, 3, 3, 0.1, 1.0, kZero, interpolation); }),
                  "[FishEye] src and dest are the same image");
        EXPECT_NE(ErrorOf([&] { FishEye(src, dest, 65536, 65536, 0.1, 1.0, kZero, interpolation); })
                      .find("[FishEye] image of 65536 x 65536"),
                  std::string::npos);
        EXPECT_TRUE(dest.SameHeightWidth(1, 2));
        EXPECT_TRUE(src.SameHeightWidth(4, 4));
    }
}

// Every pixel against the mapping written out plainly, on odd and even sizes and both modes.
TEST(FishEye, EveryPixelFollowsTheLensMapping) {
    const auto src = Tagged<IntImage<int>>(9, 10);
    for (HeightWidth size : {HeightWidth(7, 8), HeightWidth(8, 7), HeightWidth(1, 5)})
        for (double omega : {0.3, -0.2}) {
            IntImage<int> dest;
            FishEye(src, dest, size.height, size.width, omega, 0.8, -1);
            const double cy = (size.height - 1) * 0.5, cx = (size.width - 1) * 0.5, sy = 4, sx = 4.5;
            const double k = omega > 0 ? omega : -omega * 0.8, f = omega > 0 ? 0.8 : 1 / 0.8;
            for (int i = 0; i < size.height; ++i)
                for (int j = 0; j < size.width; ++j) {
                    const double dy = (i - cy) * f, dx = (j - cx) * f, t = k * std::sqrt(dx * dx + dy * dy);
                    const double g = t < 1e-8 ? 1 : omega > 0 ? std::atan(t) / t : std::sin(t) / (std::cos(t) * t);
                    const int col = static_cast<int>(sx + g * dx + 0.5), row = static_cast<int>(sy + g * dy + 0.5);
                    const bool inside = (omega > 0 || t < 1.5707963267948966) && col >= 0 && col < 9 && row >= 0 &&
                                        row < 8;
                    ASSERT_EQ(dest.PixelAt(j, i), inside ? src.PixelAt(col, row) : -1)
                        << size.height << "x" << size.width << " " << omega << " (" << j << "," << i << ")";
                }
        }
}

namespace {
// The source position of destination pixel (j, i) written out plainly; false where the inverse
// mode leaves it to the border value.
bool PlainLensPosition(int i, int j, int height, int width, int srcHeight, int srcWidth, double omega, double scale,
                       double& x, double& y) {
    const double cy = (height - 1) * 0.5, cx = (width - 1) * 0.5;
    const double k = omega > 0 ? omega : -omega * scale, f = omega > 0 ? scale : 1 / scale;
    const double dy = (i - cy) * f, dx = (j - cx) * f, t = k * std::sqrt(dx * dx + dy * dy);
    const double g = t < 1e-8 ? 1 : omega > 0 ? std::atan(t) / t : std::sin(t) / (std::cos(t) * t);
    x = (srcWidth - 1) * 0.5 + g * dx;
    y = (srcHeight - 1) * 0.5 + g * dy;
    return omega > 0 || t < 1e-8 || t < 1.5707963267948966;
}

// Bilinear sampling in the pixel's arithmetic: differences in wrapping int for integers.
template <class T>
T PlainBilinear(const NumImage<T>& src, int c, int r, double u, double v) {
    const T p00 = src.PixelAt(c, r), p01 = src.PixelAt(c + 1, r), p10 = src.PixelAt(c, r + 1),
            p11 = src.PixelAt(c + 1, r + 1);
    if constexpr (std::is_integral_v<T>) {
        auto wrap = [](long long v) { return static_cast<int>(static_cast<std::uint32_t>(v)); };
        const int d01 = wrap(1LL * p01 - p00), d10 = wrap(1LL * p10 - p00);
        const int d11 = wrap(1LL * wrap(1LL * wrap(1LL * p11 + p00) - p01) - p10);
        return CastToInt<T>(static_cast<double>(p00) + d01 * u + d10 * v + static_cast<double>(d11) * u * v);
    } else {
        const T d01 = p01 - p00, d10 = p10 - p00, d11 = ((p11 + p00) - p01) - p10;
        return static_cast<T>(static_cast<double>(p00) + static_cast<double>(d01) * u + static_cast<double>(d10) * v +
                              static_cast<double>(d11) * u * v);
    }
}

// Either form of the whole mapping written out plainly, pixel by pixel.
template <class Img>
Img PlainFishEye(const Img& src, int height, int width, double omega, double scale,
                 typename Img::PixelType border, bool bilinear) {
    const int sh = src.GetHeight(), sw = src.GetWidth();
    Img want(height, width);
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) {
            double x = 0, y = 0;
            const bool reached = PlainLensPosition(i, j, height, width, sh, sw, omega, scale, x, y);
            auto& out = want.PixelAt(j, i);
            if (!bilinear) {
                const double nx = x + 0.5, ny = y + 0.5;
                const bool near = reached && nx > -1 && nx < sw - 1 && ny > -1 && ny < sh - 1;
                out = near ? src.PixelAt(static_cast<int>(nx), static_cast<int>(ny)) : border;
                continue;
            }
            if constexpr (std::is_arithmetic_v<typename Img::PixelType>) {
                if (!reached || !(x >= 0 && x < sw && y >= 0 && y < sh)) {
                    out = border;
                    continue;
                }
                const int col = static_cast<int>(std::floor(x)), row = static_cast<int>(std::floor(y));
                out = col < sw - 1 && row < sh - 1 ? PlainBilinear(src, col, row, x - std::floor(x), y - std::floor(y))
                                                   : src.PixelAt(col, row);
            }
        }
    return want;
}
}  // namespace

// Random pixels through both forms against the plain mapping, on odd and even sizes, on the
// calling thread and on the team.
TYPED_TEST(FishEyeOrdinalTest, BothFormsMatchThePlainMapping) {
    using T = typename TypeParam::PixelType;
    const T border = T(kBorder);
    struct Case {
        int height, width;
        double omega, scale;
        int srcHeight = 19, srcWidth = 23;
    };
    // Also: gains within 1e-12 of 1 (positions at the steps of both forms: the approximate gains
    // are replaced), a scale so large that every position's error bound spans a step, an image
    // wider than a few vector lengths, omega 0 (no lens), a negative scale (a half turn), and
    // sources of one or two rows or columns (the reads near the source's first and last bytes).
    // The integer pixels' full range makes many blends come within their error bound of a whole
    // number.
    const Case cases[] = {{1, 1, 0.3, 1.0},    {1, 37, 0.05, 0.6},   {7, 9, 0.3, 0.8},      {8, 7, -0.2, 0.8},
                          {33, 35, 0.02, 1.3}, {40, 17, -0.03, 0.9}, {25, 26, 0.1, 2.5},    {30, 31, 1e-7, 1.0},
                          {12, 11, 0.3, 1e200}, {64, 70, 0.05, 0.4}, {19, 23, 0.002, 1.0}, {21, 40, 0.0, 1.0},
                          {20, 37, 0.0, -1.3}, {23, 34, 0.04, -0.7}, {30, 45, 0.01, 1.1, 2, 2},
                          {17, 40, 0.2, 0.1, 1, 30}, {40, 17, -0.1, 0.1, 30, 1}, {24, 48, 0.0, 0.05, 2, 3}};
    for (const bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        for (const Case& c : cases) {
            const auto src = korv_test::RandomPixels<TypeParam>(c.srcHeight, c.srcWidth, 5);
            const int sh = c.srcHeight, sw = c.srcWidth;
            TypeParam nearest, bilinear;
            FishEye(src, nearest, c.height, c.width, c.omega, c.scale, border);
            FishEye(src, bilinear, c.height, c.width, c.omega, c.scale, border, kBilinear);
            const TypeParam wantNearest = PlainFishEye(src, c.height, c.width, c.omega, c.scale, border, false);
            const TypeParam wantBilinear = PlainFishEye(src, c.height, c.width, c.omega, c.scale, border, true);
            const std::string where = std::to_string(c.height) + "x" + std::to_string(c.width) + " " +
                                      std::to_string(c.omega) + " " + std::to_string(c.scale) + " from " +
                                      std::to_string(sh) + "x" + std::to_string(sw) +
                                      (parallel ? " parallel" : " serial");
            EXPECT_TRUE(korv_test::SamePixelBits(nearest, wantNearest)) << where;
            EXPECT_TRUE(korv_test::SamePixelBits(bilinear, wantBilinear)) << where;
        }
    }
}

// The nearest form of every pixel class against the plain mapping: rows wider than the reads'
// vector lengths, and sources of one or two rows or columns.
TYPED_TEST(FishEyeTest, NearestMatchesThePlainMapping) {
    using T = typename TypeParam::PixelType;
    struct Case {
        int height, width, srcHeight, srcWidth;
        double omega, scale;
    };
    const Case cases[] = {{31, 45, 19, 23, 0.03, 1.2}, {20, 37, 19, 23, -0.05, 0.9}, {18, 40, 2, 2, 0.2, 0.1},
                          {17, 41, 1, 30, 0.0, 0.8},   {41, 17, 30, 1, 0.1, 0.7}};
    for (const Case& c : cases) {
        const auto src = korv_test::RandomPixels<TypeParam>(c.srcHeight, c.srcWidth, 7);
        const T border = korv_test::RandomPixels<TypeParam>(1, 1, 3).PixelAt(0, 0);
        TypeParam dest;
        FishEye(src, dest, c.height, c.width, c.omega, c.scale, border);
        const TypeParam want = PlainFishEye(src, c.height, c.width, c.omega, c.scale, border, false);
        EXPECT_TRUE(korv_test::SamePixelBits(dest, want))
            << c.height << "x" << c.width << " from " << c.srcHeight << "x" << c.srcWidth << " omega " << c.omega;
    }
}

// Every row width up to a few vector lengths, single rows and columns, and positions on the steps
// of both forms (omega 1e-7: gains within 1e-12 of 1), on the calling thread and on the team. The
// integer pixels' full range brings many blends within their error bound of a whole number.
TYPED_TEST(FishEyeOrdinalTest, EveryWidthMatchesThePlainMapping) {
    using T = typename TypeParam::PixelType;
    const T border = T(kBorder);
    const auto src = korv_test::RandomPixels<TypeParam>(19, 23, 11);
    std::vector<HeightWidth> sizes;
    for (int w = 1; w <= 70; ++w) sizes.emplace_back(3, w);
    for (int w = 127; w <= 129; ++w) sizes.emplace_back(4, w);
    for (int h : {1, 2, 45, 128}) sizes.emplace_back(h, 1);
    sizes.emplace_back(1, 129);
    struct Lens {
        double omega, scale;
    };
    const Lens lenses[] = {{0.3, 0.8}, {1e-7, 1.0}, {0.02, 0.5}, {-0.04, 0.9}};
    for (const bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        for (const HeightWidth size : sizes)
            for (const Lens lens : lenses)
                for (const bool bilinear : {false, true}) {
                    TypeParam dest;
                    FishEye(src, dest, size.height, size.width, lens.omega, lens.scale, border,
                            bilinear ? kBilinear : PixelInterpolation::NearestPixelInterpolation);
                    ASSERT_TRUE(korv_test::SamePixelBits(
                        dest, PlainFishEye(src, size.height, size.width, lens.omega, lens.scale, border, bilinear)))
                        << size.height << "x" << size.width << " omega " << lens.omega << " scale " << lens.scale
                        << (bilinear ? " bilinear" : " nearest") << (parallel ? " parallel" : " serial");
                }
    }
}
