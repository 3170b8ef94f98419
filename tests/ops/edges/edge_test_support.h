#pragma once
// Images for the edge tests: the six ordinal classes, and synthetic steps and squares.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <type_traits>

#include "core/image_classes.h"

namespace korv_edges_test {

using OrdClasses = ::testing::Types<QZ_Korvcore_V3::ByteImage, QZ_Korvcore_V3::Int8Image, QZ_Korvcore_V3::Int16Image,
                                    QZ_Korvcore_V3::Int32Image, QZ_Korvcore_V3::FloatImage, QZ_Korvcore_V3::DoubleImage>;

// An image whose pixel (x, y) is f(x, y).
template <class Img>
Img Synthetic(int height, int width, const std::function<double(int, int)>& f) {
    Img img(height, width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) img.PixelAt(x, y) = static_cast<typename Img::PixelType>(f(x, y));
    return img;
}

// 0 left of column c, h from column c on.
template <class Img>
Img VerticalStep(int height, int width, int c, double h) {
    return Synthetic<Img>(height, width, [=](int x, int) { return x >= c ? h : 0.0; });
}

// Pixel values 0 .. 99 (0 .. 60 for 8-bit) at random, seeded.
template <class Img>
Img Noise(int height, int width, unsigned seed) {
    std::mt19937 gen(seed);
    const int top = sizeof(typename Img::PixelType) == 1 ? 60 : 99;
    return Synthetic<Img>(height, width, [&](int, int) { return static_cast<double>(gen() % (top + 1)); });
}

template <class Img>
bool SameImage(const Img& a, const Img& b) {
    if (a.GetHeight() != b.GetHeight() || a.GetWidth() != b.GetWidth()) return false;
    for (std::int64_t i = 0; i < a.NrPixels(); ++i)
        if (!(a.GetFirstPixelPtr()[i] == b.GetFirstPixelPtr()[i])) return false;
    return true;
}

}  // namespace korv_edges_test
