/*
 * Implements the overlay code's canvas interface in memory, on a row-major vector of 24-bit
 * colours and a list of strings. A line, polygon, ellipse or arc call first logs its text, then
 * gathers the pixels it passes in a set and hands that set to Apply, which changes the ones inside
 * the image with the pen in force. CopyRect and Draw move pixel blocks without using the pen.
 * Tests copy the pixel vector before an overlay is shown, compare it after the overlay is hidden,
 * and clear the log between steps to see the calls of one step.
 */
#pragma once
// A raster canvas for overlay tests: it records every call as a line of text and keeps real
// pixels, so tests can check both what was drawn and that a hidden overlay left the image as
// it was. Lines, outlines, ellipses and arcs change the pixels they pass with the current
// pen (inverting or copying its colour, each pixel once per call); fills are recorded only.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "frontend/core/overlay/raster_canvas.h"

namespace fe_test {

class RecordingCanvas : public Korvane::TRasterCanvas {
public:
    // Every pixel differs from its neighbours, so a block put back at the wrong place shows.
    RecordingCanvas(std::int32_t width, std::int32_t height) : width_(width), height_(height) {
        pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        // The multiplier is odd, so the low 24 bits do not repeat within the first 2^24 pixels.
        // Pixel 0 is 0 and pixel 1 is 0x3779B1.
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFFu;
    }

    std::int32_t Width() const override { return width_; }
    std::int32_t Height() const override { return height_; }

    Korvane::TPenSettings Pen() const override { return pen_; }
    void SetPen(const Korvane::TPenSettings& pen) override {
        pen_ = pen;
        // A mode other than Not is logged as copy, which is also how Apply treats it. Tests match
        // the start of this text, as in "SetPen copy FF0000 3 dot", so the order of its parts
        // matters.
        Record("SetPen " + std::string(pen.mode == Korvane::TPenMode::Not ? "not" : "copy") + " " + Hex(pen.color) +
               " " + std::to_string(pen.width) + (pen.style == Korvane::TPenStyle::Dot ? " dot" : " solid"));
    }
    Korvane::TBrushSettings Brush() const override { return brush_; }
    void SetBrush(const Korvane::TBrushSettings& brush) override {
        brush_ = brush;
        Record("SetBrush " + std::string(brush.style == Korvane::TBrushStyle::Clear ? "clear" : "solid") + " " +
               Hex(brush.color));
    }

    void MoveTo(Korvane::TPoint p) override {
        position_ = p;
        Record("MoveTo " + Pt(p));
    }
    void LineTo(Korvane::TPoint p) override {
        Record("LineTo " + Pt(p));
        std::set<std::pair<int, int>> touched;
        AddLine(position_, p, touched);
        Apply(touched);
        position_ = p;
    }
    void Polygon(const std::vector<Korvane::TPoint>& points) override {
        std::string text = "Polygon";
        for (const auto& p : points) text += " " + Pt(p);
        Record(text);
        std::set<std::pair<int, int>> touched;
        // The modulo joins the last point back to the first. AddLine leaves out each end pixel,
        // but the next edge begins there, so no corner is lost. With no points the body does not
        // run and the modulo by zero is not reached.
        for (std::size_t i = 0; i < points.size(); ++i) AddLine(points[i], points[(i + 1) % points.size()], touched);
        Apply(touched);
    }
    void Ellipse(const Korvane::TRect& box) override {
        Record("Ellipse " + Box(box));
        Apply(EllipsePixels(box, 0, 2 * std::numbers::pi));
    }
    void Arc(const Korvane::TRect& box, Korvane::TPoint start, Korvane::TPoint end) override {
        Record("Arc " + Box(box) + " " + Pt(start) + " " + Pt(end));
        // Counter-clockwise on the screen is the decreasing angle when y grows downward.
        const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
        const double a0 = std::atan2(start.y - cy, start.x - cx);
        // The end angle is lowered by whole turns until it is not above the start angle, so a1 to
        // a0 spans the counter-clockwise sweep. A start at angle 0 and an end at pi/2, straight
        // down, give a1 = -3pi/2 and an arc of three quarters of a turn.
        double a1 = std::atan2(end.y - cy, end.x - cx);
        while (a1 > a0) a1 -= 2 * std::numbers::pi;
        Apply(EllipsePixels(box, a1, a0));
    }

    Korvane::TPixelBlock CopyRect(const Korvane::TRect& r) const override {
        Record("CopyRect " + Box(r));
        // Refuses an empty rectangle or one that reaches outside, so a caller must clip first. The
        // call is logged before this check and shows in the log even when refused.
        if (r.left < 0 || r.top < 0 || r.right > width_ || r.bottom > height_ || r.right <= r.left ||
            r.bottom <= r.top) {
            throw std::logic_error("CopyRect outside the canvas: " + Box(r));
        }
        Korvane::TPixelBlock block{r.Width(), r.Height(), {}};
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) block.pixels.push_back(Pixel(x, y));
        return block;
    }
    void Draw(Korvane::TPoint at, const Korvane::TPixelBlock& block) override {
        Record("Draw " + Pt(at) + " " + std::to_string(block.width) + "x" + std::to_string(block.height));
        for (int y = 0; y < block.height; ++y)
            for (int x = 0; x < block.width; ++x) {
                if (Inside(at.x + x, at.y + y))
                    Pixel(at.x + x, at.y + y) = block.pixels[static_cast<std::size_t>(y) * block.width + x];
            }
    }

    std::uint32_t& Pixel(int x, int y) { return pixels[static_cast<std::size_t>(y) * width_ + x]; }
    std::uint32_t Pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width_ + x]; }

    // The recorded calls that begin with `prefix`.
    std::vector<std::string> CallsOf(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
    // The recorded calls without pen and brush changes.
    std::vector<std::string> Drawing() const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.rfind("Set", 0) != 0) out.push_back(c);
        return out;
    }

    std::vector<std::uint32_t> pixels;
    // Copying pixels off the canvas is recorded too.
    mutable std::vector<std::string> calls;

private:
    void Record(std::string text) const { calls.push_back(std::move(text)); }
    static std::string Pt(Korvane::TPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    static std::string Box(const Korvane::TRect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }
    static std::string Hex(std::uint32_t v) {
        char text[16];
        std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(v));
        return text;
    }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // The pixels of a line without its end pixel.
    static void AddLine(Korvane::TPoint a, Korvane::TPoint b, std::set<std::pair<int, int>>& touched) {
        // The longer axis sets the number of steps, so the line has no gaps. Equal points give 0
        // steps, which skips the loop and its division. From (0,0) to (4,2) the pixels are (0,0),
        // (1,1), (2,1) and (3,2).
        const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
        for (int i = 0; i < steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            touched.emplace(static_cast<int>(std::lround(a.x + t * (b.x - a.x))),
                            static_cast<int>(std::lround(a.y + t * (b.y - a.y))));
        }
    }
    static std::set<std::pair<int, int>> EllipsePixels(const Korvane::TRect& box, double from, double to) {
        std::set<std::pair<int, int>> touched;
        // Right and bottom lie outside the box, hence the -1: a box from 50 to 150 has centre 99.5
        // and radius 49.5 and touches pixels 50 to 149.
        const double cx = (box.left + box.right - 1) / 2.0, cy = (box.top + box.bottom - 1) / 2.0;
        const double rx = (box.right - box.left - 1) / 2.0, ry = (box.bottom - box.top - 1) / 2.0;
        // More than eight samples per pixel of radius exceed a circumference of about 6.3 radii,
        // so neighbouring samples lie less than a pixel apart.
        const int samples = 8 * (1 + static_cast<int>(std::max(std::fabs(rx), std::fabs(ry))));
        for (int i = 0; i <= samples; ++i) {
            const double a = from + (to - from) * i / samples;
            touched.emplace(static_cast<int>(std::lround(cx + rx * std::cos(a))),
                            static_cast<int>(std::lround(cy + ry * std::sin(a))));
        }
        return touched;
    }
    void Apply(const std::set<std::pair<int, int>>& touched) {
        for (const auto& [x, y] : touched) {
            if (!Inside(x, y)) continue;
            std::uint32_t& p = Pixel(x, y);
            // Inverting twice gives the old colour back, 0x3779B1 to 0xC8864E and back again, so a
            // pixel handled twice in one call would look untouched; the set prevents that.
            p = pen_.mode == Korvane::TPenMode::Not ? (~p & 0xFFFFFFu) : pen_.color;
        }
    }

    std::int32_t width_;
    std::int32_t height_;
    Korvane::TPenSettings pen_{};
    Korvane::TBrushSettings brush_{};
    Korvane::TPoint position_{};
};

}  // namespace fe_test
