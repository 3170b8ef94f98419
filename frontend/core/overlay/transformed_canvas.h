#pragma once
// Draws an overlay on an image window's raster canvas through a chain of transforms: callers
// give points in the overlay's source space. Before drawing it saves the pixels under the
// overlay's region, and each paint first puts them back, so the overlay moves or hides
// without the image being redrawn.

#include <memory>
#include <optional>
#include <vector>

#include "frontend/core/overlay/raster_canvas.h"
#include "frontend/core/overlay/transform.h"

namespace Korvane {

class TTransformedCanvas {
public:
    // The raster canvas is not owned and must outlive this canvas. Created hidden.
    explicit TTransformedCanvas(TRasterCanvas& canvas) : canvas_(canvas) {}
    TTransformedCanvas(const TTransformedCanvas&) = delete;
    TTransformedCanvas& operator=(const TTransformedCanvas&) = delete;
    virtual ~TTransformedCanvas() = default;

    // Appends to the chain, which runs first to last from source space to the canvas (the
    // last is the display zoom); the canvas owns it from then on.
    template <class T>
    T& AddTransform(std::unique_ptr<T> transform) {
        T& added = *transform;
        transforms_.push_back(std::move(transform));
        return added;
    }
    const std::vector<std::unique_ptr<TTransform>>& Transforms() const { return transforms_; }

    // Through the chain, leaving out the transforms in `excluded` (by identity).
    void MapForward(const TVector& source, TVector& result, const TTransforms& excluded = {}) const;
    void MapReverse(const TVector& point, TVector& result, const TTransforms& excluded = {}) const;

    // While visible: puts the saved pixels back, then saves the region the overlay may cover
    // now: the mapped source square (±0.5, ±0.5) with a margin of 4 canvas pixels.
    void RestoreBackground();
    // Clears NeedsRepaint, restores the background and draws the overlay.
    void Paint();
    void Invalidate() { needsRepaint_ = true; }
    bool NeedsRepaint() const { return needsRepaint_; }
    // Showing drops any saved pixels unseen and paints afresh; hiding puts them back.
    // A hidden canvas ignores further hiding.
    void SetVisible(bool visible);
    bool Visible() const { return visible_; }

    // Primitives in source coordinates, each drawn with the given pen and brush, leaving the
    // raster canvas's own pen and brush as they were; nothing is drawn while hidden.
    // A true circle round the mapped centre whose radius is half the mapped top edge of its
    // bounding square, also under a perspective chain.
    void DrawCircle(const TVector& centre, double diameter, const TPenSettings& pen, const TBrushSettings& brush);
    void DrawLine(const TVector& from, const TVector& to, const TPenSettings& pen, const TBrushSettings& brush);
    void DrawQuad(const TVector& p1, const TVector& p2, const TVector& p3, const TVector& p4,
                  const TPenSettings& pen, const TBrushSettings& brush);
    // The arc of the circle in the box from corner1 to corner2, counter-clockwise on the screen
    // from the start angle to the end angle (radians), and the two radii to its ends.
    void DrawArc(const TVector& corner1, const TVector& corner2, double startAngle, double endAngle,
                 const TPenSettings& pen, const TBrushSettings& brush);

    // The region of the last save in canvas pixels (it may reach beyond the canvas); only its
    // part inside the canvas is kept.
    bool HasBackground() const { return background_.has_value(); }
    const TRect& BackgroundRect() const { return backgroundRect_; }

protected:
    // What the overlay draws, after the background has been restored; shapes and widget
    // canvases override it.
    virtual void DrawOverlay() {}
    TRasterCanvas& Canvas() const { return canvas_; }

private:
    TRasterCanvas& canvas_;
    std::vector<std::unique_ptr<TTransform>> transforms_;
    std::optional<TPixelBlock> background_;
    TRect backgroundRect_;
    TPoint backgroundAt_;  // where the kept part of the region lies
    bool needsRepaint_ = false;
    bool visible_ = false;
};

}  // namespace Korvane
