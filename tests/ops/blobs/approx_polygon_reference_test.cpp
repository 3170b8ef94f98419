// ApproxPolygon against its plain form: every pair tried for the chord, every point measured
// against every edge line in every round, square roots taken per distance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/blobs/approx_polygon.h"
#include "ops/blobs/chain_code.h"
#include "ops/blobs/label_blobs.h"
#include "tests/ops/blobs/blob_test_support.h"

using namespace QZ_Korvcore_V3;

namespace {

double PlainDistance(const XYCoord& a, const XYCoord& b, const XYCoord& r) {
    const double ax = a.x, ay = a.y, bx = b.x, by = b.y, rx = r.x, ry = r.y;
    double fx, fy;
    if (std::fabs(by - ay) < 1e-8) {
        fx = rx;
        fy = ay;
    } else if (std::fabs(bx - ax) < 1e-8) {
        fx = ax;
        fy = ry;
    } else {
        const double m = (by - ay) / (bx - ax), c1 = ay - m * ax, m2 = -1.0 / m;
        const double c2 = ry - m2 * rx;
        fx = (c2 - c1) / (m - m2);
        fy = fx * m2 + c2;
    }
    const double dx = rx - fx, dy = ry - fy;
    return std::sqrt(dx * dx + dy * dy);
}

void PlainSortByAngle(std::vector<XYCoord>& v) {
    std::int64_t sx = 0, sy = 0;
    for (const XYCoord& p : v) sx += p.x, sy += p.y;
    const auto n = static_cast<std::int64_t>(v.size());
    const double cx = static_cast<double>(sx / n), cy = static_cast<double>(sy / n);
    struct Ranked {
        XYCoord p;
        double angle, d2;
    };
    std::vector<Ranked> r;
    for (const XYCoord& p : v) r.push_back({p, std::atan2(p.y - cy, p.x - cx), (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy)});
    auto before = [](const Ranked& a, const Ranked& b) {
        if (std::fabs(a.angle - b.angle) < 1e-6) return a.d2 > b.d2;
        return a.angle < b.angle;
    };
    for (std::size_t i = 1; i < r.size(); ++i) {
        const Ranked item = r[i];
        std::size_t j = i;
        for (; j > 0 && before(item, r[j - 1]); --j) r[j] = r[j - 1];
        r[j] = item;
    }
    for (std::size_t i = 0; i < r.size(); ++i) v[i] = r[i].p;
}

XYCoordTab PlainApproxPolygon(const ChainCode& chain, double minDistance, int maxVertices) {
    XYCoordTab points;
    ChainCodeToXYCoordTab(chain, points);
    std::int64_t longest = 0;
    std::size_t i0 = 0, j0 = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            const std::int64_t dx = std::int64_t{points[j].x} - points[i].x, dy = std::int64_t{points[j].y} - points[i].y;
            if (dx * dx + dy * dy > longest) {
                longest = dx * dx + dy * dy;
                i0 = i;
                j0 = j;
            }
        }
    if (minDistance > std::sqrt(static_cast<double>(longest))) return {};
    std::vector<XYCoord> poly{points[i0], points[j0]};
    for (;;) {
        double best = 0.0;
        std::size_t bestAt = 0;
        for (std::size_t k = 0; k < points.size(); ++k) {
            double d = PlainDistance(poly[0], poly[1 % poly.size()], points[k]);
            for (std::size_t e = 1; e < poly.size(); ++e)
                d = std::min(d, PlainDistance(poly[e], poly[(e + 1) % poly.size()], points[k]));
            if (d > best) {
                best = d;
                bestAt = k;
            }
        }
        if (minDistance > best) break;
        poly.push_back(points[bestAt]);
        PlainSortByAngle(poly);
        if (maxVertices > 0 && static_cast<int>(poly.size()) >= maxVertices) break;
    }
    return poly;
}

// The first pixel of every blob of a labelled image, in label order.
std::vector<XYCoord> FirstPixels(const Int32Image& labels, int count) {
    std::vector<XYCoord> first(static_cast<std::size_t>(count), XYCoord{-1, -1});
    for (std::int32_t y = 0; y < labels.GetHeight(); ++y)
        for (std::int32_t x = 0; x < labels.GetWidth(); ++x)
            if (const int l = labels.PixelAt(x, y); l > 0 && first[l - 1].x < 0) first[l - 1] = {x, y};
    return first;
}

struct Tolerance {
    double minDistance;
    int maxVertices;
};
const std::vector<Tolerance> kTolerances = {{1.0, 0}, {1.0, 3}, {1.0, 4}, {1.5, 0}, {2.0, 0}, {2.0, 3}, {2.0, 6}, {3.7, 0}, {8.0, 0}};

void ExpectAsPlain(const ChainCode& chain, const std::string& what,
                   const std::vector<Tolerance>& tolerances = kTolerances) {
    for (const Tolerance& t : tolerances) {
        XYCoordTab found;
        ApproxPolygon(chain, t.minDistance, t.maxVertices, found);
        ASSERT_EQ(found, PlainApproxPolygon(chain, t.minDistance, t.maxVertices))
            << what << ", minDistance " << t.minDistance << ", maxVertices " << t.maxVertices;
    }
}

}  // namespace

// Every blob of random images (one-pixel blobs, holes, blobs on the frame's inner edge, ragged
// and collinear runs) in both connectivities; sparse images give many small blobs, dense ones a
// few large ones, whose chains pass the length at which the chord search changes its method.
TEST(ApproxPolygonReference, BlobsOfRandomImagesAsPlain) {
    struct Case {
        int side;
        double density;
        std::uint32_t seed;
    };
    for (const Case c : {Case{24, 0.3, 1}, Case{24, 0.55, 2}, Case{40, 0.62, 3}, Case{64, 0.7, 4}, Case{32, 0.45, 5}})
        for (const Connected connected : {Connected::EightConnected, Connected::FourConnected}) {
            Int32Image img = korv_test::RandomBinary<Int32Image>(c.side, c.side, c.density, c.seed);
            for (std::int32_t k = 0; k < c.side; ++k)  // frame of background, so that every blob is traceable
                img.PixelAt(k, 0) = img.PixelAt(k, c.side - 1) = img.PixelAt(0, k) = img.PixelAt(c.side - 1, k) = 0;
            const int n = LabelBlobs(img, connected);
            const std::vector<XYCoord> first = FirstPixels(img, n);
            for (int label = 1; label <= n; ++label) {
                ChainCode chain;
                TrackBoundary(img, label, first[label - 1], chain);
                ExpectAsPlain(chain, "side " + std::to_string(c.side) + " seed " + std::to_string(c.seed) + " label " +
                                         std::to_string(label));
            }
        }
}

// Shapes drawn by walks: straight and diagonal lines walked to and fro (all points collinear),
// squares and turned squares (ties between chords and between distances), random walks that
// revisit points, and coordinates far from the origin.
TEST(ApproxPolygonReference, WalkedShapesAsPlain) {
    std::mt19937 gen(11);
    for (const int length : {2, 3, 8, 30, 63, 64, 65, 130, 400})
        for (int kind = 0; kind < 5; ++kind) {
            ChainCode chain;
            chain.start = kind == 4 ? XYCoord{1 << 20, -(1 << 20)} : XYCoord{5, 5};
            for (int k = 0; k < length; ++k) {
                const int quarter = k * 4 / length, half = k * 2 / length;
                int code = 0;
                switch (kind) {
                    case 0: code = half == 0 ? 0 : 4; break;
                    case 1: code = half == 0 ? 3 : 7; break;
                    case 2: code = quarter * 2; break;
                    case 3: code = quarter * 2 + 1; break;
                    default: code = static_cast<int>(gen() % 8); break;
                }
                chain.codes.push_back(code);
            }
            ExpectAsPlain(chain, "kind " + std::to_string(kind) + " length " + std::to_string(length));
        }
}

namespace {
// A chain of `length` codes: a random walk, a row walked to and fro, a column walked to and
// fro, or a closed staircase (turns at every quarter, diagonal steps in between).
ChainCode Walk(int kind, int length, std::mt19937& gen, XYCoord start = {40, 40}) {
    ChainCode chain;
    chain.start = start;
    for (int k = 0; k < length; ++k) {
        const int half = k * 2 / length, quarter = k * 4 / length;
        switch (kind) {
            case 0: chain.codes.push_back(static_cast<int>(gen() % 8)); break;
            case 1: chain.codes.push_back(half == 0 ? 0 : 4); break;
            case 2: chain.codes.push_back(half == 0 ? 6 : 2); break;
            default: chain.codes.push_back(quarter * 2 + (k % 3 == 0 ? 1 : 0)); break;
        }
    }
    return chain;
}
}  // namespace

// Every count of points up to 70 and about 128 meets each remainder of the point buffers'
// vector width and of the chord search's blocks, in a row, a column and open shapes.
TEST(ApproxPolygonReference, EveryChainLengthAsPlain) {
    std::mt19937 gen(23);
    std::vector<int> lengths;
    for (int length = 1; length <= 70; ++length) lengths.push_back(length);
    lengths.insert(lengths.end(), {127, 128, 129});
    for (const int length : lengths)
        for (int kind = 0; kind < 4; ++kind)
            ExpectAsPlain(Walk(kind, length, gen), "kind " + std::to_string(kind) + " length " + std::to_string(length));
}

// Many small random walks: vertices on one ray from their centroid (ordered by distance), on
// the axes through it and on the centroid itself come up often.
TEST(ApproxPolygonReference, SmallRandomWalksAsPlain) {
    std::mt19937 gen(29);
    for (int walk = 0; walk < 400; ++walk) {
        const int length = 6 + static_cast<int>(gen() % 40);
        ExpectAsPlain(Walk(0, length, gen, {static_cast<int>(gen() % 9) - 4, static_cast<int>(gen() % 9) - 4}),
                      "walk " + std::to_string(walk));
    }
}

// Vertices up to and beyond 512 from their centroid, where the order falls back to angles: a
// flat quadrilateral (right r, up-left 8, left back to the start's column) whose corners lie
// r / 2 + 2 from their centroid, near the origin and far from it, and random walks with a drift.
TEST(ApproxPolygonReference, LargeOffsetsAsPlain) {
    const std::vector<Tolerance> tolerances = {{1.0, 0}, {2.0, 3}};
    for (const int r : {1016, 1018, 1020, 1022, 1024, 1040})
        for (const XYCoord start : {XYCoord{0, 0}, XYCoord{-(1 << 24), 1 << 24}}) {
            ChainCode chain;
            chain.start = start;
            chain.codes.insert(chain.codes.end(), static_cast<std::size_t>(r), 0);
            chain.codes.insert(chain.codes.end(), 8, 3);
            chain.codes.insert(chain.codes.end(), static_cast<std::size_t>(r - 8), 4);
            ExpectAsPlain(chain, "quadrilateral " + std::to_string(r), tolerances);
        }
    std::mt19937 gen(31);
    for (int walk = 0; walk < 2; ++walk) {
        ChainCode chain;
        for (int k = 0; k < 1600; ++k) chain.codes.push_back(gen() % 3 == 0 ? static_cast<int>(gen() % 8) : walk * 2);
        ExpectAsPlain(chain, "drift " + std::to_string(walk), tolerances);
    }
}
