#pragma once
// Polygon approximation of a traced boundary: vertices are boundary pixels, chosen greedily
// (the longest chord first, then always the point farthest from the polygon's edge lines).

#include <cstdint>

#include "core/coordinates.h"
#include "ops/blobs/chain_code.h"

namespace QZ_Korvcore_V3 {

// Appends the vertices, ordered clockwise by angle about their integer centroid, and returns the
// number of entries of `vertices`. Stops when no boundary point lies minDistance or more from
// every edge line, or once maxVertices vertices are there (0: no limit; the limit is tested
// after the third vertex at the earliest). A chain of fewer than two codes gives 0 untested;
// then "minDistance must >= 1" and "maxVertices must >= 0". A longest chord shorter than
// minDistance gives 0 and no vertex.
std::int32_t ApproxPolygon(const ChainCode& chain, double minDistance, std::int32_t maxVertices,
                           XYCoordTab& vertices);

}  // namespace QZ_Korvcore_V3
