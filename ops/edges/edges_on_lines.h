#pragma once
// Sub-pixel edges along straight paths. A profile v[0 .. n-1] is read along the path; the first
// difference D[k] = |v[k+1] - v[k-1]| is an edge's strength and the edge lies where the second
// difference S[k] = 2 v[k] - v[k-1] - v[k+1] crosses zero, interpolated linearly between two
// samples. Integer pixels compute D and S in 32 bits, real pixels in their own type.

#include "core/coordinates.h"
#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// The strongest edge on the line sampled about one pixel apart (at least 5 samples, both ends
// included, bilinear values). True with its position; false with the midpoint of start and end.
// Among equally strong candidates the one nearest the end wins. Refused under "FindEdgeOnLine":
// "image is not initialised", "start coordinate outsite of image", "end coordinate outsite of
// image".
template <class T>
bool FindEdgeOnLine(const OrdImage<T>& image, const Coord2D& start, const Coord2D& end, Coord2D& edge);

// Every edge whose first difference reaches minEdge, in order from start to end; returns their
// number. An edge still rising at the last inner sample is not reported. Refusals as
// FindEdgeOnLine's under "FindEdgesOnLine".
template <class T>
int FindEdgesOnLine(const OrdImage<T>& image, const Coord2D& start, const Coord2D& end, T minEdge,
                    Coord2DTab& edgeTab);

// One entry per scan line (from startLineTab[k] to endLineTab[k] along its digital line, pixel
// values as they are): its strongest edge, or the integer midpoint of its end pixels when it has
// none. The caller keeps the scan lines inside the image. Refused under
// "FindSubEdgesInScanLines": "image is not initialised", "startLineTab and endLineTab should be
// of the same size".
template <class T>
void FindSubEdgesInScanLines(const OrdImage<T>& image, const XYCoordTab& startLineTab, const XYCoordTab& endLineTab,
                             Coord2DTab& edgeTab);

}  // namespace QZ_Korvcore_V3
