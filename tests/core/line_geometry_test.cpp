/*
 * Checks the line geometry functions: longest line in a point table, equally spaced points,
 * Bresenham pixels, line and circle fits, and the crossing of two polar lines. Results with exact
 * arithmetic are compared with ==, the others through ExpectNear or a tolerance. Bad input must
 * give a fixed error text, which ErrorOf returns. The last case makes such calls in a parallel
 * region, where output arguments stay as they were and neutral values come back until
 * RethrowDeferred reports the failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include "base/error.h"
#include "core/line_geometry.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {
void ExpectNear(const Coord2D& actual, const Coord2D& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

constexpr double kHalfPi = 1.5707963267948966;
}  // namespace

TEST(LineGeometryTest, LongestLineTakesTheFirstFarthestPair) {
    int i1 = -1, i2 = -1;
    // Both diagonals of the square have squared length 2. The pair (0, 2) comes before (1, 3), so
    // a later pair must be strictly longer to replace it.
    EXPECT_EQ(LongestLineBetweenCoords({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, i1, i2), (XYLine{{0, 0}, {1, 1}}));
    EXPECT_EQ(i1, 0);
    EXPECT_EQ(i2, 2);
    // The squared lengths are 32 for points 0 and 1, 50 for 0 and 2, and 162 for 1 and 2, so the
    // longest line need not start at the first point.
    EXPECT_EQ(LongestLineBetweenCoords({{5, 5}, {9, 9}, {0, 0}}, i1, i2), (XYLine{{9, 9}, {0, 0}}));
    EXPECT_EQ(i1, 1);
    EXPECT_EQ(i2, 2);
    EXPECT_EQ(LongestLineBetweenCoords({{3, 4}}, i1, i2), (XYLine{{3, 4}, {3, 4}}));
    EXPECT_EQ(i1, 0);
    EXPECT_EQ(i2, 0);
    EXPECT_EQ(LongestLineBetweenCoords({{3, 4}, {3, 4}}, i1, i2), (XYLine{{3, 4}, {3, 4}}));
    // The distance 0 does not beat the starting pair, so equal points give index 0 rather than 1.
    EXPECT_EQ(i2, 0);
    // Extreme coordinates: the differences do not fit an int.
    const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Each difference is 2^32 - 1, and the sum of the two squares, about 3.7e19, is too large even
    // for an unsigned 64-bit integer.
    EXPECT_EQ(LongestLineBetweenCoords({{0, 0}, {lo, lo}, {hi, hi}}, i1, i2), (XYLine{{lo, lo}, {hi, hi}}));
    EXPECT_EQ(ErrorOf([&] { LongestLineBetweenCoords({}, i1, i2); }),
              "[LongestLineBetweenCoords] empty table with coordinates");
}

TEST(LineGeometryTest, Line2DToCoordsSpacesPointsEqually) {
    Coord2DTab tab;
    Line2DToCoords(Line2D{{0, 0}, {1, 2}}, 3, tab);
    EXPECT_EQ(tab, (Coord2DTab{{0, 0}, {0.5, 1}, {1, 2}}));
    Line2DToCoords(Coord2D{-1, 4}, Coord2D{3, 0}, 2, tab);
    EXPECT_EQ(tab, (Coord2DTab{{-1, 4}, {3, 0}}));
    // The end point is copied, not computed.
    Line2DToCoords(Coord2D{0.1, 0.3}, Coord2D{0.7, 0.9}, 7, tab);
    ASSERT_EQ(tab.size(), 7u);
    EXPECT_EQ(tab[6], (Coord2D{0.7, 0.9}));
    // Exact equality pins the formula to k * step + start, with the step divided out first.
    // Another order of operations may round differently and fail here.
    EXPECT_EQ(tab[3].x, 3 * ((0.7 - 0.1) / 6) + 0.1);
    const Coord2DTab before = tab;
    EXPECT_EQ(ErrorOf([&] { Line2DToCoords(Coord2D{0, 0}, Coord2D{1, 1}, 1, tab); }),
              "[Line2DToCoords] nrCoords must be >= 2");
    // The count is checked before the table is touched, so a refused call keeps the seven earlier
    // points.
    EXPECT_EQ(tab, before);
}

TEST(LineGeometryTest, BresenhamLineCases) {
    struct Case { XYCoord a, b; XYCoordTab expected; };
    // From (0, 0) to (5, 2) the exact y values at x = 1 to 4 are 0.4, 0.8, 1.2 and 1.6, which
    // round to 0, 1, 1 and 2. From (0, 0) to (2, 1) the middle pixel is a tie at 0.5 and takes y =
    // 0.
    const Case cases[] = {
        {{0, 0}, {5, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {{0, 0}, {2, 1}, {{0, 0}, {1, 0}, {2, 1}}},
        {{3, 3}, {3, 3}, {{3, 3}}},
        {{0, 0}, {0, -3}, {{0, 0}, {0, -1}, {0, -2}, {0, -3}}},
        {{0, 0}, {2, 5}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {{0, 0}, {3, -3}, {{0, 0}, {1, -1}, {2, -2}, {3, -3}}},
        {{0, 0}, {4, -1}, {{0, 0}, {1, 0}, {2, 0}, {3, -1}, {4, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(XYCoordToStr(c.a) + " " + XYCoordToStr(c.b));
        EXPECT_EQ(BresenhamLine(c.a, c.b), c.expected);
        const XYCoordTab reversed(c.expected.rbegin(), c.expected.rend());
        // Swapped ends must give the same pixels in reverse. A tie therefore cannot depend on the
        // direction of travel: (2, 1) to (0, 0) also passes through (1, 0).
        EXPECT_EQ(BresenhamLine(XYLine{c.b, c.a}), reversed);
    }
}

// Every pair of a grid of end points: the same pixels both ways, from a to b, one pixel per step
// along the major axis, each a neighbour of the one before.
TEST(LineGeometryTest, BresenhamLineIsSymmetricAndConnected) {
    // Both tables are reused for each pair, so the function has to replace their contents;
    // appended pixels would break the size check below.
    XYCoordTab forward, backward;
    for (int ax = -3; ax <= 3; ++ax)
        for (int ay = -3; ay <= 3; ++ay)
            for (int bx = -4; bx <= 4; ++bx)
                for (int by = -4; by <= 4; ++by) {
                    const XYCoord a{ax, ay}, b{bx, by};
                    BresenhamLine(a, b, forward);
                    BresenhamLine(b, a, backward);
                    // The longer of the two axis distances is the number of steps, and the start
                    // pixel adds one. Equal end points give 0 steps and one pixel.
                    const std::size_t steps = static_cast<std::size_t>(std::max(std::abs(bx - ax), std::abs(by - ay)));
                    ASSERT_EQ(forward.size(), steps + 1);
                    ASSERT_EQ(forward.front(), a);
                    ASSERT_EQ(forward.back(), b);
                    ASSERT_TRUE(std::equal(forward.begin(), forward.end(), backward.rbegin()));
                    for (std::size_t k = 1; k < forward.size(); ++k)
                        ASSERT_TRUE(std::abs(forward[k].x - forward[k - 1].x) <= 1 &&
                                    std::abs(forward[k].y - forward[k - 1].y) <= 1);
                }
}

TEST(LineGeometryTest, BresenhamLineAtTheIntegerLimits) {
    const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // The last pixel sits on the largest int, so a loop that increments x once more before it
    // stops would overflow. The middle pixel is again a tie and takes the lower y.
    EXPECT_EQ(BresenhamLine(XYCoord{hi - 2, lo}, XYCoord{hi, lo + 1}),
              (XYCoordTab{{hi - 2, lo}, {hi - 1, lo}, {hi, lo + 1}}));
    EXPECT_EQ(BresenhamLine(XYCoord{lo, hi}, XYCoord{lo, hi - 2}), (XYCoordTab{{lo, hi}, {lo, hi - 1}, {lo, hi - 2}}));
}

TEST(LineGeometryTest, LineairRegression) {
    // A vertical line has no finite slope, yet its ends must come out exactly.
    EXPECT_EQ(LineairRegression({{1, 0}, {1, 1}, {1, 2}}), (Line2D{{1, 0}, {1, 2}}));
    EXPECT_EQ(LineairRegression({{0, 1}, {1, 1}, {2, 1}}), (Line2D{{0, 1}, {2, 1}}));
    Line2D diagonal = LineairRegression({{0, 0}, {2, 2}});
    ExpectNear(diagonal.start, {0, 0});
    ExpectNear(diagonal.end, {2, 2});
    // Points on y = 2x + 1; the segment runs between the first and the last point, in table order.
    Line2D slope = LineairRegression({{2, 5}, {0, 1}, {1, 3}});
    ExpectNear(slope.start, {2, 5});
    ExpectNear(slope.end, {1, 3});
    // Noisy points: the ends are the projections of the first and last point onto the fit.
    Line2D fit = LineairRegression({{0, 1}, {1, 0}, {2, 2}, {3, 1}});
    // The sums of squares about the means are 5 in x and 2 in y, and the cross sum is 1. That
    // gives (2 - 5 + sqrt(9 + 4)) / 2, about 0.303, where ordinary least squares gives 1 / 5.
    const double t = (fit.end.y - fit.start.y) / (fit.end.x - fit.start.x);
    EXPECT_NEAR(t, (std::sqrt(13.0) - 3) / 2, 1e-12);  // the total-least-squares slope, not least squares' 0.2
    EXPECT_EQ(ErrorOf([] { LineairRegression({{1, 1}}); }),
              "[LineairRegression] there should 2 or more point in table");
    EXPECT_EQ(ErrorOf([] { LineairRegression({}); }),
              "[LineairRegression] there should 2 or more point in table");
}

TEST(LineGeometryTest, FitCircle) {
    Coord2D centre;
    double radius = 0;
    // The four points lie 3 right, above, left and below (1, 2). The radius comes back both as the
    // result and through the last argument.
    EXPECT_EQ(FitCircle({{4, 2}, {1, 5}, {-2, 2}, {1, -1}}, centre, radius), 3.0);
    EXPECT_EQ(centre, (Coord2D{1, 2}));
    EXPECT_EQ(radius, 3.0);

    Coord2DTab onCircle;
    // The angles run from 0 to 4.2 radians, so the points cover an arc and not the full circle.
    // Their mean is not the centre, and a fit that took it for the centre would fail.
    for (int k = 0; k < 7; ++k)
        onCircle.push_back({-3 + 2 * std::cos(k * 0.7), 5 + 2 * std::sin(k * 0.7)});
    EXPECT_NEAR(FitCircle(onCircle, centre, radius), 2.0, 1e-9);
    ExpectNear(centre, {-3, 5});

    // Too few points: nothing is checked and nothing traps, the results are not finite.
    FitCircle({{1, 1}, {2, 2}}, centre, radius);
    EXPECT_FALSE(std::isfinite(radius));
}

TEST(LineGeometryTest, PolarIntersection) {
    // A line is given as distance and angle, meaning x * cos(angle) + y * sin(angle) = distance.
    // Here that is x = 1 and y = 1.
    ExpectNear(PolarIntersection({1, 0}, {1, kHalfPi}), {1, 1});
    ExpectNear(PolarIntersection({0, 0}, {1, kHalfPi}), {0, 1});
    ExpectNear(PolarIntersection({1, kHalfPi}, {0, 0}), {0, 1});
    EXPECT_EQ(PolarIntersection({0, 0}, {0, 1}), (Coord2D{0, 0}));
    // The first line is x + y = 2, which meets x = 2 at y = 0.
    ExpectNear(PolarIntersection({std::sqrt(2.0), kHalfPi / 2}, {2, 0}), {2, 0});
    EXPECT_EQ(ErrorOf([] { PolarIntersection({1, 0}, {2, 0}); }), "[PolarIntersection] lines are parallel");
    // Angle pi turns the line into x = -1, still parallel to x = 1. The sine of this double is
    // about 1.2e-16 and not 0, so an exact test for zero would miss the pair.
    EXPECT_EQ(ErrorOf([] { PolarIntersection({1, 0}, {1, 3.141592653589793}); }),
              "[PolarIntersection] lines are parallel");
    // A line through the origin parallel to the other line.
    EXPECT_EQ(ErrorOf([] { PolarIntersection({0, kHalfPi}, {3, kHalfPi}); }), "[PolarIntersection] lines are parallel");
}

// Inside a parallel region the errors are recorded and a neutral result comes back.
TEST(LineGeometryTest, ErrorsInsideAParallelRegionGiveNeutralResults) {
    bool neutral = true;
#pragma omp parallel num_threads(2)
    {
        // The 7s and the point (5, 5) are markers: they must survive, which shows that a failing
        // call leaves its output arguments alone.
        int i1 = 7, i2 = 7;
        const XYLine line = LongestLineBetweenCoords({}, i1, i2);
        Coord2DTab tab{{5, 5}};
        Line2DToCoords(Coord2D{0, 0}, Coord2D{1, 1}, 0, tab);
        const Line2D fit = LineairRegression({});
        const Coord2D point = PolarIntersection({1, 0}, {2, 0});
#pragma omp critical
        // Both threads update the one shared flag, so the update needs the critical section.
        neutral = neutral && line == XYLine{} && i1 == 7 && i2 == 7 && tab == Coord2DTab{{5, 5}} &&
                  fit == Line2D{} && point == Coord2D{};
    }
    EXPECT_TRUE(neutral);
    // Each thread makes four failing calls, but a single rethrow is enough to leave nothing
    // pending.
    EXPECT_THROW(RethrowDeferred(), QZ_Korvcore_V3::Error);
    EXPECT_FALSE(DeferredErrorPending());
}
