/*
 * Builds one-row images from vectors, reads pixels back as vectors and turns a thrown library
 * error into its text, so that a test compares a whole result in one expectation.
 */
#pragma once
// Small fixtures of the integer operation tests.

#include <cstdint>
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

template <class F>
std::string ErrorOf(F f) {
    // Exceptions of other types are not caught and reach the test itself.
    try {
        f();
    } catch (const QZ_Korvcore_V3::Error& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace korv_test
