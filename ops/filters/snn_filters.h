#pragma once
// Symmetric-nearest-neighbour filters: in the square window of side 2R - 1 around a pixel, each
// pair of cells mirrored through the centre gives the member nearer to the centre's value (the
// one after the centre on a tie), and the pixel becomes the mean or the median (the upper middle
// value) of the kept values. R is the radius rounded half up. Run on the calling thread.
//
// Refused under the operation's name: a src without pixels ("src is not initialised"), dest
// being src, R below 1 or not an int ("radius must be >= 1"). R = 1 copies src in every edge
// mode. EdgeRemove needs a whole window somewhere ("[ROI] height or width <= 0"); EdgeCopy and
// EdgeZero need R - 1 below the height and width, and any other edge value is refused, under
// "FixEdges".

#include <type_traits>

#include "core/fix_edge.h"
#include "core/image.h"

namespace QZ_Korvcore_V3 {

// The radius argument: an int for the integer types, the pixel type for the real ones.
template <class T>
using SnnRadius = std::conditional_t<std::is_integral_v<T>, int, T>;

// The integer types sum in 32 bits and divide truncating toward zero.
template <class T>
void SNN_MeanFilter(const NumImage<T>& src, NumImage<T>& dest, SnnRadius<T> radius, FixEdge edge);
template <class T>
void SNN_MedianFilter(const NumImage<T>& src, NumImage<T>& dest, SnnRadius<T> radius, FixEdge edge);

}  // namespace QZ_Korvcore_V3
