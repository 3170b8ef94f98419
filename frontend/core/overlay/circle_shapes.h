#pragma once
// The circle (with a radius that shows the rotation of its chain) and the min-max circle (an
// outer circle with an inner one whose size a handle sets), both in the source square.

#include "frontend/core/overlay/widget_canvas.h"

namespace Korvane {

class TCircle : public TWidgetCanvas {
public:
    TCircle(TRasterCanvas& image, ImageMouseDispatcher& mouse);

    TPenSettings ShapePen;
    TBrushSettings ShapeBrush;

protected:
    void DrawOverlay() override;
};

class TMinMaxCircle : public TCircle {
public:
    TMinMaxCircle(TRasterCanvas& image, ImageMouseDispatcher& mouse);

    // The inner radius in canvas pixels, measured through the whole chain.
    double GetInnerRadius() const;
    // Proposes the ratio that makes the inner radius twice the pixels given (at no rotation).
    void SetInnerSize(double pixels);
    // The handle moves the ratio (upward enlarges) and sits just inside the inner circle.
    void AttachRatioWidget(TWidgetRelativeXY& handle);

    TSharedVector Ratio;  // [1]: inner radius as a fraction of the outer diameter
    TSharedVector RatioHandlePosition;

protected:
    void DrawOverlay() override;

private:
    bool RatioHook(TVector& proposed);
    // |a.y - b.y| of the mapped centre a and the mapped (0, 0.5) b.
    double OuterPixels() const;
};

}  // namespace Korvane
