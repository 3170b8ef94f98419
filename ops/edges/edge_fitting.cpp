/*
 * Fits a straight line or a circle to edge points found along scan lines. FindEdgeLine spreads
 * parallel scan lines over a box, FindEdgeCircle spreads radial ones between two radii; both pass
 * start and end tables to FindSubEdgesInScanLines and fit the points that come back. OutlierRounds
 * then alternates between choosing the points near the current fit and fitting again. It reaches
 * the fit only through two callbacks that share the caller's output variables, so the first fit
 * must be stored before the rounds begin. The scan-line search does not test its pixels, so both
 * functions check the geometry first.
 */
#include "ops/edges/edge_fitting.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/line_geometry.h"
#include "core/pixel_type_lists.h"
#include "ops/edges/edges_on_lines.h"

namespace QZ_Korvcore_V3 {

namespace {
// Outlier rounds run only above the double's machine epsilon.
bool RunsOutlierRounds(double outlierDistance) { return outlierDistance > DBL_EPSILON; }

// Distance from p to the foot of its perpendicular on the line through the two points.
double DistanceToLine(const Coord2D& p, const Line2D& line) {
    const double x1 = line.start.x, y1 = line.start.y, x2 = line.end.x, y2 = line.end.y;
    Coord2D foot;
    // Nearly horizontal and nearly vertical lines are handled apart because the general case
    // divides by the slope and by x2 - x1. Two coinciding points land here too and count as a
    // horizontal line.
    if (std::fabs(y2 - y1) < 1e-8) {
        foot = {p.x, y1};
    } else if (std::fabs(x2 - x1) < 1e-8) {
        foot = {x1, p.y};
    } else {
        // The perpendicular through p is y = d - x / m, and the foot is where it meets the line.
        // Example: the line through (0,0) and (2,2) with p (2,0) gives m = 1, d = 2, foot (1,1).
        const double m = (y2 - y1) / (x2 - x1);
        const double d = p.y + p.x / m;
        foot.x = (d - (y1 - m * x1)) / (m + 1 / m);
        foot.y = d - foot.x / m;
    }
    return std::sqrt((p.x - foot.x) * (p.x - foot.x) + (p.y - foot.y) * (p.y - foot.y));
}

// nrIterations rounds: keep the points for which near(p) holds and, when `enough` of them are
// kept, refit. A round that keeps the same points as the one before refits to the same result,
// and so does every round after it: the rounds end there with the same outcome.
template <class Near, class Refit>
int OutlierRounds(const Coord2DTab& points, int nrIterations, std::size_t enough, Near&& near, Refit&& refit) {
    Coord2DTab inliers, previous;
    inliers.reserve(points.size());
    int count = static_cast<int>(points.size());
    for (int round = 0; round < nrIterations; ++round) {
        inliers.clear();
        // Each round tests all the points, not just those kept before, so a point dropped against
        // a poor early fit can return after a refit.
        for (const Coord2D& p : points)
            if (near(p)) inliers.push_back(p);
        // Counts the points near the fit as it stood before this round's refit. With nrIterations
        // = 1 that is the first fit, although the caller receives the refitted one.
        count = static_cast<int>(inliers.size());
        if (round > 0 && inliers == previous) break;
        // With too few points the last fit stands. The next round, if there is one, then keeps the
        // same points and ends the loop, and the small count is still returned.
        if (inliers.size() >= enough) refit(inliers);
        previous.swap(inliers);
    }
    return count;
}
}  // namespace

template <class T>
int FindEdgeLine(const OrdImage<T>& image, const XYCoord& middle, const XYCoord& endLine, const XYCoord& endBox,
                 int lineDistance, double outlierDistance, int nrIterations, Line2D& line) {
    static constexpr const char* kName = "FindEdgeLine";
    auto refuse = [](const char* message) { return RaiseOrDefer(kName, message), 0; };
    if (!image.IsInitialised()) return refuse("image is not initialised");
    if (!image.IsInImage(middle)) return refuse("middle pixel outsite of image");
    if (!image.IsInImage(endLine)) return refuse("endLine outsite of image");
    if (!image.IsInImage(endBox)) return refuse("endBox outsite of image");
    if (lineDistance < 1) return refuse("lineDistance must be >= 1");
    // Written as a negation so that NaN is refused as well.
    if (!(outlierDistance >= 0)) return refuse("outlierDistance must be >= 0");
    if (nrIterations < 1) return refuse("nrIterations must be >= 1");
    // Corners inside the image: these differences and sums stay far inside the int range.
    const XYCoord along{endLine.x - middle.x, endLine.y - middle.y};
    // This is the length of one scan line: an offset of (3,4) gives exactly 5 and passes. The
    // casts keep the products from overflowing int.
    if (std::sqrt(static_cast<double>(along.x) * along.x + static_cast<double>(along.y) * along.y) < 5.0)
        return refuse("width of box must be >= 5 pixels");
    // With all four corners inside a rectangular image, the scan lines between them are inside
    // too.
    if (!image.IsInImage(XYCoord{endBox.x + along.x, endBox.y + along.y}))
        return refuse("4th coordinate of box is outsite of image");

    const XYCoordTab base = BresenhamLine(middle, endBox);
    const std::int64_t n = static_cast<std::int64_t>(base.size());
    // Rounds up so that a shorter last stretch gets its own line, placed on the final pixel.
    // Example with lineDistance 10: n = 25 gives k = 3 and the indices 0, 10 and 24; n = 20 gives
    // k = 2 and the indices 0 and 10.
    const std::int64_t k = (n - 1 + lineDistance) / lineDistance;
    XYCoordTab starts, ends;
    for (std::int64_t j = 0; j < k; ++j) {
        const std::int64_t index = (j == k - 1 && n % lineDistance != 0) ? n - 1 : j * lineDistance;
        const XYCoord s = base[static_cast<std::size_t>(index)];
        starts.push_back(s);
        ends.push_back({s.x + along.x, s.y + along.y});
    }
    Coord2DTab points;
    FindSubEdgesInScanLines(image, starts, ends, points);
    line = LineairRegression(points);
    // An outlierDistance of 0 therefore turns rejection off, and the count is that of all points
    // found.
    if (!RunsOutlierRounds(outlierDistance)) return static_cast<int>(points.size());
    // Both callbacks hold line by reference, so each round measures against the latest fit. Two is
    // the fewest points that define a line.
    return OutlierRounds(
        points, nrIterations, 2, [&](const Coord2D& p) { return DistanceToLine(p, line) < outlierDistance; },
        [&](const Coord2DTab& inliers) { line = LineairRegression(inliers); });
}

template <class T>
int FindEdgeCircle(const OrdImage<T>& image, const Coord2D& middle, int nrSamples, double minR, double maxR,
                   double outlierDistance, int nrIterations, Coord2D& centre, double& radius) {
    static constexpr const char* kName = "FindEdgeCircle";
    auto refuse = [](const char* message) { return RaiseOrDefer(kName, message), 0; };
    if (!image.IsInitialised()) return refuse("image is not initialised");
    if (nrSamples < 4) return refuse("nrSamples must be >= 4");
    if (nrSamples > kMaxCircleScanLines) return refuse("nrSamples must be <= 1048576");
    if (!(minR >= 0)) return refuse("minR must be >= 0");
    if (!(maxR > minR + 5)) return refuse("maxR must be > MinR + 5");
    if (!(outlierDistance >= 0)) return refuse("outlierDistance must be >= 0");
    if (nrIterations < 1) return refuse("nrIterations must be >= 1");

    // Rounds the number of lines up to a multiple of four: nrSamples = 10 gives q = 3, so 12
    // lines, and a step of a quarter turn (2 atan 1) divided by 3, or 30 degrees.
    const int q = (nrSamples + 3) / 4;
    const double step = 2 * std::atan(1.0) / q;
    XYCoordTab starts(static_cast<std::size_t>(4 * q)), ends(starts.size());
    auto at = [&](double r, double dx, double dy) {
        // Adding 0.5 before truncating rounds non-negative coordinates to the nearest pixel.
        return XYCoord{TruncToInt32(middle.x + r * dx + 0.5), TruncToInt32(middle.y + r * dy + 0.5)};
    };
    double theta = 0.0;
    for (int i = 0; i < q; ++i, theta += step) {
        const double c = std::cos(theta), t = std::sin(theta);
        // One sine and cosine serve four directions a quarter turn apart. The index quarter * q +
        // i keeps the table in order of angle: with q = 3, i = 1 fills entries 1, 4, 7 and 10 at
        // 30, 120, 210 and 300 degrees.
        const double dirs[4][2] = {{c, t}, {-t, c}, {-c, -t}, {t, -c}};
        for (int quarter = 0; quarter < 4; ++quarter) {
            const std::size_t k = static_cast<std::size_t>(quarter * q + i);
            starts[k] = at(minR, dirs[quarter][0], dirs[quarter][1]);
            ends[k] = at(maxR, dirs[quarter][0], dirs[quarter][1]);
        }
    }
    // The start points lie between middle and their end points, so inside too; tested all the
    // same, since the scan-line search reads the pixels without testing them.
    for (std::size_t k = 0; k < ends.size(); ++k)
        if (!image.IsInImage(ends[k]) || !image.IsInImage(starts[k])) return refuse("scanlines must be inside image");

    Coord2DTab points;
    FindSubEdgesInScanLines(image, starts, ends, points);
    FitCircle(points, centre, radius);
    if (!RunsOutlierRounds(outlierDistance)) return static_cast<int>(points.size());
    // A point's error is the difference between its distance to the centre and the radius: for
    // centre (0,0) and radius 10, the point (6,8) has error 0. Three is the fewest points that
    // define a circle.
    return OutlierRounds(
        points, nrIterations, 3,
        [&](const Coord2D& p) { return std::fabs(std::sqrt((centre.x - p.x) * (centre.x - p.x) + (centre.y - p.y) * (centre.y - p.y)) - radius) < outlierDistance; },
        [&](const Coord2DTab& inliers) { FitCircle(inliers, centre, radius); });
}

// These signatures repeat the definitions above and must change along with them.
#define KORV_INSTANTIATE(T)                                                                                       \
    template int FindEdgeLine(const OrdImage<T>&, const XYCoord&, const XYCoord&, const XYCoord&, int, double, int, \
                              Line2D&);                                                                           \
    template int FindEdgeCircle(const OrdImage<T>&, const Coord2D&, int, double, double, double, int, Coord2D&,     \
                                double&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
