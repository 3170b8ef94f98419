#pragma once
// Line geometry on coordinates: the farthest pair of a table, equally spaced points on a
// segment, the digital line between two pixels, the orthogonal regression line, the
// least-squares circle, and the intersection of two lines in polar form.

#include "core/coordinates.h"

namespace QZ_Korvcore_V3 {

// The two entries that lie farthest apart (of equal pairs the first in index order), the one
// with the smaller index first; their indices go to index1 and index2.
XYLine LongestLineBetweenCoords(const XYCoordTab& tab, int& index1, int& index2);

// nrCoords (>= 2) equally spaced points from the start to the end; the end is copied exactly.
void Line2DToCoords(const Line2D& line, int nrCoords, Coord2DTab& tab);
void Line2DToCoords(const Coord2D& start, const Coord2D& end, int nrCoords, Coord2DTab& tab);

// Point i of those nrCoords points, computed alone: the same value Line2DToCoords stores.
class LinePoints {
public:
    LinePoints(const Coord2D& start, const Coord2D& end, int nrCoords)
        : start_(start), end_(end), last_(nrCoords - 1), sx_((end.x - start.x) / (nrCoords - 1)),
          sy_((end.y - start.y) / (nrCoords - 1)) {}
    Coord2D operator[](int i) const {
        if (i == 0) return start_;
        if (i == last_) return end_;
        return Coord2D{i * sx_ + start_.x, i * sy_ + start_.y};
    }

private:
    Coord2D start_, end_;
    int last_;
    double sx_, sy_;
};

// The pixels of the digital line from a to b, a first and b last; (a, b) and (b, a) give the
// same pixels.
void BresenhamLine(const XYCoord& a, const XYCoord& b, XYCoordTab& tab);
XYCoordTab BresenhamLine(const XYLine& line);
XYCoordTab BresenhamLine(const XYCoord& a, const XYCoord& b);

// The orthogonal (total least squares) regression line through at least two points, as the
// segment between the projections of the table's first and last point.
Line2D LineairRegression(const Coord2DTab& tab);

// The algebraic least-squares circle through the points; returns the radius. Fewer than three
// points or collinear points give results that are not finite.
double FitCircle(const Coord2DTab& tab, Coord2D& centre, double& radius);

// The intersection point of two lines in normal form.
Coord2D PolarIntersection(const PolarCoord& line1, const PolarCoord& line2);

}  // namespace QZ_Korvcore_V3
