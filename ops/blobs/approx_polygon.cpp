#include "ops/blobs/approx_polygon.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/blobs/approx_polygon.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <climits>
#include <limits>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/scratch_memory.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::polygon_detail::HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

namespace {
// The line through two vertices, prepared once: the distance of a point to it is taken to a
// vertical foot for a horizontal (or degenerate) edge, a horizontal foot for a vertical one, else
// the foot of the perpendicular, computed from the slope form in this order. Squared distances
// are compared; the square root, monotonic, is taken of the farthest alone.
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

    template <Kind K>
    double Squared(double rx, double ry) const {
        double fx, fy;
        if constexpr (K == Horizontal) {
            fx = rx;
            fy = ay;
        } else if constexpr (K == Vertical) {
            fx = ax;
            fy = ry;
        } else {
            const double c2 = ry - m2 * rx;
            fx = (c2 - c1) / (m - m2);
            fy = fx * m2 + c2;
        }
        const double dx = rx - fx, dy = ry - fy;
        return dx * dx + dy * dy;
    }

    double Squared(double rx, double ry) const {
        return kind == Horizontal ? Squared<Horizontal>(rx, ry)
               : kind == Vertical ? Squared<Vertical>(rx, ry)
                                  : Squared<Sloped>(rx, ry);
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

// LongestChordOfAll for at most kSmallChain points whose coordinates span less than 2^15 on
// either axis, so that squared distances fit 32 bits. Pairs are measured in blocks of fixed length
// that vectorise: a first pass finds the largest distance, lane by lane, with no reduction per
// row; a second finds the first pair reaching it.
constexpr std::size_t kSmallChain = 64;

bool SmallChain(const XYCoordTab& points) {
    if (points.size() > kSmallChain) return false;
    std::int32_t left = points.front().x, right = left, top = points.front().y, bottom = top;
    for (const XYCoord& p : points) {
        left = std::min(left, p.x), right = std::max(right, p.x);
        top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    return std::int64_t{right} - left < (1 << 15) && std::int64_t{bottom} - top < (1 << 15);
}

std::pair<std::size_t, std::size_t> LongestChordOfSmall(const XYCoordTab& points) {
    constexpr std::int32_t kBlock = 16;
    alignas(64) std::int32_t xs[kSmallChain], ys[kSmallChain];
    const auto n = static_cast<std::int32_t>(points.size());
    // The blocks read up to n rounded up to a whole block; past n, the first point again keeps
    // every difference within the span.
    const std::int32_t filled = (n + kBlock - 1) / kBlock * kBlock;
    for (std::int32_t k = 0; k < filled; ++k) {
        const XYCoord& p = points[static_cast<std::size_t>(k < n ? k : 0)];
        xs[k] = p.x;
        ys[k] = p.y;
    }
    // Pair (i, j) of a block from the one holding j = i + 1 to the one holding n - 1; 0 outside i < j < n.
    const auto distance = [&](std::int32_t i, std::int32_t j) {
        const std::int32_t dx = xs[j] - xs[i], dy = ys[j] - ys[i];
        return j > i && j < n ? dx * dx + dy * dy : 0;
    };
    // The block's lanes in as many vectors as the registers take, their largest values kept in
    // one register. The same distances and zeros at every width, so the same largest one.
    using V = simd::HWY_NAMESPACE::NativeVector<std::int32_t>::type;
    constexpr auto kN = static_cast<std::int32_t>(simd::HWY_NAMESPACE::NativeVector<std::int32_t>::kLanes);
    static_assert(kBlock % kN == 0);
    V iota;
    for (std::int32_t l = 0; l < kN; ++l) iota[l] = l;
    V most{};
    for (std::int32_t i = 0; i + 1 < n; ++i) {
        const V xi = V{} + xs[i], yi = V{} + ys[i];
        for (std::int32_t j0 = (i + 1) / kBlock * kBlock; j0 < n; j0 += kN) {
            V x, y;
            std::memcpy(&x, xs + j0, sizeof x);
            std::memcpy(&y, ys + j0, sizeof y);
            const V j = iota + j0, dx = x - xi, dy = y - yi;
            const V d = (j > i) & (j < n) ? dx * dx + dy * dy : V{};
            most = d > most ? d : most;
        }
    }
    std::int32_t best = 0;
    for (std::int32_t l = 0; l < kN; ++l) best = std::max(best, most[l]);
    if (best == 0) return {0, 0};
    for (std::int32_t i = 0; i + 1 < n; ++i)
        for (std::int32_t block = (i + 1) / kBlock * kBlock; block < n; block += kBlock) {
            bool hit = false;
            for (std::int32_t l = 0; l < kBlock; ++l) hit |= distance(i, block + l) == best;
            if (!hit) continue;
            std::int32_t j = block;
            while (distance(i, j) != best) ++j;
            return {static_cast<std::size_t>(i), static_cast<std::size_t>(j)};
        }
    return {0, 0};  // not reached: some pair reaches the largest distance
}

bool XYBefore(const XYCoord& a, const XYCoord& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

std::int64_t Cross(const XYCoord& o, const XYCoord& a, const XYCoord& b) {
    return (std::int64_t{a.x} - o.x) * (std::int64_t{b.y} - o.y) - (std::int64_t{a.y} - o.y) * (std::int64_t{b.x} - o.x);
}

// Points in XYBefore order, each once, and for each whether it is the topmost (kTop) or the
// bottommost (kBottom) of its column, or both.
constexpr unsigned char kTop = 1, kBottom = 2;
struct SortedPoints {
    std::vector<XYCoord> points;
    std::vector<unsigned char> ends;
};

// The topmost and bottommost point of every column: a point between two others of its column is
// no hull corner, so these have the hull of all points. The points of a chain step by at most one
// column, so the columns span no more than there are points.
SortedPoints ColumnExtremes(const XYCoordTab& points) {
    std::int32_t left = points.front().x, right = left;
    for (const XYCoord& p : points) left = std::min(left, p.x), right = std::max(right, p.x);
    const std::int64_t columns = std::int64_t{right} - left + 1;
    SortedPoints extremes;
    if (columns > static_cast<std::int64_t>(points.size())) {  // not a chain: every point, sorted
        std::vector<XYCoord>& sorted = extremes.points;
        sorted.assign(points.begin(), points.end());
        std::sort(sorted.begin(), sorted.end(), XYBefore);
        sorted.erase(std::unique(sorted.begin(), sorted.end(),
                                 [](const XYCoord& a, const XYCoord& b) { return a.x == b.x && a.y == b.y; }),
                     sorted.end());
        extremes.ends.assign(sorted.size(), kTop | kBottom);
        return extremes;
    }
    std::vector<std::int32_t> top(static_cast<std::size_t>(columns), INT32_MAX), bottom(top.size(), INT32_MIN);
    for (const XYCoord& p : points) {
        const auto c = static_cast<std::size_t>(std::int64_t{p.x} - left);
        top[c] = std::min(top[c], p.y);
        bottom[c] = std::max(bottom[c], p.y);
    }
    extremes.points.reserve(2 * top.size());
    extremes.ends.reserve(2 * top.size());
    for (std::size_t c = 0; c < top.size(); ++c) {
        if (top[c] > bottom[c]) continue;  // no point in this column
        const auto x = static_cast<std::int32_t>(left + static_cast<std::int64_t>(c));
        if (bottom[c] == top[c]) {
            extremes.points.push_back({x, top[c]});
            extremes.ends.push_back(kTop | kBottom);
        } else {
            // Two push_backs into the reserved room: a range insert stays a call per column.
            extremes.points.push_back({x, top[c]});
            extremes.points.push_back({x, bottom[c]});
            extremes.ends.push_back(kTop);
            extremes.ends.push_back(kBottom);
        }
    }
    return extremes;
}

// The corners of the convex hull (no point on a hull edge between two corners), each once. The
// chain of smallest y, from the first point to the last, has no corner below the top of a column
// but the last point; the chain of largest y, back to the first, none above the bottom of a
// column but the first point: each chain skips those points.
std::vector<XYCoord> HullCorners(const XYCoordTab& points) {
    const SortedPoints extremes = ColumnExtremes(points);
    const std::vector<XYCoord>& sorted = extremes.points;
    if (sorted.size() < 3) return sorted;
    const std::size_t last = sorted.size() - 1;
    std::vector<XYCoord> hull(2 * sorted.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (!(extremes.ends[i] & kTop) && i != last) continue;
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], sorted[i]) <= 0) --k;
        hull[k++] = sorted[i];
    }
    for (std::size_t i = last, lower = k + 1; i-- > 0;) {
        if (!(extremes.ends[i] & kBottom) && i != 0) continue;
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], sorted[i]) <= 0) --k;
        hull[k++] = sorted[i];
    }
    hull.resize(k - 1);
    return hull;
}

// The same pair as LongestChordOfAll. A pair farthest apart joins two corners of the convex
// hull (along a hull edge the distance to a fixed point is largest at an end only), so the
// largest distance is found among the corners, and the first pair reaching it among the points
// that lie on a corner at that distance from another.
std::pair<std::size_t, std::size_t> LongestChord(const XYCoordTab& points) {
    if (points.size() < kSmallChain) return SmallChain(points) ? LongestChordOfSmall(points) : LongestChordOfAll(points);
    const std::vector<XYCoord> hull = HullCorners(points);
    std::int64_t best = 0;
    for (std::size_t i = 0; i < hull.size(); ++i)
        for (std::size_t j = i + 1; j < hull.size(); ++j) best = std::max(best, SquaredDistance(hull[i], hull[j]));
    if (best == 0) return {0, 0};
    std::vector<XYCoord> ends;
    auto isEnd = [&ends](const XYCoord& p) { return std::find(ends.begin(), ends.end(), p) != ends.end(); };
    for (std::size_t i = 0; i < hull.size(); ++i)
        for (std::size_t j = i + 1; j < hull.size(); ++j)
            if (SquaredDistance(hull[i], hull[j]) == best) {
                if (!isEnd(hull[i])) ends.push_back(hull[i]);
                if (!isEnd(hull[j])) ends.push_back(hull[j]);
            }
    // Read through local pointers: the look-up must not reload the tables' bounds at every point.
    std::vector<std::size_t> onCorner;
    const XYCoord* const p = points.data();
    const XYCoord* const e = ends.data();
    for (std::size_t k = 0, n = points.size(), m = ends.size(); k < n; ++k) {
        bool end = false;
        for (std::size_t i = 0; i < m; ++i) end |= e[i] == p[k];
        if (end) onCorner.push_back(k);
    }
    for (std::size_t a = 0; a < onCorner.size(); ++a)
        for (std::size_t b = a + 1; b < onCorner.size(); ++b)
            if (SquaredDistance(points[onCorner[a]], points[onCorner[b]]) == best) return {onCorner[a], onCorner[b]};
    return LongestChordOfAll(points);  // not reached: the corners hold the pair
}

// The largest of n (a whole number of 8) non-negative values, 0 for none; kept in registers,
// since a few values are the common case and a table of lanes read back would stall on its store.
double Largest(const double* values, std::size_t n) {
    const hn::ScalableTag<double> d;
    auto lanes = hn::Zero(d);
    for (std::size_t k = 0; k < n; k += hn::Lanes(d)) lanes = hn::Max(hn::LoadU(d, values + k), lanes);
    return hn::GetLane(hn::MaxOfLanes(d, lanes));
}

// Every point's squared distance to its nearest edge line, kept across the rounds: a round
// measures the points against the edges it adds alone, and again against every edge those points
// whose nearest edge it removed.
class NearestEdges {
public:
    // The points of a new polygon, none measured yet.
    void Reset(const XYCoordTab& points) {
        all_.Resize(points.size());
        for (std::size_t k = 0; k < all_.padded; ++k) {
            const XYCoord& p = points[k < points.size() ? k : 0];
            all_.Set(k, p.x, p.y);
        }
        edges_.clear();
        removed_.clear();
    }

    // The memory the buffers hold.
    std::size_t Bytes() const {
        const auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
        std::size_t total = bytes(lostAt_) + bytes(edges_) + bytes(next_) + bytes(removed_);
        for (const Points* p : {&all_, &lost_}) total += bytes(p->x) + bytes(p->y) + bytes(p->nearest) + bytes(p->edgeOf);
        return total;
    }

    // The edges of the polygon (vertex e to vertex e + 1, the last to the first) replace those
    // of the previous round.
    void Update(const std::vector<XYCoord>& poly) {
        const std::size_t n = poly.size();
        const auto firstNew = static_cast<std::int32_t>(removed_.size());
        next_.clear();
        const std::size_t oldCount = edges_.size();
        for (std::size_t e = 0; e < n; ++e) {
            const XYCoord& a = poly[e];
            const XYCoord& b = poly[e + 1 == n ? 0 : e + 1];
            // A kept edge is mostly found at its old place or one before it. The polygon grows by
            // one vertex a round, so e <= oldCount and one wrap brings the start in range.
            const Edge* kept = nullptr;
            std::size_t at = e + oldCount - 1;
            if (at >= oldCount) at -= oldCount;
            for (std::size_t t = 0; t < oldCount && !kept; ++t, at = at + 1 == oldCount ? 0 : at + 1) {
                const Edge& old = edges_[at];
                if (old.a == a && old.b == b) kept = &old;
            }
            if (kept) {
                next_.push_back(*kept);
            } else {
                next_.emplace_back(a, b, static_cast<std::int32_t>(removed_.size()));
                removed_.push_back(0);
            }
        }
        for (const Edge& old : edges_) removed_[static_cast<std::size_t>(old.id)] = 1;
        for (const Edge& e : next_) removed_[static_cast<std::size_t>(e.id)] = 0;
        std::swap(edges_, next_);

        // The points whose nearest edge went start again from no edge, and are measured against
        // the kept edges: all points at once where the points are few or the lost many (a kept
        // edge is no nearer than the nearest one of a point that kept its edge, which so stays as
        // it is, and with none lost nothing changes), else the lost ones gathered apart. Without
        // a branch per point: most points keep their edge, in no predictable pattern.
        if (firstNew > 0) {
            const std::size_t count = all_.padded;
            const std::int32_t* removed = removed_.data();
            const std::int32_t* edgeOf = all_.edgeOf.data();
            double* nearest = all_.nearest.data();
#pragma omp simd
            for (std::size_t k = 0; k < count; ++k) nearest[k] = removed[edgeOf[k]] != 0 ? kFar : nearest[k];
            std::size_t lost = 0;
            if (count > kFewPoints)
                for (std::size_t k = 0; k < count; ++k) lost += removed[edgeOf[k]] != 0;
            if (count <= kFewPoints || 4 * lost >= count) {
                for (const Edge& e : edges_)
                    if (e.id < firstNew) Measure(e, all_);
            } else if (lost > 0) {
                if (lostAt_.size() < count) lostAt_.resize(count);
                std::size_t at = 0;
                for (std::size_t k = 0; k < count; ++k) {
                    lostAt_[at] = k;
                    at += removed[edgeOf[k]] != 0;
                }
                lost_.Resize(lost);
                for (std::size_t i = 0; i < lost_.padded; ++i) {
                    const std::size_t k = lostAt_[i < lost ? i : 0];
                    lost_.Set(i, all_.x[k], all_.y[k]);
                }
                for (const Edge& e : edges_)
                    if (e.id < firstNew) Measure(e, lost_);
                for (std::size_t i = 0; i < lost; ++i) {
                    all_.nearest[lostAt_[i]] = lost_.nearest[i];
                    all_.edgeOf[lostAt_[i]] = lost_.edgeOf[i];
                }
            }
        }
        for (const Edge& e : edges_)
            if (e.id >= firstNew) Measure(e, all_);
    }

    // The first point farthest from its nearest edge line, and that distance (0 and 0.0 when
    // every point lies on one).
    std::pair<std::size_t, double> Farthest() const {
        // The largest squared distance, then the first point whose distance (its square root)
        // equals that one's: the same point as comparing square roots in order, found without a
        // branch per point. Only a square within a few units in the last place of the largest
        // can have the same root.
        const double* nearest = all_.nearest.data();
        const std::size_t n = all_.padded;
        const double most = Largest(nearest, n);
        if (!(most > 0.0)) return {0, 0.0};
        const double best = std::sqrt(most), near = most * (1.0 - 0x1p-40);
        std::size_t at = 0;
        while (!(nearest[at] >= near && std::sqrt(nearest[at]) == best)) ++at;
        return {at, best};
    }

private:
    static constexpr double kFar = std::numeric_limits<double>::infinity();
    // Up to this many points, measuring them all costs less than gathering the lost ones.
    static constexpr std::size_t kFewPoints = 64;

    struct Edge {
        XYCoord a, b;
        EdgeLine line;
        std::int32_t id;
        Edge(const XYCoord& from, const XYCoord& to, std::int32_t edgeId) : a(from), b(to), line(from, to), id(edgeId) {}
    };

    // Points with their squared distance to the nearest edge line measured so far and its id.
    // The buffers only grow: a call per blob must not clear them again. Past the points, up to
    // a whole number of vectors, copies of the first one: measured alike, they leave the loops
    // no scalar remainder and change no largest distance.
    struct Points {
        static constexpr std::size_t kLanes = 8;
        std::vector<double> x, y, nearest;
        std::vector<std::int32_t> edgeOf;
        std::size_t size = 0, padded = 0;
        std::size_t Size() const { return size; }
        void Resize(std::size_t n) {
            size = n;
            padded = (n + kLanes - 1) / kLanes * kLanes;
            if (x.size() >= padded) return;
            x.resize(padded);
            y.resize(padded);
            nearest.resize(padded);
            edgeOf.resize(padded);
        }
        // Point k at (px, py), not measured yet: the first edge measured is its nearest.
        void Set(std::size_t k, double px, double py) {
            x[k] = px;
            y[k] = py;
            nearest[k] = kFar;
            edgeOf[k] = 0;
        }
    };

    // The points against one edge; a loop per kind of line, so that it vectorises.
    static void Measure(const Edge& e, Points& p) {
        switch (e.line.kind) {
            case EdgeLine::Horizontal: return MeasureAs<EdgeLine::Horizontal>(e, p);
            case EdgeLine::Vertical: return MeasureAs<EdgeLine::Vertical>(e, p);
            default: return MeasureAs<EdgeLine::Sloped>(e, p);
        }
    }

    template <EdgeLine::Kind K>
    static void MeasureAs(const Edge& e, Points& p) {
        const EdgeLine line = e.line;
        const std::int32_t id = e.id;
        const double* x = p.x.data();
        const double* y = p.y.data();
        double* nearest = p.nearest.data();
        std::int32_t* edgeOf = p.edgeOf.data();
        const std::size_t n = p.padded;
#pragma omp simd
        for (std::size_t k = 0; k < n; ++k) {
            const double d = line.Squared<K>(x[k], y[k]);
            const bool closer = d < nearest[k];
            nearest[k] = closer ? d : nearest[k];
            edgeOf[k] = closer ? id : edgeOf[k];
        }
    }

    Points all_, lost_;
    std::vector<std::size_t> lostAt_;
    std::vector<Edge> edges_, next_;
    std::vector<std::int32_t> removed_;  // by edge id: 1 once no longer an edge of the polygon
};

struct Ranked {
    XYCoord p;
    double angle, distance2;
};

// a before b: the smaller angle about the centroid; nearly equal angles, the farther point.
bool Before(const Ranked& a, const Ranked& b) {
    if (std::fabs(a.angle - b.angle) < 1e-6) return a.distance2 > b.distance2;
    return a.angle < b.angle;
}

// A vertex's offset from the centroid, for the ordering without atan2: its direction (the
// centroid itself counts as the direction of angle 0), the half of atan2's range (-pi, pi] it
// falls in (below the x axis, from the positive x axis up to the negative one, or that one at
// pi) and its squared length.
struct Offset {
    XYCoord p;
    std::int64_t dx, dy, length2;
    int half;
};

Offset OffsetOf(const XYCoord& p, std::int64_t dx, std::int64_t dy) {
    const std::int64_t length2 = dx * dx + dy * dy;
    if (length2 == 0) dx = 1;
    return {p, dx, dy, length2, dy < 0 ? 0 : dy > 0 || dx > 0 ? 1 : 2};
}

// Offsets up to this on both axes put two distinct directions at least 1 / (2 * 512^2), about
// 1.9e-6 rad, apart, and atan2 gives one direction's angle within a few units in the last place
// whatever the length: two angles are nearly equal (Before) exactly when the directions are the
// same, and then the order of angles is that of the directions' half and cross product.
constexpr std::int64_t kExactOffset = 512;

// Before, decided on the offsets.
bool OffsetBefore(const Offset& a, const Offset& b) {
    if (a.half != b.half) return a.half < b.half;
    const std::int64_t cross = a.dx * b.dy - a.dy * b.dx;
    if (cross == 0) return a.length2 > b.length2;
    return cross > 0;
}

// Insertion sort: the table is sorted but for the newest vertex, and the order needs no strict
// weak ordering to stay in range.
template <class Item, class Less>
void InsertionSort(std::vector<Item>& items, Less before) {
    for (std::size_t i = 1; i < items.size(); ++i) {
        const Item item = items[i];
        std::size_t j = i;
        for (; j > 0 && before(item, items[j - 1]); --j) items[j] = items[j - 1];
        items[j] = item;
    }
}

// Orders the vertices clockwise about their integer centroid.
void SortByAngle(std::vector<XYCoord>& vertices, std::vector<Ranked>& ranked, std::vector<Offset>& offsets) {
    std::int64_t sx = 0, sy = 0;
    for (const XYCoord& v : vertices) {
        sx += v.x;
        sy += v.y;
    }
    const auto n = static_cast<std::int64_t>(vertices.size());
    const std::int64_t cx = sx / n, cy = sy / n;
    offsets.clear();
    bool exact = true;
    for (const XYCoord& v : vertices) {
        const std::int64_t dx = v.x - cx, dy = v.y - cy;
        exact &= dx >= -kExactOffset && dx <= kExactOffset && dy >= -kExactOffset && dy <= kExactOffset;
        offsets.push_back(OffsetOf(v, dx, dy));
    }
    if (exact) {
        InsertionSort(offsets, OffsetBefore);
        for (std::size_t i = 0; i < offsets.size(); ++i) vertices[i] = offsets[i].p;
        return;
    }
    ranked.clear();
    for (const XYCoord& v : vertices) {
        const double dx = v.x - static_cast<double>(cx), dy = v.y - static_cast<double>(cy);
        ranked.push_back({v, std::atan2(dy, dx), dx * dx + dy * dy});
    }
    InsertionSort(ranked, Before);
    for (std::size_t i = 0; i < ranked.size(); ++i) vertices[i] = ranked[i].p;
}
// The buffers of ApproxPolygon.
struct PolygonScratch {
    XYCoordTab points;
    NearestEdges nearest;
    std::vector<XYCoord> poly;
    std::vector<Ranked> ranked;
    std::vector<Offset> offsets;

    std::size_t Bytes() const {
        return nearest.Bytes() + (points.capacity() + poly.capacity()) * sizeof(XYCoord) +
               ranked.capacity() * sizeof(Ranked) + offsets.capacity() * sizeof(Offset);
    }
};
}  // namespace

std::int32_t ApproxPolygonAt(const ChainCode& chain, double minDistance, std::int32_t maxVertices,
                             XYCoordTab& vertices) {
    // Buffers kept by each thread (by the scratch owner): one call per blob must not pay for
    // their allocation.
    const ScratchLease<PolygonScratch> lease;
    PolygonScratch& scratch = *lease;
    XYCoordTab& points = scratch.points;
    ChainCodeToXYCoordTab(chain, points);
    const auto [i, j] = LongestChord(points);
    const double chordX = static_cast<double>(points[j].x) - points[i].x;
    const double chordY = static_cast<double>(points[j].y) - points[i].y;
    if (minDistance > std::sqrt(chordX * chordX + chordY * chordY)) return 0;

    std::vector<XYCoord>& poly = scratch.poly;
    poly.assign({points[i], points[j]});
    NearestEdges& nearest = scratch.nearest;
    nearest.Reset(points);
    std::vector<Ranked>& ranked = scratch.ranked;
    for (;;) {
        // The point farthest from its nearest edge line; the earliest wins a tie.
        nearest.Update(poly);
        const auto [bestAt, best] = nearest.Farthest();
        if (minDistance > best) break;
        poly.push_back(points[bestAt]);
        SortByAngle(poly, ranked, scratch.offsets);
        if (maxVertices > 0 && static_cast<std::int32_t>(poly.size()) >= maxVertices) break;
    }
    vertices.insert(vertices.end(), poly.begin(), poly.end());
    return static_cast<std::int32_t>(vertices.size());
}

}  // namespace QZ_Korvcore_V3::polygon_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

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
    return KORV_DISPATCH_IN(polygon_detail::, ApproxPolygonAt)(chain, minDistance, maxVertices, vertices);
}

}  // namespace QZ_Korvcore_V3

#endif
