#pragma once
// Helpers of the typed tests over the image classes: the fourteen classes as a gtest type list,
// a pixel value that tells positions apart for every pixel type, and a call with the ordinal
// class of a run-time type.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "core/image_classes.h"

namespace korv_test {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();

using AllImageClasses = ::testing::Types<
    QZ_Korvcore_V3::ByteImage, QZ_Korvcore_V3::Int8Image, QZ_Korvcore_V3::Int16Image, QZ_Korvcore_V3::Int32Image,
    QZ_Korvcore_V3::FloatImage, QZ_Korvcore_V3::DoubleImage, QZ_Korvcore_V3::ComplexFloatImage,
    QZ_Korvcore_V3::ComplexDoubleImage, QZ_Korvcore_V3::RGB888Image, QZ_Korvcore_V3::RGB161616Image,
    QZ_Korvcore_V3::HSV888Image, QZ_Korvcore_V3::HSV161616Image, QZ_Korvcore_V3::YUV888Image,
    QZ_Korvcore_V3::YUV161616Image>;

// The six ordinal classes: the integer and real images.
using OrdinalImageClasses =
    ::testing::Types<QZ_Korvcore_V3::ByteImage, QZ_Korvcore_V3::Int8Image, QZ_Korvcore_V3::Int16Image,
                     QZ_Korvcore_V3::Int32Image, QZ_Korvcore_V3::FloatImage, QZ_Korvcore_V3::DoubleImage>;

// A pixel value built from v: three consecutive channels, a complex (v, -v), or v itself.
template <class T>
T Tag(int v) {
    if constexpr (requires { typename T::Channel; })
        return T(static_cast<typename T::Channel>(v), static_cast<typename T::Channel>(v + 1),
                 static_cast<typename T::Channel>(v + 2));
    else if constexpr (requires(T t) { t.imag(); })
        return T(v, -v);
    else
        return static_cast<T>(v);
}

// Calls f(std::type_identity<Class>) with the ordinal image class of `type` (Double for the rest).
template <class F>
void WithOrdClass(QZ_Korvcore_V3::ImageType type, F&& f) {
    using namespace QZ_Korvcore_V3;
    switch (type) {
        case ImageType::Byte: return f(std::type_identity<ByteImage>());
        case ImageType::Int8: return f(std::type_identity<Int8Image>());
        case ImageType::Int16: return f(std::type_identity<Int16Image>());
        case ImageType::Int32: return f(std::type_identity<Int32Image>());
        case ImageType::Float: return f(std::type_identity<FloatImage>());
        default: return f(std::type_identity<DoubleImage>());
    }
}

// A one-row image holding the given values, for kernel tests over long value sequences.
template <template <class> class Img = QZ_Korvcore_V3::NumImage, class T>
Img<T> RowOf(const std::vector<T>& values) {
    Img<T> img(1, static_cast<std::int32_t>(values.size()));
    std::memcpy(img.GetFirstPixelPtr(), values.data(), values.size() * sizeof(T));
    return img;
}

}  // namespace korv_test
