/*
 * Draws overlay primitives into a QImage owned by someone else. Each primitive first marks its
 * pixels in a Cover, a mask clipped to the picture, and Apply then changes every marked pixel
 * once, according to the pen. Marking first matters for the inverting pen, where a pixel hit twice
 * by overlapping strokes would return to its old colour. CopyRect and Draw bypass the mask and
 * move raw pixels, so that a region can be saved and put back.
 */
#include "frontend/qt/overlay/qimage_canvas.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace KorvaneQt {

using Korvane::TPoint;
using Korvane::TRect;

// The pixels a primitive covers inside a bounding rectangle of the picture, each at most once.
class QImageCanvas::Cover {
public:
    // The mask covers only the part of the bounds inside the picture. When nothing is left it
    // stays a null image; Set then rejects every point, and At must not be called.
    Cover(const QImage& image, QRect bounds) : bounds_(bounds.intersected(image.rect())) {
        if (!bounds_.isEmpty()) {
            mask_ = QImage(bounds_.size(), QImage::Format_Grayscale8);
            mask_.fill(0);
        }
    }
    bool Empty() const { return bounds_.isEmpty(); }
    void Set(int x, int y) {
        if (bounds_.contains(x, y)) mask_.scanLine(y - bounds_.top())[x - bounds_.left()] = 1;
    }
    // A width-1 line without its end pixel, as the platform draws a LineTo.
    void Line(TPoint a, TPoint b, bool dotted) {
        // Integer error stepping, with dy kept negative. From (0,0) to (3,1), err starts at 3 - 1
        // = 2 and the marked pixels are (0,0), (1,0) and (2,1); the loop stops on reaching (3,1)
        // unmarked. Dotted, only the even steps (0,0) and (2,1) are marked. Equal ends mark
        // nothing.
        const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
        const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
        int err = dx + dy, x = a.x, y = a.y;
        for (int i = 0; x != b.x || y != b.y; ++i) {
            if (!dotted || i % 2 == 0) Set(x, y);
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }
    // Whatever the painter draws in opaque black on the mask.
    template <class Paint>
    void Painted(Paint paint) {
        if (Empty()) return;
        QImage layer(bounds_.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the layer's pixels are read. Antialiasing is
            // off, so no faint edge pixels enter the mask, and the shift lets callers draw in
            // picture coordinates.
            QPainter painter(&layer);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.translate(-bounds_.left(), -bounds_.top());
            paint(painter);
        }
        for (int y = 0; y < layer.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
            uchar* mask = mask_.scanLine(y);
            for (int x = 0; x < layer.width(); ++x)
                if (qAlpha(line[x]) != 0) mask[x] = 1;
        }
    }
    const QRect& Bounds() const { return bounds_; }
    bool At(int x, int y) const { return mask_.constScanLine(y)[x] != 0; }

private:
    QRect bounds_;
    QImage mask_;
};

namespace {

// Needs at least one point. The corners passed to QRect are inclusive, and the margin leaves room
// for strokes wider than a pixel.
QRect BoundsOf(const std::vector<TPoint>& points, int margin) {
    int left = points.front().x, right = left, top = points.front().y, bottom = top;
    for (const TPoint& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return QRect(QPoint(left - margin, top - margin), QPoint(right + margin, bottom + margin));
}

// Accepts boxes with swapped edges: left 10 and right 4 with a margin of 1 give 3 to 11.
QRect BoxRect(const TRect& box, int margin) {
    return QRect(QPoint(std::min(box.left, box.right) - margin, std::min(box.top, box.bottom) - margin),
                 QPoint(std::max(box.left, box.right) + margin, std::max(box.top, box.bottom) + margin));
}

QPen MaskPen(const Korvane::TPenSettings& pen) {
    QPen q(QColor(Qt::black));
    q.setWidth(std::max(pen.width, 1));
    q.setStyle(pen.style == Korvane::TPenStyle::Dot ? Qt::DotLine : Qt::SolidLine);
    q.setCapStyle(Qt::FlatCap);
    return q;
}

// The visual angle of a ray from the centre, counter-clockwise from three o'clock, in 1/16 degree.
int SixteenthsOf(double cx, double cy, TPoint p) {
    // Picture rows grow downwards, so the vertical difference is taken as cy - p.y to make upward
    // positive. A point straight above the centre gives 90 degrees, returned as 1440.
    const double degrees = std::atan2(cy - p.y, p.x - cx) * 180 / std::numbers::pi;
    return static_cast<int>(std::lround(degrees * 16));
}

}  // namespace

QImageCanvas::QImageCanvas(QImage& image, std::function<void()> changed)
    : image_(image), changed_(std::move(changed)) {}

void QImageCanvas::Apply(const Cover& cover) {
    if (cover.Empty()) return;
    // The loop below writes 32-bit pixels in place, so another format is converted first. This
    // alters the caller's image and lasts beyond the call.
    if (image_.format() != QImage::Format_RGB32 && image_.format() != QImage::Format_ARGB32)
        image_.convertTo(QImage::Format_RGB32);
    const QRect& r = cover.Bounds();
    const QRgb colour = 0xff000000u | pen_.color;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            if (!cover.At(x - r.left(), y - r.top())) continue;
            // Not flips the colour bits and forces the alpha opaque: 0xff102030 becomes
            // 0xffefdfcf, and a second pass brings it back.
            line[x] = pen_.mode == Korvane::TPenMode::Not ? (line[x] ^ 0x00ffffffu) | 0xff000000u : colour;
        }
    }
    if (changed_) changed_();
}

void QImageCanvas::LineTo(TPoint p) {
    const int margin = pen_.width;
    Cover cover(image_, BoundsOf({position_, p}, margin));
    if (pen_.width <= 1) {
        cover.Line(position_, p, pen_.style == Korvane::TPenStyle::Dot);
    } else {
        const TPoint from = position_;
        cover.Painted([&](QPainter& painter) {
            painter.setPen(MaskPen(pen_));
            painter.drawLine(from.x, from.y, p.x, p.y);
        });
    }
    // The position advances even if the line lies wholly outside the picture and Apply changes
    // nothing, so the next segment starts at the right place.
    position_ = p;
    Apply(cover);
}

void QImageCanvas::Polygon(const std::vector<TPoint>& points) {
    if (points.empty()) return;
    Cover cover(image_, BoundsOf(points, pen_.width));
    if (brush_.style == Korvane::TBrushStyle::Solid) {
        cover.Painted([&](QPainter& painter) {
            QPolygon polygon;
            for (const TPoint& p : points) polygon << QPoint(p.x, p.y);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(Qt::black));
            painter.drawPolygon(polygon);
        });
    }
    // The modulo closes the figure: with four points the last edge runs from 3 to 0. Each edge
    // omits its end pixel, which the following edge marks as its start.
    for (std::size_t i = 0; i < points.size(); ++i)
        cover.Line(points[i], points[(i + 1) % points.size()], pen_.style == Korvane::TPenStyle::Dot);
    // A filled figure shows in the brush's colour, its outline in the pen's; one change per pixel.
    Apply(cover);
}

void QImageCanvas::Ellipse(const TRect& box) {
    Cover cover(image_, BoxRect(box, pen_.width));
    const bool fill = brush_.style == Korvane::TBrushStyle::Solid;
    cover.Painted([&](QPainter& painter) {
        painter.setPen(MaskPen(pen_));
        painter.setBrush(fill ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
        // The box's right and bottom are exclusive while QRect's corners are inclusive, hence the
        // - 1: edges 0 and 10 become 0 to 9, a width of 10.
        painter.drawEllipse(QRect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1)));
    });
    Apply(cover);
}

void QImageCanvas::Arc(const TRect& box, TPoint start, TPoint end) {
    Cover cover(image_, BoxRect(box, pen_.width));
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    const int from = SixteenthsOf(cx, cy, start);
    // The arc runs counter-clockwise from start to end, so the span must be positive. From twelve
    // o'clock (1440) to three o'clock (0) it is -1440, and one full turn of 5760 makes it 4320, or
    // 270 degrees.
    int span = SixteenthsOf(cx, cy, end) - from;
    while (span <= 0) span += 360 * 16;  // the same ray both ends: the whole ellipse
    cover.Painted([&](QPainter& painter) {
        painter.setPen(MaskPen(pen_));
        painter.drawArc(QRect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1)), from, span);
    });
    Apply(cover);
}

Korvane::TPixelBlock QImageCanvas::CopyRect(const TRect& rect) const {
    Korvane::TPixelBlock block{rect.Width(), rect.Height(), {}};
    if (image_.depth() != 32) return Korvane::TPixelBlock{};
    const QRect inside = QRect(rect.left, rect.top, rect.Width(), rect.Height()).intersected(image_.rect());
    // A region that is not wholly inside the picture yields an empty block rather than a clipped
    // one, so a filled block always has width times height pixels, row by row from the top.
    if (inside.width() != rect.Width() || inside.height() != rect.Height()) return Korvane::TPixelBlock{};
    block.pixels.reserve(static_cast<std::size_t>(rect.Width()) * static_cast<std::size_t>(rect.Height()));
    for (int y = rect.top; y < rect.bottom; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        block.pixels.insert(block.pixels.end(), line + rect.left, line + rect.right);
    }
    return block;
}

void QImageCanvas::Draw(TPoint at, const Korvane::TPixelBlock& block) {
    if (discarding_ || image_.depth() != 32 || block.pixels.size() != static_cast<std::size_t>(block.width) * static_cast<std::size_t>(block.height))
        return;
    // Only the part inside the picture is written, but source offsets count from the unclipped
    // corner: with at.x = -2, column 0 takes source[2]. Pixels are copied as they are, without
    // regard to the pen's mode. A block wholly outside writes nothing, yet changed_ still runs.
    const QRect target = QRect(at.x, at.y, block.width, block.height).intersected(image_.rect());
    for (int y = target.top(); y <= target.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        const std::uint32_t* source = block.pixels.data() + static_cast<std::size_t>(y - at.y) * block.width;
        for (int x = target.left(); x <= target.right(); ++x) line[x] = source[x - at.x];
    }
    if (changed_) changed_();
}

}  // namespace KorvaneQt
