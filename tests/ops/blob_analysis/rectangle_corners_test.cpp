#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "ops/blob_analysis/rectangle_corners.h"
#include "tests/ops/blob_analysis/blob_test_support.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::DrawnLabels;
using korv_test::ErrorOf;

namespace {

template <class Img>
class RectangleCornersTest : public ::testing::Test {};
TYPED_TEST_SUITE(RectangleCornersTest, korv_test::IntImageClasses);

// A filled rectangle of half sides a (along the angle alpha, in degrees, clockwise as displayed)
// and b (across it) about (cx, cy): the pixels whose centres lie inside, of value `value`.
struct RectangleShape {
    double cx, cy, a, b, alphaDeg;

    double Alpha() const { return alphaDeg * std::numbers::pi / 180.0; }

    // The corners clockwise as displayed, starting with the end of a long side that lies before
    // the centre both along and across: A, B, C, D.
    std::array<std::array<double, 2>, 4> Corners() const {
        const double ux = std::cos(Alpha()), uy = std::sin(Alpha());
        const double vx = -uy, vy = ux;
        const std::array<std::array<double, 2>, 4> signs{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
        std::array<std::array<double, 2>, 4> corners;
        for (std::size_t i = 0; i < 4; ++i)
            corners[i] = {cx + signs[i][0] * a * ux + signs[i][1] * b * vx,
                          cy + signs[i][0] * a * uy + signs[i][1] * b * vy};
        return corners;
    }

    template <class Img>
    void DrawInto(Img& image, int value = 1) const {
        const double ux = std::cos(Alpha()), uy = std::sin(Alpha());
        for (std::int32_t y = 0; y < image.GetHeight(); ++y)
            for (std::int32_t x = 0; x < image.GetWidth(); ++x) {
                const double dx = x - cx, dy = y - cy;
                if (std::fabs(dx * ux + dy * uy) <= a + 1e-9 && std::fabs(-dx * uy + dy * ux) <= b + 1e-9)
                    image.PixelAt(x, y) = static_cast<typename Img::PixelType>(value);
            }
    }
};

struct FoundCorners {
    XYCoord topLeft{-7, -7}, topRight{-7, -7}, botLeft{-7, -7}, botRight{-7, -7};
    // topLeft, topRight, botRight, botLeft: the outline's order.
    std::array<XYCoord, 4> Outline() const { return {topLeft, topRight, botRight, botLeft}; }
    bool Untouched() const { return Outline() == FoundCorners{}.Outline(); }
};

template <class Img>
bool FindRectCorners(const Img& image, double deltaPhi, Orientation orientation, FoundCorners& c,
              Connected connected = Connected::EightConnected) {
    return FindCornersRectangle(image, connected, deltaPhi, orientation, c.topLeft, c.topRight, c.botLeft,
                                c.botRight);
}

template <class Img>
bool FindSqCorners(const Img& image, FoundCorners& c, Connected connected = Connected::EightConnected) {
    return FindCornersRectangleSq(image, connected, c.topLeft, c.topRight, c.botLeft, c.botRight);
}

std::string OutlineText(const std::array<XYCoord, 4>& points) {
    std::string text;
    for (const XYCoord& p : points) text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return text;
}

// The outline found against the shape's corners taken from `start` on; each coordinate within
// the tolerance.
void ExpectOutline(const FoundCorners& found, const RectangleShape& shape, int start, double tolerance) {
    const auto ideal = shape.Corners();
    const auto outline = found.Outline();
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& want = ideal[(static_cast<std::size_t>(start) + i) % 4];
        EXPECT_NEAR(outline[i].x, want[0], tolerance) << "corner " << i << " of " << OutlineText(outline);
        EXPECT_NEAR(outline[i].y, want[1], tolerance) << "corner " << i << " of " << OutlineText(outline);
    }
}

struct RectangleCase {
    const char* what;
    std::int32_t height, width;
    RectangleShape shape;
    double deltaPhi;
    bool found;
    int landscapeStart, portraitStart;  // index of topLeft among the shape's corners A, B, C, D
    double tolerance;
};

// Half sides ending in .5 about a centre ending in .5 put the upright corners on pixel centres.
// Whatever the turn, Landscape starts at A (the outline begins along the long side); Portrait
// starts one corner earlier, or for a side angle below 0 one corner later, at an end of a short
// side. Lines through the boundary pixels may lean a little off the sides, so corners can be a
// pixel off even when upright.
const RectangleCase kRectangleCases[] = {
    {"wide upright", 20, 32, {14.5, 8.5, 9.5, 4.5, 0}, 0.2, true, 0, 3, 0},
    {"wide upright, one angle per search", 20, 32, {14.5, 8.5, 9.5, 4.5, 0}, 0.0, true, 0, 3, 0},
    {"tall upright", 40, 20, {9.5, 19.5, 15.5, 5.5, 90}, 0.2, true, 0, 3, 1},
    {"smallest box", 6, 6, {2, 3, 1, 1, 0}, 0.1, true, 0, 3, 0},
    {"large", 90, 110, {55.5, 45.5, 45.5, 30.5, 0}, 0.1, true, 0, 3, 1},
    {"turned 10 degrees", 80, 80, {40, 40, 20, 8, 10}, 0.2, true, 0, 3, 1.5},
    {"turned 30 degrees", 80, 80, {40, 40, 20, 8, 30}, 0.1, true, 0, 3, 1.5},
    {"turned 40 degrees", 80, 80, {40, 40, 30, 15, 40}, 0.4, true, 0, 3, 1.5},
    {"turned -10 degrees", 80, 80, {40, 40, 20, 8, -10}, 0.2, true, 0, 1, 1.5},
    {"turned -40 degrees", 80, 80, {40, 40, 20, 15, -40}, 0.2, true, 0, 1, 1.5},
    {"turned -60 degrees", 80, 80, {40, 40, 20, 8, -60}, 0.2, true, 0, 1, 1.5},
    // The far long side of a turned rectangle has a negative distance in the first window and is
    // only found in the mirrored one, which a search of one angle does not have.
    {"turned 20 degrees, one angle per search", 80, 80, {40, 40, 20, 8, 20}, 0.0, false, 0, 0, 0},
};

}  // namespace

TYPED_TEST(RectangleCornersTest, CornersOfSyntheticRectangles) {
    for (const RectangleCase& c : kRectangleCases) {
        SCOPED_TRACE(c.what);
        TypeParam image(c.height, c.width);
        c.shape.DrawInto(image);
        for (const Orientation orientation : {Orientation::Landscape, Orientation::Portrait}) {
            SCOPED_TRACE(QZ_Util::EnumToStr(orientation));
            FoundCorners found;
            ASSERT_EQ(FindRectCorners(image, c.deltaPhi, orientation, found), c.found) << OutlineText(found.Outline());
            if (!c.found) {
                EXPECT_TRUE(found.Untouched());
                continue;
            }
            ExpectOutline(found, c.shape,
                          orientation == Orientation::Landscape ? c.landscapeStart : c.portraitStart,
                          c.tolerance);
        }
    }
}

namespace {

struct SquareCase {
    const char* what;
    std::int32_t height, width;
    RectangleShape shape;
    int start;  // index of topLeft among the shape's corners A, B, C, D
    double tolerance;
};

// The vertices are boundary pixels; topLeft is the one nearest the bounding box's top-left
// corner.
const SquareCase kSquareCases[] = {
    {"upright square", 12, 12, {5.5, 5.5, 3.5, 3.5, 0}, 0, 0},
    {"wide upright", 20, 32, {14.5, 8.5, 9.5, 4.5, 0}, 0, 0},
    {"smallest box", 5, 5, {2, 2, 1, 1, 0}, 0, 0},
    {"touching every edge", 6, 9, {4, 2.5, 4, 2.5, 0}, 0, 0},
    {"square turned 30 degrees", 40, 40, {20, 20, 10, 10, 30}, 0, 1.5},
    {"square turned -20 degrees", 40, 40, {20, 20, 10, 10, -20}, 0, 1.5},
    {"tall turned 15 degrees", 50, 40, {20, 25, 15, 6, 75}, 3, 1.5},
};

}  // namespace

TYPED_TEST(RectangleCornersTest, FourVerticesOfTheBoundary) {
    for (const SquareCase& c : kSquareCases) {
        SCOPED_TRACE(c.what);
        TypeParam image(c.height, c.width);
        c.shape.DrawInto(image, 3);
        FoundCorners found;
        ASSERT_TRUE(FindSqCorners(image, found));
        ExpectOutline(found, c.shape, c.start, c.tolerance);
    }
}

TYPED_TEST(RectangleCornersTest, NoRectangleLeavesTheCornersAlone) {
    const std::vector<std::vector<std::string>> noPolygon{
        {"...", "...", "..."},                    // no blob
        {".....", "..7..", "....."},              // one pixel
        {"......", ".1111.", "......"},           // a line: two vertices
        {"1.....", "11....", "111...", "1111..", "11111."},  // a triangle: three
    };
    for (const auto& rows : noPolygon) {
        SCOPED_TRACE(rows[1]);
        FoundCorners found;
        EXPECT_FALSE(FindSqCorners(DrawnLabels<TypeParam>(rows), found));
        EXPECT_TRUE(found.Untouched());
    }
    FoundCorners found;
    EXPECT_FALSE(FindRectCorners(TypeParam(4, 5), 0.1, Orientation::Landscape, found));
    EXPECT_TRUE(found.Untouched());
}

TYPED_TEST(RectangleCornersTest, Refusals) {
    FoundCorners found;
    const TypeParam empty;
    EXPECT_EQ(ErrorOf([&] { FindRectCorners(empty, 0.1, Orientation::Landscape, found); }),
              "[FindCornersRectangle] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { FindSqCorners(empty, found); }), "[FindCornersRectangleSq] image is not initialised");

    TypeParam image(20, 32);
    RectangleShape{14.5, 8.5, 9.5, 4.5, 0}.DrawInto(image);
    for (const double deltaPhi : {-0.01, std::numbers::pi / 4, 1.0, std::nan("")})
        EXPECT_EQ(ErrorOf([&] { FindRectCorners(image, deltaPhi, Orientation::Landscape, found); }),
                  "[FindCornersRectangle] deltaPhi should be in range [0..PI/4)")
            << deltaPhi;
    EXPECT_TRUE(FindRectCorners(image, std::nextafter(std::numbers::pi / 4, 0.0), Orientation::Landscape, found));

    // Too flat or too narrow a box, judged on the largest blob alone.
    for (const auto& rows : std::vector<std::vector<std::string>>{
             {"......", ".1111.", ".1111.", "......"},
             {"....", ".11.", ".11.", ".11.", "...."},
             {".....", "..1..", "....."},
             {"1111....", "1111..1.", "......1.", "......1."}}) {
        FoundCorners untouched;
        const auto small = DrawnLabels<TypeParam>(rows);
        EXPECT_EQ(ErrorOf([&] { FindRectCorners(small, 0.1, Orientation::Portrait, untouched); }),
                  "[FindCornersRectangle] height and width of rectangle should be >= 3 pixels");
        EXPECT_TRUE(untouched.Untouched());
    }
}

TYPED_TEST(RectangleCornersTest, OnlyTheLargestBlobCounts) {
    // A turned rectangle alone, then with a hole holding a blob, a bar inside its bounding box
    // (along its lower long side, where it would be taken for a second side) and a blob
    // elsewhere: the same corners for both forms.
    const RectangleShape shape{40, 40, 30, 15, 40};
    TypeParam alone(80, 80);
    shape.DrawInto(alone);
    TypeParam crowded(alone);
    RectangleShape{40, 40, 12, 4, 40}.DrawInto(crowded, 0);
    crowded.PixelAt(40, 40) = 1;
    const RectangleShape bar{20.7, 63.0, 10, 0.8, 40};
    bar.DrawInto(crowded, 5);
    RectangleShape{75, 5, 2, 2, 0}.DrawInto(crowded, 9);
    ASSERT_EQ(crowded.PixelAt(20, 63), 5);

    for (const Orientation orientation : {Orientation::Landscape, Orientation::Portrait}) {
        FoundCorners a, b;
        ASSERT_TRUE(FindRectCorners(alone, 0.4, orientation, a));
        ASSERT_TRUE(FindRectCorners(crowded, 0.4, orientation, b));
        EXPECT_EQ(OutlineText(b.Outline()), OutlineText(a.Outline()));
    }
    // The outer boundary ignores the hole.
    FoundCorners a, b;
    ASSERT_TRUE(FindSqCorners(alone, a));
    ASSERT_TRUE(FindSqCorners(crowded, b));
    EXPECT_EQ(OutlineText(b.Outline()), OutlineText(a.Outline()));
}

TYPED_TEST(RectangleCornersTest, ConnectivityDecidesWhatTheBlobIs) {
    // A square and a smaller one touching it at a corner: one blob with eight connectivity.
    const auto image = DrawnLabels<TypeParam>({
        "..........",
        ".1111.....",
        ".1111.....",
        ".1111.....",
        ".1111.....",
        ".....111..",
        ".....111..",
        ".....111..",
        "..........",
    });
    FoundCorners four;
    ASSERT_TRUE(FindSqCorners(image, four, Connected::FourConnected));
    EXPECT_EQ(OutlineText(four.Outline()), "(1,1)(4,1)(4,4)(1,4)");
    FoundCorners eight;
    ASSERT_TRUE(FindSqCorners(image, eight, Connected::EightConnected));
    EXPECT_EQ(OutlineText(eight.Outline()), "(1,1)(4,1)(7,7)(1,4)");

    ASSERT_TRUE(FindRectCorners(image, 0.1, Orientation::Landscape, four, Connected::FourConnected));
    EXPECT_EQ(OutlineText(four.Outline()), "(1,1)(4,1)(4,4)(1,4)");
    // Without a labelling connectivity the image is left unlabelled for the measurement.
    EXPECT_EQ(ErrorOf([&] { FindRectCorners(image, 0.1, Orientation::Landscape, four, Connected::NotConnected); }),
              "[GrayScaleBlobAnalysis] labelledImage is not labeled");
}

// Inside a parallel region the refusals are deferred: the result is false, the corners are not
// written, and the operation that opened the region raises the error.
TEST(RectangleCornersDeferred, RefusalsInsideAParallelRegion) {
    const ByteImage flat = DrawnLabels<ByteImage>({"......", ".1111.", ".1111.", "......"});
    const ByteImage empty;
    struct Refusal {
        const ByteImage* image;
        double deltaPhi;
        bool sq;
        const char* text;
    };
    const Refusal refusals[] = {
        {&empty, 0.1, false, "[FindCornersRectangle] image is not initialised"},
        {&empty, 0.1, true, "[FindCornersRectangleSq] image is not initialised"},
        {&flat, 1.0, false, "[FindCornersRectangle] deltaPhi should be in range [0..PI/4)"},
        {&flat, 0.1, false, "[FindCornersRectangle] height and width of rectangle should be >= 3 pixels"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.text);
        FoundCorners found;
        bool result = true, threw = false;
#pragma omp parallel num_threads(1)
        {
            try {
                result = r.sq ? FindSqCorners(*r.image, found)
                              : FindRectCorners(*r.image, r.deltaPhi, Orientation::Landscape, found);
            } catch (...) {
                threw = true;
            }
        }
        EXPECT_FALSE(threw);
        EXPECT_FALSE(result);
        EXPECT_TRUE(found.Untouched());
        ASSERT_TRUE(DeferredErrorPending());
        EXPECT_EQ(ErrorOf([] { RethrowDeferred(); }), r.text);
    }
}
