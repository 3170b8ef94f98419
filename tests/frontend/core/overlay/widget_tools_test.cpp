// The six widget tools of an image window: defaults after a reset, the values their locators
// give, scale changes that keep the shown tool, and drags through the image's mouse events.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/core/overlay/widget_tools.h"
#include "tests/frontend/core/overlay/recording_canvas.h"

namespace {

using namespace Korvane;

// The tools are built on the image and the mouse dispatcher, so they are declared last: members
// are built in this order and destroyed in reverse, which keeps both alive for as long as the
// tools exist.
struct ToolsBench {
    fe_test::RecordingCanvas image{320, 240};
    ImageMouseDispatcher mouse;
    TAvailableTools tools{image, mouse};
};

TEST(WidgetTools, LocatorsAfterAReset) {
    // The expected texts follow from the default shapes. The grid runs from 10 to 110, so its
    // centre is 60. The raster is 160 wide with 5 columns, which gives a gap of 160 / 5 = 32. The
    // circle perimeter is 2 * pi * 50, given to 15 significant digits, while the pie gives its arc
    // length as a whole number. Equal begin and end angles count as a full turn, hence 314 and not
    // 0.
    struct Case {
        int tool;
        const char* text;
        const char* value;
    } cases[] = {
        {TAvailableTools::Grid, "GridTool.LeftTop", "(10,10)"},
        {TAvailableTools::Grid, "GridTool.RightBottom", "(110,110)"},
        {TAvailableTools::Grid, "GridTool.RightTop.X", "110"},
        {TAvailableTools::Grid, "GridTool.LeftBottom.Y", "110"},
        {TAvailableTools::Grid, "GridTool.XY.X", "60"},
        {TAvailableTools::Grid, "GridTool.Width", "100"},
        {TAvailableTools::Grid, "GridTool.Height", "100"},
        {TAvailableTools::Grid, "GridTool.Columns", "5"},
        {TAvailableTools::Grid, "GridTool.Rows", "5"},
        {TAvailableTools::Raster, "RasterTool.Width", "160"},
        {TAvailableTools::Raster, "RasterTool.Height", "50"},
        {TAvailableTools::Raster, "RasterTool.ColumnGap", "32"},
        {TAvailableTools::Raster, "RasterTool.Columns", "5"},
        {TAvailableTools::Raster, "RasterTool.LeftTop", "(10,15)"},
        {TAvailableTools::Raster, "RasterTool.RightBottom", "(170,65)"},
        {TAvailableTools::Raster, "RasterTool.XY.Y", "40"},
        {TAvailableTools::Circle, "CircleTool.Angle", "1.5707963267949"},
        {TAvailableTools::Circle, "CircleTool.Radius", "50"},
        {TAvailableTools::Circle, "CircleTool.Perimeter", "314.159265358979"},
        {TAvailableTools::Circle, "CircleTool.XY.Y", "60"},
        {TAvailableTools::Pie, "PieTool.Perimeter", "314"},
        {TAvailableTools::Pie, "PieTool.Radius", "50"},
        {TAvailableTools::Pie, "PieTool.Angle.Begin", "1.5707963267949"},
        {TAvailableTools::Pie, "PieTool.Angle.End", "1.5707963267949"},
        {TAvailableTools::MinMaxCircle, "MinMaxCircleTool.XY", "(60,60)"},
        {TAvailableTools::MinMaxCircle, "MinMaxCircleTool.MinCircle.Radius", "40"},
        {TAvailableTools::MinMaxCircle, "MinMaxCircleTool.MaxCircle.Radius", "50"},
        {TAvailableTools::MinMaxCircle, "MinMaxCircleTool.RadiusDifference", "10"},
        {TAvailableTools::MinMaxCircle, "MinMaxCircleTool.MaxCircle.Perimeter", "314.159265358979"},
        {TAvailableTools::MinMaxCircle, "MinMaxCircleTool.MinCircle.Perimeter", "251.327412287183"},
        {TAvailableTools::Line, "LineTool.P1", "(10,10)"},
        {TAvailableTools::Line, "LineTool.P2.X", "50"},
    };
    for (const auto& c : cases) {
        // A new bench for each row, so that no tool carries state over from the row before.
        ToolsBench bench;
        bench.tools.SelectTool(c.tool, true);
        EXPECT_EQ(bench.tools.GetValue(c.text), c.value) << c.text;
    }
}

TEST(WidgetTools, HiddenToolsAnswerNothingAndBadTextsRaise) {
    ToolsBench bench;
    bench.tools.SelectTool(TAvailableTools::Circle, true);
    EXPECT_EQ(bench.tools.GetValue("GridTool.Width"), "") << "a hidden tool";
    EXPECT_EQ(bench.tools.GetValue("GridTool.NoSuchLocator"), "") << "a hidden tool checks nothing";
    // The circle is shown for all of these. A text without a dot is rejected whole; otherwise the
    // part before the first dot must match a tool name exactly, including case. Only then does the
    // tool see the rest, which is why the last two errors come from TCircleTool and quote just the
    // remainder.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"CircleTool", "[TAvailableTools] Invalid WidgetTool locater: CircleTool"},
        {"", "[TAvailableTools] Invalid WidgetTool locater: "},
        {".XY.X", "[TAvailableTools] Invalid WidgetTool: "},
        {"circletool.XY.X", "[TAvailableTools] Invalid WidgetTool: circletool"},
        {"CircleTool.XY", "[TCircleTool.GetValue] Invalid locator: XY"},
        {"CircleTool.", "[TCircleTool.GetValue] Invalid locator: "},
    };
    for (const auto& c : cases) {
        try {
            bench.tools.GetValue(c.text);
            // Records a failure without leaving the loop, so the remaining rows still run. Without
            // it a call that raises nothing would pass unnoticed.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.error);
        }
    }
    // Locators belong to one tool each: ColumnGap is known to the raster but not to the grid, and
    // Rows the other way round. An unknown part after a valid name, as in P1.Z, is reported with
    // the whole locator.
    const struct {
        int tool;
        const char* text;
        const char* error;
    } shown[] = {
        {TAvailableTools::Grid, "GridTool.ColumnGap", "[TGridTool.GetValue] Invalid locator: ColumnGap"},
        {TAvailableTools::Raster, "RasterTool.Rows", "[TRasterTool.GetValue] Invalid locator: Rows"},
        {TAvailableTools::MinMaxCircle, "MinMaxCircleTool.Radius", "[TMinMaxCircleTool.GetValue] Invalid locator: Radius"},
        {TAvailableTools::Pie, "PieTool.Angle", "[TPieTool.GetValue] Invalid locator: Angle"},
        {TAvailableTools::Line, "LineTool.P3", "[TLineTool.GetValue] Invalid locator: P3"},
        {TAvailableTools::Line, "LineTool.P1.Z", "[TLineTool.GetValue] Invalid locator: P1.Z"},
        {TAvailableTools::Grid, "GridTool.LeftTop.Z", "[TGridTool.GetValue] Invalid locator: LeftTop.Z"},
    };
    for (const auto& c : shown) {
        // The tool has to be shown first, because a hidden one answers with an empty text before
        // it checks the locator.
        bench.tools.SelectTool(c.tool, true);
        try {
            bench.tools.GetValue(c.text);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.error);
        }
    }
}

TEST(WidgetTools, SelectionShowsOneToolAndSurvivesAScaleChange) {
    ToolsBench bench;
    EXPECT_EQ(bench.tools.GetSelectedTool(), TAvailableTools::None);
    bench.tools.SelectTool(TAvailableTools::Grid, true);
    bench.tools.SelectTool(TAvailableTools::Circle, true);  // the menu always resets: the grid goes
    EXPECT_FALSE(bench.tools.GridTool().Shape().Visible());
    bench.tools.SetScale(0.5);
    EXPECT_EQ(bench.tools.GetSelectedTool(), TAvailableTools::Circle);
    // Walks the tool constants as consecutive numbers from Grid to Line. The hidden tools must
    // take the new zoom too, or they would appear at the old scale when selected later.
    for (int index = TAvailableTools::Grid; index <= TAvailableTools::Line; ++index) {
        EXPECT_EQ(bench.tools.Tool(index)->Shape().Visible(), index == TAvailableTools::Circle) << index;
        EXPECT_EQ(bench.tools.Tool(index)->Zoom().Factor, 0.5) << index;
    }
    EXPECT_EQ(bench.tools.GetValue("CircleTool.Radius"), "50") << "values stay in image pixels";
    // The circle's square runs from 10 to 110 in image pixels; times 0.5 that is 5 to 55 on the
    // canvas.
    EXPECT_EQ(bench.image.CallsOf("Ellipse").back(), "Ellipse 5,5 55,55");

    bench.tools.SelectTool(TAvailableTools::None, true);
    // Taken after the tool is hidden, so it holds the bare image. A scale change with no tool
    // selected must not draw a single pixel.
    const auto before = bench.image.pixels;
    bench.tools.SetScale(1);
    EXPECT_EQ(bench.tools.GetSelectedTool(), TAvailableTools::None);
    for (int index = TAvailableTools::Grid; index <= TAvailableTools::Line; ++index)
        EXPECT_FALSE(bench.tools.Tool(index)->Shape().Visible());
    EXPECT_EQ(bench.image.pixels, before);
}

TEST(WidgetTools, HidingPutsThePixelsBack) {
    ToolsBench bench;
    const auto before = bench.image.pixels;
    // Selects the tools one after another with false as the second argument, so none of these
    // calls asks for a reset.
    for (int index = TAvailableTools::Grid; index <= TAvailableTools::Line; ++index)
        bench.tools.SelectTool(index, false);
    EXPECT_NE(bench.image.pixels, before);
    bench.tools.HideAll();
    EXPECT_EQ(bench.image.pixels, before);
    // HideAll removes the drawing but not the selection: the last tool selected is still reported.
    EXPECT_EQ(bench.tools.GetSelectedTool(), TAvailableTools::Line);
}

// The changes are made while the tools are hidden. Each SelectTool below then asks for a reset,
// and the values read afterwards show what it leaves alone.
TEST(WidgetTools, AResetKeepsTheLineTheRasterColumnsTheRotationAndALargerSquare) {
    ToolsBench bench;
    bench.tools.LineTool().Line().Point1.SetValue({30, 40});
    bench.tools.RasterTool().Shape().SetColumns(9);
    // The Angle locator adds a quarter turn to the rotation: 1 + pi / 2 = 2.5707963267949. That is
    // also why an unturned circle answers 1.5707963267949.
    bench.tools.CircleTool().Rotate().SetAngle({1});
    // Corner 3 lies 70 from the centre in both directions, more than the default 50, so the radius
    // becomes 70 while the centre stays at 60.
    bench.tools.PieTool().Square().SetCorner3({70, 70});
    bench.tools.SelectTool(TAvailableTools::Line, true);
    EXPECT_EQ(bench.tools.GetValue("LineTool.P1"), "(30,40)");
    bench.tools.SelectTool(TAvailableTools::Raster, true);
    EXPECT_EQ(bench.tools.GetValue("RasterTool.Columns"), "9");
    // 160 / 9 is 17.78, which is given as 18.
    EXPECT_EQ(bench.tools.GetValue("RasterTool.ColumnGap"), "18");
    bench.tools.SelectTool(TAvailableTools::Circle, true);
    EXPECT_EQ(bench.tools.GetValue("CircleTool.Angle"), "2.5707963267949");
    bench.tools.SelectTool(TAvailableTools::Pie, true);
    EXPECT_EQ(bench.tools.GetValue("PieTool.Radius"), "70");
    EXPECT_EQ(bench.tools.GetValue("PieTool.XY.X"), "60");
}

TEST(WidgetTools, RadiusHalvesAnOddSideToEven) {
    ToolsBench bench;
    bench.tools.SelectTool(TAvailableTools::Circle, true);
    auto& square = bench.tools.CircleTool().Square();
    // With the other end of the side at -50, the sides are 101 and 103 long. Their halves, 50.5
    // and 51.5, go to the even neighbours 50 and 52. Cutting off the fraction would give 51 for
    // the second, and rounding halves up would give 51 for the first.
    for (const auto& [bottom, radius] : {std::pair{51.0, "50"}, std::pair{53.0, "52"}}) {
        square.Corner2.Value = {-50, bottom};  // written in place, as the square rule does
        EXPECT_EQ(bench.tools.GetValue("CircleTool.Radius"), radius) << bottom;
    }
}

TEST(WidgetTools, PieArcLengthFollowsTheTurnFromBeginToEnd) {
    ToolsBench bench;
    bench.tools.SelectTool(TAvailableTools::Pie, true);
    // The full perimeter is about 314.16. From 0 to pi / 2 is a quarter of it, 78.5, given as 79.
    // From pi / 2 on to 0 is the other three quarters, 235.6, given as 236. So swapping the angles
    // gives the rest of the circle, not a negative length.
    struct Case {
        double begin, end;
        const char* perimeter;
    } cases[] = {{0, std::numbers::pi / 2, "79"}, {std::numbers::pi / 2, 0, "236"}, {1, 1, "314"}};
    for (const auto& c : cases) {
        bench.tools.PieTool().Shape().SetBeginAngle(c.begin);
        bench.tools.PieTool().Shape().SetEndAngle(c.end);
        EXPECT_EQ(bench.tools.GetValue("PieTool.Perimeter"), c.perimeter) << c.begin << " " << c.end;
    }
}

TEST(WidgetTools, GridHandlesMoveCornersWithinTheLimitsTheCentreAndTheCounts) {
    ToolsBench bench;
    bench.tools.SelectTool(TAvailableTools::Grid, true);
    // On the grid but on no other handle, the hidden count handle takes the drag: right adds
    // columns, up adds rows, ten per grid width.
    bench.mouse.MouseDown(MouseButton::Left, 0, 50, 100);
    // The drag goes 10 right and 20 up on a grid 100 wide. At ten per width that is 1 more column
    // and 2 more rows, so 5 by 5 becomes 6 by 7.
    bench.mouse.MouseMove(0, 60, 80);
    bench.mouse.MouseUp(MouseButton::Left, 0, 60, 80);
    EXPECT_EQ(bench.tools.GetValue("GridTool.Columns"), "6");
    EXPECT_EQ(bench.tools.GetValue("GridTool.Rows"), "7");

    // The centre handle moves the whole grid; the corners keep their offsets.
    bench.mouse.MouseDown(MouseButton::Left, 0, 60, 60);
    // Moves the centre by (10, 20), from (60, 60) to (70, 80), and the right bottom corner from
    // (110, 110) to (120, 130).
    bench.mouse.MouseMove(0, 70, 80);
    bench.mouse.MouseUp(MouseButton::Left, 0, 70, 80);
    EXPECT_EQ(bench.tools.GetValue("GridTool.XY.Y"), "80");
    EXPECT_EQ(bench.tools.GetValue("GridTool.RightBottom"), "(120,130)");
}

TEST(WidgetTools, GridCornerDragsStopAtTheLimits) {
    ToolsBench bench;
    bench.tools.SelectTool(TAvailableTools::Grid, true);
    // The left top handle sits at the source point (-0.44, -0.44): (16, 16) on the image.
    bench.mouse.MouseDown(MouseButton::Left, 0, 16, 16);
    // The displacement (-10, -5) takes the corner from (10, 10) to (0, 5).
    bench.mouse.MouseMove(0, 6, 11);
    EXPECT_EQ(bench.tools.GetValue("GridTool.LeftTop"), "(0,5)");
    // The corner would land on (95, 10), only 15 from the right top corner at (110, 10). A refused
    // move leaves the last accepted corner in place.
    bench.mouse.MouseMove(0, 101, 16);  // a top side of 15: shorter than 20
    EXPECT_EQ(bench.tools.GetValue("GridTool.LeftTop"), "(0,5)");
    // The corner would land on (-140, 90), almost in line with the bottom side.
    bench.mouse.MouseMove(0, -134, 96);  // about 172 degrees at the left bottom corner
    EXPECT_EQ(bench.tools.GetValue("GridTool.LeftTop"), "(0,5)");
    bench.mouse.MouseMove(0, 116, 116);  // past the diagonal: no longer convex
    EXPECT_EQ(bench.tools.GetValue("GridTool.LeftTop"), "(0,5)");
    // The displacement is (5, 5) from the press, so the corner is (10, 10) + (5, 5). Adding it to
    // the last accepted corner (0, 5) would give a different point.
    bench.mouse.MouseMove(0, 21, 21);  // back inside: from the start and the whole displacement
    EXPECT_EQ(bench.tools.GetValue("GridTool.LeftTop"), "(15,15)");
    bench.mouse.MouseUp(MouseButton::Left, 0, 21, 21);
    // The top side is now about 95.1 long and the bottom side still 100; the width given lies
    // between the two and is neither side alone.
    EXPECT_EQ(bench.tools.GetValue("GridTool.Width"), "98");
}

TEST(WidgetTools, RasterAndCircleHandlesTurnAndResizeThem) {
    ToolsBench bench;
    bench.tools.SelectTool(TAvailableTools::Raster, true);
    // The rotation handle at (0.465, 0): 74.4 pixels right of the centre (90, 40).
    bench.mouse.MouseDown(MouseButton::Left, 0, 164, 40);
    // The mouse ends 100 pixels from the centre, farther than the handle was. Only its direction
    // counts, so the raster turns but is not resized.
    bench.mouse.MouseMove(0, 90, 140);  // straight below the centre: a quarter turn
    bench.mouse.MouseUp(MouseButton::Left, 0, 90, 140);
    // The left top corner was at (-80, -25) from the centre (90, 40). A quarter turn makes that
    // (25, -80), which is (115, -40) on the image.
    EXPECT_EQ(bench.tools.GetValue("RasterTool.LeftTop"), "(115,-40)");
    EXPECT_EQ(bench.tools.GetValue("RasterTool.Width"), "160");

    bench.tools.SelectTool(TAvailableTools::Circle, true);
    // The right bottom corner handle at (0.45, 0.45): (105, 105); outward by 10 both ways.
    bench.mouse.MouseDown(MouseButton::Left, 0, 105, 105);
    // The mouse goes 10 right and 7 down, and the radius grows from 50 to 60: the larger of the
    // two displacements sets the size, and the shape remains a square around the same centre.
    bench.mouse.MouseMove(0, 115, 112);
    bench.mouse.MouseUp(MouseButton::Left, 0, 115, 112);
    EXPECT_EQ(bench.tools.GetValue("CircleTool.Radius"), "60");
    EXPECT_EQ(bench.tools.GetValue("CircleTool.XY.X"), "60");
}

}  // namespace
