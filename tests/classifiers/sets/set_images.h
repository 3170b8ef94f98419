#pragma once
// Small images for the class-set and classifier tests: every pixel of an ordinal image the given
// value, every channel of a colour pixel the given value; and the twelve image classes of the
// sets and classifiers (every image type but the two complex ones) for their typed tests.

#include <gtest/gtest.h>

#include <cstdint>

#include "core/image_classes.h"

namespace set_test {

using ClassSetImageClasses =
    ::testing::Types<QZ_Korvcore_V3::HSV161616Image, QZ_Korvcore_V3::HSV888Image, QZ_Korvcore_V3::RGB161616Image,
                     QZ_Korvcore_V3::RGB888Image, QZ_Korvcore_V3::YUV161616Image, QZ_Korvcore_V3::YUV888Image,
                     QZ_Korvcore_V3::Int8Image, QZ_Korvcore_V3::ByteImage, QZ_Korvcore_V3::Int16Image,
                     QZ_Korvcore_V3::Int32Image, QZ_Korvcore_V3::FloatImage, QZ_Korvcore_V3::DoubleImage>;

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
