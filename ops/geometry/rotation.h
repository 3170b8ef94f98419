#pragma once
// Rotation about a centre pixel by the nearest source pixel, into an image of the source's size.

#include <algorithm>
#include <cstdint>

#include "core/image.h"
#include "core/xy_coord.h"

namespace QZ_Korvcore_V3 {

// dest pixel (x, y) takes src pixel (trunc(((x-xc)·c - (y-yc)·s) + xc + 0.5),
// trunc(((x-xc)·s + (y-yc)·c) + yc + 0.5)) with c = cos(-phi), s = sin(-phi), or `border` where
// that lies outside src. A positive phi turns the picture clockwise on the display. Every centre
// and angle is accepted; a non-finite angle gives an image of border pixels.
template <class T>
void Rotate(const NumImage<T>& src, NumImage<T>& dest, const XYCoord& centre, double phi, T border);

}  // namespace QZ_Korvcore_V3

namespace QZ_Korvcore_V3::geometry_detail {

// The pixel loop both rotations share, over a dest already sized: dest pixel (x, y), with
// dx = x - origin.x and dy = y - origin.y, takes src pixel (trunc(((dx·c - dy·s) + shift.x) + 0.5),
// trunc(((dx·s + dy·c) + shift.y) + 0.5)) or `border`. Parallel by the rule for `op`.
// Visits the destination rows [begin, end) of a turned image in blocks of blockRows x
// blockColumns: a turned row crosses many source rows, and the next rows of a block read the same
// source lines again while they are still cached. visit(y, x0, n) handles the n pixels of row y
// from column x0.
template <class Visit>
void ForTurnedBlocks(std::int64_t begin, std::int64_t end, std::int64_t width, std::int64_t blockRows,
                     std::int64_t blockColumns, Visit&& visit) {
    for (std::int64_t y0 = begin; y0 < end; y0 += blockRows) {
        const std::int64_t y1 = std::min(end, y0 + blockRows);
        for (std::int64_t x0 = 0; x0 < width; x0 += blockColumns) {
            const std::int64_t n = std::min(width - x0, blockColumns);
            for (std::int64_t y = y0; y < y1; ++y) visit(y, x0, n);
        }
    }
}

template <class T>
void RotatePixels(const NumImage<T>& src, NumImage<T>& dest, const XYCoord& origin, const XYCoord& shift, double phi,
                  T border, int op);

}  // namespace QZ_Korvcore_V3::geometry_detail
