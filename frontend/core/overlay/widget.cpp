/*
 * Implements the handles a user grabs: their look, hit test, painting and drags. Mouse positions
 * are mapped back through the canvas's chain, and a drag writes the outcome to a shared vector,
 * whose hook may still change or refuse it. State changes only invalidate the canvas; the drawing
 * happens when it is next painted.
 */
#include "frontend/core/overlay/widget.h"

#include <cmath>
#include <numbers>

#include "frontend/core/overlay/widget_canvas.h"

namespace Korvane {

namespace {

// Every handle pen inverts, so the handle shows on any image.
TBrushSettings WhiteBrush(TBrushStyle style) { return TBrushSettings{style, kWhite}; }

}  // namespace

TWidget::TWidget(TWidgetCanvas& canvas)
    : HighlightPen(kInvertingPen),
      SelectPen(kInvertingPen),
      NormalPen(kInvertingPen),
      HighlightBrush(WhiteBrush(TBrushStyle::Solid)),
      SelectBrush(WhiteBrush(TBrushStyle::Clear)),
      NormalBrush(WhiteBrush(TBrushStyle::Clear)),
      canvas_(canvas),
      pen_(&NormalPen),
      brush_(&NormalBrush) {}

// Keeps addresses, not copies, so a later edit to the pen or brush shows at the next paint, and
// both must outlive their use here.
void TWidget::Look(const TPenSettings& pen, const TBrushSettings& brush) {
    pen_ = &pen;
    brush_ = &brush;
}

void TWidget::Select() {
    if (selected_) return;
    Look(SelectPen, SelectBrush);
    selected_ = true;
    highlighted_ = false;
    canvas_.Invalidate();
}

void TWidget::Deselect() {
    if (!selected_) return;
    Look(NormalPen, NormalBrush);
    selected_ = false;
    canvas_.Invalidate();
}

void TWidget::Highlight() {
    if (highlighted_) return;
    Look(HighlightPen, HighlightBrush);
    canvas_.Invalidate();
    highlighted_ = true;
}

void TWidget::Unhighlight() {
    // A selected handle keeps its look when the highlight is taken away.
    if (!highlighted_ || selected_) return;
    Look(NormalPen, NormalBrush);
    highlighted_ = false;
    canvas_.Invalidate();
}

void TWidget::Drag(int, int, int, int) { canvas_.Invalidate(); }

bool TWidget::HitTest(int x, int y) const {
    if (!position_ || !size_) return false;  // not attached yet
    TVector q;
    canvas_.MapReverse(TVector{double(x), double(y)}, q, {});
    for (double coordinate : q)
        if (IsUndefined(coordinate)) return false;
    const TVector& p = position_->Value;
    const TVector& s = size_->Value;
    for (std::size_t i = 0; i < q.size(); ++i) {
        const double half = At(s, i) / 2;
        // Both bounds are exclusive: position 0.5 with size 0.1 accepts values between 0.45 and
        // 0.55, and a size of zero is never hit.
        if (!(At(p, i) - half < q[i] && q[i] < At(p, i) + half)) return false;
    }
    return true;
}

void TWidget::PaintHandle() {
    if (Hidden || !position_ || !size_) return;
    const TVector& p = position_->Value;
    const TVector& s = size_->Value;
    const double hx = At(s, 0) / 2, hy = At(s, 1) / 2;
    const double x = At(p, 0), y = At(p, 1);
    canvas_.DrawQuad(TVector{x - hx, y - hy}, TVector{x + hx, y - hy}, TVector{x + hx, y + hy},
                     TVector{x - hx, y + hy}, *pen_, *brush_);
}

TVector TWidget::MapMouse(int x, int y) const {
    TVector mapped;
    // Leaves out the excluded transforms, whereas the hit test uses the whole chain.
    canvas_.MapReverse(TVector{double(x), double(y)}, mapped, excluded_);
    return mapped;
}

TWidgetRelativeXY::TWidgetRelativeXY(TWidgetCanvas& canvas) : TWidget(canvas) {}

void TWidgetRelativeXY::Select() {
    TWidget::Select();
    // The drag adds its offset to this copy, so it must be taken before the first drag.
    if (moved_) CopyVector(moved_->Value, start_);
}

void TWidgetRelativeXY::Drag(int x, int y, int x0, int y0) {
    if (!moved_) return;
    const TVector s = MapMouse(x0, y0);
    const TVector c = MapMouse(x, y);
    // A pointer on or beyond a limit leaves the moved vector at its last value.
    if (!(At(MinLimit, 0) < At(c, 0) && At(c, 0) < At(MaxLimit, 0) && At(MinLimit, 1) < At(c, 1) &&
          At(c, 1) < At(MaxLimit, 1)))
        return;
    TVector d = c;
    SubtractVector(d, s);
    ScaleVector(d, Factor);
    if (MirrorX) At(d, 0) = -At(d, 0);
    if (MirrorY) At(d, 1) = -At(d, 1);
    // The offset is added to the start value, not the current one, so repeated calls do not
    // accumulate. From (10, 20), a mapped move from (3, 3) to (8, 1) with factor 1 and MirrorX
    // gives the offset (-5, -2) and proposes (5, 18).
    TVector proposed = start_;
    AddVector(proposed, d);
    moved_->SetValue(proposed);
    Canvas().Invalidate();
}

double TWidgetAngleFromCenter::PositionAngle() const { return DirectionAngle(Position()->Value); }

void TWidgetAngleFromCenter::Drag(int x, int y, int, int) {
    if (!angle_ || !Position()) return;
    const TVector p = MapMouse(x, y);
    // With the handle at (0.5, 0) and the mouse at (0, 1) the difference is pi/2. It is not
    // normalised and can be negative.
    double d = DirectionAngle(p) - PositionAngle();
    if (Relative) d += At(angle_->Value, 0);
    angle_->SetValue(TVector{d});
    Canvas().Invalidate();
}

double DirectionAngle(const TVector& p) {
    constexpr double pi = std::numbers::pi;
    const double x = At(p, 0), y = At(p, 1);
    // Handled first to avoid dividing by zero; the origin itself yields pi/2.
    if (x == 0) return y >= 0 ? pi / 2 : 3 * pi / 2;
    const double a = std::atan(y / x);
    // The arctangent covers only the right half plane: (-1, -1) gives pi/4, and adding pi turns it
    // into 5 pi/4.
    if (x < 0) return a + pi;
    if (y < 0) return a + 2 * pi;
    return a;
}

}  // namespace Korvane
