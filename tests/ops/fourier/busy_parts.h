#pragma once
// Complex test images whose parts have many mantissa bits and both signs, so that a product fused
// into a multiply-add, or any other rounding, shows in the result; and the bit-for-bit comparison
// of two results.

#include <cmath>
#include <cstdint>
#include <cstring>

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

// Equal bits in every part, where a NaN matches any NaN: which operand's payload a NaN carries is
// the processor's choice, not the algorithm's.
template <class C>
bool SameBits(const QZ_Korvcore_V3::ComplexImage<C>& a, const QZ_Korvcore_V3::ComplexImage<C>& b) {
    using R = typename C::value_type;
    const R* pa = reinterpret_cast<const R*>(a.GetFirstPixelPtr());
    const R* pb = reinterpret_cast<const R*>(b.GetFirstPixelPtr());
    for (std::int64_t i = 0; i < 2 * a.NrPixels(); ++i)
        if (std::memcmp(pa + i, pb + i, sizeof(R)) != 0 && !(std::isnan(pa[i]) && std::isnan(pb[i]))) return false;
    return true;
}

}  // namespace korv_test
