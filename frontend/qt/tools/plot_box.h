#pragma once
// The paint box the graph routines draw on: a widget holding a QImage of its own size, and the
// plot canvas over such an image. The box asks its drawing callback again after a resize and
// on Redraw; between those it shows what was drawn last.

#include <QFont>
#include <QImage>
#include <QWidget>
#include <functional>

#include "frontend/core/graph/plot_canvas.h"

namespace KorvaneQt {

class QImagePlotCanvas : public Korvane::PlotCanvas {
public:
    QImagePlotCanvas(QImage& image, const QFont& font) : image_(image), font_(font) {}
    std::int32_t Width() const override { return image_.width(); }
    std::int32_t Height() const override { return image_.height(); }
    void SetPenColor(std::uint32_t color) override { pen_ = color; }
    std::uint32_t PenColor() const override { return pen_; }
    void SetBrushColor(std::uint32_t color) override { brush_ = color; }
    void Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override;
    void FillRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override;
    void MoveTo(std::int32_t x, std::int32_t y) override {
        x_ = x;
        y_ = y;
    }
    void LineTo(std::int32_t x, std::int32_t y) override;
    void TextOut(std::int32_t x, std::int32_t y, const std::string& text) override;

private:
    void Set(std::int64_t x, std::int64_t y, std::uint32_t color);

    QImage& image_;
    QFont font_;
    std::uint32_t pen_ = Korvane::kPlotBlack;
    std::uint32_t brush_ = Korvane::kPlotWhite;
    std::int32_t x_ = 0, y_ = 0;
};

class PlotBox : public QWidget {
    Q_OBJECT
public:
    using Draw = std::function<void(Korvane::PlotCanvas&)>;
    explicit PlotBox(QWidget* parent = nullptr);
    void SetDraw(Draw draw) { draw_ = std::move(draw); }
    // Runs the drawing callback on the picture and shows it.
    void Redraw();
    const QImage& Picture() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage image_;
    Draw draw_;
};

}  // namespace KorvaneQt
