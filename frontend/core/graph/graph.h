#pragma once
// Small axis graphs drawn into a paint box: a frame, a white plot area, an x axis and a y axis
// with ticks and numeric labels, and one plot (a line with a marker, bars, or two curves).
// The routines keep no state and draw at once; a window that wants its graph after a repaint
// draws it again.
//
// Graph coordinates: the graph point (x, y) is the box pixel (x + 40, H - y - 21), H the box's
// height, so x grows to the right and y upwards from 40 pixels right of the left edge and 21
// above the bottom edge. A value v on an axis whose minimum is min lies at
// Round((v - min) * scale), halves to even.

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/core/graph/plot_canvas.h"

namespace Korvane {

// The largest (smallest) of the first `count` values; the type's smallest (largest) value
// when count is 0.
std::int32_t IntArrayMax(const std::int32_t* values, int count);
std::int32_t IntArrayMin(const std::int32_t* values, int count);

// v rounded away from the axis origin (up for v >= 0, towards zero below it) to its decade
// step s, the smallest power of ten with |v| div s <= 10: 254 -> 300, -37 -> -30, 11 -> 20.
// Results beyond the int32 range saturate.
std::int32_t RoundUpNice(std::int32_t v);
// The other way: 254 -> 200, -37 -> -40.
std::int32_t RoundDownNice(std::int32_t v);

// A graph point or box pixel after the value-to-pixel conversion: halves to even, saturating,
// NaN as 0.
std::int32_t GraphRound(double value);

void GraphMoveTo(PlotCanvas& box, std::int32_t x, std::int32_t y);
void GraphLineTo(PlotCanvas& box, std::int32_t x, std::int32_t y);
void GraphTextOut(PlotCanvas& box, std::int32_t x, std::int32_t y, const std::string& text);

// The frame, the white plot area and both axes; the pen is left blue.
void ClearGraph(PlotCanvas& box);

// An integer x (y) axis from min to max with about nrTicks steps of a nice size: min is lowered
// to a multiple of the step, the scale (pixels per unit) set. Nothing is drawn and the scale
// is left as it was when min >= max.
void DrawXScale(PlotCanvas& box, std::int32_t max, std::int32_t& min, int nrTicks, double& scale);
void DrawYScale(PlotCanvas& box, std::int32_t max, std::int32_t& min, int nrTicks, double& scale);
// DrawXScale starting exactly at min, its labels two pixels lower.
void DrawXScaleFromMin(PlotCanvas& box, std::int32_t max, std::int32_t min, int nrTicks, double& scale);
// A real y axis from min with the given step; no tick at its top. Nothing when max <= min or
// the step gives no tick.
void DrawYScaleReal(PlotCanvas& box, double& scale, double max, double min, double step);

// The values firstX .. firstX + count - 1 as a blue polyline and a red vertical marker at markX.
// Nothing at all is drawn for count 0.
void DrawLineGraph(PlotCanvas& box, std::int32_t markX, std::int32_t firstX, int count, int nrXTicks,
                   int nrYTicks, const std::int32_t* values);
// One bar per value, standing on the x axis; for count 0 the empty frame.
void DrawBarGraph(PlotCanvas& box, std::int32_t firstX, int count, int nrXTicks, int nrYTicks,
                  const std::int32_t* values);
// Two curves of real values over 0 .. maxX, a point every xStep: blue, then red. Points the
// curves do not hold are not drawn.
void DrawTwoCurves(PlotCanvas& box, std::int32_t lastX, std::int32_t maxX, std::int32_t xStep, int nrXTicks,
                   double minY, double maxY, double stepY, const std::vector<double>& blueCurve,
                   const std::vector<double>& redCurve);

}  // namespace Korvane
