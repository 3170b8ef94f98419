#pragma once
// A transformed canvas that carries handles and drives them with the mouse events of its image.
// It listens in front of what listened before it and always passes the event on; while hidden
// it changes nothing. One repaint at most follows each event.

#include <memory>
#include <vector>

#include "frontend/core/overlay/mouse_dispatch.h"
#include "frontend/core/overlay/transformed_canvas.h"
#include "frontend/core/overlay/widget.h"

namespace Korvane {

class TWidgetCanvas : public TTransformedCanvas, public ImageMouseListener {
public:
    TWidgetCanvas(TRasterCanvas& image, ImageMouseDispatcher& mouse);
    ~TWidgetCanvas() override;

    // In hit-test and paint order; the canvas owns it.
    template <class W>
    W& AddWidget() {
        auto widget = std::make_unique<W>(*this);
        W& added = *widget;
        widgets_.push_back(std::move(widget));
        return added;
    }
    const std::vector<std::unique_ptr<TWidget>>& Widgets() const { return widgets_; }

    void PaintWidgets();

    void ImageMouseDown(MouseButton button, ShiftState shift, int x, int y) override;
    void ImageMouseMove(ShiftState shift, int x, int y) override;
    void ImageMouseUp(MouseButton button, ShiftState shift, int x, int y) override;

    int DownX() const { return downX_; }
    int DownY() const { return downY_; }

protected:
    // The handles; shapes draw their figure first.
    void DrawOverlay() override { PaintWidgets(); }

private:
    void RepaintIfNeeded();

    ImageMouseDispatcher& mouse_;
    int downX_ = 0;
    int downY_ = 0;
    std::vector<std::unique_ptr<TWidget>> widgets_;
};

}  // namespace Korvane
