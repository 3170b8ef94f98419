#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/edges/edges_on_lines.h"
#include "tests/ops/edges/edge_test_support.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_edges_test::Synthetic;
using korv_test::ErrorOf;

namespace {
// A one-profile image: row y of every row holds the values along x.
template <class Img>
Img ProfileImage(const std::vector<double>& values, int rows = 3) {
    return Synthetic<Img>(rows, static_cast<int>(values.size()),
                          [&](int x, int) { return values[static_cast<std::size_t>(x)]; });
}
}  // namespace

template <class Img>
class EdgesOnLinesTyped : public ::testing::Test {};
TYPED_TEST_SUITE(EdgesOnLinesTyped, korv_edges_test::OrdClasses);

// Sub-pixel positions along a row: the zero of the second difference between two samples.
TYPED_TEST(EdgesOnLinesTyped, StepPositions) {
    using T = typename TypeParam::PixelType;
    const double low = std::is_same_v<T, char> ? -100 : 10, high = std::is_same_v<T, char> ? 100 : 200;
    struct Case {
        std::vector<double> profile;
        Coord2D start, end;
        double x;
    };
    for (const Case& c : {Case{{low, low, low, high, high, high, high}, {0, 1}, {6, 1}, 2.5},
                          // Sampled between the pixels: 10, 10, 105, 200, ... puts the zero on a sample.
                          Case{{low, low, low, high, high, high, high}, {0.5, 1}, {6.5, 1}, 2.5},
                          Case{{0, 0, 0, 50, 100, 100, 100}, {0, 1}, {6, 1}, 3.0},
                          // S = -50 at 3 and 75 at 4: 4 + (3 - 4) / (50 / 75 + 1).
                          Case{{0, 0, 0, 25, 100, 100, 100}, {0, 1}, {6, 1}, 3.4},
                          // Backwards the same edge is found from the other side.
                          Case{{low, low, low, high, high, high, high}, {6, 1}, {0, 1}, 2.5}}) {
        const TypeParam img = ProfileImage<TypeParam>(c.profile);
        Coord2D edge;
        EXPECT_TRUE(FindEdgeOnLine(img, c.start, c.end, edge));
        EXPECT_NEAR(edge.x, c.x, 1e-12) << c.start.x;
        EXPECT_EQ(edge.y, 1.0);
        Coord2DTab edges{{9, 9}};
        EXPECT_EQ(FindEdgesOnLine(img, c.start, c.end, T(20), edges), 1);
        ASSERT_EQ(edges.size(), 1u);
        EXPECT_NEAR(edges[0].x, c.x, 1e-12);
    }
}

TYPED_TEST(EdgesOnLinesTyped, ProfilesWithoutAnEdge) {
    using T = typename TypeParam::PixelType;
    // S = -2 throughout: no candidate, the midpoint, and nothing from the all-edges search.
    const TypeParam squares = ProfileImage<TypeParam>({0, 1, 4, 9, 16, 25, 36});
    Coord2D edge;
    EXPECT_FALSE(FindEdgeOnLine(squares, {0, 0}, {6, 2}, edge));
    EXPECT_EQ(edge.x, 3.0);
    EXPECT_EQ(edge.y, 1.0);
    Coord2DTab edges;
    EXPECT_EQ(FindEdgesOnLine(squares, {0, 0}, {6, 0}, T(1), edges), 0);
    Coord2DTab scan;
    FindSubEdgesInScanLines(squares, {{0, 1}, {1, 0}}, {{5, 1}, {3, 0}}, scan);
    EXPECT_EQ(scan, (Coord2DTab{{2, 1}, {2, 0}}));  // integer midpoints; a 3-pixel line never has an edge
    // Start equal to end: a flat profile whose last candidate wins.
    const TypeParam flat = ProfileImage<TypeParam>({5, 5, 5});
    EXPECT_TRUE(FindEdgeOnLine(flat, {1.25, 0.5}, {1.25, 0.5}, edge));
    EXPECT_EQ(edge.x, 1.25);
    EXPECT_EQ(FindEdgesOnLine(flat, {1.25, 0.5}, {1.25, 0.5}, T(1), edges), 0);
}

TYPED_TEST(EdgesOnLinesTyped, EquallyStrongEdges) {
    using T = typename TypeParam::PixelType;
    const TypeParam img = ProfileImage<TypeParam>({0, 0, 0, 10, 10, 10, 0, 0, 0});
    Coord2D edge;
    EXPECT_TRUE(FindEdgeOnLine(img, {0, 0}, {8, 0}, edge));
    EXPECT_EQ(edge.x, 5.5);  // the one nearer the end
    Coord2DTab edges;
    EXPECT_EQ(FindEdgesOnLine(img, {0, 0}, {8, 0}, T(5), edges), 2);
    EXPECT_EQ(edges, (Coord2DTab{{2.5, 0}, {5.5, 0}}));
    EXPECT_EQ(FindEdgesOnLine(img, {0, 0}, {8, 0}, T(11), edges), 0);
    Coord2DTab scan;
    FindSubEdgesInScanLines(img, {{0, 2}}, {{8, 2}}, scan);
    EXPECT_EQ(scan, (Coord2DTab{{5.5, 2}}));
}

TEST(EdgesOnLinesTest, SmallRealDifferencesStillCompete) {
    // First differences 0.9 and 0.05: the stronger wins although both are below 1.
    const FloatImage img = ProfileImage<FloatImage>({0, 0, 0, 0.9, 0.9, 0.9, 0.95, 0.95, 0.95});
    Coord2D edge;
    EXPECT_TRUE(FindEdgeOnLine(img, {0, 0}, {8, 0}, edge));
    EXPECT_NEAR(edge.x, 2.5, 1e-6);
}

TEST(EdgesOnLinesTest, AnEdgeStillRisingAtTheEndIsNotReported) {
    const Int32Image img = ProfileImage<Int32Image>({0, 0, 0, 0, 10, 100});
    Coord2DTab edges;
    EXPECT_EQ(FindEdgesOnLine(img, {0, 0}, {5, 0}, 5, edges), 0);
    // Wide 16-bit differences do not wrap: -30000 to 30000 is a step of 60000.
    const Int16Image wide = ProfileImage<Int16Image>({-30000, -30000, -30000, 30000, 30000, 30000});
    EXPECT_EQ(FindEdgesOnLine(wide, {0, 0}, {5, 0}, short(30000), edges), 1);
    EXPECT_EQ(edges[0].x, 2.5);
}

TEST(EdgesOnLinesTest, Refusals) {
    const Int16Image img(4, 6), empty;
    Coord2D edge{7, 7};
    Coord2DTab edges{{7, 7}};
    struct Case {
        const Int16Image* image;
        Coord2D start, end;
        std::string message;
    };
    for (const Case& c : {Case{&empty, {0, 0}, {1, 1}, "image is not initialised"},
                          Case{&img, {6, 0}, {1, 1}, "start coordinate outsite of image"},
                          Case{&img, {-0.5, 0}, {1, 1}, "start coordinate outsite of image"},
                          Case{&img, {5.5, 3.5}, {1, 4}, "end coordinate outsite of image"}}) {
        EXPECT_EQ(ErrorOf([&] { FindEdgeOnLine(*c.image, c.start, c.end, edge); }), "[FindEdgeOnLine] " + c.message);
        EXPECT_EQ(ErrorOf([&] { FindEdgesOnLine(*c.image, c.start, c.end, short(1), edges); }),
                  "[FindEdgesOnLine] " + c.message);
    }
    EXPECT_EQ(edge, (Coord2D{7, 7}));
    EXPECT_EQ(edges.size(), 1u);
    EXPECT_EQ(ErrorOf([&] { FindEdgeOnLine(img, {5.5, 0}, {0, 0}, edge); }), korv_test::kNoError);
    EXPECT_EQ(ErrorOf([&] { FindSubEdgesInScanLines(img, {{0, 0}}, {}, edges); }),
              "[FindSubEdgesInScanLines] startLineTab and endLineTab should be of the same size");
    EXPECT_EQ(edges.size(), 1u);
    EXPECT_EQ(ErrorOf([&] { FindSubEdgesInScanLines(empty, {}, {}, edges); }),
              "[FindSubEdgesInScanLines] image is not initialised");
}

// The second edge's peak (D = 4 at samples 4 and 5) has second differences -2 and -6 on both
// sides: its sample position is reported and the search ends there.
TYPED_TEST(EdgesOnLinesTyped, PeakWithoutACrossingEndsTheSearch) {
    using T = typename TypeParam::PixelType;
    const TypeParam img = ProfileImage<TypeParam>({0, 0, 0, 7, 4, 3, 8, 1});
    Coord2DTab edges;
    EXPECT_EQ(FindEdgesOnLine(img, {0, 0}, {7, 0}, T(3), edges), 2);
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_NEAR(edges[0].x, 3 - 1 / (7.0 / 10 + 1), 1e-12);  // S = -7, 10 between samples 2 and 3
    EXPECT_EQ(edges[1], (Coord2D{4, 0}));
}
