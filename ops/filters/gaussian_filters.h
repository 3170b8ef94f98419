#pragma once
// Gaussian smoothing, difference of Gaussians and Laplacian of Gaussian, in place on an ordinal
// image. The image is converted to double, filtered by mask convolution with its border extended,
// and converted back by the plain cast (integer results truncated, not rounded or clamped).

#include <vector>

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// The side of the square mask: `size`, or 6 sigma - 0.5 truncated when size is below 1; made odd
// and at least 3.
int GaussianMaskSide(double sigma, int size);

// Under "GaussianFilter": "image is not initialised", "insane value for sigma" (sigma below 0 or
// above 1000), and a mask side beyond what a mask may hold; a sigma below the double epsilon
// leaves the image as it is. Two one-dimensional passes, each normalised by its weight sum.
template <class T>
void GaussianFilter(OrdImage<T>& image, double sigma, int size);

// dest becomes what GaussianFilter makes of a copy of src, read from src without the copy; its
// errors are raised before dest changes. dest keeps its connectivity and may be src.
template <class T>
void GaussianFilter(const OrdImage<T>& src, OrdImage<T>& dest, double sigma, int size);

// The image becomes its Gaussian with sigmaLow minus its Gaussian with sigmaHigh, subtracted in
// the pixel type. "image is not initialised" under "DoGFilter", then GaussianFilter's errors.
template <class T>
void DoGFilter(OrdImage<T>& image, double sigmaLow, double sigmaHigh, int size);

// The n x n zero-sum Laplacian-of-Gaussian mask of LoGFilter, row by row: each off-centre cell
// -exp(-r^2 / 2s^2) (r^2 - 2s^2) / s^4, the centre minus the sum of the others.
std::vector<double> LoGMaskValues(double sigma, int n);

// One pass with a zero-sum Laplacian-of-Gaussian mask (positive in the centre). The checks of
// GaussianFilter under "LoGFilter"; the n x n mask must fit a mask's cell limit.
template <class T>
void LoGFilter(OrdImage<T>& image, double sigma, int size);

}  // namespace QZ_Korvcore_V3
