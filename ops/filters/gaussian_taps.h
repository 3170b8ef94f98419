#pragma once
// The taps of the separable Gaussian's row kernel (gaussian_rows-inl.h), shared by every target.

#include <cstddef>
#include <cstdint>

namespace QZ_Korvcore_V3::gaussian_rows {

// The unit rows of doubles are padded to: eight, a multiple of every target's vector.
inline constexpr std::int32_t kLanes = 8;

// The non-zero weights in order; shift[j] is tap j's position in a framed row relative to the
// pixel it is summed for.
struct Taps {
    std::size_t cells;
    const std::int64_t* shift;
    const double* values;
    double sum;
};

}  // namespace QZ_Korvcore_V3::gaussian_rows
