#pragma once
// The line between the two end points of its chain's line transform, and the pie segment whose
// two angle handles sit on its radii.

#include "frontend/core/overlay/widget_canvas.h"

namespace Korvane {

class TLine : public TWidgetCanvas {
public:
    TLine(TRasterCanvas& image, ImageMouseDispatcher& mouse);

    TPenSettings ShapePen;
    TBrushSettings ShapeBrush;

protected:
    void DrawOverlay() override;
};

class TPie : public TWidgetCanvas {
public:
    TPie(TRasterCanvas& image, ImageMouseDispatcher& mouse);

    double GetEndAngle() const { return At(EndAngle.Value, 0); }
    double GetBeginAngle() const { return At(BeginAngle.Value, 0); }
    void SetEndAngle(double angle) { EndAngle.SetValue(TVector{angle}); }
    void SetBeginAngle(double angle) { BeginAngle.SetValue(TVector{angle}); }
    // Both handles follow their angles: the end handle nearer the centre.
    void AttachAngleWidgets(TWidgetAngleFromCenter& endHandle, TWidgetAngleFromCenter& beginHandle);

    TPenSettings ShapePen;
    TBrushSettings ShapeBrush;
    TSharedVector EndAngle;    // radians, growing clockwise on the screen
    TSharedVector BeginAngle;
    TSharedVector EndHandlePosition;    // set by every paint
    TSharedVector BeginHandlePosition;

protected:
    void DrawOverlay() override;

private:
    void PlaceHandles();
};

}  // namespace Korvane
