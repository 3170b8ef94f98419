/*
 * Turns the mouse events of the image into calls on the handles, then repaints at most once per
 * event. The button-down point is kept for the whole drag, so every move hands a selected handle
 * both ends of the drag rather than a step.
 */
#include "frontend/core/overlay/widget_canvas.h"

namespace Korvane {

TWidgetCanvas::TWidgetCanvas(TRasterCanvas& image, ImageMouseDispatcher& mouse)
    : TTransformedCanvas(image), mouse_(mouse) {
    mouse_.Attach(*this);
}

TWidgetCanvas::~TWidgetCanvas() { mouse_.Detach(*this); }

void TWidgetCanvas::PaintWidgets() {
    for (const auto& widget : widgets_) widget->Paint();
}

void TWidgetCanvas::RepaintIfNeeded() {
    if (NeedsRepaint()) Paint();
}

void TWidgetCanvas::ImageMouseDown(MouseButton, ShiftState, int x, int y) {
    if (!Visible()) return;
    downX_ = x;
    downY_ = y;
    // The first hit in adding order wins, so one press does not pick up two overlapping handles.
    for (const auto& widget : widgets_) {
        if (widget->HitTest(x, y)) {
            widget->Select();
            break;
        }
    }
    RepaintIfNeeded();
}

void TWidgetCanvas::ImageMouseMove(ShiftState, int x, int y) {
    if (!Visible()) return;
    for (const auto& widget : widgets_) {
        // A selected handle is dragged without a hit test, so it keeps following a mouse that has
        // left its square.
        if (widget->Selected()) widget->Drag(x, y, downX_, downY_);
        else if (widget->HitTest(x, y)) widget->Highlight();
        else widget->Unhighlight();
    }
    RepaintIfNeeded();
}

void TWidgetCanvas::ImageMouseUp(MouseButton, ShiftState, int x, int y) {
    if (!Visible()) return;
    for (const auto& widget : widgets_) {
        widget->Deselect();
        if (widget->HitTest(x, y)) widget->Highlight();
    }
    RepaintIfNeeded();
}

}  // namespace Korvane
