// The graph routines: nice rounding, the axes' steps, ticks and labels, and the three plots, on
// a recording canvas of 241 x 121 pixels (graph origin at box pixel (40, 100)).

#include "frontend/core/graph/graph.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/frontend/core/graph/recording_plot.h"

namespace {

using namespace Korvane;
using fe_graph_test::RecordingPlot;
using Strings = std::vector<std::string>;

TEST(FeGraph, RoundNiceToTheDecadeStep) {
    struct Case {
        std::int32_t v, up, down;
    };
    const Case cases[] = {
        {254, 300, 200}, {7, 7, 7},         {-37, -30, -40},      {1000, 1000, 1000}, {0, 0, 0},
        {11, 20, 10},    {10, 10, 10},      {-1000, -1000, -1000}, {29, 30, 20},      {-11, -10, -20},
        {INT_MAX, INT_MAX, 2000000000},  // saturates instead of wrapping
        {INT_MIN, -2000000000, INT_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundUpNice(c.v), c.up) << c.v;
        EXPECT_EQ(RoundDownNice(c.v), c.down) << c.v;
    }
    const std::int32_t values[] = {5, -3, 9};
    EXPECT_EQ(IntArrayMax(values, 3), 9);
    EXPECT_EQ(IntArrayMin(values, 3), -3);
    EXPECT_EQ(IntArrayMax(values, 0), INT_MIN);
    EXPECT_EQ(IntArrayMin(values, 0), INT_MAX);
}

TEST(FeGraph, AnIntegerAxisLowersItsMinimumToTheStep) {
    RecordingPlot box(241, 121);
    std::int32_t min = 7;
    double scale = -1;
    DrawXScale(box, 300, min, 10, scale);
    EXPECT_EQ(min, 0);
    // 11 ticks of 30, (241 - 41) div 11 = 18 pixels apart.
    ASSERT_EQ(box.texts.size(), 11u);
    EXPECT_EQ(box.texts.front(), "40,103 0");
    EXPECT_EQ(box.texts[1], "58,103 30");
    EXPECT_EQ(box.texts.back(), "220,103 300");
    EXPECT_DOUBLE_EQ(scale, 18.0 / 30.0);
    EXPECT_EQ(box.lines.front().second, "40,100-40,103");

    // A y axis: labels at (2, H - 21 - y - 6).
    RecordingPlot ybox(241, 121);
    min = -37;
    DrawYScale(ybox, 50, min, 5, scale);
    EXPECT_EQ(min, -40);  // step RoundUpNice(87 div 5 = 17) = 20
    ASSERT_EQ(ybox.texts.size(), 5u);  // -40 .. 40
    EXPECT_EQ(ybox.texts[0], "2,94 -40");
    EXPECT_EQ(ybox.texts[1], "2,74 -20");  // 100 div 5 = 20 pixels
    EXPECT_EQ(ybox.lines[1].second, "40,80-37,80");

    // An empty range draws nothing and leaves the scale.
    RecordingPlot empty(241, 121);
    min = 5;
    scale = 3;
    DrawXScale(empty, 5, min, 10, scale);
    EXPECT_TRUE(empty.texts.empty());
    EXPECT_EQ(scale, 3);
}

TEST(FeGraph, AxesFromAGivenMinimumAndRealAxes) {
    RecordingPlot box(241, 121);
    double scale = 0;
    DrawXScaleFromMin(box, 100, 5, 10, scale);
    // Step RoundUpNice(95 div 10) = 9 from 5 exactly, labels two pixels lower than DrawXScale's.
    EXPECT_EQ(box.texts.front(), "40,105 5");
    EXPECT_EQ(box.texts[1].substr(box.texts[1].find(' ') + 1), "14");

    RecordingPlot real(241, 121);
    DrawYScaleReal(real, scale, 1, 0, 0.2);
    EXPECT_EQ(real.texts, (Strings{"2,94 0", "2,74 0.2", "2,54 0.4", "2,34 0.6", "2,14 0.8"}));
    EXPECT_DOUBLE_EQ(scale, 20 / 0.2);
    RecordingPlot none(241, 121);
    DrawYScaleReal(none, scale, 1, 1, 0.2);
    DrawYScaleReal(none, scale, 1, 0, 0);
    EXPECT_TRUE(none.texts.empty() && none.lines.empty());
}

TEST(FeGraph, LineGraphWithItsMarker) {
    RecordingPlot untouched(241, 121);
    const std::int32_t values[] = {0, 10, 5};
    DrawLineGraph(untouched, 1, 0, 0, 10, 5, values);
    EXPECT_TRUE(untouched.calls.empty() && untouched.lines.empty());

    RecordingPlot box(241, 121);
    DrawLineGraph(box, 2, 0, 3, 10, 5, values);
    EXPECT_EQ(box.calls, (Strings{"rect 0,0 240,120", "fill 1,1 239,119"}));
    // x 0 .. 2 (step 1, 3 ticks of (200 div 3 = 66) pixels), y 0 .. 10 (step 2, 6 ticks of 16).
    const Strings blue = box.LinesIn(kPlotBlue);
    ASSERT_GE(blue.size(), 2u);
    EXPECT_EQ(blue[blue.size() - 2], "40,100-106,20");
    EXPECT_EQ(blue.back(), "106,20-172,60");
    EXPECT_EQ(box.LinesIn(kPlotRed), Strings{"172,100-172,20"});
    EXPECT_EQ(box.PenColor(), kPlotBlue);

    // The x range is rounded up: the marker may stand right of the last value.
    RecordingPlot wide(241, 121);
    const std::int32_t three[] = {1, 2, 3};
    DrawLineGraph(wide, 11, 0, 3, 10, 5, three);
    const Strings red = wide.LinesIn(kPlotRed);
    ASSERT_EQ(red.size(), 1u);
    EXPECT_GT(std::stoi(red[0]), 40 + 2 * (200 / 3));
}

TEST(FeGraph, BarsAndTwoCurves) {
    RecordingPlot box(241, 121);
    const std::int32_t bins[] = {4, 0, 2};
    DrawBarGraph(box, 10, 3, 10, 5, bins);
    // x 10 .. 20 (12 rounded up; step 1, 11 ticks of 18), y 0 .. 4 (step 1, 5 ticks of 20): one
    // line a bar, after the ticks of both axes.
    Strings bars = box.LinesIn(kPlotBlue);
    ASSERT_EQ(bars.size(), 11u + 5u + 3u);
    bars.erase(bars.begin(), bars.end() - 3);
    EXPECT_EQ(bars[0], "40,100-40,20");
    EXPECT_EQ(bars[1], "58,100-58,100");
    EXPECT_EQ(bars[2], "76,100-76,60");

    RecordingPlot curves(241, 121);
    DrawTwoCurves(curves, 20, 20, 10, 10, 0, 1, 0.2, {1, 0.5, 0}, {0, 0.5, 1});
    const Strings red = curves.LinesIn(kPlotRed);
    ASSERT_EQ(red.size(), 3u);
    EXPECT_EQ(red.front(), "41,100-40,100");
    EXPECT_EQ(curves.PenColor(), kPlotBlue);
    // Curves shorter than the points asked for end where they end.
    RecordingPlot shortCurves(241, 121);
    DrawTwoCurves(shortCurves, 100, 100, 10, 10, 0, 1, 0.2, {1}, {});
    EXPECT_EQ(shortCurves.LinesIn(kPlotRed).size(), 0u);
}

}  // namespace
