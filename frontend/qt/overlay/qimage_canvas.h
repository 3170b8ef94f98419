#pragma once
// The raster canvas of the overlays over a QImage: every primitive works out the pixels it
// covers and changes each of them once, inverting it or setting the pen's colour, so drawing
// an inverting figure twice leaves the picture as it was.

#include <QImage>
#include <functional>

#include "frontend/core/overlay/raster_canvas.h"

namespace KorvaneQt {

class QImageCanvas : public Korvane::TRasterCanvas {
public:
    // `changed` runs after every change of the pixels (the window repaints).
    explicit QImageCanvas(QImage& image, std::function<void()> changed = {});

    std::int32_t Width() const override { return image_.width(); }
    std::int32_t Height() const override { return image_.height(); }
    Korvane::TPenSettings Pen() const override { return pen_; }
    void SetPen(const Korvane::TPenSettings& pen) override { pen_ = pen; }
    Korvane::TBrushSettings Brush() const override { return brush_; }
    void SetBrush(const Korvane::TBrushSettings& brush) override { brush_ = brush; }

    void MoveTo(Korvane::TPoint p) override { position_ = p; }
    void LineTo(Korvane::TPoint p) override;
    void Polygon(const std::vector<Korvane::TPoint>& points) override;
    void Ellipse(const Korvane::TRect& box) override;
    void Arc(const Korvane::TRect& box, Korvane::TPoint start, Korvane::TPoint end) override;
    Korvane::TPixelBlock CopyRect(const Korvane::TRect& rect) const override;
    void Draw(Korvane::TPoint at, const Korvane::TPixelBlock& block) override;

    // While set, saved pixels are not put back: the picture under them was replaced.
    void SetDiscardingRestores(bool discarding) { discarding_ = discarding; }

private:
    class Cover;
    void Apply(const Cover& cover);

    QImage& image_;
    std::function<void()> changed_;
    Korvane::TPenSettings pen_;
    Korvane::TBrushSettings brush_;
    Korvane::TPoint position_;
    bool discarding_ = false;
};

}  // namespace KorvaneQt
