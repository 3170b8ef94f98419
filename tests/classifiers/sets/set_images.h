#pragma once
// Small images for the class-set and classifier tests: every pixel of an ordinal image the given
// value, every channel of a colour pixel the given value.

#include <cstdint>

#include "core/image_classes.h"

namespace set_test {

template <class Img>
Img Filled(int height, int width, double v) {
    Img image(height, width);
    using P = typename Img::PixelType;
    P pixel;
    if constexpr (requires { typename P::Channel; }) {
        const auto c = static_cast<typename P::Channel>(v);
        pixel = P(c, c, c);
    } else {
        pixel = static_cast<P>(v);
    }
    for (std::int64_t i = 0; i < image.NrPixels(); ++i) image.GetFirstPixelPtr()[i] = pixel;
    return image;
}

}  // namespace set_test
