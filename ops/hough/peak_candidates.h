#pragma once
// The candidate peaks of an accumulator (included by the search sources only): the 3 x 3 local
// maxima whose value v satisfies minHits <= v <= the largest value of the pixel type, in storage
// order. minHits is compared in its full int range, so one above the type's largest value finds
// nothing.

#include <cstdint>
#include <limits>
#include <vector>

#include "core/coordinates.h"
#include "core/fix_edge.h"
#include "core/image.h"
#include "core/mask.h"
#include "ops/filters/local_extremum_filters.h"

namespace QZ_Korvcore_V3::hough_detail {

template <class T>
XYCoordTab PeakPositions(const NumImage<T>& acc, FixEdge edge, int minHits) {
    NumImage<T> peaks;
    const Mask<int> ones(3, 3, 1, 1, std::vector<int>(9, 1));
    LocalMaxFilter(acc, peaks, T{}, edge, ones);
    XYCoordTab positions;
    if (!peaks.IsInitialised()) return positions;
    const double low = minHits;
    const double high = static_cast<double>(std::numeric_limits<T>::max());
    const T* p = peaks.GetFirstPixelPtr();
    for (std::int32_t y = 0; y < peaks.GetHeight(); ++y)
        for (std::int32_t x = 0; x < peaks.GetWidth(); ++x, ++p) {
            const double v = static_cast<double>(*p);
            if (v >= low && v <= high) positions.push_back({x, y});
        }
    return positions;
}

}  // namespace QZ_Korvcore_V3::hough_detail
