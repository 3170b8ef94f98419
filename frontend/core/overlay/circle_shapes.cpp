/*
 * Draws circles of diameter 1 around the origin of the source square and, for the min-max circle,
 * an inner one scaled by Ratio. Once AttachRatioWidget has installed RatioHook, a change to Ratio
 * is limited there and the handle is moved to match.
 */
#include "frontend/core/overlay/circle_shapes.h"

#include <cmath>

namespace Korvane {

TCircle::TCircle(TRasterCanvas& image, ImageMouseDispatcher& mouse)
    : TWidgetCanvas(image, mouse), ShapePen(kInvertingPen), ShapeBrush(kClearBrush) {}

void TCircle::DrawOverlay() {
    DrawCircle(TVector{0, 0}, 1, ShapePen, ShapeBrush);
    DrawLine(TVector{0, 0}, TVector{0.5, 0}, ShapePen, ShapeBrush);
    PaintWidgets();
}

TMinMaxCircle::TMinMaxCircle(TRasterCanvas& image, ImageMouseDispatcher& mouse) : TCircle(image, mouse) {
    Ratio.Value = {0, 0.5};
    RatioHandlePosition.Value = {0, -0.45};
}

void TMinMaxCircle::DrawOverlay() {
    DrawCircle(TVector{0, 0}, 2 * At(Ratio.Value, 1), ShapePen, ShapeBrush);
    DrawCircle(TVector{0, 0}, 1, ShapePen, ShapeBrush);
    PaintWidgets();
}

// Limits the proposed ratio in place to 0.15 to 0.4; NaN fails both comparisons, so it is tested
// for and becomes 0.15. A ratio of 0.3 puts the handle at y = -0.24, 0.06 inside the inner
// circle's edge.
bool TMinMaxCircle::RatioHook(TVector& v) {
    double& r = At(v, 1);
    if (r > 0.4) r = 0.4;
    if (r <= 0.15 || std::isnan(r)) r = 0.15;
    RatioHandlePosition.SetValue(TVector{0, 0.06 - r});
    return true;
}

double TMinMaxCircle::OuterPixels() const {
    TVector a, b;
    MapForward(TVector{0, 0}, a, {});
    MapForward(TVector{0, 0.5}, b, {});
    return std::fabs(At(a, 1) - At(b, 1));
}

double TMinMaxCircle::GetInnerRadius() const { return OuterPixels() * At(Ratio.Value, 1) * 2; }

void TMinMaxCircle::SetInnerSize(double pixels) { Ratio.SetValue(TVector{0, pixels / OuterPixels()}); }

void TMinMaxCircle::AttachRatioWidget(TWidgetRelativeXY& handle) {
    handle.SetMovedVector(Ratio);
    handle.MirrorY = true;
    handle.SetPosition(RatioHandlePosition);
    Ratio.OnChange = [this](TVector& proposed, TSharedVector&) { return RatioHook(proposed); };
}

}  // namespace Korvane
