#pragma once
// Small fixtures shared by the library tests: one-row images from values, the values back, a
// colour pixel as text, and the text of the error an action raises.

#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/image_classes.h"

namespace korv_test {

template <class Img>
Img Row(const std::vector<typename Img::PixelType>& values) {
    Img img(1, static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) img.GetFirstPixelPtr()[i] = values[i];
    return img;
}

template <class Img>
std::vector<typename Img::PixelType> Values(const Img& img) {
    return {img.GetFirstPixelPtr(), img.GetFirstPixelPtr() + img.NrPixels()};
}

template <class P>
std::string Text(const P& p) {
    return "(" + std::to_string(p.first) + "," + std::to_string(p.second) + "," + std::to_string(p.third) + ")";
}

// The text of the Exception the action raises; "no error" when it raises none.
template <class Exception = QZ_Korvcore_V3::Error, class F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace korv_test
