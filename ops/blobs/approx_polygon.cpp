#include "ops/blobs/approx_polygon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/error.h"
#include "core/line_geometry.h"

namespace QZ_Korvcore_V3 {

namespace {
// The distance from r to the line through a and b (a vertical foot for a horizontal or
// degenerate edge, a horizontal one for a vertical edge).
double LineDistance(const XYCoord& r, const XYCoord& a, const XYCoord& b) {
    const double rx = r.x, ry = r.y, ax = a.x, ay = a.y, bx = b.x, by = b.y;
    double fx, fy;
    if (std::fabs(by - ay) < 1e-8) {
        fx = rx;
        fy = ay;
    } else if (std::fabs(bx - ax) < 1e-8) {
        fx = ax;
        fy = ry;
    } else {
        const double m = (by - ay) / (bx - ax);
        const double c1 = ay - m * ax;
        const double m2 = -1.0 / m;
        const double c2 = ry - m2 * rx;
        fx = (c2 - c1) / (m - m2);
        fy = fx * m2 + c2;
    }
    const double dx = rx - fx, dy = ry - fy;
    return std::sqrt(dx * dx + dy * dy);
}

struct Ranked {
    XYCoord p;
    double angle, distance2;
};

// a before b: the smaller angle about the centroid; nearly equal angles, the farther point.
bool Before(const Ranked& a, const Ranked& b) {
    if (std::fabs(a.angle - b.angle) < 1e-6) return a.distance2 > b.distance2;
    return a.angle < b.angle;
}

// Orders the vertices clockwise about their integer centroid. Insertion sort: the table is
// sorted but for the newest vertex, and the order needs no strict weak ordering to stay in range.
void SortByAngle(std::vector<XYCoord>& vertices) {
    std::int64_t sx = 0, sy = 0;
    for (const XYCoord& v : vertices) {
        sx += v.x;
        sy += v.y;
    }
    const auto n = static_cast<std::int64_t>(vertices.size());
    const double cx = static_cast<double>(sx / n), cy = static_cast<double>(sy / n);
    std::vector<Ranked> ranked;
    ranked.reserve(vertices.size());
    for (const XYCoord& v : vertices) {
        const double dx = v.x - cx, dy = v.y - cy;
        ranked.push_back({v, std::atan2(dy, dx), dx * dx + dy * dy});
    }
    for (std::size_t i = 1; i < ranked.size(); ++i) {
        const Ranked item = ranked[i];
        std::size_t j = i;
        for (; j > 0 && Before(item, ranked[j - 1]); --j) ranked[j] = ranked[j - 1];
        ranked[j] = item;
    }
    for (std::size_t i = 0; i < ranked.size(); ++i) vertices[i] = ranked[i].p;
}
}  // namespace

std::int32_t ApproxPolygon(const ChainCode& chain, double minDistance, std::int32_t maxVertices,
                           XYCoordTab& vertices) {
    static constexpr const char* kName = "ApproxPolygon";
    if (chain.codes.size() < 2) return 0;
    if (!(minDistance >= 1.0)) {
        RaiseOrDefer(kName, "minDistance must >= 1");
        return 0;
    }
    if (maxVertices < 0) {
        RaiseOrDefer(kName, "maxVertices must >= 0");
        return 0;
    }
    XYCoordTab points;
    ChainCodeToXYCoordTab(chain, points);
    int i = 0, j = 0;
    const XYLine chord = LongestLineBetweenCoords(points, i, j);
    const double chordX = static_cast<double>(chord.end.x) - chord.start.x;
    const double chordY = static_cast<double>(chord.end.y) - chord.start.y;
    if (minDistance > std::sqrt(chordX * chordX + chordY * chordY)) return 0;

    std::vector<XYCoord> poly{chord.start, chord.end};
    poly.reserve(maxVertices > 0 ? static_cast<std::size_t>(maxVertices) : 16);
    for (;;) {
        // The point farthest from its nearest edge line; the earliest wins a tie.
        const std::size_t n = poly.size();
        double best = 0.0;
        std::size_t bestAt = 0;
        for (std::size_t k = 0; k < points.size(); ++k) {
            double d = LineDistance(points[k], poly[0], poly[1 % n]);
            for (std::size_t e = 1; e < n; ++e) d = std::min(d, LineDistance(points[k], poly[e], poly[(e + 1) % n]));
            if (d > best) {
                best = d;
                bestAt = k;
            }
        }
        if (minDistance > best) break;
        poly.push_back(points[bestAt]);
        SortByAngle(poly);
        if (maxVertices > 0 && static_cast<std::int32_t>(poly.size()) >= maxVertices) break;
    }
    vertices.insert(vertices.end(), poly.begin(), poly.end());
    return static_cast<std::int32_t>(vertices.size());
}

}  // namespace QZ_Korvcore_V3
