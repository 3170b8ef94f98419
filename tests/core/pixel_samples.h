#pragma once
// Distinct sample pixel values for typed tests, exact through the text form as well.

#include <complex>
#include <type_traits>

#include "core/pixels.h"

namespace korv_test {

template <class T>
T SamplePixel(int i) {
    if constexpr (std::is_integral_v<T>) {
        return static_cast<T>(sizeof(T) == 1 ? i * 37 - 50 : i * 12347 - 20000);
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>((i - 3) * 0.25);
    } else if constexpr (requires { typename T::value_type; }) {
        return T((i - 3) * 0.5, i * 0.125);
    } else {
        using Channel = typename T::Channel;
        const int scale = sizeof(Channel) == 1 ? 31 : 4099;
        return T(static_cast<Channel>(i * scale), static_cast<Channel>(i * scale + 1),
                 static_cast<Channel>(-i * scale - 2));
    }
}

// Fills every pixel of an image with SamplePixel of its index plus `offset`.
template <class Img>
void FillSamples(Img& img, int offset = 0) {
    using T = typename Img::PixelType;
    for (std::int64_t i = 0; i < img.NrPixels(); ++i)
        img.GetFirstPixelPtr()[i] = SamplePixel<T>(static_cast<int>(i) + offset);
}

}  // namespace korv_test
