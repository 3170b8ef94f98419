#pragma once
// Local maximum and minimum filters: a pixel that no selected neighbour exceeds (undercuts) keeps
// its value, any other pixel becomes the background value; a pixel equal to the background stays
// background. The origin's own cell is never a neighbour, equal neighbours never suppress, and
// NaN neither suppresses nor is suppressed. Runs on the calling thread.

#include "core/fix_edge.h"
#include "core/image.h"
#include "core/mask.h"

namespace QZ_Korvcore_V3 {

// Names in messages "LocalMaxFilter" and "LocalMinFilter"; the mask-filter checks and refusals.
template <class T>
void LocalMaxFilter(const NumImage<T>& src, NumImage<T>& dest, T background, FixEdge edge, const Mask<int>& mask);
template <class T>
void LocalMinFilter(const NumImage<T>& src, NumImage<T>& dest, T background, FixEdge edge, const Mask<int>& mask);

}  // namespace QZ_Korvcore_V3
