#pragma once
// Drawings as text for the drawing tests: one string per row, '#' where a pixel holds the drawn
// value and '.' elsewhere, so an expected shape reads as the shape.

#include <cstdint>
#include <string>
#include <vector>

#include "core/image.h"

namespace korv_test {

using Picture = std::vector<std::string>;

template <class T>
Picture PictureOf(const QZ_Korvcore_V3::NumImage<T>& img, const T& drawn) {
    Picture rows(static_cast<std::size_t>(img.GetHeight()), std::string(static_cast<std::size_t>(img.GetWidth()), '.'));
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if (img.PixelAt(x, y) == drawn) rows[y][x] = '#';
    return rows;
}

// The number of pixels equal to `drawn`.
template <class T>
std::int64_t Drawn(const QZ_Korvcore_V3::NumImage<T>& img, const T& drawn) {
    std::int64_t n = 0;
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) n += img.GetFirstPixelPtr()[i] == drawn ? 1 : 0;
    return n;
}

}  // namespace korv_test
