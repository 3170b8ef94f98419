#pragma once
// The sampling loops behind Zoom, over rows that interleave `bands` values per pixel. Each band
// is sampled exactly as a one-band image of its values would be, so zooming an interleaved image
// in one pass gives the values that zooming each band apart and interleaving the results gives.
// The callers check the factors and sizes first, with the checks and sizes below.

#include <cstdint>
#include <optional>

#include "core/image.h"

namespace QZ_Korvcore_V3 {

struct ZoomRows {
    std::int32_t srcHeight;
    std::int32_t srcWidth;   // pixels per source row
    std::int64_t srcStride;  // values from one source row to the next
    std::int32_t bands;      // values per pixel, in source and destination
    std::int32_t newHeight;
    std::int32_t newWidth;   // pixels per destination row; rows follow each other without a gap
    double factorX;
    double factorY;
};

// Destination pixel (i, j) of band b is source pixel (trunc(i / factorY), trunc(j / factorX)).
template <class T>
void ZoomRowsNearest(const T* src, const ZoomRows& rows, T* dest);

// The bilinear form of the ordinal zoom (bilinear.h) over interleaved rows.
template <class T>
void ZoomRowsBilinear(const T* src, const ZoomRows& rows, T* dest);

// A factor at or below this (or NaN) is refused.
inline constexpr double kZoomMinFactor = 0.000001;

// trunc(n x factor + 0.5): 0 for a product below 1 or not a number, -1 when no image could be
// that large.
inline std::int64_t ZoomedSize(std::int32_t n, double factor) {
    const double size = n * factor + 0.5;
    if (!(size >= 1.0)) return 0;
    if (!(size < 2147483648.0)) return -1;  // 2^31
    return static_cast<std::int64_t>(size);
}

// The refusals of Zoom (either interpolation) in their order, then dest resized for the zoom,
// its values left to the sampling loops: the rows to sample, or none after a refusal.
template <class T>
std::optional<ZoomRows> ZoomDestination(const NumImage<T>& src, NumImage<T>& dest, double factorX, double factorY);

// The factors of Zoom's size form: newSize's width and height over src's; 0 for an empty source,
// which the factor form refuses.
struct ZoomFactors {
    double x, y;
};
template <class T>
ZoomFactors ZoomFactorsFor(const NumImage<T>& src, const HeightWidth& newSize) {
    if (!src.IsInitialised()) return {0.0, 0.0};
    return {static_cast<double>(newSize.width) / src.GetWidth(), static_cast<double>(newSize.height) / src.GetHeight()};
}

}  // namespace QZ_Korvcore_V3
