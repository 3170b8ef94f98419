#pragma once
// Circles and lines found in an image in one call: a Hough transform into an accumulator owned
// for the call, then a best-fit search on it. No checks of their own: the transform's come
// first, then the search's. The line forms leave the transform's step adjustment in params.

#include <vector>

#include "core/image.h"
#include "ops/hough/best_circles.h"
#include "ops/hough/best_lines.h"
#include "ops/hough/circle_hough.h"
#include "ops/hough/line_hough.h"

namespace QZ_Korvcore_V3 {

template <class T>
HTCircleResult FindBestCircle(const NumImage<T>& src, double minR, double maxR, double deltaR);
template <class T>
std::vector<HTCircleResult> FindBestCircles(const NumImage<T>& src, double minR, double maxR, double deltaR,
                                            int nrCircles, int minDistance, int minHits);
template <class T>
HTCircleResult FindFastBestCircle(const NumImage<T>& src, CircleBrightness brightness, T edgeMin, double minR,
                                  double maxR, double deltaR);
template <class T>
std::vector<HTCircleResult> FindFastBestCircles(const NumImage<T>& src, CircleBrightness brightness, T edgeMin,
                                                double minR, double maxR, double deltaR, int nrCircles,
                                                int minDistance, int minHits);

template <class T>
HTLineResult FindBestLine(const NumImage<T>& src, HLParams& params);
template <class T>
std::vector<HTLineResult> FindBestLines(const NumImage<T>& src, HLParams& params, int nrLines, double minRDistance,
                                        double minPhiDistance, int minHits);
template <class T>
HTLineResult FindFastBestLine(const NumImage<T>& src, HLParams& params, T edgeMin);
template <class T>
std::vector<HTLineResult> FindFastBestLines(const NumImage<T>& src, HLParams& params, T edgeMin, int nrLines,
                                            double minRDistance, double minPhiDistance, int minHits);

}  // namespace QZ_Korvcore_V3
