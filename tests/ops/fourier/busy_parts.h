#pragma once
// Complex test images whose parts have many mantissa bits and both signs, so that a product fused
// into a multiply-add, or any other rounding, shows in the result.

#include <cstdint>

#include "core/image_classes.h"

namespace korv_test {

// n x n pixels from a fixed linear congruential sequence of `seed`: parts in
// [-halfRange, halfRange) shifted by `offset`.
template <class C>
QZ_Korvcore_V3::ComplexImage<C> BusyParts(std::int32_t n, std::uint32_t seed, double halfRange, double offset) {
    QZ_Korvcore_V3::ComplexImage<C> img(n, n);
    std::uint32_t state = seed;
    auto next = [&] {
        state = state * 214013u + 2531011u;
        return static_cast<double>(state) / 4294967296.0 * (2 * halfRange) - halfRange + offset;
    };
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) {
        const double re = next();
        img.GetFirstPixelPtr()[i] = C(static_cast<typename C::value_type>(re), static_cast<typename C::value_type>(next()));
    }
    return img;
}

}  // namespace korv_test
