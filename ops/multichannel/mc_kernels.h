#pragma once
// The per-element kernels of the band operations: small function objects that hold their
// parameters by value and are handed, by MCForEachPixel, MCForEachChan or MCReduce, the band
// values of one pixel or one band as an image. Differences are computed in the pixel type:
// integer results wrap around modulo 2^bits (ByteImage 10 - 20 gives 246), real ones use the
// type's own precision.

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/numeric_cast.h"
#include "core/image_classes.h"
#include "core/transform_options.h"
#include "ops/geometry/bilinear.h"
#include "ops/ordinal/image_statistics.h"

namespace QZ_Korvcore_V3 {

namespace mc_detail {
// a - b and a + b in T; integers through unsigned 32-bit arithmetic, whose wrap-around is
// defined, and back to T by its low bits.
template <class T>
T Minus(T a, T b) {
    if constexpr (std::is_integral_v<T>)
        return static_cast<T>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    else
        return a - b;
}
template <class T>
T Plus(T a, T b) {
    if constexpr (std::is_integral_v<T>)
        return static_cast<T>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
    else
        return a + b;
}
}  // namespace mc_detail

// d[k] = b[k+1] - b[k]; the last band 0.
template <class T>
struct FirstDerivative2Kernel {
    std::int32_t n;
    void operator()(const T* b, T* d) const {
        for (std::int32_t k = 0; k + 1 < n; ++k) d[k] = mc_detail::Minus(b[k + 1], b[k]);
        d[n - 1] = T{};
    }
};

// d[k] = b[k-1] - b[k+1], one-sided b[0] - b[1] and b[n-2] - b[n-1] at the ends. A single band
// has no neighbour to difference with and becomes 0.
template <class T>
struct FirstDerivativeKernel {
    std::int32_t n;
    void operator()(const T* b, T* d) const {
        if (n < 2) {
            d[0] = T{};
            return;
        }
        d[0] = mc_detail::Minus(b[0], b[1]);
        for (std::int32_t k = 1; k + 1 < n; ++k) d[k] = mc_detail::Minus(b[k - 1], b[k + 1]);
        d[n - 1] = mc_detail::Minus(b[n - 2], b[n - 1]);
    }
};

// d[k] = 2 b[k] - b[k-1] - b[k+1] as (b[k] + b[k] - b[k-1]) - b[k+1]; both end bands 0.
template <class T>
struct SecondDerivativeKernel {
    std::int32_t n;
    void operator()(const T* b, T* d) const {
        using mc_detail::Minus;
        d[0] = T{};
        for (std::int32_t k = 1; k + 1 < n; ++k) d[k] = Minus(Minus(mc_detail::Plus(b[k], b[k]), b[k - 1]), b[k + 1]);
        d[n - 1] = T{};
    }
};

// d[j] = b[order[j]] for the first n entries; the caller has checked every entry against n.
template <class T>
struct ReorderKernel {
    std::vector<int> order;
    std::int32_t n;
    void operator()(const T* b, T* d) const {
        for (std::int32_t j = 0; j < n; ++j) d[j] = b[order[static_cast<std::size_t>(j)]];
    }
};

// (a - v) / (a + v) in single precision from two bands; -1 where |a + v| is not above the
// single-precision epsilon (a NaN sum included). The caller has checked both band numbers.
template <class T>
struct NdviKernel {
    std::int32_t nirBand;
    std::int32_t visBand;
    void operator()(const T* b, float* out) const {
        const float a = static_cast<float>(b[nirBand]);
        const float v = static_cast<float>(b[visBand]);
        const float sum = a + v;
        *out = std::fabs(sum) > std::numeric_limits<float>::epsilon() ? (a - v) / sum : -1.0f;
    }
};

// values[k] = the mean of band k.
template <class T>
struct AverageKernel {
    void operator()(int band, const OrdImage<T>& image, T* values) const { values[band] = AveragePixelT(image); }
};

}  // namespace QZ_Korvcore_V3
