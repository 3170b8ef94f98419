#include "ops/blobs/approx_polygon.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/base/error.h"

namespace QZ_Korvcore_V3 {

namespace {
// The line through two vertices, prepared once per pass: the distance of a point to it is taken
// to a vertical foot for a horizontal (or degenerate) edge, a horizontal foot for a vertical one,
// else the foot of the perpendicular, computed from the slope form in this order.
struct EdgeLine {
    enum Kind { Horizontal, Vertical, Sloped } kind;
    double ax, ay, m, c1, m2;

    EdgeLine(const XYCoord& a, const XYCoord& b) : ax(a.x), ay(a.y), m(0.0), c1(0.0), m2(0.0) {
        const double bx = b.x, by = b.y;
        if (std::fabs(by - ay) < 1e-8) {
            kind = Horizontal;
        } else if (std::fabs(bx - ax) < 1e-8) {
            kind = Vertical;
        } else {
            kind = Sloped;
            m = (by - ay) / (bx - ax);
            c1 = ay - m * ax;
            m2 = -1.0 / m;
        }
    }

    double Distance(const XYCoord& r) const {
        const double rx = r.x, ry = r.y;
        double fx, fy;
        if (kind == Horizontal) {
            fx = rx;
            fy = ay;
        } else if (kind == Vertical) {
            fx = ax;
            fy = ry;
        } else {
            const double c2 = ry - m2 * rx;
            fx = (c2 - c1) / (m - m2);
            fy = fx * m2 + c2;
        }
        const double dx = rx - fx, dy = ry - fy;
        return std::sqrt(dx * dx + dy * dy);
    }
};

std::int64_t SquaredDistance(const XYCoord& a, const XYCoord& b) {
    const std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
    return dx * dx + dy * dy;
}

// The first pair (i < j, in order of i, then j) of points farthest apart, by trying every pair.
// Squared distances of integer points order the pairs as their distances do.
std::pair<std::size_t, std::size_t> LongestChordOfAll(const XYCoordTab& points) {
    std::int64_t best = 0;
    std::pair<std::size_t, std::size_t> at{0, 0};
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t j = i + 1; j < points.size(); ++j)
            if (const std::int64_t d = SquaredDistance(points[i], points[j]); d > best) {
                best = d;
                at = {i, j};
            }
    return at;
}

bool XYBefore(const XYCoord& a, const XYCoord& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

std::int64_t Cross(const XYCoord& o, const XYCoord& a, const XYCoord& b) {
    return (std::int64_t{a.x} - o.x) * (std::int64_t{b.y} - o.y) - (std::int64_t{a.y} - o.y) * (std::int64_t{b.x} - o.x);
}

// The topmost and bottommost point of every column, in XYBefore order, each once: a point
// between two others of its column is no hull corner, so these have the hull of all points.
// The points of a chain step by at most one column, so the columns span no more than there
// are points.
std::vector<XYCoord> ColumnExtremes(const XYCoordTab& points) {
    std::int32_t left = points.front().x, right = left;
    for (const XYCoord& p : points) left = std::min(left, p.x), right = std::max(right, p.x);
    const std::int64_t columns = std::int64_t{right} - left + 1;
    if (columns > static_cast<std::int64_t>(points.size())) {  // not a chain: every point, sorted
        std::vector<XYCoord> sorted(points.begin(), points.end());
        std::sort(sorted.begin(), sorted.end(), XYBefore);
        sorted.erase(std::unique(sorted.begin(), sorted.end(),
                                 [](const XYCoord& a, const XYCoord& b) { return a.x == b.x && a.y == b.y; }),
                     sorted.end());
        return sorted;
    }
    std::vector<std::int32_t> top(static_cast<std::size_t>(columns), INT32_MAX), bottom(top.size(), INT32_MIN);
    for (const XYCoord& p : points) {
        const auto c = static_cast<std::size_t>(std::int64_t{p.x} - left);
        top[c] = std::min(top[c], p.y);
        bottom[c] = std::max(bottom[c], p.y);
    }
    std::vector<XYCoord> extremes;
    extremes.reserve(2 * top.size());
    for (std::size_t c = 0; c < top.size(); ++c) {
        if (top[c] > bottom[c]) continue;  // no point in this column
        const auto x = static_cast<std::int32_t>(left + static_cast<std::int64_t>(c));
        extremes.push_back({x, top[c]});
        if (bottom[c] != top[c]) extremes.push_back({x, bottom[c]});
    }
    return extremes;
}

// The corners of the convex hull (no point on a hull edge between two corners), each once.
std::vector<XYCoord> HullCorners(const XYCoordTab& points) {
    const std::vector<XYCoord> sorted = ColumnExtremes(points);
    if (sorted.size() < 3) return sorted;
    std::vector<XYCoord> hull(2 * sorted.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], sorted[i]) <= 0) --k;
        hull[k++] = sorted[i];
    }
    for (std::size_t i = sorted.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], sorted[i]) <= 0) --k;
        hull[k++] = sorted[i];
    }
    hull.resize(k - 1);
    return hull;
}

// The same pair as LongestChordOfAll. A pair farthest apart joins two corners of the convex
// hull (along a hull edge the distance to a fixed point is largest at an end only), so the
// largest distance is found among the corners, and the first pair reaching it among the points
// that lie on a corner.
std::pair<std::size_t, std::size_t> LongestChord(const XYCoordTab& points) {
    constexpr std::size_t kTryAllBelow = 64;
    if (points.size() < kTryAllBelow) return LongestChordOfAll(points);
    const std::vector<XYCoord> hull = HullCorners(points);
    std::int64_t best = 0;
    for (std::size_t i = 0; i < hull.size(); ++i)
        for (std::size_t j = i + 1; j < hull.size(); ++j) best = std::max(best, SquaredDistance(hull[i], hull[j]));
    if (best == 0) return {0, 0};
    std::vector<XYCoord> corners = hull;
    std::sort(corners.begin(), corners.end(), XYBefore);
    std::vector<std::size_t> onCorner;
    for (std::size_t k = 0; k < points.size(); ++k)
        if (std::binary_search(corners.begin(), corners.end(), points[k], XYBefore)) onCorner.push_back(k);
    for (std::size_t a = 0; a < onCorner.size(); ++a)
        for (std::size_t b = a + 1; b < onCorner.size(); ++b)
            if (SquaredDistance(points[onCorner[a]], points[onCorner[b]]) == best) return {onCorner[a], onCorner[b]};
    return LongestChordOfAll(points);  // not reached: the corners hold the pair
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
    const auto [i, j] = LongestChord(points);
    const double chordX = static_cast<double>(points[j].x) - points[i].x;
    const double chordY = static_cast<double>(points[j].y) - points[i].y;
    if (minDistance > std::sqrt(chordX * chordX + chordY * chordY)) return 0;

    std::vector<XYCoord> poly{points[i], points[j]};
    std::vector<EdgeLine> edges;
    poly.reserve(maxVertices > 0 ? static_cast<std::size_t>(maxVertices) : 16);
    for (;;) {
        // The point farthest from its nearest edge line; the earliest wins a tie.
        const std::size_t n = poly.size();
        edges.clear();
        for (std::size_t e = 0; e < n; ++e) edges.emplace_back(poly[e], poly[(e + 1) % n]);
        double best = 0.0;
        std::size_t bestAt = 0;
        for (std::size_t k = 0; k < points.size(); ++k) {
            double d = edges[0].Distance(points[k]);
            for (std::size_t e = 1; e < n; ++e) d = std::min(d, edges[e].Distance(points[k]));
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
