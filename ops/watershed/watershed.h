#pragma once
// Watershed segmentation by flooding level by level: dest becomes a label image of src's size
// in which every basin carries a positive label and the pixels between basins -1.

#include <cstdint>

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// Marsaglia's xorshift generator with 96 bits of state; Next gives the new z.
struct XorShift96 {
    std::uint32_t x = 123456789, y = 362436069, z = 521288629;
    std::uint32_t Next() {
        std::uint32_t t = x ^ (x << 16);
        t ^= t >> 5;
        t ^= t << 1;
        x = y;
        y = z;
        z = t ^ x ^ y;
        return z;
    }
};

// The one generator of every watershed call, never reseeded: the plateaus of the shuffled
// levels may part differently from one call to the next. Only the request thread touches it.
XorShift96& WatershedRandom();

// Int16Image and Int32Image. The cores are src's 8-connected regions with values between first
// and coreLimit; the levels from coreLimit to last are then flooded in that direction, each
// level's interior pixels in row order (the half of the levels nearer last partly shuffled).
// minArea 0: a pixel joins the one basin among its neighbours, else becomes -1. minArea > 0
// with coreLimit equal to first floods freely: a pixel without a labelled neighbour starts a
// basin, basins of at most minArea pixels merge when they meet. The one-pixel frame is never
// flooded. Errors under "Watershed"; dest is untouched when an argument is refused.
template <class T>
void Watershed(const IntImage<T>& src, IntImage<T>& dest, T first, T last, T coreLimit, int minArea);

}  // namespace QZ_Korvcore_V3
