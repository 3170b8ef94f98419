/*
 * Draws two overlays in source coordinates: a line between the codes (1, 1) and (5, 1), and a pie
 * arc with two angle handles. Each paint draws the figure first and its widgets after it. In the
 * pie the shared angle vectors are the state; the handle positions are recomputed from them at
 * every paint.
 */
#include "frontend/core/overlay/line_pie_shapes.h"

#include <cmath>

namespace Korvane {

namespace {

// The radii differ so that equal angles, as at the start, leave the handles 0.15 apart on one ray
// instead of stacked.
constexpr double kEndHandleRadius = 0.31;
constexpr double kBeginHandleRadius = 0.46;

}  // namespace

TLine::TLine(TRasterCanvas& image, ImageMouseDispatcher& mouse)
    : TWidgetCanvas(image, mouse), ShapePen(kInvertingPen), ShapeBrush(kClearBrush) {}

void TLine::DrawOverlay() {
    // The line transform maps these two codes onto its end points.
    DrawLine(TVector{1, 1}, TVector{5, 1}, ShapePen, ShapeBrush);
    PaintWidgets();
}

TPie::TPie(TRasterCanvas& image, ImageMouseDispatcher& mouse)
    : TWidgetCanvas(image, mouse), ShapePen(kInvertingPen), ShapeBrush(kClearBrush) {
    EndAngle.Value = {0};
    BeginAngle.Value = {0};
    // Where the first paint puts them, so the handles can be hit before it.
    EndHandlePosition.Value = {kEndHandleRadius, 0};
    BeginHandlePosition.Value = {kBeginHandleRadius, 0};
}

void TPie::PlaceHandles() {
    const double e = GetEndAngle();
    const double b = GetBeginAngle();
    // An end angle of pi/2 puts its handle at (0, 0.31).
    EndHandlePosition.SetValue(TVector{kEndHandleRadius * std::cos(e), kEndHandleRadius * std::sin(e)});
    BeginHandlePosition.SetValue(TVector{kBeginHandleRadius * std::cos(b), kBeginHandleRadius * std::sin(b)});
}

void TPie::DrawOverlay() {
    // Has to precede PaintWidgets, or the handles would be painted where the previous angles put
    // them.
    PlaceHandles();
    DrawArc(TVector{-0.5, -0.5}, TVector{0.5, 0.5}, GetEndAngle(), GetBeginAngle(), ShapePen, ShapeBrush);
    PaintWidgets();
}

void TPie::AttachAngleWidgets(TWidgetAngleFromCenter& endHandle, TWidgetAngleFromCenter& beginHandle) {
    endHandle.SetAngleVector(EndAngle);
    endHandle.SetPosition(EndHandlePosition);
    endHandle.Relative = true;
    beginHandle.SetAngleVector(BeginAngle);
    beginHandle.SetPosition(BeginHandlePosition);
    beginHandle.Relative = true;
}

}  // namespace Korvane
