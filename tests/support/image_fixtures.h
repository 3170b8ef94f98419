#pragma once
// Small fixtures shared by the library tests: one-row images from values, the values back, a
// colour pixel as text, and (from error_text.h) the text of the error an action raises.

#include <cstring>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "tests/support/error_text.h"
#include "tests/support/typed_images.h"

namespace korv_test {

template <class Img>
Img Row(const std::vector<typename Img::PixelType>& values) {
    Img img(1, static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) img.GetFirstPixelPtr()[i] = values[i];
    return img;
}

// The values cast to the pixel type, as a plain assignment would.
template <class Img, class V = double>
Img RowCast(const std::vector<V>& values) {
    Img img(1, static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        img.GetFirstPixelPtr()[i] = static_cast<typename Img::PixelType>(values[i]);
    return img;
}

template <class Img>
std::vector<typename Img::PixelType> Values(const Img& img) {
    return {img.GetFirstPixelPtr(), img.GetFirstPixelPtr() + img.NrPixels()};
}

// Same size and the same bytes.
inline bool SameBytes(const QZ_Korvcore_V3::Image& a, const QZ_Korvcore_V3::Image& b) {
    return a.GetHeight() == b.GetHeight() && a.GetWidth() == b.GetWidth() && a.GetBufSize() == b.GetBufSize() &&
           std::memcmp(a.GetBuf(), b.GetBuf(), static_cast<std::size_t>(a.GetBufSize())) == 0;
}

template <class P>
std::string Text(const P& p) {
    return "(" + std::to_string(p.first) + "," + std::to_string(p.second) + "," + std::to_string(p.third) + ")";
}

}  // namespace korv_test
