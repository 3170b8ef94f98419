#pragma once
// Chamfer distance transforms of integer images, in place: every object (non-zero) pixel becomes
// its distance to the nearest zero pixel as a sum of step weights; zero pixels stay 0. The image
// border is not background. Sums and comparisons are those of the pixel type (8- and 16-bit sums
// wrap, a weight enters by its low bits); nothing saturates.

#include "base/enum_registry.h"
#include "core/image_classes.h"
#include "core/mask.h"

namespace QZ_Korvcore_V3 {

// The mask pair EuclideanDistanceT builds: 3x3, 5x5 or 7x7, centred.
enum class EDTMask : int { EDTMask3x3, EDTMask5x5, EDTMask7x7 };
// ScaleEDT divides the result back by the precision, with rounding.
enum class EDTScale : int { NoScaleEDT, ScaleEDT };

}  // namespace QZ_Korvcore_V3

KORV_ENUM_NAMES(EDTMask, "EDTMask3x3 EDTMask5x5 EDTMask7x7");
KORV_ENUM_NAMES(EDTScale, "NoScaleEDT ScaleEDT");

namespace QZ_Korvcore_V3 {

// Unit steps: EightConnected to all eight neighbours (chessboard), any other value to the four
// edge neighbours (city block). A single row or column is one sequence whatever the value; an
// image without a zero pixel becomes all 0; one pixel is left as it is.
// "[DistanceT] image is not initialised".
template <class T>
void DistanceT(IntImage<T>& image, Connected connected);

// The two-pass transform: forward pass top-down with `forward`, backward pass bottom-up with
// `backward`, each over the origin positions at which the whole mask lies inside the image; a
// pass takes, for an object pixel, the minimum over the non-zero cells of (pixel under the cell
// + cell weight), the backward pass only when it is smaller. The band the masks cannot reach
// keeps its values. Errors under "DistanceT": "image is not initialised", " mask.size == 0",
// "height and width of both masks should be the same"; the image is then unchanged.
template <class T>
void DistanceT(IntImage<T>& image, const Mask<int>& forward, const Mask<int>& backward);

// The two-mask transform with weights round(|(a, b * ydivx)| * precision) for a step of a columns
// and b rows. ScaleEDT then maps every pixel v to trunc((v + (precision - 1) / 2) / precision).
// "[EuclideanDistanceT] image is not initialised" / "invalid mask parameter", image unchanged.
template <class T>
void EuclideanDistanceT(IntImage<T>& image, EDTMask mask, EDTScale scale, double precision, double ydivx);

// The forward and backward masks of EuclideanDistanceT (exposed for tests and callers that run
// the two-mask form themselves). "[EuclideanDistanceT] invalid mask parameter".
void EuclideanDistanceMasks(EDTMask mask, double precision, double ydivx, Mask<int>& forward, Mask<int>& backward);

}  // namespace QZ_Korvcore_V3
