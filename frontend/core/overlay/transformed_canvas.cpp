/*
 * Maps points through the transform chain and draws primitives at the mapped places, keeping a
 * copy of the pixels underneath. A paint puts the old pixels back, saves the region the overlay
 * covers now, and only then draws, so the saved copy does not contain the overlay. The chain must
 * therefore already hold its new values when a paint starts. Each primitive maps its points before
 * it touches the raster canvas, so a mapping error leaves nothing half drawn by that primitive.
 */
#include "frontend/core/overlay/transformed_canvas.h"

#include <algorithm>
#include <cmath>

namespace Korvane {
namespace {

// Compares addresses, so two transforms with equal values are still told apart.
bool IsExcluded(const TTransform* transform, const TTransforms& excluded) {
    return std::find(excluded.begin(), excluded.end(), transform) != excluded.end();
}

// Gives the raster canvas a primitive's pen and brush and puts its own back afterwards, also
// when drawing fails.
class CanvasStateGuard {
public:
    // The old pen and brush are copied in the initializer list, before the body replaces them.
    CanvasStateGuard(TRasterCanvas& canvas, const TPenSettings& pen, const TBrushSettings& brush)
        : canvas_(canvas), savedPen_(canvas.Pen()), savedBrush_(canvas.Brush()) {
        canvas_.SetPen(pen);
        canvas_.SetBrush(brush);
    }
    ~CanvasStateGuard() {
        canvas_.SetPen(savedPen_);
        canvas_.SetBrush(savedBrush_);
    }
    CanvasStateGuard(const CanvasStateGuard&) = delete;
    CanvasStateGuard& operator=(const CanvasStateGuard&) = delete;

private:
    TRasterCanvas& canvas_;
    TPenSettings savedPen_;
    TBrushSettings savedBrush_;
};

// On a 40 by 30 canvas the region (-4, -4, 50, 50) is cut to (0, 0, 40, 30). Without an overlap
// the result is an empty rectangle with right equal to left, never a negative width, which the
// caller tests through Width().
TRect Intersection(const TRect& a, const TRect& b) {
    TRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return TRect{r.left, r.top, r.left, r.top};
    return r;
}

}  // namespace

void TTransformedCanvas::MapForward(const TVector& source, TVector& result, const TTransforms& excluded) const {
    TVector p = source;
    for (const auto& transform : transforms_) {
        // Passing p as both source and result relies on the transforms allowing the two to be one
        // vector.
        if (!IsExcluded(transform.get(), excluded)) transform->ForwardTransform(p, p);
    }
    result = std::move(p);
}

void TTransformedCanvas::MapReverse(const TVector& point, TVector& result, const TTransforms& excluded) const {
    TVector p = point;
    // The inverse of a chain undoes the last step first, hence the backward walk.
    for (auto it = transforms_.rbegin(); it != transforms_.rend(); ++it) {
        if (!IsExcluded(it->get(), excluded)) (*it)->ReverseTransform(p, p);
    }
    result = std::move(p);
}

void TTransformedCanvas::RestoreBackground() {
    if (!visible_) return;
    if (background_) {
        if (!background_->pixels.empty()) canvas_.Draw(backgroundAt_, *background_);
    } else {
        // An empty block stands in until the copy below succeeds; if mapping throws before that,
        // the next call finds no pixels to put back.
        background_.emplace();
    }
    // All four corners are needed, since a rotation can make any of them the outermost. A unit
    // square turned by 45 degrees and zoomed by 100 about the origin reaches 70.7 each way, which
    // rounds to 71 and gives a region from -75 to 75.
    const TVector corners[] = {{-0.5, -0.5}, {0.5, 0.5}, {0.5, -0.5}, {-0.5, 0.5}};
    TPoint lo{}, hi{};
    for (std::size_t i = 0; i < 4; ++i) {
        TVector mapped;
        MapForward(corners[i], mapped);
        const TPoint p = VectorToPoint(mapped);
        lo = i == 0 ? p : TPoint{std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = i == 0 ? p : TPoint{std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // Rounded coordinates are bounded by kCoordinateLimit, so the margins cannot overflow.
    backgroundRect_ = TRect{lo.x - 4, lo.y - 4, hi.x + 4, hi.y + 4};
    // Pixels outside the canvas are never drawn on, so only the part inside is kept.
    const TRect kept = Intersection(backgroundRect_, TRect{0, 0, canvas_.Width(), canvas_.Height()});
    // The position is stored with the block, because by the next paint the transforms may have
    // changed and the old place could not be computed again.
    backgroundAt_ = TPoint{kept.left, kept.top};
    *background_ = kept.Width() > 0 ? canvas_.CopyRect(kept) : TPixelBlock{};
}

void TTransformedCanvas::Paint() {
    // Cleared before drawing, so an Invalidate made while the overlay draws still asks for another
    // paint.
    needsRepaint_ = false;
    RestoreBackground();
    DrawOverlay();
}

void TTransformedCanvas::SetVisible(bool visible) {
    if (visible) {
        // Showing a shown canvas repaints it; dropping its saved pixels would leave the old
        // drawing on the image for good.
        if (!visible_) background_.reset();
        visible_ = true;
        Paint();
        return;
    }
    if (!visible_) return;
    // Hiding only puts the pixels back: a region saved now would be dropped by the next show,
    // and a failing transform must not keep the overlay on the image.
    if (background_ && !background_->pixels.empty()) canvas_.Draw(backgroundAt_, *background_);
    background_.reset();
    visible_ = false;
}

void TTransformedCanvas::DrawCircle(const TVector& centre, double diameter, const TPenSettings& pen,
                                    const TBrushSettings& brush) {
    if (!visible_) return;
    constexpr const char* kLabel = "TTransformedCanvas.DrawCircle";
    const double h = diameter / 2;
    const double cx = At(centre, 0);
    const double cy = At(centre, 1);
    TVector t, t1, t2;
    MapForward(TVector{cx, cy}, t);
    MapForward(TVector{cx - h, cy - h}, t1);
    MapForward(TVector{cx + h, cy - h}, t2);
    // Only the top edge is measured. With diameter 1 and a zoom of 100 the mapped edge is 100
    // long, so the radius is 50.
    const double r = VectorDistance(t1, t2) / 2;
    const TRect box{RoundCoordinate(At(t, 0) - r, kLabel), RoundCoordinate(At(t, 1) - r, kLabel),
                    RoundCoordinate(At(t, 0) + r, kLabel), RoundCoordinate(At(t, 1) + r, kLabel)};
    // The guard comes after the coordinates are rounded, since that step may throw.
    CanvasStateGuard guard(canvas_, pen, brush);
    canvas_.Ellipse(box);
}

void TTransformedCanvas::DrawLine(const TVector& from, const TVector& to, const TPenSettings& pen,
                                  const TBrushSettings& brush) {
    if (!visible_) return;
    TVector a, b;
    MapForward(from, a);
    MapForward(to, b);
    const TPoint pa = VectorToPoint(a);
    const TPoint pb = VectorToPoint(b);
    CanvasStateGuard guard(canvas_, pen, brush);
    canvas_.MoveTo(pa);
    canvas_.LineTo(pb);
}

void TTransformedCanvas::DrawQuad(const TVector& p1, const TVector& p2, const TVector& p3, const TVector& p4,
                                  const TPenSettings& pen, const TBrushSettings& brush) {
    if (!visible_) return;
    std::vector<TPoint> points;
    for (const TVector* p : {&p1, &p2, &p3, &p4}) {
        TVector mapped;
        MapForward(*p, mapped);
        // The order of the points is kept, so callers must list the corners going round the
        // outline; a crosswise order would draw a bow tie.
        points.push_back(VectorToPoint(mapped));
    }
    CanvasStateGuard guard(canvas_, pen, brush);
    canvas_.Polygon(points);
}

void TTransformedCanvas::DrawArc(const TVector& corner1, const TVector& corner2, double startAngle, double endAngle,
                                 const TPenSettings& pen, const TBrushSettings& brush) {
    if (!visible_) return;
    const double px = At(corner1, 0), py = At(corner1, 1);
    const double qx = At(corner2, 0), qy = At(corner2, 1);
    const double w = qx - px;
    const double cx = (qx - px) / 2 + px;
    const double cy = (qy - py) / 2 + py;
    // Both ends use the half width as the radius.
    const TVector s{std::cos(startAngle) * w / 2 + cx, std::sin(startAngle) * w / 2 + cy};
    const TVector e{std::cos(endAngle) * w / 2 + cx, std::sin(endAngle) * w / 2 + cy};
    TVector mp, mq, ms, me, mc;
    MapForward(TVector{px, py}, mp);
    MapForward(TVector{qx, qy}, mq);
    MapForward(s, ms);
    MapForward(e, me);
    MapForward(TVector{cx, cy}, mc);
    const TPoint a = VectorToPoint(mp), b = VectorToPoint(mq);
    const TPoint start = VectorToPoint(ms), end = VectorToPoint(me), centre = VectorToPoint(mc);
    // The box's corners may arrive in any order under a chain that mirrors or turns.
    const TRect box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    CanvasStateGuard guard(canvas_, pen, brush);
    canvas_.Arc(box, start, end);
    // One stroke from the start through the centre to the end draws both radii.
    canvas_.MoveTo(start);
    canvas_.LineTo(centre);
    canvas_.LineTo(end);
}

}  // namespace Korvane
