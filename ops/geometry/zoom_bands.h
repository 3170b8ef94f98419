#pragma once
// The sampling loops behind Zoom, over rows that interleave `bands` values per pixel. Each band
// is sampled exactly as a one-band image of its values would be, so zooming an interleaved image
// in one pass gives the values that zooming each band apart and interleaving the results gives.
// The callers check the factors and sizes first.

#include <cstdint>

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

}  // namespace QZ_Korvcore_V3
