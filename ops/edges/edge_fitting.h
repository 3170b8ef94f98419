#pragma once
// A straight or circular edge measured from short scan lines laid across it: one sub-pixel edge
// point per scan line (FindSubEdgesInScanLines), a least-squares fit through them, and then a
// fixed number of refits on the points that lie within outlierDistance of the latest fit, so that
// scan lines that crossed clutter or found nothing stop pulling the fit away. The outlier rounds
// run only when outlierDistance is above the double epsilon.

#include "core/coordinates.h"
#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// Scan lines parallel to middle -> endLine, of its length, starting every lineDistance pixels on
// the digital line from middle to endBox (the last at endBox). line gets the orthogonal
// regression line. Returns the points behind the final fit. Refused under "FindEdgeLine"; a
// single scan line fails in LineairRegression.
template <class T>
int FindEdgeLine(const OrdImage<T>& image, const XYCoord& middle, const XYCoord& endLine, const XYCoord& endBox,
                 int lineDistance, double outlierDistance, int nrIterations, Line2D& line);

// nrSamples rounded up to a multiple of 4 radial scan lines from radius minR to maxR around
// middle, table position k at the angle k x 2 pi / lines from +x toward +y. Refused under
// "FindEdgeCircle"; every scan line must lie inside the image.
template <class T>
int FindEdgeCircle(const OrdImage<T>& image, const Coord2D& middle, int nrSamples, double minR, double maxR,
                   double outlierDistance, int nrIterations, Coord2D& centre, double& radius);

// The largest number of scan lines FindEdgeCircle lays.
inline constexpr int kMaxCircleScanLines = 1 << 20;

}  // namespace QZ_Korvcore_V3
