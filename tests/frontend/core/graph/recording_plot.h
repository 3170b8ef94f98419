/*
 * Records the drawing calls made on a canvas as short strings of pixel coordinates, so tests can
 * compare a drawing by value. MoveTo only sets the current position. LineTo stores a segment from
 * that position together with the pen colour of the moment, then moves the position to its end, so
 * a run of LineTo calls forms a connected path.
 */
#pragma once
// A plot canvas that records the graph routines' calls in graph-independent box pixels.

#include <string>
#include <vector>

#include "frontend/core/graph/plot_canvas.h"

namespace fe_graph_test {

class RecordingPlot : public Korvane::PlotCanvas {
public:
    RecordingPlot(int width, int height) : width_(width), height_(height) {}
    std::int32_t Width() const override { return width_; }
    std::int32_t Height() const override { return height_; }
    void SetPenColor(std::uint32_t color) override { pen_ = color; }
    std::uint32_t PenColor() const override { return pen_; }
    // Brush colours are dropped, so a "fill" entry tells where a fill went but not its colour.
    void SetBrushColor(std::uint32_t) override {}
    void Rectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override {
        calls.push_back("rect " + P(l, t) + " " + P(r, b));
    }
    void FillRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override {
        calls.push_back("fill " + P(l, t) + " " + P(r, b));
    }
    void MoveTo(std::int32_t x, std::int32_t y) override { at_ = P(x, y); }
    void LineTo(std::int32_t x, std::int32_t y) override {
        // MoveTo(1, 2) then LineTo(3, 4) stores "1,2-3,4". The start comes from at_, which is
        // empty until the first MoveTo or LineTo.
        lines.push_back({pen_, at_ + "-" + P(x, y)});
        at_ = P(x, y);
    }
    void TextOut(std::int32_t x, std::int32_t y, const std::string& text) override {
        texts.push_back(P(x, y) + " " + text);
    }
    // The lines drawn in one colour, in order.
    std::vector<std::string> LinesIn(std::uint32_t color) const {
        std::vector<std::string> found;
        for (const auto& [c, line] : lines) {
            if (c == color) found.push_back(line);
        }
        return found;
    }
    static std::string P(std::int32_t x, std::int32_t y) { return std::to_string(x) + "," + std::to_string(y); }

    // Order is kept within each list but not between shapes, texts and lines.
    std::vector<std::string> calls, texts;
    std::vector<std::pair<std::uint32_t, std::string>> lines;

private:
    int width_, height_;
    std::uint32_t pen_ = 0;
    std::string at_;
};

}  // namespace fe_graph_test
