#pragma once
// Kuwahara filter: around each pixel four d x d windows share it as a corner (upper-left,
// upper-right, lower-left, lower-right); the mean of the one with the smallest range (largest
// minus smallest value) is written, the earlier window winning a tie. Border strips of width
// d - 1 follow the edge mode. Runs on the calling thread.

#include <type_traits>

#include "core/fix_edge.h"
#include "core/image.h"

namespace QZ_Korvcore_V3 {

// The radius is an int for the integer types and a value of the pixel type for the real ones.
template <class T>
using KuwaharaRadius = std::conditional_t<std::is_floating_point_v<T>, T, int>;

// d = radius + 0.5 truncated. Under "KuwaharaFilter": "src is not initialised", "src and dest are
// the same image", "radius must be >= 1". d = 1 copies src (an integer dest takes its
// connectivity). Too small an image is refused by the strip step ("FixEdges") or, with
// EdgeRemove, by the region cut ("ROI").
template <class T>
void KuwaharaFilter(const NumImage<T>& src, NumImage<T>& dest, KuwaharaRadius<T> radius, FixEdge edge);

}  // namespace QZ_Korvcore_V3
