#pragma once
// Images drawn as text for the matching tests, the four integer classes as a type list, and a
// thread count held for a scope.

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "core/image_classes.h"

namespace korv_test {

using MatchImageClasses = ::testing::Types<QZ_Korvcore_V3::ByteImage, QZ_Korvcore_V3::Int8Image,
                                           QZ_Korvcore_V3::Int16Image, QZ_Korvcore_V3::Int32Image>;

// One string per row: a digit is that pixel value, any other character 0.
template <class Img>
Img Picture(std::initializer_list<const char*> rows) {
    const std::vector<std::string> lines(rows.begin(), rows.end());
    Img image(static_cast<std::int32_t>(lines.size()), static_cast<std::int32_t>(lines[0].size()));
    for (std::size_t y = 0; y < lines.size(); ++y)
        for (std::size_t x = 0; x < lines[y].size(); ++x) {
            const char c = lines[y][x];
            image.PixelAt(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) =
                static_cast<typename Img::PixelType>(c >= '0' && c <= '9' ? c - '0' : 0);
        }
    return image;
}

// A height x width image with every pixel 1.
template <class Img>
Img Filled(std::int32_t height, std::int32_t width) {
    Img image(height, width);
    for (std::int64_t i = 0; i < image.NrPixels(); ++i) image.GetFirstPixelPtr()[i] = 1;
    return image;
}

class Threads {
public:
    explicit Threads(int n) : saved_(omp_get_max_threads()) { omp_set_num_threads(n); }
    ~Threads() { omp_set_num_threads(saved_); }
    Threads(const Threads&) = delete;
    Threads& operator=(const Threads&) = delete;

private:
    int saved_;
};

// An image of `count` separate blobs of random shape (each inside its own cell of a grid, some of
// a single pixel when `singles`), labelled 1 .. count in raster order of the cells.
template <class Img>
Img RandomBlobField(std::int32_t cellsPerRow, std::int32_t rows, std::int32_t cell, std::uint32_t seed) {
    std::mt19937 gen(seed);
    Img image(rows * cell, cellsPerRow * cell);
    std::int32_t label = 0;
    for (std::int32_t r = 0; r < rows; ++r)
        for (std::int32_t c = 0; c < cellsPerRow; ++c) {
            ++label;
            // A filled rectangle with random notches: a connected blob of at least two pixels.
            const std::int32_t h = 2 + static_cast<std::int32_t>(gen() % static_cast<unsigned>(cell - 3));
            const std::int32_t w = 2 + static_cast<std::int32_t>(gen() % static_cast<unsigned>(cell - 3));
            for (std::int32_t y = 0; y < h; ++y)
                for (std::int32_t x = 0; x < w; ++x) {
                    const bool notch = y > 0 && x > 0 && gen() % 5 == 0 && (x != 1 || y != 1);
                    image.PixelAt(c * cell + 1 + x, r * cell + 1 + y) =
                        static_cast<typename Img::PixelType>(notch ? 0 : label);
                }
        }
    image.SetConnected(QZ_Korvcore_V3::Connected::EightConnected);
    return image;
}

}  // namespace korv_test
