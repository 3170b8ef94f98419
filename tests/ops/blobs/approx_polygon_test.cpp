#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/image_classes.h"
#include "ops/blobs/approx_polygon.h"
#include "ops/blobs/chain_code.h"
#include "ops/blobs/label_blobs.h"
#include "tests/ops/blobs/blob_test_support.h"
#include "tests/support/error_text.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {
// The 8-connected chain of a filled w x h rectangle whose top-left pixel is (1, 1).
ChainCode RectangleChain(int w, int h) {
    Int32Image img(h + 2, w + 2);
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x) img.PixelAt(x, y) = 1;
    LabelBlobs(img, Connected::EightConnected);
    ChainCode chain;
    TrackBoundary(img, 1, XYCoord{1, 1}, chain);
    return chain;
}

XYCoordTab Polygon(const ChainCode& chain, double minDistance, int maxVertices) {
    XYCoordTab vertices;
    const int n = ApproxPolygon(chain, minDistance, maxVertices, vertices);
    EXPECT_EQ(n, static_cast<int>(vertices.size()));
    return vertices;
}

struct PolygonCase {
    const char* what;
    int w, h;
    double minDistance;
    int maxVertices;
    XYCoordTab vertices;  // with the rectangle's top-left pixel at (1, 1)
};

const std::vector<PolygonCase> kPolygonCases = {
    {"pair, tolerance 1", 2, 1, 1.0, 0, {{1, 1}, {2, 1}}},
    {"pair, chord below the tolerance", 2, 1, 1.5, 0, {}},
    {"a line gives its ends", 5, 1, 1.0, 0, {{1, 1}, {5, 1}}},
    {"rectangle gives its corners clockwise", 5, 3, 1.0, 0, {{1, 1}, {5, 1}, {5, 3}, {1, 3}}},
    {"two rows give the diagonal's ends", 5, 2, 1.0, 0, {{1, 1}, {5, 2}}},
    {"two columns too", 2, 4, 1.0, 0, {{1, 1}, {2, 4}}},
    {"3x3, limit 3: the earlier corner, then left of the centroid last", 3, 3, 1.0, 3, {{3, 1}, {3, 3}, {1, 1}}},
    {"3x3, limit 4", 3, 3, 1.0, 4, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}},
    {"3x3, no limit", 3, 3, 1.0, 0, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}},
};
}  // namespace

TEST(ApproxPolygon, RectanglesAndLines) {
    for (const PolygonCase& c : kPolygonCases) {
        EXPECT_EQ(Polygon(RectangleChain(c.w, c.h), c.minDistance, c.maxVertices), c.vertices) << c.what;
    }
}

TEST(ApproxPolygon, ToleranceStopsTheInsertions) {
    // A 9 x 6 rectangle: chord (1,1)-(9,6); the other corners lie about 4.5 from it.
    const ChainCode chain = RectangleChain(9, 6);
    EXPECT_EQ(Polygon(chain, 5.0, 0), (XYCoordTab{{1, 1}, {9, 6}}));
    EXPECT_EQ(Polygon(chain, 4.0, 0).size(), 4u);
}

TEST(ApproxPolygon, ShortChainsReturnBeforeTheArgumentTests) {
    ChainCode dot;
    XYCoordTab vertices{{7, 7}};
    EXPECT_EQ(ApproxPolygon(dot, 0.0, -1, vertices), 0);
    dot.codes = {0};
    EXPECT_EQ(ApproxPolygon(dot, 0.0, -1, vertices), 0);
    EXPECT_EQ(vertices, (XYCoordTab{{7, 7}}));
}

TEST(ApproxPolygon, Refusals) {
    const ChainCode chain = RectangleChain(3, 3);
    XYCoordTab vertices;
    EXPECT_EQ(ErrorOf([&] { ApproxPolygon(chain, 0.999, -1, vertices); }), "[ApproxPolygon] minDistance must >= 1");
    EXPECT_EQ(ErrorOf([&] { ApproxPolygon(chain, korv_test::kNaN, 0, vertices); }), "[ApproxPolygon] minDistance must >= 1");
    EXPECT_EQ(ErrorOf([&] { ApproxPolygon(chain, 1.0, -1, vertices); }), "[ApproxPolygon] maxVertices must >= 0");
    EXPECT_TRUE(vertices.empty());
}

namespace {
// Chains of the shapes whose longest chords tie or run along collinear points: random walks
// (revisiting pixels), squares (two equal diagonals), lines walked to and fro, and turned
// rectangles of every length, small ones tried pair by pair, large ones through their hull.
struct ChordWalk {
    std::uint32_t state;
    std::int32_t Next(std::int32_t n) {
        state = state * 1664525u + 1013904223u;
        return static_cast<std::int32_t>((state >> 8) % static_cast<std::uint32_t>(n));
    }
};

ChainCode ChordTestChain(int kind, int length, std::uint32_t seed) {
    ChordWalk walk{seed};
    ChainCode chain;
    chain.start = {walk.Next(50) - 25, walk.Next(50) - 25};
    for (int k = 0; k < length; ++k) {
        int code = 0;
        switch (kind) {
            case 0: code = walk.Next(8); break;                             // random walk
            case 1: code = (k / (length / 4 + 1)) * 2; break;               // square, sides along the axes
            case 2: code = ((k / (length / 4 + 1)) * 2 + 1) % 8; break;     // square turned by 45 degrees
            case 3: code = (k / (length / 2 + 1)) == 0 ? 1 : 5; break;      // a diagonal line and back
            default: code = (k / (length / 4 + 1)) * 2 + (walk.Next(5) == 0 ? 1 : 0); break;  // a rough box
        }
        chain.codes.push_back(code % 8);
    }
    return chain;
}

// The chord ends, tried pair by pair: the first pair farthest apart.
std::pair<XYCoord, XYCoord> ChordOfEveryPair(const ChainCode& chain) {
    XYCoordTab p;
    ChainCodeToXYCoordTab(chain, p);
    std::int64_t best = 0;
    std::pair<XYCoord, XYCoord> at{p[0], p[0]};
    for (std::size_t i = 0; i < p.size(); ++i)
        for (std::size_t j = i + 1; j < p.size(); ++j) {
            const std::int64_t dx = p[j].x - p[i].x, dy = p[j].y - p[i].y;
            if (dx * dx + dy * dy > best) {
                best = dx * dx + dy * dy;
                at = {p[i], p[j]};
            }
        }
    return at;
}
}  // namespace

TEST(ApproxPolygon, LongestChordIsTheFirstPairFarthestApart) {
    for (int kind = 0; kind <= 4; ++kind)
        for (const int length : {2, 5, 40, 63, 64, 65, 200, 999})
            for (const std::uint32_t seed : {1u, 7u, 99u}) {
                SCOPED_TRACE("kind " + std::to_string(kind) + " length " + std::to_string(length) + " seed " +
                             std::to_string(seed));
                const ChainCode chain = ChordTestChain(kind, length, seed);
                const auto [a, b] = ChordOfEveryPair(chain);
                const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
                const double chord = std::sqrt(dx * dx + dy * dy);
                if (chord < 1.0) continue;
                // A tolerance of the chord's own length keeps every other point: the chord alone,
                // its ends ordered by angle.
                const XYCoordTab found = Polygon(chain, chord, 0);
                ASSERT_EQ(found.size(), 2u);
                const bool same = (found[0] == a && found[1] == b) || (found[0] == b && found[1] == a);
                EXPECT_TRUE(same) << "(" << found[0].x << "," << found[0].y << ")(" << found[1].x << ","
                                  << found[1].y << ") instead of (" << a.x << "," << a.y << ")(" << b.x << ","
                                  << b.y << ")";
            }
}
