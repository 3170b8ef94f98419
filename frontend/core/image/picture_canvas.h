#pragma once
// What an image window's rules draw on: the picture in window pixels. The Qt window implements
// it over its QImage; tests record the calls. Each call carries its own pen, so nothing a
// primitive sets stays behind.

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/core/image/display_picture.h"

namespace Korvane {

struct WindowPoint {
    std::int32_t x = 0, y = 0;
    bool operator==(const WindowPoint&) const = default;
};

struct Pen {
    bool invert = false;  // every pixel drawn over is inverted; otherwise the pen's colour
    int width = 1;
    bool dotted = false;
    bool operator==(const Pen&) const = default;
};

class PictureCanvas {
public:
    virtual ~PictureCanvas() = default;
    // Replaces the picture; the bitmap takes its size.
    virtual void SetPicture(const Picture& picture) = 0;
    virtual Picture GetPicture() const = 0;
    // Draws a picture at (0, 0) over the current one, keeping the bitmap's size.
    virtual void DrawPicture(const Picture& picture) = 0;
    virtual void Polyline(const std::vector<WindowPoint>& points, const Pen& pen) = 0;
    // The ellipse inscribed in the box.
    virtual void Ellipse(WindowPoint topLeft, WindowPoint bottomRight, const Pen& pen) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // Writes a picture as a BMP file of the front end's disk; raises std::runtime_error when
    // it cannot.
    virtual void WriteBitmapFile(const Picture& picture, const std::string& fileName) = 0;
};

}  // namespace Korvane
