#pragma once
// The Laplacian of Gaussian of an ordinal image into another image: the values LoGFilter gives
// on a copy, bit for bit, computed from rows of doubles framed in the cache, eight adjacent
// pixels at a time, instead of through two whole double images and the general convolution.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// dest becomes LoGFilter(copy of src, sigma, size), with LoGFilter's checks and messages; a
// sigma LoGFilter leaves alone, a refused one or sizes past the double frame's limits take
// LoGFilter itself on the copy. dest keeps its connectivity; dest may be src.
template <class T>
void LaplacianOfGaussian(const OrdImage<T>& src, OrdImage<T>& dest, double sigma, int size);

}  // namespace QZ_Korvcore_V3
