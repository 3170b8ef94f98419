#pragma once
// Multi-channel fixtures of the band operation tests: the six ordinal classes, and images whose
// bands are given pixel by pixel.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/image_classes.h"

namespace korv_test {

using McClasses = ::testing::Types<QZ_Korvcore_V3::ByteImage, QZ_Korvcore_V3::Int8Image, QZ_Korvcore_V3::Int16Image,
                                   QZ_Korvcore_V3::Int32Image, QZ_Korvcore_V3::FloatImage,
                                   QZ_Korvcore_V3::DoubleImage>;

// An image of `height` rows and `bands` bands whose stored values, row after row, are `values`
// cast to the pixel type (integers wrap as a plain cast does).
template <class Img>
Img Banded(std::int32_t height, std::int32_t bands, const std::vector<long long>& values) {
    const auto width = static_cast<std::int32_t>(values.size() / static_cast<std::size_t>(height));
    Img img(height, width);
    for (std::size_t i = 0; i < values.size(); ++i)
        img.GetFirstPixelPtr()[i] = static_cast<typename Img::PixelType>(values[i]);
    img.SetNrChans(bands);
    return img;
}

// The stored values cast to the pixel type, for comparison with an image's values.
template <class Img>
std::vector<typename Img::PixelType> Cast(const std::vector<long long>& values) {
    std::vector<typename Img::PixelType> out;
    for (long long v : values) out.push_back(static_cast<typename Img::PixelType>(v));
    return out;
}

}  // namespace korv_test
