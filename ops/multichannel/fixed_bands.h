#pragma once
// Per-pixel band loops run with the band count as a compile-time constant for the common counts,
// so the compiler unrolls them and turns the interleaved copies into vector shuffles.

#include <type_traits>

namespace QZ_Korvcore_V3 {

// f(std::integral_constant<int, B>) for B = bands from 1 to 4, else f(std::integral_constant<int, 0>),
// where the body takes the run-time count: `const int n = kBands ? kBands : bands;`.
template <class F>
decltype(auto) WithFixedBands(int bands, F&& f) {
    switch (bands) {
        case 1: return f(std::integral_constant<int, 1>{});
        case 2: return f(std::integral_constant<int, 2>{});
        case 3: return f(std::integral_constant<int, 3>{});
        case 4: return f(std::integral_constant<int, 4>{});
        default: return f(std::integral_constant<int, 0>{});
    }
}

}  // namespace QZ_Korvcore_V3
