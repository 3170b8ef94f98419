#pragma once
// Images whose pixels tell their positions apart, for the tests of operations that move pixels.

#include <cstdint>
#include <vector>

#include "core/image_classes.h"
#include "tests/support/typed_images.h"

namespace korv_test {

// The tag of position (x, y) in an image w wide: distinct for every position of the small
// images the tests use (8-bit types wrap beyond 256 positions), never the zero pixel.
template <class T>
T TagAt(int x, int y, int w) {
    return Tag<T>(1 + y * w + x);
}

// An image of h x w tags.
template <class Img>
Img TaggedByPosition(int h, int w) {
    Img img(h, w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.PixelAt(x, y) = TagAt<typename Img::PixelType>(x, y, w);
    return img;
}

// The rows of an image as the numbers its tags were made from (y·w + x for position (x, y) of a
// w-wide image), -1 for a pixel that is no tag below 256.
template <class Img>
std::vector<std::vector<int>> TagRows(const Img& img) {
    using T = typename Img::PixelType;
    std::vector<std::vector<int>> rows(static_cast<std::size_t>(img.GetHeight()));
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x) {
            int found = -1;
            for (int v = 0; v < 256 && found < 0; ++v)
                if (img.PixelAt(x, y) == Tag<T>(1 + v)) found = v;
            rows[static_cast<std::size_t>(y)].push_back(found);
        }
    return rows;
}

}  // namespace korv_test
