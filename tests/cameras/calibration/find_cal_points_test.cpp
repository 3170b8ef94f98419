#include "cameras/calibration/find_cal_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "tests/cameras/support/calibration_plate.h"
#include "tests/support/error_text.h"

namespace {

using namespace QZ_Korvcore_V3;

template <class T>
class FindCalPointsTyped : public ::testing::Test {};
using IntPixelTypes = ::testing::Types<unsigned char, char, short, int>;
TYPED_TEST_SUITE(FindCalPointsTyped, IntPixelTypes);

template <class T>
IntImage<T> Copy(const ByteImage& plate) {
    IntImage<T> image(plate.GetHeight(), plate.GetWidth());
    for (int y = 0; y < plate.GetHeight(); ++y)
        for (int x = 0; x < plate.GetWidth(); ++x) image.PixelAt(x, y) = static_cast<T>(plate.PixelAt(x, y) * 3);
    return image;
}

// Each point found lies near the projection of its dot's world centre, in grid order.
void ExpectGridOrder(const Coord2DTab& found, const korv_test::PlateCamera& cam, const korv_test::PlateLayout& plate) {
    const korv_test::Matrix3 m = korv_test::CameraToWorld(cam);
    const Coord3DTab world = korv_test::PlateWorldPoints(plate);
    ASSERT_EQ(found.size(), world.size());
    for (std::size_t i = 0; i < world.size(); ++i) {
        const Coord2D expected = korv_test::WorldToPixel(cam, m, world[i]);
        EXPECT_NEAR(found[i].x, expected.x, 0.5) << i;
        EXPECT_NEAR(found[i].y, expected.y, 0.5) << i;
    }
}

// The plate seen by the tilted camera, and turned by half a turn: then the probe beyond the
// second marker falls outside the grid, the walk starts at the other marker and still runs
// from the markers' corner in grid order. (A Int8Image cannot label this plate: its scan needs
// more than 127 candidate labels.)
TEST(FindCalPoints, FindsThePlateInGridOrderAlsoHalfTurned) {
    const korv_test::PlateLayout plate;
    for (const double turn : {0.0, std::numbers::pi}) {
        korv_test::PlateCamera cam = korv_test::TiltedCamera();
        cam.rz += turn;
        korv_test::AimAt(cam, 40, -30);
        const ByteImage image = korv_test::RenderPlate(cam, plate);
        const ByteImage before(image);
        ExpectGridOrder(FindCalPoints(image, plate.rows, plate.cols, 200, 2000), cam, plate);
        ExpectGridOrder(FindCalPoints(Copy<short>(image), plate.rows, plate.cols, 200, 2000), cam, plate);
        EXPECT_TRUE(image == before);
    }
}

// A hand-drawn grid of 5 x 5 squares 10 pixels apart; a marker square has its centre pixel
// cleared. Square (r, c) has its top-left corner at (5 + 10 c, 5 + 10 r) plus a shift.
class SquareGrid {
public:
    SquareGrid(int height, int width) : image(height, width) {}
    void Square(int left, int top, bool marker, int side = 5) {
        for (int y = top; y < top + side; ++y)
            for (int x = left; x < left + side; ++x) image.PixelAt(x, y) = 1;
        if (marker) image.PixelAt(left + side / 2, top + side / 2) = 0;
    }
    // rows x cols squares, the first two of row 0 markers; the second marker `lift` pixels up.
    void Grid(int rows, int cols, int lift = 0) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) Square(5 + 10 * c, 5 + 10 * r + (r == 0 && c == 1 ? -lift : 0), r == 0 && c < 2);
    }
    ByteImage image;
};

Coord2D Centre(int r, int c, int lift = 0) { return {7.0 + 10 * c, 7.0 + 10 * r - (r == 0 && c == 1 ? lift : 0)}; }

TYPED_TEST(FindCalPointsTyped, FindsTheGridInEveryIntegerType) {
    SquareGrid g(40, 50);
    g.Grid(3, 4);
    const IntImage<TypeParam> image = Copy<TypeParam>(g.image);
    const Coord2DTab points = FindCalPoints(image, 3, 4, 10, 30);
    ASSERT_EQ(points.size(), 12u);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(points[r * 4 + c], Centre(r, c));
}

// Labelled first, the second marker is m1; the probe beyond the first marker leaves the image,
// so the walk starts at the first marker all the same.
TEST(FindCalPoints, TheStartIsTheMarkerWhoseRowRunsOn) {
    for (const int lift : {0, 1}) {
        SquareGrid g(40, 50);
        g.Grid(3, 4, lift);
        const Coord2DTab points = FindCalPoints(g.image, 3, 4, 10, 30);
        ASSERT_EQ(points.size(), 12u);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(points[r * 4 + c], Centre(r, c, lift)) << lift << " " << r << c;
    }
}

// One column still gives two points a row: the start and its nearest neighbour along the row.
TEST(FindCalPoints, OneColumnGivesTwoPointsARow) {
    SquareGrid g(40, 50);
    g.Grid(3, 4);
    const Coord2DTab points = FindCalPoints(g.image, 3, 1, 10, 30);
    ASSERT_EQ(points.size(), 6u);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(points[2 * r], Centre(r, 0));
        EXPECT_EQ(points[2 * r + 1], Centre(r, 1));
    }
}

// A prediction beyond the row's end is nearest to the last dot, which is taken again; blobs of
// accepted size that are no grid dots count towards the number and stay candidates.
TEST(FindCalPoints, AUsedCentreIsTakenAgain) {
    SquareGrid g(60, 80);
    g.Grid(2, 3);
    g.Square(70, 50, false);
    g.Square(60, 50, false);
    const Coord2DTab points = FindCalPoints(g.image, 2, 4, 10, 30);
    ASSERT_EQ(points.size(), 8u);
    EXPECT_EQ(points[2], Centre(0, 2));
    EXPECT_EQ(points[3], Centre(0, 2));
    EXPECT_EQ(points[7], Centre(1, 2));
}

TEST(FindCalPoints, BlobsOutsideTheSizeRangeDoNotCount) {
    SquareGrid g(40, 50);
    g.Grid(3, 4);
    g.Square(5, 15, false, 12);  // two dots of row 1 merged, and too large
    EXPECT_EQ(korv_test::ErrorOf([&] { FindCalPoints(g.image, 3, 4, 10, 30); }), "[FindCalPoints] not enough circles found");
    // The same image without the merged blob's place in the grid: 2 x 4 of the rest suffice.
    EXPECT_EQ(FindCalPoints(g.image, 1, 4, 10, 30).size(), 4u);
    // The markers must be of accepted size too.
    EXPECT_EQ(korv_test::ErrorOf([&] { FindCalPoints(g.image, 1, 4, 25, 30); }),
              "[FindCalPoints] no second marker found");
}

// A single pixel at (0, 0) is a dot: its centre of gravity is its own, non-zero, pixel.
TEST(FindCalPoints, APixelAtTheOriginIsADotNotAMarker) {
    SquareGrid g(40, 50);
    g.Grid(3, 4);
    g.image.PixelAt(0, 0) = 1;
    const Coord2DTab points = FindCalPoints(g.image, 3, 4, 1, 30);
    EXPECT_EQ(points.front(), Centre(0, 0));
}

TEST(FindCalPoints, Refusals) {
    SquareGrid g(40, 50);
    g.Grid(3, 4);
    EXPECT_EQ(korv_test::ErrorOf([&] { FindCalPoints(g.image, 3, 0, 10, 30); }), "[FindCalPoints] nrCols should be >= 1");
    EXPECT_EQ(korv_test::ErrorOf([&] { FindCalPoints(g.image, 4, 4, 10, 30); }), "[FindCalPoints] not enough circles found");
    SquareGrid three(40, 50);
    three.Grid(3, 4);
    three.image.PixelAt(27, 17) = 0;
    EXPECT_EQ(korv_test::ErrorOf([&] { FindCalPoints(three.image, 3, 4, 10, 30); }), "[FindCalPoints] third marker found");
    SquareGrid one(40, 50);
    one.Grid(3, 4);
    one.image.PixelAt(17, 7) = 1;
    EXPECT_EQ(korv_test::ErrorOf([&] { FindCalPoints(one.image, 3, 4, 10, 30); }), "[FindCalPoints] no second marker found");
    SquareGrid none(40, 50);
    none.Grid(3, 4);
    none.image.PixelAt(17, 7) = 1;
    none.image.PixelAt(7, 7) = 1;
    EXPECT_EQ(korv_test::ErrorOf([&] { FindCalPoints(none.image, 1, 1, 10, 30); }), "[FindCalPoints] no second marker found");
    // More blobs than a ByteImage can label: the labelling's refusal passes through.
    ByteImage dots(40, 40);
    for (int y = 0; y < 40; y += 2)
        for (int x = 0; x < 40; x += 2) dots.PixelAt(x, y) = 1;
    EXPECT_NE(korv_test::ErrorOf([&] { FindCalPoints(dots, 1, 1, 1, 1); }).find("too many candidate components"),
              std::string::npos);
}

}  // namespace
