#pragma once
// Remapping through a radially symmetric lens model centred on source and destination: a
// fish-eye mapping (arctangent) for omega above 0, its inverse (tangent) for omega of 0 or below.

#include <cstdint>

#include "core/image.h"
#include "core/transform_options.h"

namespace QZ_Korvcore_V3 {

// dest becomes height x width (empty when either is below 1). Each destination pixel takes the
// source pixel nearest to its mapped position, or `border` where that lies outside the source
// (the last source row and column are never sampled). On the calling thread.
template <class T>
void FishEye(const NumImage<T>& src, NumImage<T>& dest, std::int32_t height, std::int32_t width, double omega,
             double scale, const T& border);

// The ordinal form: NearestPixelInterpolation is the form above; any other value interpolates
// bilinearly between the four source pixels around each position, rows in parallel.
template <class T>
void FishEye(const NumImage<T>& src, NumImage<T>& dest, std::int32_t height, std::int32_t width, double omega,
             double scale, T border, PixelInterpolation interpolation);

}  // namespace QZ_Korvcore_V3
