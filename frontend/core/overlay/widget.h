#pragma once
// The handles of an overlay: small squares in a canvas's source space that the user grabs.
// Pressing on one selects it, moving the mouse drags it, and the drag proposes a new value to a
// shared vector (a corner, a centre, an angle, the counts of a grid), whose hook may clamp or
// refuse it. A handle's look follows its state: normal, highlighted (mouse over it) or selected.

#include "frontend/core/overlay/shared_vector.h"
#include "frontend/core/overlay/transform.h"
#include "frontend/core/overlay/raster_canvas.h"

namespace Korvane {

class TWidgetCanvas;

class TWidget {
public:
    explicit TWidget(TWidgetCanvas& canvas);
    virtual ~TWidget() = default;
    TWidget(const TWidget&) = delete;
    TWidget& operator=(const TWidget&) = delete;

    virtual void Select();
    virtual void Deselect();
    virtual void Highlight();
    virtual void Unhighlight();
    // X, Y: the mouse on the image canvas; X0, Y0: where the button went down.
    virtual void Drag(int x, int y, int x0, int y0);
    virtual bool HitTest(int x, int y) const;
    virtual void Paint() = 0;

    void SetSize(TSharedVector& size) { size_ = &size; }
    void SetPosition(TSharedVector& position) { position_ = &position; }
    // A transform of the canvas that a drag leaves out when it maps the mouse back.
    void AddTransform(TTransform& transform) { excluded_.push_back(&transform); }

    TWidgetCanvas& Canvas() const { return canvas_; }
    const TSharedVector* Size() const { return size_; }
    const TSharedVector* Position() const { return position_; }
    const TTransforms& ExcludedTransforms() const { return excluded_; }

    TPenSettings HighlightPen, SelectPen, NormalPen;
    TBrushSettings HighlightBrush, SelectBrush, NormalBrush;
    // Which of the three is current.
    const TPenSettings& Pen() const { return *pen_; }
    const TBrushSettings& Brush() const { return *brush_; }

    bool Hidden = false;  // not painted, still hit and dragged
    bool Selected() const { return selected_; }
    bool Highlighted() const { return highlighted_; }

protected:
    // The handle square round Position, unless hidden.
    void PaintHandle();
    // The source point of a mouse point, leaving out the excluded transforms.
    TVector MapMouse(int x, int y) const;

private:
    void Look(const TPenSettings& pen, const TBrushSettings& brush);

    TWidgetCanvas& canvas_;
    const TPenSettings* pen_;
    const TBrushSettings* brush_;
    TSharedVector* size_ = nullptr;
    TSharedVector* position_ = nullptr;
    bool selected_ = false;
    bool highlighted_ = false;
    TTransforms excluded_;
};

// Moves a vector by the mouse displacement since the button went down, measured in the space
// that the excluded transforms leave, scaled and mirrored as asked.
class TWidgetRelativeXY : public TWidget {
public:
    explicit TWidgetRelativeXY(TWidgetCanvas& canvas);

    void Select() override;
    void Drag(int x, int y, int x0, int y0) override;
    void Paint() override { PaintHandle(); }

    void SetMovedVector(TSharedVector& moved) { moved_ = &moved; }
    TSharedVector* MovedVector() const { return moved_; }
    const TVector& StartValue() const { return start_; }

    double Factor = 1.0;
    TVector MinLimit{-9999999, -9999999};  // bounds of the mapped mouse point, both strict
    TVector MaxLimit{9999999, 9999999};
    bool MirrorX = false;
    bool MirrorY = false;

private:
    TSharedVector* moved_ = nullptr;
    TVector start_;
};

// Sets an angle to the direction of the mouse about the origin of the space that the excluded
// transforms leave, less the direction at which the handle itself sits.
class TWidgetAngleFromCenter : public TWidget {
public:
    explicit TWidgetAngleFromCenter(TWidgetCanvas& canvas) : TWidget(canvas) {}

    void Drag(int x, int y, int x0, int y0) override;
    void Paint() override { PaintHandle(); }

    void SetAngleVector(TSharedVector& angle) { angle_ = &angle; }
    TSharedVector* AngleVector() const { return angle_; }
    // The direction of the handle's own position.
    double PositionAngle() const;

    // Keep the whole turns of the old angle, for a handle whose position follows the angle.
    bool Relative = false;

private:
    TSharedVector* angle_ = nullptr;
};

// The direction of a 2-D point about the origin in 0 .. 2 pi, growing clockwise on the screen
// (y downward); pi/2 for the origin itself.
double DirectionAngle(const TVector& p);

}  // namespace Korvane
