/*
 * Draws plots into an image held in memory and copies that image to the screen. Redraw sizes the
 * image, lends it to the callback through a short-lived canvas and asks for a repaint; paintEvent
 * only copies the result. Pixels outside the image are dropped, so callers may draw past its
 * edges.
 */
#include "frontend/qt/tools/plot_box.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "frontend/qt/support/qt_text.h"

namespace KorvaneQt {

// The top byte makes the pixel opaque: 0x123456 is stored as 0xff123456.
void QImagePlotCanvas::Set(std::int64_t x, std::int64_t y, std::uint32_t color) {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
    image_.setPixel(static_cast<int>(x), static_cast<int>(y), 0xff000000u | color);
}

// Right and bottom are exclusive: left -5 and right 3 fill columns 0 to 2. An empty or reversed
// rectangle fills nothing.
void QImagePlotCanvas::FillRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    const int x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int x1 = std::min(right, image_.width()), y1 = std::min(bottom, image_.height());
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) image_.setPixel(x, y, 0xff000000u | brush_);
    }
}

void QImagePlotCanvas::Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    FillRect(left, top, right, bottom);
    for (std::int64_t x = left; x < right; ++x) {
        Set(x, top, pen_);
        Set(x, std::int64_t{bottom} - 1, pen_);
    }
    for (std::int64_t y = top; y < bottom; ++y) {
        Set(left, y, pen_);
        Set(std::int64_t{right} - 1, y, pen_);
    }
}

// A one-pixel line without its end pixel.
void QImagePlotCanvas::LineTo(std::int32_t x, std::int32_t y) {
    // From (0, 0) to (3, 1), err starts at 3 - 1 = 2 and the pixels (0, 0), (1, 0) and (2, 1) are
    // set.
    std::int64_t cx = x_, cy = y_;
    const std::int64_t dx = std::llabs(std::int64_t{x} - cx), dy = -std::llabs(std::int64_t{y} - cy);
    const int sx = cx < x ? 1 : -1, sy = cy < y ? 1 : -1;
    std::int64_t err = dx + dy;
    // Only what can reach the picture is walked: a line far outside it ends early.
    for (std::int64_t steps = 0; (cx != x || cy != y) && steps < 1'000'000; ++steps) {
        Set(cx, cy, pen_);
        const std::int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            cx += sx;
        }
        if (e2 <= dx) {
            err += dx;
            cy += sy;
        }
    }
    // The next line starts here and paints the end pixel left out above.
    x_ = x;
    y_ = y;
}

void QImagePlotCanvas::TextOut(std::int32_t x, std::int32_t y, const std::string& text) {
    QPainter painter(&image_);
    painter.setFont(font_);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), Q(text));
}

PlotBox::PlotBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void PlotBox::Redraw() {
    // A widget of size 0 by 0 equals a null image in size, hence the second test; the image is at
    // least 1 by 1 so that it can be painted. At an unchanged size the old picture stays beneath
    // the new drawing.
    if (image_.size() != size() || image_.isNull()) {
        image_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        image_.fill(palette().color(QPalette::Window));
    }
    if (draw_) {
        QImagePlotCanvas canvas(image_, font());
        draw_(canvas);
    }
    update();
}

void PlotBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

void PlotBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Redraw();
}

}  // namespace KorvaneQt
