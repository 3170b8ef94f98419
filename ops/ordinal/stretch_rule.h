#pragma once
// The value rule of the contrast stretch: a value of an image whose extremes are min and max is
// put onto low..high. One place, so the ordinal stretch and the stretch of each band of a
// multi-channel image give the same values.

#include <cstdint>
#include <type_traits>

#include "simd/cast_kernel.h"

namespace QZ_Korvcore_V3 {

// a - b: exact for the integer types (64 bits, so no Int32Image span can overflow), in the
// pixel's own precision for float and double.
template <class T>
double StretchDifference(T a, T b) {
    using D = std::conditional_t<std::is_integral_v<T>, std::int64_t, T>;
    return static_cast<double>(static_cast<D>(static_cast<D>(a) - static_cast<D>(b)));
}

template <class T>
struct StretchRule {
    T min;
    double scale;
    double offset;

    // The rule for extremes min != max.
    static StretchRule Of(T min, T max, T low, T high) {
        return {min, StretchDifference(high, low) / StretchDifference(max, min), static_cast<double>(low)};
    }
    T operator()(T v) const { return CastLane<T>(StretchDifference(v, min) * scale + offset); }
};

}  // namespace QZ_Korvcore_V3
