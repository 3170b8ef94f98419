#pragma once
// Images and counts the Hough tests share.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <utility>
#include <vector>

#include "core/image_classes.h"
#include "core/xy_coord.h"

namespace korv_test {

inline constexpr double kPi = std::numbers::pi;

using HoughOrdClasses =
    ::testing::Types<QZ_Korvcore_V3::ByteImage, QZ_Korvcore_V3::Int8Image, QZ_Korvcore_V3::Int16Image,
                     QZ_Korvcore_V3::Int32Image, QZ_Korvcore_V3::FloatImage, QZ_Korvcore_V3::DoubleImage>;
// The classes the gradient-based transforms accept.
using HoughSignedClasses =
    ::testing::Types<QZ_Korvcore_V3::Int8Image, QZ_Korvcore_V3::Int16Image, QZ_Korvcore_V3::Int32Image,
                     QZ_Korvcore_V3::FloatImage, QZ_Korvcore_V3::DoubleImage>;

// Sets the given pixels to value.
template <class Img>
void SetPixels(Img& img, const std::vector<QZ_Korvcore_V3::XYCoord>& cells, double value = 1) {
    for (const auto& c : cells) img.PixelAt(c.x, c.y) = static_cast<typename Img::PixelType>(value);
}

// The cells of the digital circle of radius r around (cx, cy), by the midpoint rule: the four
// axis cells, then the octant steps mirrored.
inline std::vector<QZ_Korvcore_V3::XYCoord> DigitalCircle(int cx, int cy, int r) {
    std::vector<QZ_Korvcore_V3::XYCoord> cells{{cx + r, cy}, {cx, cy + r}, {cx - r, cy}, {cx, cy - r}};
    int x = r, y = 0, d = 1 - r;
    while (y < x) {
        if (d < 0) {
            d += 2 * y + 3;
        } else {
            d += 2 * (y - x) + 5;
            --x;
        }
        ++y;
        if (x >= y)
            for (auto [a, b] : {std::pair{y, x}, {-y, x}, {y, -x}, {-y, -x}}) cells.push_back({cx + a, cy + b});
        if (x > y)
            for (auto [a, b] : {std::pair{x, y}, {-x, y}, {x, -y}, {-x, -y}}) cells.push_back({cx + a, cy + b});
    }
    return cells;
}

// A disc of value `inside` on `outside`, the disc being the pixels within r of (cx, cy).
template <class Img>
Img DiscImage(int height, int width, double cx, double cy, double r, double inside, double outside) {
    Img img(height, width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            img.PixelAt(x, y) = static_cast<typename Img::PixelType>(
                (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r ? inside : outside);
    return img;
}

// A pseudo-random binary image, the same on every run.
template <class Img>
Img ScatteredOnes(int height, int width, unsigned seed, int oneIn) {
    Img img(height, width);
    std::uint32_t state = seed;
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) {
        state = state * 1664525u + 1013904223u;
        img.GetFirstPixelPtr()[i] = static_cast<typename Img::PixelType>((state >> 16) % oneIn == 0 ? 1 : 0);
    }
    return img;
}

// The number of pixels equal to value.
template <class Img>
int CountOf(const Img& img, double value) {
    int n = 0;
    for (std::int64_t i = 0; i < img.NrPixels(); ++i)
        if (img.GetFirstPixelPtr()[i] == static_cast<typename Img::PixelType>(value)) ++n;
    return n;
}

}  // namespace korv_test
