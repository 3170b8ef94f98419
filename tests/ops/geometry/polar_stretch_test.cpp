/*
 * Checks PolarStretch, which unrolls the surroundings of a centre into a rectangle: each column is
 * a ray at one angle and each row a distance from the centre, starting at 0. Most expected values
 * are small enough to trace by hand, using images whose pixels name their position or a single
 * destination pixel that samples just the centre. Further tests cover empty sizes and sources, the
 * source as its own destination, and equal results on one thread and on all.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ops/geometry/polar_stretch.h"
#include "tests/ops/ordinal/ordinal_grid.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;

namespace {
constexpr double kPolarPi = 3.141592653589793;
constexpr auto kPolarNearest = PixelInterpolation::NearestPixelInterpolation;
constexpr auto kPolarBilinear = PixelInterpolation::BilinearPixelInterpolation;

// 10 x 10, pixel (x, y) = 10 * y + x.
Int32Image PolarPositionImage() {
    // Pixels run from 0 to 99, so the border value of -1 passed by PolarOfPositions stands apart
    // from them.
    Int32Image img(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) img.PixelAt(x, y) = 10 * y + x;
    return img;
}

// The destination column by column, each column from the centre outwards.
std::vector<std::vector<int>> PolarColumns(const Int32Image& dest) {
    // The destination stores angles along x, so each ray is read down a column.
    std::vector<std::vector<int>> columns(static_cast<std::size_t>(dest.GetWidth()));
    for (int i = 0; i < dest.GetWidth(); ++i)
        for (int r = 0; r < dest.GetHeight(); ++r) columns[i].push_back(dest.PixelAt(i, r));
    return columns;
}

std::vector<std::vector<int>> PolarOfPositions(double begin, double end, int steps, int radius,
                                               Coord2D centre = {5, 5}) {
    // Fixes the nearest pixel mode, so each value is one position unmixed with its neighbours.
    Int32Image dest;
    PolarStretch(PolarPositionImage(), dest, centre, begin, end, steps, radius, -1, kPolarNearest);
    return PolarColumns(dest);
}
}  // namespace

TEST(PolarStretch, ColumnsFollowRaysClockwiseFromUp) {
    using Cols = std::vector<std::vector<int>>;
    // Up, right, down, left: (5,5) (5,4) (5,3) / (5,5) (6,5) (7,5) / ... as position values.
    const Cols quarterTurns = {{55, 45, 35}, {55, 56, 57}, {55, 65, 75}, {55, 54, 53}};
    EXPECT_EQ(PolarOfPositions(0, 2 * kPolarPi, 4, 3), quarterTurns);
    // Equal angles are a full turn; a begin above the end wraps through 0.
    EXPECT_EQ(PolarOfPositions(0, 0, 4, 3), quarterTurns);
    // The range is 0.5 pi + 2 pi - 1.5 pi = pi, so two steps are half a turn's halves: 1.5 pi
    // points left and 2 pi points up.
    EXPECT_EQ(PolarOfPositions(1.5 * kPolarPi, 0.5 * kPolarPi, 2, 3, {5.5, 5.5}), (Cols{{55, 54, 53}, {55, 45, 35}}));
    // The end angle is never sampled: two steps over a half turn are up and right.
    EXPECT_EQ(PolarOfPositions(0, kPolarPi, 2, 2), (Cols{{55, 45}, {55, 56}}));
    // Rays leaving the source take the border value. (Half-pixel centres keep the rounding of
    // the sine and cosine away from pixel edges.)
    EXPECT_EQ(PolarOfPositions(0.5 * kPolarPi, 0.5 * kPolarPi, 1, 7, {7.5, 2.5}), (Cols{{27, 28, 29, -1, -1, -1, -1}}));
}

TEST(PolarStretch, DestinationIsRadiusByAngleWithTheCentreInRowZero) {
    FloatImage src(100, 100);
    for (std::int64_t i = 0; i < src.NrPixels(); ++i) src.GetFirstPixelPtr()[i] = static_cast<float>(i % 997);
    for (PixelInterpolation pi : {kPolarNearest, kPolarBilinear}) {
        // Starts at the wrong size, so the call has to resize it to 40 rows by 360 columns.
        FloatImage dest(3, 3);
        PolarStretch(src, dest, Coord2D{50, 50}, 0.0, 3.0, 360, 40, 0.0f, pi);
        ASSERT_EQ(dest.GetHeight(), 40);
        ASSERT_EQ(dest.GetWidth(), 360);
        // At radius 0 the sine and cosine drop out, and a centre on a whole pixel gives the three
        // other neighbours the weight 0, so both modes return the pixel itself.
        for (int i = 0; i < 360; ++i) EXPECT_EQ(dest.PixelAt(i, 0), src.PixelAt(50, 50)) << i;
    }
}

TEST(PolarStretch, NearestTruncatesTowardZero) {
    // One step and radius 1 give a single destination pixel at distance 0, which samples exactly
    // (x, 0).
    const auto sample = [](double x) {
        ByteImage src = korv_test::Row<ByteImage>({7, 8});
        ByteImage dest;
        PolarStretch(src, dest, Coord2D{x, 0.0}, 0.0, 0.0, 1, 1, static_cast<unsigned char>(200), kPolarNearest);
        return static_cast<int>(dest.PixelAt(0, 0));
    };
    // -0.5 truncates to column 0, while -1.0 and 2.0 are the first positions out of range on
    // either side. NaN and 1e300 have no integer value, so the range has to be tested before any
    // conversion.
    EXPECT_EQ(sample(-0.5), 7);
    EXPECT_EQ(sample(-1.0), 200);
    EXPECT_EQ(sample(1.9), 8);
    EXPECT_EQ(sample(2.0), 200);
    EXPECT_EQ(sample(std::nan("")), 200);
    EXPECT_EQ(sample(1e300), 200);
}

TEST(PolarStretch, BilinearWeighsNeighboursAndBorderAlike) {
    struct BilinearCase {
        const char* what;
        ImageType type;
        std::vector<double> row;
        double x, border, expected;
    };
    // A neighbour outside the source counts with the border value: at x = 1.5 the result is 0.5 x
    // 20 + 0.5 x 60 = 40, and at x = -0.5 it is 0.5 x 30 + 0.5 x -10 = 10. The row below does not
    // exist either, but y = 0 gives it the weight 0. Integer pixels drop the fraction, so 99.6
    // becomes 99.
    const BilinearCase cases[] = {
        {"99.6 truncated", ImageType::Int16, {99, 100}, 0.6, 0, 99},
        {"99.6 rounded to float", ImageType::Float, {99, 100}, 0.6, 0, static_cast<double>(static_cast<float>(99.6))},
        {"double kept", ImageType::Double, {99, 100}, 0.6, 0, 99 * 0.4 + 100 * 0.6},
        {"last column and border, equal parts", ImageType::Byte, {10, 20}, 1.5, 60, 40},
        {"border and first column", ImageType::Int8, {-10, 20}, -0.5, 30, 10},
        {"far outside", ImageType::Int32, {1, 2}, 1e12, 5, 5},
        {"NaN position", ImageType::Double, {1, 2}, std::nan(""), 5, 5},
    };
    for (const BilinearCase& c : cases) {
        korv_test::WithOrdClass(c.type, [&](auto cls) {
            using Img = typename decltype(cls)::type;
            using P = korv_test::PixelOf<Img>;
            const Img src = korv_test::GridOf<Img>(1, 2, c.row);
            Img dest;
            PolarStretch(src, dest, Coord2D{c.x, 0.0}, 0.0, 0.0, 1, 1, korv_test::Px<P>(c.border), kPolarBilinear);
            EXPECT_EQ(static_cast<double>(dest.PixelAt(0, 0)), c.expected) << c.what;
        });
    }
}

TEST(PolarStretch, EmptySizesAndEmptySource) {
    // A count of zero or less on either axis leaves dest without pixels, even though it held a 2 x
    // 2 image before.
    for (auto [steps, radius] : {std::pair{0, 3}, std::pair{3, 0}, std::pair{-2, 4}}) {
        ByteImage dest(2, 2);
        PolarStretch(ByteImage(3, 3), dest, Coord2D{1, 1}, 0.0, 1.0, steps, radius, static_cast<unsigned char>(1),
                     kPolarBilinear);
        EXPECT_FALSE(dest.IsInitialised()) << steps << " " << radius;
    }
    for (PixelInterpolation pi : {kPolarNearest, kPolarBilinear}) {
        DoubleImage dest;
        PolarStretch(DoubleImage(), dest, Coord2D{0, 0}, 0.0, 0.0, 3, 2, 4.5, pi);
        // An empty source is not refused: all 3 x 2 = 6 pixels take the border value.
        EXPECT_EQ(korv_test::Values(dest), std::vector<double>(6, 4.5));
    }
}

TEST(PolarStretch, SourceMayBeTheDestination) {
    Int32Image img = PolarPositionImage();
    // The result is 3 rows by 4 columns, so the 10 x 10 pixels have to outlive the resizing of the
    // same image.
    PolarStretch(img, img, Coord2D{5, 5}, 0.0, 0.0, 4, 3, -1, kPolarNearest);
    EXPECT_EQ(PolarColumns(img), PolarOfPositions(0, 0, 4, 3));
}

TEST(PolarStretch, SameResultOnOneThreadAndOnAll) {
    const auto src = korv_test::VariedGrid<Int16Image>(64, 80);
    const auto run = [&](bool parallel, PixelInterpolation pi) {
        // Holds the threading mode until the lambda returns, so each run has its own setting.
        const korv_test::ParallelMode mode(parallel);
        Int16Image dest;
        PolarStretch(src, dest, Coord2D{31.3, 40.7}, 0.2, 6.0, 257, 61, static_cast<short>(-3), pi);
        return korv_test::Values(dest);
    };
    for (PixelInterpolation pi : {kPolarNearest, kPolarBilinear}) EXPECT_EQ(run(true, pi), run(false, pi));
}
