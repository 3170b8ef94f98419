#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/image_classes.h"
#include "ops/borders_draw/shapes.h"
#include "tests/ops/borders_draw/picture.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::Drawn;
using korv_test::Picture;
using korv_test::PictureOf;

namespace {
template <class Img>
class ShapesTest : public ::testing::Test {};
TYPED_TEST_SUITE(ShapesTest, korv_test::AllImageClasses);

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The disk rule tested pixel by pixel, as the operation defines it.
Picture DiskByPixel(int height, int width, std::int64_t x, std::int64_t y, double r) {
    const bool centred = width % 2 == 0 && height % 2 == 0 && (x == width / 2 || x == width / 2 - 1) &&
                         (y == height / 2 || y == height / 2 - 1);
    Picture rows(height, std::string(width, '.'));
    const std::int64_t cx = width / 2 - 1, cy = height / 2 - 1;
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            std::int64_t dx = x - col, dy = y - row;
            double reach = r;
            if (centred) {
                dx = col <= cx ? cx - col : col - (cx + 1);
                dy = row <= cy ? cy - row : row - (cy + 1);
                reach = r - 1;
            }
            if (std::sqrt(static_cast<double>(dx) * static_cast<double>(dx) +
                          static_cast<double>(dy) * static_cast<double>(dy)) - reach <= 0.5)
                rows[row][col] = '#';
        }
    return rows;
}

// '#' where img holds drawn, '.' where it holds old, '?' elsewhere: a drawing with no stray values.
template <class T>
Picture DrawnOver(const NumImage<T>& img, const T& drawn, const T& old) {
    Picture rows = PictureOf(img, drawn);
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if (rows[y][x] == '.' && !(img.PixelAt(x, y) == old)) rows[y][x] = '?';
    return rows;
}

// An image of the given size holding `old` everywhere.
template <class Img>
Img Filled(int height, int width, const typename Img::PixelType& old) {
    Img img(height, width);
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) img.GetFirstPixelPtr()[i] = old;
    return img;
}
}  // namespace

TEST(CircleShape, PixelCountsByRadius) {
    const struct {
        int radius;
        std::int64_t pixels;
    } cases[] = {{0, 1}, {1, 4}, {2, 12}, {3, 16}, {4, 24}, {5, 28}, {-3, 4}, {10, 56}};
    for (const auto& c : cases) {
        ByteImage img(31, 31);
        CircleShape<unsigned char>(img, XYCoord{15, 15}, c.radius, 1, ZeroOrOriginal::KeepOriginal);
        EXPECT_EQ(Drawn<unsigned char>(img, 1), c.pixels) << "radius " << c.radius;
    }
}

TEST(CircleShape, Outlines) {
    const struct {
        int radius;
        Picture expected;
    } cases[] = {
        {1, {".......", ".......", "...#...", "..#.#..", "...#...", ".......", "......."}},
        {-2, {".......", "...#...", ".......", ".#...#.", ".......", "...#...", "......."}},
        {2, {".......", "..###..", ".#...#.", ".#...#.", ".#...#.", "..###..", "......."}},
        {3, {"..###..", ".#...#.", "#.....#", "#.....#", "#.....#", ".#...#.", "..###.."}},
    };
    for (const auto& c : cases) {
        ByteImage img(7, 7);
        CircleShape<unsigned char>(img, XYCoord{3, 3}, c.radius, 1, ZeroOrOriginal::KeepOriginal);
        EXPECT_EQ(PictureOf<unsigned char>(img, 1), c.expected) << "radius " << c.radius;
    }
}

TEST(CircleShape, ClipsAtTheEdges) {
    // The 9 x 9 window of a circle drawn whole in a larger image, against the same circle drawn
    // straight into a 9 x 9 image with its centre moved accordingly (also outside the image).
    for (const XYCoord centre : {XYCoord{-2, 4}, XYCoord{4, 4}, XYCoord{10, -3}, XYCoord{0, 0}}) {
        for (int r : {1, 3, 6, 9}) {
            ByteImage whole(40, 40), clipped(9, 9);
            CircleShape<unsigned char>(whole, XYCoord{centre.x + 15, centre.y + 15}, r, 1,
                                       ZeroOrOriginal::KeepOriginal);
            CircleShape<unsigned char>(clipped, centre, r, 1, ZeroOrOriginal::KeepOriginal);
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 9; ++x)
                    ASSERT_EQ(clipped.PixelAt(x, y), whole.PixelAt(x + 15, y + 15))
                        << "centre (" << centre.x << "," << centre.y << ") radius " << r;
        }
    }
}

// The outline's midpoint stepping through every step of the octant, plotting what falls inside.
Picture CircleByEveryStep(int height, int width, std::int64_t x, std::int64_t y, std::int64_t r) {
    Picture rows(height, std::string(width, '.'));
    auto plot = [&](std::int64_t px, std::int64_t py) {
        if (px >= 0 && px < width && py >= 0 && py < height) rows[py][px] = '#';
    };
    plot(x + r, y), plot(x, y + r), plot(x - r, y), plot(x, y - r);
    if (r <= 0) return rows;
    std::int64_t a = 0, b = r, d = 1 - r;
    while (b > a) {
        if (d < 0) {
            d += 2 * a + 3;
        } else {
            d += 2 * (a - b) + 5;
            --b;
        }
        ++a;
        if (b >= a) {
            for (const auto& [px, py] : {std::pair{a, b}, std::pair{b, a}}) {
                plot(x + px, y + py), plot(x - px, y + py), plot(x + px, y - py), plot(x - px, y - py);
            }
        }
    }
    return rows;
}

TEST(CircleShape, LargeCirclesCrossingTheImageMatchEveryStep) {
    // Radii far larger than the image, centres placed so the outline crosses it: the steps that
    // cannot reach the image are skipped, and what remains must be the same outline.
    // Radii whose last steps leave the row rule a^2 + b(b-1) < r^2 by one, with the image there.
    for (const auto& [r, step] : {std::pair{23, 17}, std::pair{781, 553}, std::pair{2174, 1538}}) {
        const std::int64_t x = 4 - step, y = 4 - (step - 1);
        ByteImage img(8, 8);
        CircleShape<unsigned char>(img, XYCoord{static_cast<int>(x), static_cast<int>(y)}, r, 1,
                                   ZeroOrOriginal::ZeroImage);
        EXPECT_EQ(PictureOf<unsigned char>(img, 1), CircleByEveryStep(8, 8, x, y, r)) << "radius " << r;
    }
    std::mt19937 random(11);
    std::uniform_int_distribution<int> side(1, 40), radius(1, 60000), angle(0, 359), jitter(-3, 3);
    for (int i = 0; i < 300; ++i) {
        const int height = side(random), width = side(random);
        const std::int64_t r = i < 40 ? i : radius(random);
        // Every tenth crossing near 45 degrees, where the octant ends and skipping must stop short.
        const double t = (i % 10 == 0 ? 45 + 90 * (i % 4) + jitter(random) / 4.0 : angle(random)) * 3.14159265358979 / 180;
        const std::int64_t x = width / 2 - static_cast<std::int64_t>(std::llround(r * std::cos(t))) + jitter(random);
        const std::int64_t y = height / 2 - static_cast<std::int64_t>(std::llround(r * std::sin(t))) + jitter(random);
        ByteImage img(height, width);
        CircleShape<unsigned char>(img, XYCoord{static_cast<int>(x), static_cast<int>(y)}, static_cast<int>(r), 1,
                                   ZeroOrOriginal::ZeroImage);
        ASSERT_EQ(PictureOf<unsigned char>(img, 1), CircleByEveryStep(height, width, x, y, r))
            << width << "x" << height << " centre (" << x << "," << y << ") radius " << r;
    }
}

TEST(CircleShape, FarAwayOrHugeCirclesTouchNothing) {
    ByteImage img(8, 8);
    for (int i = 0; i < 64; ++i) img.GetFirstPixelPtr()[i] = 3;
    CircleShape<unsigned char>(img, XYCoord{100, 100}, 5, 1, ZeroOrOriginal::KeepOriginal);
    CircleShape<unsigned char>(img, XYCoord{4, 4}, std::numeric_limits<int>::max(), 1, ZeroOrOriginal::KeepOriginal);
    CircleShape<unsigned char>(img, XYCoord{std::numeric_limits<int>::min(), 4}, std::numeric_limits<int>::max(), 1,
                               ZeroOrOriginal::KeepOriginal);
    EXPECT_EQ(Drawn<unsigned char>(img, 3), 64);
    CircleShape<unsigned char>(img, XYCoord{100, 100}, 5, 1, ZeroOrOriginal::ZeroImage);
    EXPECT_EQ(Drawn<unsigned char>(img, 0), 64);
}

TEST(DiskShape, PlainRulePixelCounts) {
    const struct {
        double radius;
        std::int64_t pixels;
    } cases[] = {{0, 1}, {0.5, 5}, {1, 9}, {1.5, 13}, {2, 21}, {3, 37}, {-0.5, 1}, {-0.51, 0}, {kNaN, 0}, {-kInf, 0}};
    for (const auto& c : cases) {
        ByteImage img(21, 21);
        DiskShape<unsigned char>(img, XYCoord{7, 9}, c.radius, 1, ZeroOrOriginal::KeepOriginal);
        EXPECT_EQ(Drawn<unsigned char>(img, 1), c.pixels) << "radius " << c.radius;
    }
    ByteImage img(5, 6);
    DiskShape<unsigned char>(img, XYCoord{-100, 2}, kInf, 1, ZeroOrOriginal::KeepOriginal);
    EXPECT_EQ(Drawn<unsigned char>(img, 1), 30);
}

TEST(DiskShape, CentredRuleOnEvenImages) {
    const struct {
        int height, width, x, y;
        double radius;
        std::int64_t pixels;
    } cases[] = {
        {8, 8, 3, 3, 0.4, 0},  {8, 8, 4, 3, 0.5, 4}, {8, 8, 3, 4, 1, 4}, {8, 8, 4, 4, 2, 16},
        {8, 8, 4, 4, 3, 32},   {8, 9, 4, 4, 2, 21},  {8, 8, 5, 4, 2, 21}, {10, 10, 5, 5, 1, 4},
    };
    for (const auto& c : cases) {
        ByteImage img(c.height, c.width);
        DiskShape<unsigned char>(img, XYCoord{c.x, c.y}, c.radius, 1, ZeroOrOriginal::KeepOriginal);
        EXPECT_EQ(Drawn<unsigned char>(img, 1), c.pixels)
            << c.height << "x" << c.width << " centre (" << c.x << "," << c.y << ") radius " << c.radius;
    }
    ByteImage img(8, 8);
    DiskShape<unsigned char>(img, XYCoord{4, 4}, 2, 1, ZeroOrOriginal::KeepOriginal);
    EXPECT_EQ(PictureOf<unsigned char>(img, 1), (Picture{"........", "........", "..####..", "..####..", "..####..",
                                                         "..####..", "........", "........"}));
}

// The row runs against the rule tested at every pixel: sizes odd and even, centres inside,
// on the middle pixels and outside, radii fractional, negative and large.
TEST(DiskShape, RowRunsAgreeWithThePixelRule) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> size(1, 24), offset(-30, 50);
    std::uniform_real_distribution<double> radius(-2.0, 30.0);
    for (int trial = 0; trial < 3000; ++trial) {
        const int height = size(random), width = size(random);
        int x = offset(random), y = offset(random);
        if (trial % 4 == 0) x = width / 2 - trial % 8 / 4, y = height / 2;
        double r = radius(random);
        if (trial % 3 == 0) r = std::round(r * 2) / 2;
        ByteImage img(height, width);
        DiskShape<unsigned char>(img, XYCoord{x, y}, r, 1, ZeroOrOriginal::KeepOriginal);
        ASSERT_EQ(PictureOf<unsigned char>(img, 1), DiskByPixel(height, width, x, y, r))
            << height << "x" << width << " centre (" << x << "," << y << ") radius " << r;
    }
}

TYPED_TEST(ShapesTest, WholePixelsClearingAndRefusal) {
    using Pixel = typename TypeParam::PixelType;
    const Pixel v = korv_test::Tag<Pixel>(9), old = korv_test::Tag<Pixel>(4);
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        TypeParam img(6, 7);
        for (std::int64_t i = 0; i < img.NrPixels(); ++i) img.GetFirstPixelPtr()[i] = old;
        DiskShape(img, XYCoord{2, 2}, 1.0, v, ZeroOrOriginal::KeepOriginal);
        EXPECT_EQ(Drawn(img, v), 9);
        EXPECT_EQ(Drawn(img, old), 42 - 9);
        CircleShape(img, XYCoord{3, 3}, 2, v, ZeroOrOriginal::ZeroImage);
        EXPECT_EQ(Drawn(img, v), 12);
        EXPECT_EQ(Drawn(img, Pixel{}), 42 - 12);
    }
    TypeParam empty;
    EXPECT_EQ(korv_test::ErrorOf([&] { CircleShape(empty, XYCoord{0, 0}, 1, v, ZeroOrOriginal::ZeroImage); }),
              "[CircleShape] image is not initialised");
    EXPECT_EQ(korv_test::ErrorOf([&] { DiskShape(empty, XYCoord{0, 0}, 1.0, v, ZeroOrOriginal::ZeroImage); }),
              "[DiskShape] image is not initialised");
}

// Circles wholly inside the image are drawn without a bounds test per point: radii 0 to 70 in an
// image they touch at all four edges, in one a pixel larger touching two edges or the other two,
// and moved a pixel across each edge in turn, where they are clipped.
TYPED_TEST(ShapesTest, CirclesAtTheImageEdgesMatchEveryStep) {
    using Pixel = typename TypeParam::PixelType;
    const Pixel v = korv_test::Tag<Pixel>(9), old = korv_test::Tag<Pixel>(4);
    const struct {
        int grow, dx, dy;
    } placements[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, -1, 0}, {0, 0, -1}, {0, 1, 0}, {0, 0, 1}};
    for (int r = 0; r <= 70; ++r) {
        for (const auto& p : placements) {
            const int side = 2 * r + 1 + p.grow, x = r + p.dx, y = r + p.dy;
            auto img = Filled<TypeParam>(side, side, old);
            CircleShape(img, XYCoord{x, y}, r, v, ZeroOrOriginal::KeepOriginal);
            ASSERT_EQ(DrawnOver(img, v, old), CircleByEveryStep(side, side, x, y, r))
                << "radius " << r << " in " << side << "x" << side << " centre (" << x << "," << y << ")";
        }
    }
}

// The rows' runs against the rule at every pixel, for every pixel type: rows and columns of
// every width up to 70 and around 128, special radii, the centred rule, edges so steep that a
// run shrinks by many pixels from one row to the next, and centres so far away that the squared
// offsets no longer add exactly.
TYPED_TEST(ShapesTest, DiskRowsMatchThePixelRule) {
    using Pixel = typename TypeParam::PixelType;
    const Pixel v = korv_test::Tag<Pixel>(9), old = korv_test::Tag<Pixel>(4);
    struct Case {
        int height, width;
        std::int64_t x, y;
        double radius;
    };
    constexpr std::int64_t kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    std::vector<Case> cases = {
        {9, 9, 4, 4, kNaN},         {9, 9, 4, 4, kInf},          {9, 9, 4, 4, -kInf},
        {9, 9, 4, 4, 0.0},          {9, 9, 4, 4, -0.0},          {9, 9, 4, 4, 5e-324},
        {9, 9, 4, 4, -5e-324},      {9, 9, 4, 4, 1e300},         {9, 9, 4, 4, -0.5},
        {8, 8, 4, 3, 2.5},          {8, 8, 3, 3, 0.5},           {6, 8, 4, 2, kInf},
        {10, 10, 5, 5, 3.7},        {16, 128, 64, -1000, 1010.2}, {16, 129, -3000, 8, 3060.7},
        {16, 127, 63, -60000000, 60000010.5},                      {16, 127, 63, -100000000, 100000010.5},
        {12, 40, kMin, 5, 2147483668.3},                           {12, 40, kMax, 7, 2147483630.4},
        {12, 40, 20, kMax, 2147483640.0},  {16, 40, -67108874, 268435581, 276697058.3},
        {12, 40, kMax, kMin, kInf}, {12, 40, kMax, kMin, 1e9},
    };
    std::vector<int> widths;
    for (int w = 1; w <= 70; ++w) widths.push_back(w);
    for (int w : {127, 128, 129}) widths.push_back(w);
    for (int w : widths) {
        cases.push_back({1, w, w / 2, 0, w / 3 + 0.25});
        cases.push_back({5, w, w / 2, 2, w / 3 + 0.5});
        cases.push_back({w, 1, 0, w / 2, w / 3 + 0.25});
        cases.push_back({w, 3, -1, w / 3, w / 2.0});
    }
    for (const auto& c : cases) {
        auto img = Filled<TypeParam>(c.height, c.width, old);
        DiskShape(img, XYCoord{static_cast<int>(c.x), static_cast<int>(c.y)}, c.radius, v, ZeroOrOriginal::KeepOriginal);
        ASSERT_EQ(DrawnOver(img, v, old), DiskByPixel(c.height, c.width, c.x, c.y, c.radius))
            << c.height << "x" << c.width << " centre (" << c.x << "," << c.y << ") radius " << c.radius;
    }
}
