/*
 * Reduces an ordinal image to one double: each function checks the image, lets UseParallel decide
 * on threads from the operation and pixel count, and hands the raw buffer to a summing kernel.
 */
#include "ops/ordinal/pixel_sums.h"

#include <cmath>
#include <cstdint>

#include "base/error.h"
#include "core/pixel_type_lists.h"
#include "ops/ordinal/statistics_kernels.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

template <class T>
double SumFloatPixels(const OrdImage<T>& image) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("SumFloatPixels", "image is not initialised");
        // Reached when the error is recorded instead of raised, so the pixels are not touched.
        return 0.0;
    }
    const std::int64_t n = image.NrPixels();
    return detail::PixelSum(image.GetFirstPixelPtr(), n, UseParallel(OpCode::SumFloatPixels, n));
}

template <class T>
double StandardDeviation(const OrdImage<T>& image) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("StandardDeviation", "image is not initialised");
        return 0.0;
    }
    const std::int64_t count = image.NrPixels();
    // One pixel would make the divisor n - 1 zero.
    if (count <= 1) return 0.0;
    const auto [s1, s2] =
        detail::PixelSums(image.GetFirstPixelPtr(), count, UseParallel(OpCode::StandardDeviation, count));
    const double n = static_cast<double>(count);
    // Pixels 1, 2, 3 give s1 = 6, s2 = 14, so sqrt((14 - 12) / 2) = 1.
    return std::sqrt((s2 - s1 * s1 / n) / (n - 1.0));
}

#define KORV_INSTANTIATE(T)                                 \
    template double SumFloatPixels(const OrdImage<T>&);     \
    template double StandardDeviation(const OrdImage<T>&);
// The template bodies are visible only here, so callers link against these instantiations.
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
