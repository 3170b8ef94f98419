#include <gtest/gtest.h>

#include <string>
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
