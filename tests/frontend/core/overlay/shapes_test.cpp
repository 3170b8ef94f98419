// The overlay shapes: what each draws in its source square, the grid's count limits, the
// min-max circle's ratio clamp and the pie's handles on its radii.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "frontend/core/overlay/circle_shapes.h"
#include "frontend/core/overlay/line_pie_shapes.h"
#include "frontend/core/overlay/line_transform.h"
#include "frontend/core/overlay/perspective.h"
#include "frontend/core/overlay/rectangular_grid.h"
#include "tests/frontend/core/overlay/recording_canvas.h"

namespace {

using namespace Korvane;

// A shape of type S on a 300 x 300 image, its source square scaled to 100 pixels round (150, 150).
template <class S>
struct ShapeBench {
    // Transforms run in the order they are added. Zoom first, then translation, takes the corner
    // (-0.5, -0.5) to (-50, -50) and on to (100, 100); the other way round the translation would
    // be multiplied by 100 as well.
    ShapeBench() {
        shape.AddTransform(std::make_unique<TTransformZoom>()).Factor = 100;
        shape.AddTransform(std::make_unique<TTransformTranslate>()).SetTranslation({150, 150});
    }
    // The image and the dispatcher are declared before the shape because it is built from them,
    // and members are constructed in declaration order.
    fe_test::RecordingCanvas image{300, 300};
    ImageMouseDispatcher mouse;
    S shape{image, mouse};
};

TEST(GridShape, NewGridDrawsSixAndSixLinesBordersIncluded) {
    ShapeBench<TRectangularGrid> bench;
    EXPECT_EQ(bench.shape.GetColumns(), 5);
    EXPECT_EQ(bench.shape.GetRows(), 5);
    bench.shape.SetVisible(true);
    const auto lines = bench.image.CallsOf("LineTo");
    // Five columns need six lines and five rows six more. The vertical ones come first: moves 0
    // and 5 start the left and right borders, and move 6 starts the top border.
    ASSERT_EQ(lines.size(), 12u);
    const auto moves = bench.image.CallsOf("MoveTo");
    EXPECT_EQ(moves.front(), "MoveTo 100,100");
    EXPECT_EQ(lines.front(), "LineTo 100,200");
    EXPECT_EQ(moves[5], "MoveTo 200,100");
    EXPECT_EQ(moves[6], "MoveTo 100,100");
    EXPECT_EQ(lines.back(), "LineTo 200,200");
}

TEST(GridShape, CountsStayWithinTheirLimits) {
    // A value past a limit is clamped, while an undefined or not-a-number part refuses the whole
    // change: {1e300, 3} leaves the rows at 5 although 3 is in range. Rounding takes halves to
    // even, so 2.5 becomes 2 and 3.5 becomes 4.
    struct Case {
        const char* what;
        TVector minCounts, maxCounts;
        void (*change)(TRectangularGrid&);
        int columns, rows;
    } cases[] = {
        {"25 columns", {1, 1}, {20, 20}, [](TRectangularGrid& g) { g.SetColumns(25); }, 20, 5},
        {"0 columns", {1, 1}, {20, 20}, [](TRectangularGrid& g) { g.SetColumns(0); }, 1, 5},
        {"2.5 columns halve to even", {1, 1}, {20, 20}, [](TRectangularGrid& g) { g.Counts.SetValue({2.5, 3.5}); }, 2, 4},
        {"raster rows", {2, 1}, {20, 1}, [](TRectangularGrid& g) { g.SetRows(5); }, 5, 1},
        {"undefined refused", {1, 1}, {20, 20}, [](TRectangularGrid& g) { g.Counts.SetValue({1e300, 3}); }, 5, 5},
        {"not a number refused", {1, 1}, {20, 20}, [](TRectangularGrid& g) { g.Counts.SetValue({NAN, 3}); }, 5, 5},
    };
    for (const auto& c : cases) {
        ShapeBench<TRectangularGrid> bench;
        bench.shape.MinCounts = c.minCounts;
        bench.shape.MaxCounts = c.maxCounts;
        c.change(bench.shape);
        EXPECT_EQ(bench.shape.GetColumns(), c.columns) << c.what;
        EXPECT_EQ(bench.shape.GetRows(), c.rows) << c.what;
    }
}

TEST(GridShape, NewLimitsClampOnlyAtTheNextChange) {
    ShapeBench<TRectangularGrid> bench;
    bench.shape.MaxCounts = {3, 3};
    EXPECT_EQ(bench.shape.GetColumns(), 5);
    // Changing the rows checks both parts again, so the columns drop from 5 to 3 although only the
    // rows were set.
    bench.shape.SetRows(2);
    EXPECT_EQ(bench.shape.GetColumns(), 3);
}

TEST(GridShape, LinesTakeTheCountHandlesLook) {
    ShapeBench<TRectangularGrid> bench;
    auto& counts = bench.shape.AddWidget<TWidgetRelativeXY>();
    bench.shape.AttachCountWidget(counts);
    // Hiding the handle removes its own outline, hence no Polygon below, but the grid lines still
    // take its pen and it can still be hit.
    counts.Hidden = true;
    counts.NormalPen.color = 0x00FF00;
    bench.shape.SetVisible(true);
    EXPECT_EQ(bench.image.CallsOf("SetPen not 00FF00").size(), 12u);
    EXPECT_TRUE(bench.image.CallsOf("Polygon").empty());
    EXPECT_EQ(counts.MovedVector(), &bench.shape.Counts);
    EXPECT_TRUE(counts.HitTest(101, 199)) << "the count handle covers the grid";
}

// A min-max circle on a square chain with the corners (±50, ±50), centred at (100, 100).
struct MinMaxBench {
    MinMaxBench() {
        circle.AddTransform(std::make_unique<TTransformSquare>());
        circle.AddTransform(std::make_unique<TTransformTranslate>()).SetTranslation({100, 100});
        circle.AddTransform(std::make_unique<TTransformZoom>());
        handle.SetSize(size);
        circle.AttachRatioWidget(handle);
    }
    fe_test::RecordingCanvas image{200, 200};
    ImageMouseDispatcher mouse;
    TMinMaxCircle circle{image, mouse};
    TSharedVector size{TVector{0.1, 0.1}};
    // Declared after the circle, which must exist before a widget can be added to it.
    TWidgetRelativeXY& handle = circle.AddWidget<TWidgetRelativeXY>();
};

TEST(MinMaxCircleShape, InnerSizeIsClampedByTheRatioHook) {
    struct Case {
        // An inner size s asks for the ratio s / 50, which is held between 0.15 and 0.4; the
        // radius is the ratio times the side of 100 pixels. Size 5 would give 0.1 and is raised to
        // 0.15, size 100 would give 2 and is cut to 0.4.
        double size, ratio, radius;
    } cases[] = {{20, 0.4, 40}, {5, 0.15, 15}, {100, 0.4, 40}, {10, 0.2, 20}};
    for (const auto& c : cases) {
        MinMaxBench bench;
        bench.circle.SetInnerSize(c.size);
        EXPECT_DOUBLE_EQ(At(bench.circle.Ratio.Value, 1), c.ratio) << c.size;
        EXPECT_DOUBLE_EQ(bench.circle.GetInnerRadius(), c.radius) << c.size;
        // The handle lies 0.06 below the top of the inner circle, so a clamped ratio decides its
        // place too.
        EXPECT_DOUBLE_EQ(At(bench.circle.RatioHandlePosition.Value, 1), 0.06 - c.ratio) << c.size;
    }
}

TEST(MinMaxCircleShape, DraggingTheRatioHandleUpEnlargesTheInnerCircleUpToItsLimit) {
    MinMaxBench bench;
    bench.circle.SetInnerSize(10);  // r 0.2: the handle at (0, -0.14), 14 pixels above the centre
    bench.circle.SetVisible(true);
    bench.mouse.MouseDown(MouseButton::Left, 0, 100, 86);
    ASSERT_TRUE(bench.handle.Selected());
    bench.mouse.MouseMove(0, 100, 76);  // 0.1 up
    // The pointer is 24 pixels above the centre, so the handle is at -0.24 and the ratio is 0.06 +
    // 0.24.
    EXPECT_NEAR(At(bench.circle.Ratio.Value, 1), 0.3, 1e-12);
    bench.mouse.MouseMove(0, 100, 0);  // past the top of the outer circle
    EXPECT_DOUBLE_EQ(At(bench.circle.Ratio.Value, 1), 0.4);
    EXPECT_EQ(bench.circle.RatioHandlePosition.Value, (TVector{0, 0.06 - 0.4}));
    bench.mouse.MouseMove(0, 100, 99);  // down again: the smallest ratio
    // A handle at -0.01 would mean a ratio of 0.07, which is raised to 0.15.
    EXPECT_DOUBLE_EQ(At(bench.circle.Ratio.Value, 1), 0.15);
}

TEST(MinMaxCircleShape, DrawsTheInnerThenTheOuterCircle) {
    MinMaxBench bench;
    bench.circle.SetInnerSize(20);
    bench.circle.SetVisible(true);
    EXPECT_EQ(bench.image.CallsOf("Ellipse"), (std::vector<std::string>{"Ellipse 60,60 140,140", "Ellipse 50,50 150,150"}));
    EXPECT_TRUE(bench.image.CallsOf("LineTo").empty());
}

TEST(CircleShape, DrawsTheCircleAndTheRadiusThatShowsTheRotation) {
    ShapeBench<TCircle> bench;
    bench.shape.SetVisible(true);
    // The saved region is the square from 100 to 200 with 4 more pixels on each side. At angle 0
    // the radius ends at the right.
    EXPECT_EQ(bench.image.Drawing(),
              (std::vector<std::string>{"CopyRect 96,96 204,204", "Ellipse 100,100 200,200", "MoveTo 150,150",
                                        "LineTo 200,150"}));
}

TEST(LineShape, DrawsBetweenTheEndPointsOfItsLineTransform) {
    fe_test::RecordingCanvas image(100, 100);
    ImageMouseDispatcher mouse;
    TLine line(image, mouse);
    line.AddTransform(std::make_unique<TTransformLine>());
    line.AddTransform(std::make_unique<TTransformZoom>());
    line.SetVisible(true);
    // A new line transform has its points at (10, 10) and (50, 50) with a half box of 5, so the
    // square runs from 5 to 55 and the margin of 4 makes it 1 to 59.
    EXPECT_EQ(image.Drawing(), (std::vector<std::string>{"CopyRect 1,1 59,59", "MoveTo 10,10", "LineTo 50,50"}));
}

TEST(PieShape, HandlesSitOnTheRadiiAndTheArcRunsFromEndToBegin) {
    struct Case {
        double begin, end;
        double endX, endY, beginX, beginY;
        // The arc call gets the end angle's point first, since the canvas draws counter-clockwise
        // on the screen. With y downward, pi/2 lies straight below the centre at (150, 200), so
        // this order gives the quarter between both radii.
        std::vector<std::string> drawing;
    } cases[] = {
        {0, 0, 0.31, 0, 0.46, 0, {"Arc 100,100 200,200 200,150 200,150", "MoveTo 200,150", "LineTo 150,150", "LineTo 200,150"}},
        {0, std::numbers::pi / 2, 0, 0.31, 0.46, 0,
         {"Arc 100,100 200,200 150,200 200,150", "MoveTo 150,200", "LineTo 150,150", "LineTo 200,150"}},
    };
    for (const auto& c : cases) {
        ShapeBench<TPie> bench;
        bench.shape.SetBeginAngle(c.begin);
        bench.shape.SetEndAngle(c.end);
        bench.shape.SetVisible(true);
        EXPECT_NEAR(At(bench.shape.EndHandlePosition.Value, 0), c.endX, 1e-12);
        EXPECT_NEAR(At(bench.shape.EndHandlePosition.Value, 1), c.endY, 1e-12);
        EXPECT_NEAR(At(bench.shape.BeginHandlePosition.Value, 0), c.beginX, 1e-12);
        EXPECT_NEAR(At(bench.shape.BeginHandlePosition.Value, 1), c.beginY, 1e-12);
        auto drawing = bench.image.Drawing();
        drawing.erase(drawing.begin());  // the background save
        EXPECT_EQ(drawing, c.drawing) << c.end;
    }
}

TEST(PieShape, AngleHandlesAreRelativeAndMoveWithTheirAngles) {
    ShapeBench<TPie> bench;
    auto& endHandle = bench.shape.AddWidget<TWidgetAngleFromCenter>();
    auto& beginHandle = bench.shape.AddWidget<TWidgetAngleFromCenter>();
    TSharedVector size({0.07, 0.07});
    endHandle.SetSize(size);
    beginHandle.SetSize(size);
    bench.shape.AttachAngleWidgets(endHandle, beginHandle);
    EXPECT_TRUE(endHandle.Relative && beginHandle.Relative);
    bench.shape.SetVisible(true);
    // The end handle sits at (181, 150); drag it round to straight below the centre.
    bench.mouse.MouseDown(MouseButton::Left, 0, 181, 150);
    ASSERT_TRUE(endHandle.Selected());
    // The pointer is 40 pixels below the centre, yet the handle ends at its own radius of 0.31:
    // the drag changes the angle and not the distance.
    bench.mouse.MouseMove(0, 150, 190);
    EXPECT_DOUBLE_EQ(bench.shape.GetEndAngle(), std::numbers::pi / 2);
    EXPECT_NEAR(At(bench.shape.EndHandlePosition.Value, 1), 0.31, 1e-12) << "the repaint moved the handle";
    EXPECT_DOUBLE_EQ(bench.shape.GetBeginAngle(), 0);
}

}  // namespace
