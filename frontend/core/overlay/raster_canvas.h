#pragma once
// The surface overlays draw on: the displayed bitmap of an image window, in its own pixels.
// The Qt side implements it over the window's QImage; tests record what reaches it.

#include <cstdint>
#include <vector>

#include "frontend/core/overlay/vectors.h"

namespace Korvane {

// Colours are red * 65536 + green * 256 + blue.
inline constexpr std::uint32_t kWhite = 0xFFFFFF;

// The mode rules the whole figure, its fill included: with Not and a solid brush a closed figure
// inverts every pixel of its outline and interior once.
enum class TPenMode {
    Copy,  // pixels take the pen's colour (and the brush's inside)
    Not,   // every pixel drawn over is inverted; the colours play no part
};

enum class TPenStyle { Solid, Dot };

struct TPenSettings {
    TPenMode mode = TPenMode::Copy;
    std::uint32_t color = 0;
    std::int32_t width = 1;
    TPenStyle style = TPenStyle::Solid;
    friend bool operator==(const TPenSettings&, const TPenSettings&) = default;
};

enum class TBrushStyle {
    Solid,
    Clear,  // closed figures are not filled
};

struct TBrushSettings {
    TBrushStyle style = TBrushStyle::Solid;
    std::uint32_t color = kWhite;
    friend bool operator==(const TBrushSettings&, const TBrushSettings&) = default;
};

// The pen of every overlay: it inverts, so the drawing shows on any image, and drawing it
// twice leaves the pixels as they were.
inline constexpr TPenSettings kInvertingPen{TPenMode::Not, kWhite, 1, TPenStyle::Solid};
inline constexpr TBrushSettings kClearBrush{TBrushStyle::Clear, kWhite};

// Left and top inside, right and bottom just outside, as a bounding box of the painter.
struct TRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// Pixels copied off a canvas, row by row from the top, in whatever word the canvas keeps.
struct TPixelBlock {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;
};

class TRasterCanvas {
public:
    virtual ~TRasterCanvas() = default;

    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;

    virtual TPenSettings Pen() const = 0;
    virtual void SetPen(const TPenSettings& pen) = 0;
    virtual TBrushSettings Brush() const = 0;
    virtual void SetBrush(const TBrushSettings& brush) = 0;

    // Lines with the pen; LineTo leaves out its end pixel and moves the pen position there.
    // Figures may reach beyond the canvas; what lies outside is not drawn.
    virtual void MoveTo(TPoint p) = 0;
    virtual void LineTo(TPoint p) = 0;
    // A closed outline through the points with the pen, filled with the brush.
    virtual void Polygon(const std::vector<TPoint>& points) = 0;
    // The ellipse inscribed in the box, outlined with the pen and filled with the brush.
    virtual void Ellipse(const TRect& box) = 0;
    // Part of the ellipse inscribed in the box, counter-clockwise on the screen from the ray
    // through `start` to the ray through `end` (both from the box's centre).
    virtual void Arc(const TRect& box, TPoint start, TPoint end) = 0;

    // The pixels of a rectangle that lies inside the canvas.
    virtual TPixelBlock CopyRect(const TRect& rect) const = 0;
    // Puts a block back with its top left corner at `at`; the part outside is dropped.
    virtual void Draw(TPoint at, const TPixelBlock& block) = 0;
};

}  // namespace Korvane
