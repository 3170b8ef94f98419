#pragma once
// Robust automatic threshold selection: a threshold that is the mean of the pixel values, each
// weighted by its Sobel edge magnitude, edges up to minEdge ignored. Each operation returns the
// edge sum S, the sum of the magnitudes that took part; threshold is written only on success.
// The source is never changed by the selections; the Threshold forms then binarise it in place.

#include "core/image_classes.h"
#include "ops/ordinal/ordinal_options.h"

namespace QZ_Korvcore_V3 {

// threshold = (sum of pixel x magnitude) / S in the pixel type (integers truncated). Fails with
// "can not find specified edges" when S is not above 0; a negative minEdge fails in
// SetSelectedToValue with "low > high".
template <class T>
double RATS(const OrdImage<T>& image, T minEdge, T& threshold);

// RATS with every magnitude first multiplied (in the pixel type) by roi's pixel at its place.
template <class T>
double RATSROI(const OrdImage<T>& image, const OrdImage<T>& roi, T minEdge, T& threshold);

// RATS, then ThresholdSimple with the threshold found; the image is unchanged on failure.
template <class T>
double ThresholdRATS(OrdImage<T>& image, T minEdge, ObjectBrightness brightness, T& threshold);

template <class T>
double ThresholdRATSROI(OrdImage<T>& image, const OrdImage<T>& roi, T minEdge, ObjectBrightness brightness,
                        T& threshold);

// A threshold per pixel over a quadtree of 2^nrLevels x 2^nrLevels tiles of a square image: a
// tile whose edge sum is at least (its pixel count x minAvgEdges) and above 0 gets its own
// weighted mean, any other the threshold of the tile one level up; the finest tiles' thresholds
// are zoomed bilinearly to thresholdImage, which gets image's size. Returns the whole image's
// edge sum. nrLevels of 16 or more is refused (no image holds that many tiles).
template <class T>
double RATSLocal(const OrdImage<T>& image, OrdImage<T>& thresholdImage, T minEdge, double minAvgEdges,
                 int nrLevels);

// RATSLocal, then ThresholdLocal against the threshold image; the image is unchanged on failure.
template <class T>
double ThresholdRATSLocal(OrdImage<T>& image, T minEdge, double minAvgEdges, int nrLevels,
                          ObjectBrightness brightness);

}  // namespace QZ_Korvcore_V3
