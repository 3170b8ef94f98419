/*
 * Synthetic steps, disks and rectangles with known outlines check the line, circle and corner
 * fits, so the expected positions follow from the pixel formulas. The fits return how many scan
 * lines still support the result, and the tests use that count to see which points the outlier
 * rounds dropped. The refusal tests vary one argument at a time, compare the message text, and
 * preset the outputs to see that a refused call leaves them alone. Calls just inside a limit sit
 * beside some refusals to fix on which side the limit itself falls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/edges/corner_refinement.h"
#include "ops/edges/edge_fitting.h"
#include "tests/ops/edges/edge_test_support.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_edges_test::Synthetic;
using korv_test::ErrorOf;

namespace {
// 100 right of column 19.5, 0 left of it; one bright spot on row 8 left of the edge when asked.
Int16Image FitStep(bool clutter) {
    // The outline lies at 19.5, halfway between the last 0 in column 19 and the first 100 in
    // column 20. The spot of 250 makes a larger jump than the step, so it wins on its row.
    return Synthetic<Int16Image>(40, 40, [=](int x, int y) {
        if (clutter && y == 8 && x == 12) return 250;
        return x >= 20 ? 100 : 0;
    });
}

// A disk of radius 15 around (32, 32).
DoubleImage FitDisk() {
    // 225 is 15 squared. On row 32 the disk covers columns 17 to 47, and the pixel rim is jagged,
    // so the circle test allows tenths of a pixel where the line test asks for 1e-9.
    return Synthetic<DoubleImage>(64, 64, [](int x, int y) {
        return (x - 32) * (x - 32) + (y - 32) * (y - 32) <= 225 ? 100.0 : 0.0;
    });
}

// The order is top left, top right, bottom left, bottom right, as RefineCornersRectangle expects;
// it is not a walk around the outline.
Coord2DTab Corners(double left, double top, double right, double bottom) {
    return {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
}
}  // namespace

TEST(EdgeFittingTest, LineThroughAStepDropsTheClutter) {
    // Ten horizontal scan lines from x 10 to 30, every 3 rows from row 5.
    Line2D line;
    // Rows 5 to 34 are 30 base pixels, so a distance of 3 gives 10 lines, the last on row 5 + 9 *
    // 3 = 32. The fitted line ends there and not on row 34.
    EXPECT_EQ(FindEdgeLine(FitStep(false), {10, 5}, {30, 5}, {10, 34}, 3, 0.0, 1, line), 10);
    EXPECT_NEAR(line.start.x, 19.5, 1e-9);
    EXPECT_NEAR(line.start.y, 5, 1e-9);
    EXPECT_NEAR(line.end.x, 19.5, 1e-9);
    EXPECT_NEAR(line.end.y, 32, 1e-9);
    // The spot on row 8 is the strongest edge of its scan line: without outlier rounds it pulls
    // the line, with them it is dropped and the line is exact again.
    const Int16Image cluttered = FitStep(true);
    EXPECT_EQ(FindEdgeLine(cluttered, {10, 5}, {30, 5}, {10, 34}, 3, 0.0, 1, line), 10);
    EXPECT_GT(std::fabs(line.end.x - 19.5), 0.1);
    // The spot's edge lies about 7 pixels from the others, well over the outlier distance of 2, so
    // 9 of the 10 points remain.
    EXPECT_EQ(FindEdgeLine(cluttered, {10, 5}, {30, 5}, {10, 34}, 3, 2.0, 3, line), 9);
    EXPECT_NEAR(line.start.x, 19.5, 1e-9);
    EXPECT_NEAR(line.end.x, 19.5, 1e-9);
}

TEST(EdgeFittingTest, ScanLinesPerBaseLength) {
    struct Case {
        int baseEnd, lineDistance, lines;
    };
    // 21 base pixels: scan lines at 0, 10, 20; 20: at 0 and 10; 25: at 0, 10, 24.
    for (const Case c : {Case{20, 10, 3}, Case{19, 10, 2}, Case{24, 10, 3}, Case{24, 1, 25}}) {
        Line2D line;
        // baseEnd is an offset from row 2, so the base has baseEnd + 1 pixels.
        EXPECT_EQ(FindEdgeLine(FitStep(false), {10, 2}, {30, 2}, {10, 2 + c.baseEnd}, c.lineDistance, 0.0, 1, line),
                  c.lines)
            << c.baseEnd << " " << c.lineDistance;
    }
    Line2D line;
    // A base of one pixel gives a single scan line, and so does the next call, with 11 base pixels
    // at a distance of 11. One point cannot define a line, and the refusal comes from the
    // regression under its own name.
    EXPECT_EQ(ErrorOf([&] { FindEdgeLine(FitStep(false), {10, 2}, {30, 2}, {10, 2}, 1, 0.0, 1, line); }),
              "[LineairRegression] there should 2 or more point in table");
    EXPECT_EQ(ErrorOf([&] { FindEdgeLine(FitStep(false), {10, 2}, {30, 2}, {10, 12}, 11, 0.0, 1, line); }),
              "[LineairRegression] there should 2 or more point in table");
}

TEST(EdgeFittingTest, LineRefusalsInOrder) {
    const Int16Image img(20, 20), empty;
    struct Case {
        const Int16Image* image;
        XYCoord middle, endLine, endBox;
        int lineDistance;
        double outlier;
        int iterations;
        std::string message;
    };
    // Two cases need arithmetic: an end at (3, 3) makes the box sqrt(18) = 4.24 wide, below 5, and
    // the fourth corner is (5, 0) + (17, 5) = (22, 5), outside 20 columns although the three given
    // points are inside.
    for (const Case& c : {
             Case{&empty, {0, 0}, {5, 0}, {0, 5}, 1, 0, 1, "image is not initialised"},
             Case{&img, {20, 0}, {5, 0}, {0, 5}, 1, 0, 1, "middle pixel outsite of image"},
             Case{&img, {0, 0}, {5, -1}, {0, 5}, 1, 0, 1, "endLine outsite of image"},
             Case{&img, {0, 0}, {5, 0}, {0, 20}, 1, 0, 1, "endBox outsite of image"},
             Case{&img, {0, 0}, {5, 0}, {0, 5}, 0, 0, 1, "lineDistance must be >= 1"},
             Case{&img, {0, 0}, {5, 0}, {0, 5}, 1, -0.5, 1, "outlierDistance must be >= 0"},
             Case{&img, {0, 0}, {5, 0}, {0, 5}, 1, 0, 0, "nrIterations must be >= 1"},
             Case{&img, {0, 0}, {3, 3}, {0, 5}, 1, 0, 1, "width of box must be >= 5 pixels"},
             Case{&img, {0, 0}, {5, 0}, {17, 5}, 1, 0, 1, "4th coordinate of box is outsite of image"},
         }) {
        Line2D line{{7, 7}, {7, 7}};
        EXPECT_EQ(ErrorOf([&] {
                      FindEdgeLine(*c.image, c.middle, c.endLine, c.endBox, c.lineDistance, c.outlier, c.iterations,
                                   line);
                  }),
                  "[FindEdgeLine] " + c.message);
        // The preset start must survive, so a refusal has to come before the output is written.
        EXPECT_EQ(line.start, (Coord2D{7, 7}));
    }
    Line2D line;
    // The width is measured along the slant: (3, 4) is exactly 5 long and is accepted.
    EXPECT_EQ(ErrorOf([&] { FindEdgeLine(img, {0, 0}, {3, 4}, {0, 5}, 1, 0, 1, line); }), korv_test::kNoError);
}

TEST(EdgeFittingTest, CircleAroundADisk) {
    Coord2D centre;
    double radius = 0;
    // The search starts one pixel off the true centre in both directions, so the fit has to find
    // the centre and not just return the given one.
    const int n = FindEdgeCircle(FitDisk(), {31, 33}, 16, 5, 25, 2.0, 3, centre, radius);
    // The outlier rounds may drop up to 4 of the 16 points.
    EXPECT_GE(n, 12);
    EXPECT_LE(n, 16);
    EXPECT_NEAR(centre.x, 32, 0.2);
    EXPECT_NEAR(centre.y, 32, 0.2);
    EXPECT_NEAR(radius, 15, 0.3);
    // Without outlier rounds every scan line counts: nrSamples rounded up to a multiple of 4.
    struct Case {
        int samples, lines;
    };
    for (const Case c : {Case{4, 4}, Case{5, 8}, Case{8, 8}, Case{9, 12}})
        EXPECT_EQ(FindEdgeCircle(FitDisk(), {32, 32}, c.samples, 5, 25, 0.0, 1, centre, radius), c.lines);
}

TEST(EdgeFittingTest, CircleRefusalsInOrder) {
    const DoubleImage img = FitDisk(), empty;
    struct Case {
        const DoubleImage* image;
        Coord2D middle;
        int samples;
        double minR, maxR, outlier;
        int iterations;
        std::string message;
    };
    // The limits in numbers: maxR 10 equals minR + 5 and is refused because it must be larger, and
    // a middle at x 50 with radius 25 reaches 75 in an image of 64 columns. NaN must be refused as
    // well, although a test for minR < 0 would be false for it.
    for (const Case& c : {
             Case{&empty, {32, 32}, 8, 5, 25, 0, 1, "image is not initialised"},
             Case{&img, {32, 32}, 3, 5, 25, 0, 1, "nrSamples must be >= 4"},
             Case{&img, {32, 32}, 8, -1, 25, 0, 1, "minR must be >= 0"},
             Case{&img, {32, 32}, 8, 5, 10, 0, 1, "maxR must be > MinR + 5"},
             Case{&img, {32, 32}, 8, 5, 25, -1, 1, "outlierDistance must be >= 0"},
             Case{&img, {32, 32}, 8, 5, 25, 0, 0, "nrIterations must be >= 1"},
             Case{&img, {50, 32}, 8, 5, 25, 0, 1, "scanlines must be inside image"},
             Case{&img, {32, 32}, 8, std::nan(""), 25, 0, 1, "minR must be >= 0"},
         }) {
        Coord2D centre{7, 7};
        double radius = 7;
        EXPECT_EQ(ErrorOf([&] {
                      FindEdgeCircle(*c.image, c.middle, c.samples, c.minR, c.maxR, c.outlier, c.iterations, centre,
                                     radius);
                  }),
                  "[FindEdgeCircle] " + c.message);
        EXPECT_EQ(radius, 7);
    }
    Coord2D centre;
    double radius;
    // Just above minR + 5 is enough.
    EXPECT_EQ(ErrorOf([&] { FindEdgeCircle(img, {32, 32}, 8, 5, 10.0001, 0, 1, centre, radius); }),
              korv_test::kNoError);
}

TEST(CornerRefinementTest, RoughCornersBecomeTheRectanglesCorners) {
    // 100 on columns 20 .. 119 and rows 15 .. 94: its outline runs at 19.5, 119.5, 14.5 and 94.5.
    const Int16Image img = Synthetic<Int16Image>(120, 140, [](int x, int y) {
        return x >= 20 && x < 120 && y >= 15 && y < 95 ? 100 : 0;
    });
    // Rough corners on the rectangle's corner pixels. The scan lines beyond the corners see a flat
    // profile, whose last candidate lies 2 pixels before their end, 8 pixels off the side: the
    // outlier rounds drop them.
    Coord2DTab refined;
    const int n = RefineCornersRectangle(img, Corners(20, 15, 119, 94), 10, refined);
    const Coord2DTab expected = Corners(19.5, 14.5, 119.5, 94.5);
    // Stops here on a wrong count, because the loop indexes four corners.
    ASSERT_EQ(refined.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(refined[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(refined[i].y, expected[i].y, 1e-9) << i;
    }
    // Top and bottom: 13 scan lines of which 10 cross; left and right: 11 of which 8 cross.
    EXPECT_EQ(n, 2 * 10 + 2 * 8);
    // Near the border the sides are searched on an extended copy; the corners come back in the
    // image's own coordinates.
    const Int16Image edge = Synthetic<Int16Image>(100, 110, [](int x, int y) {
        return x >= 3 && x < 91 && y >= 4 && y < 81 ? 100 : 0;
    });
    // Only the left and top sides, at column 3 and row 4, lie closer to the border than the margin
    // of 10; the other two have 19 pixels left.
    EXPECT_GT(RefineCornersRectangle(edge, Corners(3, 4, 90, 80), 10, refined), 0);
    const Coord2DTab near = Corners(2.5, 3.5, 90.5, 80.5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(refined[i].x, near[i].x, 1e-9) << i;
        EXPECT_NEAR(refined[i].y, near[i].y, 1e-9) << i;
    }
}

TEST(CornerRefinementTest, Refusals) {
    const ByteImage img(40, 40), empty;
    // One preset point shows whether a refused call touched the table: its size must stay 1.
    Coord2DTab refined{{1, 1}};
    struct Case {
        const ByteImage* image;
        Coord2DTab corners;
        int margin;
        std::string message;
    };
    // Both three and five points are refused. The image has columns 0 to 39, so 40 is already
    // outside, and -0.5 is refused and not rounded to 0.
    for (const Case& c : {
             Case{&empty, Corners(10, 10, 20, 20), 5, "image is not initialised"},
             Case{&img, {{10, 10}, {20, 10}, {10, 20}}, 5,
                  "2nd argument need to be an array of 4 points (topLeft, topRight, botLeft, botRight)"},
             Case{&img, {{10, 10}, {20, 10}, {10, 20}, {20, 20}, {1, 1}}, 5,
                  "2nd argument need to be an array of 4 points (topLeft, topRight, botLeft, botRight)"},
             Case{&img, Corners(10, 10, 20, 20), 4, "3rd argument (margin) must be at least 5 pixels"},
             Case{&img, Corners(10, 10, 40, 20), 5, "2nd argument (corners) must be points inside the image"},
             Case{&img, Corners(-0.5, 10, 20, 20), 5, "2nd argument (corners) must be points inside the image"},
         }) {
        EXPECT_EQ(ErrorOf([&] { RefineCornersRectangle(*c.image, c.corners, c.margin, refined); }),
                  "[RefineCornersRectangle] " + c.message);
        EXPECT_EQ(refined.size(), 1u);
    }
}
