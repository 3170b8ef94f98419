#pragma once
// The classical derivative-mask edge operators, each a fixed pair of 3 x 3 masks (origin at the
// centre, not normalised) handed to DGEdgeDetection: a step of height h gives a horizontal
// derivative of 4h (Sobel), 3h (Prewitt), 16h (Scharr) and 341h / 100 truncated (FreiChen).

#include "core/image.h"
#include "ops/edges/gradient_engine.h"

namespace QZ_Korvcore_V3 {

// "src is not initialised" under the operator's own name; every other failure is the engine's.
template <class T>
void Sobel(const NumImage<T>& src, NumImage<T>& mag, NumImage<T>& dir, Gradient gradient, T gradientScale, T minEdge);
template <class T>
void Prewitt(const NumImage<T>& src, NumImage<T>& mag, NumImage<T>& dir, Gradient gradient, T gradientScale, T minEdge);
template <class T>
void Scharr(const NumImage<T>& src, NumImage<T>& mag, NumImage<T>& dir, Gradient gradient, T gradientScale, T minEdge);
template <class T>
void FreiChen(const NumImage<T>& src, NumImage<T>& mag, NumImage<T>& dir, Gradient gradient, T gradientScale,
              T minEdge);

}  // namespace QZ_Korvcore_V3
