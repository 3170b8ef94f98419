#pragma once
// What the graph routines draw on: a paint box in its own pixels, with a pen for lines and
// outlines, a brush for fills and a font for labels. The Qt side draws on a QImage; tests
// record the calls.

#include <cstdint>
#include <string>

namespace Korvane {

// Colours are red * 65536 + green * 256 + blue.
inline constexpr std::uint32_t kPlotBlack = 0x000000;
inline constexpr std::uint32_t kPlotWhite = 0xFFFFFF;
inline constexpr std::uint32_t kPlotBlue = 0x0000FF;
inline constexpr std::uint32_t kPlotRed = 0xFF0000;

class PlotCanvas {
public:
    virtual ~PlotCanvas() = default;
    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;
    virtual void SetPenColor(std::uint32_t color) = 0;
    virtual std::uint32_t PenColor() const = 0;
    virtual void SetBrushColor(std::uint32_t color) = 0;
    // The outline of the pixels left .. right - 1 by top .. bottom - 1 with the pen, its inside
    // filled with the brush.
    virtual void Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) = 0;
    // The pixels left .. right - 1 by top .. bottom - 1 filled with the brush.
    virtual void FillRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) = 0;
    virtual void MoveTo(std::int32_t x, std::int32_t y) = 0;
    // A line with the pen from the pen position to (x, y), its end pixel left out; the pen
    // position moves there.
    virtual void LineTo(std::int32_t x, std::int32_t y) = 0;
    // The text with its top left corner at (x, y), in the box's font.
    virtual void TextOut(std::int32_t x, std::int32_t y, const std::string& text) = 0;
};

}  // namespace Korvane
