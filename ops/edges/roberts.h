#pragma once
// The Roberts cross: d1 = src(r+1, c+1) - src(r, c) and d2 = src(r+1, c) - src(r, c+1), the
// last row and column repeated outward. Magnitude sqrt(d1^2 + d2^2) as the gradient engine
// computes it; the direction is the angle of (d1, d2) by the engine's direction rule, that is
// measured from the down-right diagonal toward the down-left one, times gradientScale.

#include "core/image.h"
#include "ops/edges/gradient_engine.h"

namespace QZ_Korvcore_V3 {

// "src is not initialised" under "Roberts" before any output changes. Every pixel type, a
// ByteImage included, writes directions. With GradientBoth the direction is 0 where the stored
// magnitude is below minEdge.
template <class T>
void Roberts(const NumImage<T>& src, NumImage<T>& mag, NumImage<T>& dir, Gradient gradient, T gradientScale, T minEdge);

}  // namespace QZ_Korvcore_V3
