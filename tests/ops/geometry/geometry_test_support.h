#pragma once
// Tagged images for the geometry tests: every pixel tells its position apart in every pixel type.

#include "core/image_classes.h"
#include "tests/support/typed_images.h"

namespace korv_test {

// Pixel (x, y) holds Tag(base + 10 * y + x).
template <class Img>
void FillTags(Img& img, int base = 0) {
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x) img.PixelAt(x, y) = Tag<typename Img::PixelType>(base + 10 * y + x);
}

template <class Img>
Img Tagged(int height, int width, int base = 0) {
    Img img(height, width);
    FillTags(img, base);
    return img;
}

template <class Img>
bool HasTag(const Img& img, int x, int y, int tag) {
    return img.PixelAt(x, y) == Tag<typename Img::PixelType>(tag);
}

}  // namespace korv_test
