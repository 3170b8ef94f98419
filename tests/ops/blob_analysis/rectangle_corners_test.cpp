#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "core/image_operators.h"
#include "core/mask.h"
#include "ops/blob_analysis/blob_analysis.h"
#include "ops/blob_analysis/rectangle_corners.h"
#include "ops/blobs/approx_polygon.h"
#include "ops/blobs/chain_code.h"
#include "ops/blobs/holes.h"
#include "ops/blobs/label_blobs.h"
#include "ops/borders_draw/borders.h"
#include "ops/geometry/roi_insert.h"
#include "ops/morphology/dilation_erosion.h"
#include "ops/ordinal/thresholds.h"
#include "tests/ops/blob_analysis/blob_test_support.h"
#include "tests/ops/parallel_mode.h"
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

// The search inputs built from the hole-filled, labelled image against their composition from
// the library's operations: the largest blob's record, its inner boundary, and the polygon of
// the framed copy, equal to the last bit on images with holes, specks, ties and many blobs.
namespace {

// A small generator of its own, so every run draws the same images.
struct CornerFixtureRandom {
    std::uint32_t state;
    std::uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    bool Chance(double p) { return Next() < p * (1u << 24); }
};

template <class Img>
Img CornerFixture(int kind, std::uint32_t seed) {
    CornerFixtureRandom rnd{seed};
    switch (kind) {
        case 0: {  // a turned rectangle with holes and specks
            Img image(90, 120);
            RectangleShape{60, 45, 40, 22, 12}.DrawInto(image, 3);
            for (int i = 0; i < 40; ++i)
                image.PixelAt(static_cast<std::int32_t>(rnd.Next() % 120), static_cast<std::int32_t>(rnd.Next() % 90)) =
                    static_cast<typename Img::PixelType>(i % 2 == 0 ? 0 : 5);
            return image;
        }
        case 1: {  // noise: many blobs, and some holes
            Img image(60, 70);
            for (std::int32_t y = 0; y < 60; ++y)
                for (std::int32_t x = 0; x < 70; ++x) image.PixelAt(x, y) = rnd.Chance(0.55) ? 1 : 0;
            return image;
        }
        case 2: {  // two blobs of equal area: the sort's tie decides
            return korv_test::DrawnLabels<Img>({"...........", ".111...222.", ".1.1...222.", ".111...2.2.",
                                                "...........", "..........."});
        }
        case 3: {  // filled to every edge, a hole holding a blob, a ring inside a ring
            Img image(30, 40);
            RectangleShape{19.5, 14.5, 25, 20, 0}.DrawInto(image, 1);
            RectangleShape{12, 14, 8, 6, 0}.DrawInto(image, 0);
            RectangleShape{12, 14, 2, 2, 0}.DrawInto(image, 7);
            RectangleShape{30, 10, 4, 4, 0}.DrawInto(image, 0);
            RectangleShape{30, 10, 3, 3, 0}.DrawInto(image, 2);
            RectangleShape{30, 10, 1, 1, 0}.DrawInto(image, 0);
            return image;
        }
        case 4: {  // a blob inside the largest blob's box, an L shape
            return korv_test::DrawnLabels<Img>({"1111111..", "1.......", "1..22...", "1..22...", "1.......",
                                                "11111111."},
                                               Connected::EightConnected);
        }
        case 5: {  // a comb (several spans of one blob in a row) and a turned bar cut by the border
            Img image(40, 50);
            RectangleShape{20, 3, 18, 2, 0}.DrawInto(image, 4);
            for (int tooth = 0; tooth < 6; ++tooth)
                RectangleShape{4.0 + 6 * tooth, 14, 1.0 + tooth % 2, 10, 0}.DrawInto(image, 4);
            RectangleShape{46, 30, 14, 3, 60 + static_cast<double>(seed)}.DrawInto(image, 6);
            return image;
        }
        default:  // nothing at all
            return Img(7, 9);
    }
}

template <class Img>
std::string BlobBoundaryText(const BlobAnalyseResult& b, const Img& boundary) {
    auto xy = [](const XYCoord& p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; };
    std::string text = std::to_string(b.label) + " area " + std::to_string(b.area) + " box " +
                       std::to_string(b.left) + " " + std::to_string(b.top) + " " + std::to_string(b.right) + " " +
                       std::to_string(b.bottom) + " extremes";
    for (const std::int32_t v : {b.topMostLeft, b.topMostRight, b.rightMostTop, b.rightMostBottom, b.bottomMostRight,
                                 b.bottomMostLeft, b.leftMostBottom, b.leftMostTop})
        text += " " + std::to_string(v);
    char sums[256];
    std::snprintf(sums, sizeof sums, " sums %a %a %a %a %a length %a breadth %a", b.sumX, b.sumY, b.sumXX, b.sumXY,
                  b.sumYY, BAR_Length(b), BAR_Breadth(b));
    text += sums;
    text += " points " + xy(b.topPoint) + xy(b.leftPoint) + xy(b.rightPoint) + xy(b.bottomPoint) + "\n";
    for (std::int32_t y = 0; y < boundary.GetHeight(); ++y) {
        for (std::int32_t x = 0; x < boundary.GetWidth(); ++x) text += boundary.PixelAt(x, y) == 1 ? '1' : '.';
        text += '\n';
    }
    return text;
}

// What the library's operations give, step by step: hole filling, labelling, the blob analysis
// of every blob, and the box cut out, thresholded on the label and stripped of its erosion.
template <class Img>
std::string ReferenceBlobBoundary(const Img& image, Connected connected) {
    using T = typename Img::PixelType;
    Img labelled(image);
    FillHoles(labelled, connected);
    const std::int32_t n = LabelBlobs(labelled, connected);
    if (n <= 0) return "none";
    BlobAnalyseTab tab;
    BlobAnalysis(labelled,
                 BlobAnalyseSet{BA_Area, BA_Breadth, BA_Height, BA_Length, BA_TopLeft, BA_Width, BA_TopMostLeft,
                                BA_TopMostRight, BA_RightMostTop, BA_RightMostBottom, BA_BottomMostRight,
                                BA_BottomMostLeft, BA_LeftMostBottom, BA_LeftMostTop},
                 n, tab, SortUp, BA_Area, static_cast<int>(UseXOrY::UseX), DefaultBlobAnalyseModifier);
    const BlobAnalyseResult& b = tab.front();
    const std::int32_t h = b.bottom - b.top + 1, w = b.right - b.left + 1;
    if (h < 3 || w < 3) return "[FindCornersRectangle] height and width of rectangle should be >= 3 pixels";
    Img box, eroded;
    ROI(labelled, box, XYCoord{b.left, b.top}, HeightWidth{h, w});
    Threshold(box, static_cast<T>(b.label), static_cast<T>(b.label));
    Erosion(box, eroded, Mask<int>(3, 3, 1));
    box ^= eroded;
    return BlobBoundaryText(b, box);
}

template <class Img>
std::string OurBlobBoundary(const Img& image, Connected connected) {
    BlobAnalyseResult b;
    Img boundary;
    return LargestBlobBoundary(image, connected, b, boundary) ? BlobBoundaryText(b, boundary) : "none";
}

// The framed copy labelled, its largest blob traced and approximated; the corners as
// FindCornersRectangleSq orders them.
template <class Img>
std::string ReferenceSquareCorners(const Img& image, Connected connected) {
    using T = typename Img::PixelType;
    Img framed;
    AddBorder(image, framed, 1, 1, 1, 1, T{0});
    const std::int32_t n = LabelBlobs(framed, connected);
    if (n < 1) return "false";
    BlobAnalyseTab tab;
    BlobAnalysis(framed, BlobAnalyseSet{BA_Area, BA_TopLeft, BA_TopMostLeft}, n, tab, SortUp, BA_Area,
                 static_cast<int>(UseXOrY::UseX), DefaultBlobAnalyseModifier);
    const BlobAnalyseResult& b = tab.front();
    ChainCode chain;
    TrackBoundary(framed, b.label, XYCoord{b.topMostLeft, b.top}, chain);
    XYCoordTab v;
    ApproxPolygon(chain, 1.0, 4, v);
    if (v.size() != 4) return "false";
    auto d2 = [&](const XYCoord& p) { return std::hypot(double(p.x) - b.left, double(p.y) - b.top); };
    std::size_t m = 0;
    for (std::size_t i = 1; i < 4; ++i)
        if (d2(v[i]) < d2(v[m])) m = i;
    std::array<XYCoord, 4> outline;
    for (std::size_t i = 0; i < 4; ++i) outline[i] = {v[(m + i) % 4].x - 1, v[(m + i) % 4].y - 1};
    return OutlineText(outline);
}

template <class F>
std::string OutcomeOf(F&& f) {
    try {
        return f();
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace

TYPED_TEST(RectangleCornersTest, SearchInputsMatchTheLibrarySteps) {
    for (const bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        for (int kind = 0; kind <= 6; ++kind)
            for (const std::uint32_t seed : {1u, 2u, 3u})
                for (const Connected connected : {Connected::EightConnected, Connected::FourConnected}) {
                    SCOPED_TRACE(std::to_string(kind) + " seed " + std::to_string(seed) + " " +
                                 QZ_Util::EnumToStr(connected) + (parallel ? " parallel" : " serial"));
                    const TypeParam image = CornerFixture<TypeParam>(kind, seed);
                    EXPECT_EQ(OutcomeOf([&] { return OurBlobBoundary(image, connected); }),
                              OutcomeOf([&] { return ReferenceBlobBoundary(image, connected); }));
                    FoundCorners sq;
                    EXPECT_EQ(OutcomeOf([&] {
                                  return FindSqCorners(image, sq, connected) ? OutlineText(sq.Outline())
                                                                             : std::string("false");
                              }),
                              OutcomeOf([&] { return ReferenceSquareCorners(image, connected); }));
                }
    }
}

// Each corner search decides once for all its loops whether they share their pieces: under the
// pace rules on all cores, with a small-loop limit that makes every search worth sharing after
// its first run alone, and with one that keeps every search alone. The corners are those of the
// serial search in every run.
TYPED_TEST(RectangleCornersTest, OneVerdictForAllLoopsKeepsTheCorners) {
    // Each search's corners, "false" or its refusal (8-bit labels run out on some fixtures).
    const auto corners = [](const TypeParam& image) {
        const std::string rect = OutcomeOf([&] {
            FoundCorners found;
            return FindRectCorners(image, 0.1, Orientation::Landscape, found) ? OutlineText(found.Outline())
                                                                              : std::string("false");
        });
        return rect + " " + OutcomeOf([&] {
                   FoundCorners found;
                   return FindSqCorners(image, found) ? OutlineText(found.Outline()) : std::string("false");
               });
    };
    std::vector<std::string> serial;
    {
        korv_test::ParallelMode mode(false);
        for (int kind = 0; kind <= 6; ++kind) serial.push_back(corners(CornerFixture<TypeParam>(kind, 1)));
    }
    struct Limit {
        const char* what;
        std::int64_t nanoseconds;
    };
    for (const Limit limit : {Limit{"every search shared", 1}, Limit{"every search alone", std::int64_t{1} << 40}}) {
        korv_test::ParallelMode mode(true);
        SetSmallLoopLimit(limit.nanoseconds);
        for (int kind = 0; kind <= 6; ++kind) {
            const TypeParam image = CornerFixture<TypeParam>(kind, 1);
            for (int run = 0; run < 4; ++run) {
                SCOPED_TRACE(std::string(limit.what) + ", fixture " + std::to_string(kind) + ", run " + std::to_string(run));
                EXPECT_EQ(corners(image), serial[static_cast<std::size_t>(kind)]);
            }
        }
    }
}

// The oriented box (topPoint ... bottomPoint, and so Length and Breadth) of the largest blob
// against the blob analysis of the traced boundary, on shapes whose extremes along and across a
// turned axis sit on thin or ragged parts of the outline: turned bars at every angle (some cut
// by the border, some 3 pixels wide), rings broken by a diagonal gap (not holes under
// eight-connectivity), diagonal strokes and ragged noise.
namespace {

template <class Img>
Img OrientedBoxFixture(int kind, int angle, CornerFixtureRandom& rnd) {
    const int variant = angle + 90;  // 0 and up
    switch (kind) {
        case 0: {  // a turned bar, cut by the border at some angles, from 3 pixels wide
            Img image(48, 64);
            RectangleShape{variant % 3 == 0 ? 58.0 : 32.0, 24, 20, 1.0 + variant % 9, static_cast<double>(angle)}.DrawInto(image, 3);
            return image;
        }
        case 1: {  // a ring with a diagonal gap and a bar through it
            Img image(40, 40);
            RectangleShape{20, 20, 12, 9, static_cast<double>(angle)}.DrawInto(image, 1);
            RectangleShape{20, 20, 11, 8, static_cast<double>(angle)}.DrawInto(image, 0);
            RectangleShape{20, 20, 9, 1, static_cast<double>(angle + 60)}.DrawInto(image, 2);
            return image;
        }
        case 2: {  // diagonal strokes, one pixel wide, crossing
            Img image(50, 50);
            const int slope = 1 + variant % 4;
            for (int t = 0; t < 40; ++t) {
                image.PixelAt(5 + t, 5 + t / slope) = 1;
                image.PixelAt(44 - t / slope, 4 + t) = 1;
            }
            return image;
        }
        default: {  // ragged noise around a turned rectangle
            Img image(56, 60);
            RectangleShape{30, 28, 20, 11, static_cast<double>(angle)}.DrawInto(image, 1);
            for (std::int32_t y = 0; y < 56; ++y)
                for (std::int32_t x = 0; x < 60; ++x)
                    if (rnd.Chance(0.25)) image.PixelAt(x, y) = image.PixelAt(x, y) != 0 ? 0 : 1;
            return image;
        }
    }
}

}  // namespace

TYPED_TEST(RectangleCornersTest, OrientedBoxAsTheTracedBoundaryGivesIt) {
    CornerFixtureRandom rnd{2024};
    for (int kind = 0; kind <= 3; ++kind)
        for (int angle = -90; angle <= 180; angle += 13)
            for (const Connected connected : {Connected::EightConnected, Connected::FourConnected}) {
                SCOPED_TRACE("kind " + std::to_string(kind) + " angle " + std::to_string(angle) + " " +
                             QZ_Util::EnumToStr(connected));
                const TypeParam image = OrientedBoxFixture<TypeParam>(kind, angle, rnd);
                EXPECT_EQ(OutcomeOf([&] { return OurBlobBoundary(image, connected); }),
                          OutcomeOf([&] { return ReferenceBlobBoundary(image, connected); }));
            }
}
