/*
 * Draws axis graphs by turning values into graph points and these into box pixels. The graph
 * routines clear the box first, then draw the axes, which set the pixels per unit and may lower an
 * axis minimum, and only then plot with those results, so this order must stay. Sums and
 * differences of coordinates are formed in 64 bits and saturated to 32 on the way to the canvas.
 * The canvas carries the pen colour and pen position from one call to the next.
 */
#include "frontend/core/graph/graph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "frontend/core/util/format_general.h"

namespace Korvane {

namespace {

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
// A real axis with more ticks than this is not drawn: its loop would not end in useful time.
constexpr std::int64_t kMaxRealTicks = 100000;

std::int32_t Saturated(std::int64_t v) { return static_cast<std::int32_t>(std::clamp(v, kInt32Min, kInt32Max)); }

// The smallest power of ten s with |v| div s <= 10.
std::int64_t DecadeStep(std::int64_t v) {
    // In 64 bits even the smallest int32 can be negated.
    const std::int64_t magnitude = v < 0 ? -v : v;
    std::int64_t s = 1;
    while (magnitude / s > 10) s *= 10;
    // For 254 the quotients are 254, 25 and 2, so s is 100; for 10 it stays 1.
    return s;
}

// The largest multiple of `step` (> 0) at or below v.
std::int64_t FloorMultiple(std::int64_t v, std::int64_t step) {
    std::int64_t q = v / step;
    // Division truncates towards zero, so a negative value that is no multiple needs one step
    // more: -37 with step 10 gives -3, then -4, hence -40.
    if (v % step != 0 && v < 0) --q;
    return q * step;
}

// The box pixel of a graph point.
std::int32_t BoxX(std::int64_t x) { return Saturated(x + 40); }
// Pixel rows grow downwards, so y is subtracted: in a box 100 high, y = 0 is row 79.
std::int32_t BoxY(const PlotCanvas& box, std::int64_t y) { return Saturated(std::int64_t{box.Height()} - y - 21); }

// The nice step of an integer axis from min to max with about nrTicks steps.
std::int64_t AxisStep(std::int64_t max, std::int64_t min, int nrTicks) {
    // A range of 300 with 7 ticks gives 42, rounded up to a step of 50. A tick count below 1 is
    // taken as 1, which avoids a division by zero.
    const std::int64_t step = RoundUpNice(Saturated((max - min) / std::max(nrTicks, 1)));
    // A range smaller than the tick count gives 0, which callers could not divide by.
    return step <= 0 ? 1 : step;
}

enum class Axis { X, Y };

// The ticks and labels of an integer axis whose minimum is already final.
void DrawIntegerTicks(PlotCanvas& box, Axis axis, std::int64_t max, std::int64_t min, std::int64_t step,
                      std::int32_t labelDepth, double& scale) {
    const std::int64_t n = (max - min) / step;
    const std::int64_t room = axis == Axis::X ? std::int64_t{box.Width()} - 41 : std::int64_t{box.Height()} - 21;
    // Dividing by n + 1 leaves one spacing free after the last tick. With a width of 341 and an
    // axis 0 to 300 in steps of 50, the room is 300, n is 6 and the spacing 42.
    const std::int64_t spacing = room / (n + 1);
    // Taken from the whole-pixel spacing, not from the room, so that plotted values meet their
    // ticks: 42 / 50 = 0.84, and 300 * 0.84 = 252 is tick 6.
    scale = static_cast<double>(spacing) / static_cast<double>(step);
    for (std::int64_t i = 0; i <= n; ++i) {
        const std::int32_t at = Saturated(spacing * i);
        const std::string label = std::to_string(min + step * i);
        if (axis == Axis::X) {
            GraphMoveTo(box, at, 0);
            GraphLineTo(box, at, -3);
            GraphTextOut(box, at, labelDepth, label);
        } else {
            GraphMoveTo(box, 0, at);
            GraphLineTo(box, -3, at);
            // These are box pixels, not graph points: the label starts at the left edge, and its
            // top is 6 pixels above the tick so that the tick points at the text.
            box.TextOut(2, Saturated(std::int64_t{box.Height()} - 21 - at - 6), label);
        }
    }
}

// The lowered minimum goes back to the caller, who must subtract it, not the original one, when
// placing values.
void DrawIntegerAxis(PlotCanvas& box, Axis axis, std::int32_t max, std::int32_t& min, int nrTicks, double& scale) {
    if (min >= max) return;
    const std::int64_t step = AxisStep(max, min, nrTicks);
    const std::int64_t lowered = FloorMultiple(min, step);
    min = Saturated(lowered);
    DrawIntegerTicks(box, axis, max, lowered, step, -3, scale);
}

// The polyline of one curve, a point every xStep from x = 0.
void DrawCurve(PlotCanvas& box, const std::vector<double>& curve, std::int64_t points, std::int32_t xStep, double xs,
               double minY, double ys) {
    // The first value is read before the loop checks any index.
    if (curve.empty()) return;
    // Starting at x = 1 lets the first line run back to x = 0. As LineTo leaves out its end pixel,
    // a curve of one point still leaves a mark.
    GraphMoveTo(box, 1, GraphRound((curve[0] - minY) * ys));
    for (std::int64_t i = 0; i < points && i < static_cast<std::int64_t>(curve.size()); ++i) {
        const double x = static_cast<double>(i) * xStep * xs;
        GraphLineTo(box, GraphRound(x), GraphRound((curve[static_cast<std::size_t>(i)] - minY) * ys));
    }
}

}  // namespace

std::int32_t IntArrayMax(const std::int32_t* values, int count) {
    std::int32_t result = std::numeric_limits<std::int32_t>::min();
    for (int i = 0; i < count; ++i) result = std::max(result, values[i]);
    return result;
}

std::int32_t IntArrayMin(const std::int32_t* values, int count) {
    std::int32_t result = std::numeric_limits<std::int32_t>::max();
    for (int i = 0; i < count; ++i) result = std::min(result, values[i]);
    return result;
}

std::int32_t RoundUpNice(std::int32_t v) {
    const std::int64_t s = DecadeStep(v);
    if (v % s == 0) return v;
    // Truncation already moves a negative value towards zero, so only v >= 0 needs the extra step.
    // 2147483647 has s = 1000000000 and would become 3000000000, which saturates.
    return Saturated(v >= 0 ? (v / s + 1) * s : (v / s) * s);
}

std::int32_t RoundDownNice(std::int32_t v) {
    const std::int64_t s = DecadeStep(v);
    if (v % s == 0) return v;
    return Saturated(v >= 0 ? (v / s) * s : (v / s - 1) * s);
}

// NaN and values outside the int32 range are handled first because casting them is undefined. With
// the default rounding mode 2.5 gives 2 and 3.5 gives 4.
std::int32_t GraphRound(double value) {
    if (std::isnan(value)) return 0;
    const double r = std::nearbyint(value);
    if (r <= static_cast<double>(kInt32Min)) return static_cast<std::int32_t>(kInt32Min);
    if (r >= static_cast<double>(kInt32Max)) return static_cast<std::int32_t>(kInt32Max);
    return static_cast<std::int32_t>(r);
}

void GraphMoveTo(PlotCanvas& box, std::int32_t x, std::int32_t y) { box.MoveTo(BoxX(x), BoxY(box, y)); }

void GraphLineTo(PlotCanvas& box, std::int32_t x, std::int32_t y) { box.LineTo(BoxX(x), BoxY(box, y)); }

void GraphTextOut(PlotCanvas& box, std::int32_t x, std::int32_t y, const std::string& text) {
    box.TextOut(BoxX(x), BoxY(box, y), text);
}

void ClearGraph(PlotCanvas& box) {
    const std::int32_t w = box.Width(), h = box.Height();
    box.SetPenColor(kPlotBlack);
    // The inside is filled with whatever brush was set before; the white fill below then covers
    // it.
    box.Rectangle(0, 0, w - 1, h - 1);
    box.SetBrushColor(kPlotWhite);
    box.FillRect(1, 1, w - 2, h - 2);
    box.MoveTo(40, h - 21);
    box.LineTo(w - 1, h - 21);
    box.MoveTo(40, h - 21);
    box.LineTo(40, 1);
    box.SetPenColor(kPlotBlue);
}

void DrawXScale(PlotCanvas& box, std::int32_t max, std::int32_t& min, int nrTicks, double& scale) {
    DrawIntegerAxis(box, Axis::X, max, min, nrTicks, scale);
}

void DrawYScale(PlotCanvas& box, std::int32_t max, std::int32_t& min, int nrTicks, double& scale) {
    DrawIntegerAxis(box, Axis::Y, max, min, nrTicks, scale);
}

// Here min is passed by value and not aligned, so the first label is min itself and the last tick
// may lie below max.
void DrawXScaleFromMin(PlotCanvas& box, std::int32_t max, std::int32_t min, int nrTicks, double& scale) {
    if (min >= max) return;
    DrawIntegerTicks(box, Axis::X, max, min, AxisStep(max, min, nrTicks), -5, scale);
}

void DrawYScaleReal(PlotCanvas& box, double& scale, double max, double min, double step) {
    // Written as a negation so that a NaN limit also returns.
    if (!(max > min) || step == 0) return;
    const std::int64_t n = GraphRound((max - min) / step);
    // A step of the wrong sign gives a negative n and ends here. GraphRound saturates, so a huge
    // quotient is caught by the upper limit.
    if (n < 1 || n > kMaxRealTicks) return;
    // With height 221, range 0 to 1 and step 0.25, n is 4, the spacing 50 and the scale 200; ticks
    // stand at 0, 50, 100 and 150.
    const std::int64_t spacing = (std::int64_t{box.Height()} - 21) / n;
    scale = static_cast<double>(spacing) / step;
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int32_t y = Saturated(spacing * i);
        GraphMoveTo(box, 0, y);
        GraphLineTo(box, -3, y);
        box.TextOut(2, Saturated(std::int64_t{box.Height()} - 21 - y - 6),
                    FormatGeneral(min + step * static_cast<double>(i), 15));
    }
}

void DrawLineGraph(PlotCanvas& box, std::int32_t markX, std::int32_t firstX, int count, int nrXTicks,
                   int nrYTicks, const std::int32_t* values) {
    // Tested before clearing, so the box keeps its former picture, whereas DrawBarGraph clears
    // first.
    if (count <= 0) return;
    ClearGraph(box);
    std::int32_t xMin = RoundDownNice(firstX);
    const std::int32_t xMax = RoundUpNice(Saturated(std::int64_t{firstX} + count - 1));
    std::int32_t yMin = RoundDownNice(IntArrayMin(values, count));
    const std::int32_t yMax = RoundUpNice(IntArrayMax(values, count));
    // An axis without extent sets no scale: its points then all lie on the axis.
    double xs = 0, ys = 0;
    DrawXScale(box, xMax, xMin, nrXTicks, xs);
    DrawYScale(box, yMax, yMin, nrYTicks, ys);
    // Both lambdas read the minimum by reference and must run after the axes are drawn, when it is
    // final. The 64-bit argument keeps the difference from overflowing.
    const auto x = [&](std::int64_t v) { return GraphRound(static_cast<double>(v - xMin) * xs); };
    const auto y = [&](std::int64_t v) { return GraphRound(static_cast<double>(v - yMin) * ys); };
    GraphMoveTo(box, x(firstX), y(values[0]));
    for (int i = 1; i < count; ++i) GraphLineTo(box, x(std::int64_t{firstX} + i), y(values[i]));
    box.SetPenColor(kPlotRed);
    GraphMoveTo(box, x(markX), 0);
    GraphLineTo(box, x(markX), y(yMax));
    box.SetPenColor(kPlotBlue);
}

void DrawBarGraph(PlotCanvas& box, std::int32_t firstX, int count, int nrXTicks, int nrYTicks,
                  const std::int32_t* values) {
    ClearGraph(box);
    if (count <= 0) return;
    std::int32_t xMin = RoundDownNice(firstX);
    const std::int32_t xMax = RoundUpNice(Saturated(std::int64_t{firstX} + count - 1));
    std::int32_t yMin = RoundDownNice(IntArrayMin(values, count));
    const std::int32_t yMax = RoundUpNice(IntArrayMax(values, count));
    double xs = 0, ys = 0;
    DrawXScale(box, xMax, xMin, nrXTicks, xs);
    DrawYScale(box, yMax, yMin, nrYTicks, ys);
    for (int i = 0; i < count; ++i) {
        const std::int32_t x = GraphRound(static_cast<double>(std::int64_t{firstX} + i - xMin) * xs);
        GraphMoveTo(box, x, 0);
        // Bars rise from yMin, not from value 0: with yMin = -40 a value of -30 is 10 units high,
        // and a value equal to yMin draws nothing.
        GraphLineTo(box, x, GraphRound(static_cast<double>(std::int64_t{values[i]} - yMin) * ys));
    }
}

void DrawTwoCurves(PlotCanvas& box, std::int32_t lastX, std::int32_t maxX, std::int32_t xStep, int nrXTicks,
                   double minY, double maxY, double stepY, const std::vector<double>& blueCurve,
                   const std::vector<double>& redCurve) {
    ClearGraph(box);
    double xs = 0, ys = 0;
    DrawXScaleFromMin(box, maxX, 0, nrXTicks, xs);
    DrawYScaleReal(box, ys, maxY, minY, stepY);
    if (xStep >= 1 && lastX >= 0) {
        // lastX = 100 with xStep = 30 gives 4 points, at 0, 30, 60 and 90. The condition above
        // rules out a division by zero.
        const std::int64_t points = lastX / xStep + 1;
        box.SetPenColor(kPlotBlue);
        DrawCurve(box, blueCurve, points, xStep, xs, minY, ys);
        box.SetPenColor(kPlotRed);
        DrawCurve(box, redCurve, points, xStep, xs, minY, ys);
    }
    box.SetPenColor(kPlotBlue);
}

}  // namespace Korvane
