#pragma once
// Fixtures of the band operation tests: small multi-channel images whose values tell every
// element apart, and a band value by logical position.

#include <gtest/gtest.h>

#include <cstdint>

#include "core/image_classes.h"

namespace korv_test {

using BandImageClasses = ::testing::Types<QZ_Korvcore_V3::ByteImage, QZ_Korvcore_V3::Int8Image,
                                          QZ_Korvcore_V3::Int16Image, QZ_Korvcore_V3::Int32Image,
                                          QZ_Korvcore_V3::FloatImage, QZ_Korvcore_V3::DoubleImage>;

// height rows of `width` logical pixels with `bands` bands; element i holds (start + i) mod 100,
// which every ordinal type holds exactly.
template <class Img>
Img BandImage(int height, int width, int bands, int start = 0) {
    Img img(height, width * bands);
    img.SetNrChans(bands);
    for (std::int64_t i = 0; i < img.NrPixels(); ++i)
        img.GetFirstPixelPtr()[i] = static_cast<typename Img::PixelType>((start + i) % 100);
    return img;
}

// Band b of logical pixel (x, y), as an int.
template <class Img>
int BandAt(const Img& img, int x, int y, int b) {
    return static_cast<int>(img.PixelAt(x * img.GetNrChans() + b, y));
}

}  // namespace korv_test
