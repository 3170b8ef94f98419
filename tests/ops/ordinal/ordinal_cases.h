#pragma once
// Table-test helpers for the ordinal operations: a case names a pixel type at run time and its
// values as doubles; the operation runs on one-row images of that type and the pixels come back
// as doubles, so one table covers the six types.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "base/numeric_cast.h"
#include "core/image_classes.h"
#include "core/image_type_names.h"
#include "tests/support/typed_images.h"

namespace korv_test {

inline constexpr double kIntMin = std::numeric_limits<int>::min();
inline constexpr double kIntMax = std::numeric_limits<int>::max();
// The six ordinal types, in the order the tables list them.
inline constexpr QZ_Korvcore_V3::ImageType kOrdTypes[] = {
    QZ_Korvcore_V3::ImageType::Byte, QZ_Korvcore_V3::ImageType::Int8,  QZ_Korvcore_V3::ImageType::Int16,
    QZ_Korvcore_V3::ImageType::Int32, QZ_Korvcore_V3::ImageType::Float, QZ_Korvcore_V3::ImageType::Double};


// The pixel type of an image (reference) expression.
template <class Img>
using PixelOf = typename std::remove_cvref_t<Img>::PixelType;

// A value of the test table in pixel type T, by the plain cast.
template <class T>
T Px(double v) {
    return QZ_Korvcore_V3::NumericCast<T>(v);
}

template <class Img>
Img RowFrom(const std::vector<double>& values) {
    Img img(1, static_cast<std::int32_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) img.GetFirstPixelPtr()[i] = Px<PixelOf<Img>>(values[i]);
    return img;
}

template <class Img>
std::vector<double> AsDoubles(const Img& img) {
    std::vector<double> out;
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) out.push_back(static_cast<double>(img.GetFirstPixelPtr()[i]));
    return out;
}

// The pixels after op(image) on a row of `type` holding `values`.
template <class Op>
std::vector<double> After(QZ_Korvcore_V3::ImageType type, const std::vector<double>& values, Op op) {
    std::vector<double> out;
    WithOrdClass(type, [&](auto cls) {
        auto img = RowFrom<typename decltype(cls)::type>(values);
        op(img);
        out = AsDoubles(img);
    });
    return out;
}

// The dest pixels after op(dest, src) on rows of `type`.
template <class Op>
std::vector<double> After(QZ_Korvcore_V3::ImageType type, const std::vector<double>& dest,
                          const std::vector<double>& src, Op op) {
    std::vector<double> out;
    WithOrdClass(type, [&](auto cls) {
        using Img = typename decltype(cls)::type;
        auto d = RowFrom<Img>(dest);
        const auto s = RowFrom<Img>(src);
        op(d, s);
        out = AsDoubles(d);
    });
    return out;
}

// Equal value by value, a NaN matching a NaN.
inline ::testing::AssertionResult SameValues(const std::vector<double>& got, const std::vector<double>& expected) {
    bool same = got.size() == expected.size();
    for (std::size_t i = 0; same && i < got.size(); ++i)
        same = got[i] == expected[i] || (std::isnan(got[i]) && std::isnan(expected[i]));
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << ::testing::PrintToString(got) << ", expected "
                                         << ::testing::PrintToString(expected);
}

}  // namespace korv_test
