#pragma once
// Small fixture images of run-time pixel type for the tables of the block, line and pattern
// operations: a grid of h x w values given as doubles and read back as doubles.

#include <cstdint>
#include <vector>

#include "tests/ops/ordinal/ordinal_cases.h"

namespace korv_test {

// An image of class Img, h x w, filled row by row from values (cast by the pixel type's rule).
template <class Img>
Img GridOf(std::int32_t h, std::int32_t w, const std::vector<double>& values) {
    Img img(h, w);
    for (std::size_t i = 0; i < values.size() && i < static_cast<std::size_t>(img.NrPixels()); ++i)
        img.GetFirstPixelPtr()[i] = Px<PixelOf<Img>>(values[i]);
    return img;
}

// A grid whose pixels vary over the whole range of the class, for parallel-against-serial runs.
template <class Img>
Img VariedGrid(std::int32_t h, std::int32_t w) {
    Img img(h, w);
    std::uint32_t state = 12345;
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) {
        state = state * 214013u + 2531011u;
        const double v = static_cast<double>(static_cast<std::int32_t>(state)) / 65536.0;
        img.GetFirstPixelPtr()[i] = Px<PixelOf<Img>>(v);
    }
    return img;
}

// The pixels of img as doubles, with its size.
struct GridValues {
    std::int32_t height = 0, width = 0;
    std::vector<double> values;
    friend bool operator==(const GridValues&, const GridValues&) = default;
};

template <class Img>
GridValues ValuesOfGrid(const Img& img) {
    return {img.GetHeight(), img.GetWidth(), AsDoubles(img)};
}

}  // namespace korv_test
