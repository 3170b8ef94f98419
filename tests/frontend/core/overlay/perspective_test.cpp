/*
 * Checks how a point of the square from -0.5 to 0.5 is mapped onto four corners and back, and what
 * happens to a corner that is moved. Corners 0 and 1 lie along the smaller y and 2 and 3 along the
 * larger, so the numbers do not run round the outline. Writing Value changes a corner directly,
 * while SetValue and the SetCorner methods pass the proposal to the transform's rule first. The
 * general rule stores or refuses that one corner; the rectangle and square rules rewrite all four.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "frontend/core/overlay/perspective.h"

namespace {

using namespace Korvane;

// Through SetValue each corner would be judged against a mix of old and new ones, and singular
// sets such as four equal corners would be refused.
void SetPerspectiveCorners(TTransformPerspective& t, const TVector& c0, const TVector& c1, const TVector& c2,
                           const TVector& c3) {
    // Written in place: these fixtures need no validation.
    t.Corner0.Value = c0;
    t.Corner1.Value = c1;
    t.Corner2.Value = c2;
    t.Corner3.Value = c3;
}

std::string Corners(const TTransformPerspective& t) {
    std::string text;
    for (const TVector& c : {t.GetCorner0(), t.GetCorner1(), t.GetCorner2(), t.GetCorner3()}) {
        text += "(";
        // The cast cuts off fractions, so this text fits whole coordinates only: 25.5 would read
        // 25.
        for (std::size_t i = 0; i < c.size(); ++i) text += (i ? "," : "") + std::to_string(static_cast<int>(c[i]));
        text += ")";
    }
    return text;
}

TEST(FePerspective, ForwardMapsTheUnitSquareOntoTheCorners) {
    TTransformPerspective t;
    // The corners start at -50 and 50, so a source coordinate is multiplied by 100: 0.25 gives 25.
    const struct {
        TVector source;
        double x, y;
    } created[] = {{{0, 0}, 0, 0}, {{-0.5, -0.5}, -50, -50}, {{0.25, 0}, 25, 0}, {{0.5, 0.5}, 50, 50}};
    TVector r;
    for (const auto& c : created) {
        t.ForwardTransform(c.source, r);
        EXPECT_NEAR(r[0], c.x, 1e-12);
        EXPECT_NEAR(r[1], c.y, 1e-12);
    }
    // Further coordinates pass through.
    t.ForwardTransform(TVector{0.5, -0.5, 7}, r);
    EXPECT_NEAR(r[0], 50, 1e-12);
    EXPECT_NEAR(r[1], -50, 1e-12);
    EXPECT_EQ(r[2], 7);

    SetPerspectiveCorners(t, {-50, -40}, {60, -50}, {-45, 55}, {52, 48});
    const TVector square[] = {{-0.5, -0.5}, {0.5, -0.5}, {-0.5, 0.5}, {0.5, 0.5}};
    const TVector corners[] = {t.GetCorner0(), t.GetCorner1(), t.GetCorner2(), t.GetCorner3()};
    for (int i = 0; i < 4; ++i) {
        t.ForwardTransform(square[i], r);
        EXPECT_NEAR(r[0], corners[i][0], 1e-9) << i;
        EXPECT_NEAR(r[1], corners[i][1], 1e-9) << i;
    }
    t.ForwardTransform(TVector{0.3, -0.2}, r);
    EXPECT_NEAR(r[0], 35.882, 1e-3);
    EXPECT_NEAR(r[1], -16.105, 1e-3);
    // Source and result are the same vector here, so the transform must read both coordinates
    // before it writes.
    t.ReverseTransform(r, r);
    EXPECT_NEAR(r[0], 0.3, 1e-9);
    EXPECT_NEAR(r[1], -0.2, 1e-9);
}

TEST(FePerspective, ReverseUndoesForwardOnEveryQuadrilateral) {
    const struct {
        TVector c0, c1, c2, c3;
    } quads[] = {
        {{-50, -50}, {50, -50}, {-50, 50}, {50, 50}},     // square
        {{-30, -10}, {70, -10}, {-50, 40}, {50, 40}},     // parallelogram: affine
        {{-50, -50}, {50, -50}, {-50, 50}, {100, 100}},   // one corner pulled out
        {{-5, -80}, {60, -50}, {-45, 55}, {200, 300}},    // strongly projective
    };
    const TVector points[] = {{0, 0}, {-0.5, 0.5}, {0.37, -0.41}, {2, -1.5}, {0.49, 0.49}};
    TTransformPerspective t;
    for (const auto& q : quads) {
        SetPerspectiveCorners(t, q.c0, q.c1, q.c2, q.c3);
        for (const TVector& p : points) {
            TVector image, back;
            t.ForwardTransform(p, image);
            t.ReverseTransform(image, back);
            EXPECT_NEAR(back[0], p[0], 1e-9) << q.c3[0] << " " << p[0] << "," << p[1];
            EXPECT_NEAR(back[1], p[1], 1e-9) << q.c3[0] << " " << p[0] << "," << p[1];
        }
    }
}

TEST(FePerspective, SingularCornersGiveUndefinedPoints) {
    TTransformPerspective t;
    // In the third case only the point is singular. With u and v as the source plus 0.5, the
    // projective divisor for these corners is 1 - (u + v) / 4; 1.5 gives u = v = 2 and a divisor
    // of 0.
    const struct {
        TVector c0, c1, c2, c3;
        TVector source;
    } cases[] = {
        {{7, 7}, {7, 7}, {7, 7}, {7, 7}, {0, 0}},                  // one point
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0.1, 0.2}},              // one line
        {{-50, -50}, {50, -50}, {-50, 50}, {100, 100}, {1.5, 1.5}},  // the source's horizon
    };
    TVector r;
    for (const auto& c : cases) {
        SetPerspectiveCorners(t, c.c0, c.c1, c.c2, c.c3);
        t.ForwardTransform(c.source, r);
        EXPECT_TRUE(IsUndefined(r[0]) && IsUndefined(r[1])) << c.c1[0];
    }
    // The third case is left out: its corners form a proper quadrilateral, which can be reversed.
    for (int i = 0; i < 2; ++i) {
        SetPerspectiveCorners(t, cases[i].c0, cases[i].c1, cases[i].c2, cases[i].c3);
        t.ReverseTransform(TVector{3, 4}, r);
        EXPECT_TRUE(IsUndefined(r[0]) && IsUndefined(r[1])) << i;
    }
    // A corner of one coordinate cannot be read.
    t.Corner2.Value = {1};
    EXPECT_THROW(t.ForwardTransform(TVector{0, 0}, r), ERangeError);
    EXPECT_THROW(t.ReverseTransform(TVector{0, 0}, r), ERangeError);
}

// The turn goes from the first leg to the second, with y pointing down. Dividing by both lengths
// keeps scale out: legs (2, 0) and (1, 1) give 2 / (2 * 1.414) = 0.707. A leg of length zero has
// no direction and gives kUndefinedCoordinate.
TEST(FePerspective, TurnSineIsPositiveClockwiseOnTheScreen) {
    EXPECT_DOUBLE_EQ(TTransformPerspective::TurnSine({0, 0}, {1, 0}, {1, 1}), 1);   // right, then down
    EXPECT_DOUBLE_EQ(TTransformPerspective::TurnSine({0, 0}, {1, 0}, {1, -1}), -1);  // right, then up
    EXPECT_NEAR(TTransformPerspective::TurnSine({0, 0}, {2, 0}, {3, 1}), std::sin(std::numbers::pi / 4), 1e-15);
    EXPECT_EQ(TTransformPerspective::TurnSine({0, 0}, {0, 0}, {1, 1}), kUndefinedCoordinate);
    EXPECT_EQ(TTransformPerspective::TurnSine({0, 0}, {1, 1}, {1, 1}), kUndefinedCoordinate);
}

TEST(FePerspective, GeneralRuleKeepsTheQuadrilateralConvex) {
    // Each row moves one corner of the square from -50 to 50. An angle of 20 degrees has the sine
    // 0.34, which exceeds 0 but not 0.5. A turn must be greater than minSine, while a side may
    // equal minSide; a side of length zero is refused even when minSide is 0.
    const struct {
        double minSine, minSide;
        int corner;
        TVector proposed;
        bool accepted;
    } cases[] = {
        {0, 20, 1, {-60, -50}, false},      // the turn at Corner1 is no longer positive
        {0, 20, 1, {-35, -50}, false},      // side 15 is shorter than 20
        {0, 20, 1, {70, -30}, true},
        {0, 0, 3, {283.6, 283.6}, true},    // an interior angle of 20 degrees at Corner3
        {0.5, 0, 3, {283.6, 283.6}, false},
        {0, 100, 1, {50, -50}, true},       // sides equal to the least length pass
        {1, 0, 1, {50, -50}, false},        // turns must exceed the least sine
        {0, 0, 0, {60, 60}, false},         // crossed over the opposite corner
        {0, 0, 2, {-50, -50}, false},       // on top of Corner0
    };
    for (const auto& c : cases) {
        TTransformPerspective t;
        t.MinSine = c.minSine;
        t.MinSideLength = c.minSide;
        TSharedVector* corners[] = {&t.Corner0, &t.Corner1, &t.Corner2, &t.Corner3};
        const TVector before = corners[c.corner]->Value;
        corners[c.corner]->SetValue(c.proposed);
        EXPECT_EQ(corners[c.corner]->Value, c.accepted ? c.proposed : before)
            << c.corner << " " << c.proposed[0] << "," << c.proposed[1] << " sine " << c.minSine;
    }
}

TEST(FePerspective, GeneralRuleSkipsChecksWhileACornerIsNot2D) {
    TTransformPerspective t;
    // (-60, -50) is refused in the test above; three coordinates in one corner switch the check
    // off, and it is stored.
    t.Corner2.Value = {-50, 50, 0};
    t.SetCorner1(TVector{-60, -50});
    EXPECT_EQ(t.GetCorner1(), (TVector{-60, -50}));
    // A proposed point of one coordinate cannot be checked against 2-D corners.
    TTransformPerspective u;
    EXPECT_THROW(u.SetCorner3(TVector{5}), ERangeError);
    EXPECT_EQ(u.GetCorner3(), (TVector{50, 50}));
}

TEST(FePerspective, RectangleMirrorsTheDraggedCornerIntoAllFour) {
    // The rectangle is centred on the origin: the proposal's distances from the axes set all four
    // corners, and its signs must fit the dragged corner. The least side is exclusive here, unlike
    // in the general rule: -10 gives a side of 20 and fails against 20, while -11 gives 22 and
    // passes.
    const struct {
        int corner;
        TVector proposed;
        double minSide;
        std::string corners;  // as they are afterwards
    } cases[] = {
        {0, {-30, -20}, 0, "(-30,-20)(30,-20)(-30,20)(30,20)"},
        {1, {30, -20}, 0, "(-30,-20)(30,-20)(-30,20)(30,20)"},
        {2, {-30, 20}, 0, "(-30,-20)(30,-20)(-30,20)(30,20)"},
        {3, {30, 20}, 0, "(-30,-20)(30,-20)(-30,20)(30,20)"},
        {0, {10, -20}, 0, "(-50,-50)(50,-50)(-50,50)(50,50)"},   // out of its quadrant
        {3, {30, -1}, 0, "(-50,-50)(50,-50)(-50,50)(50,50)"},
        {1, {0, -20}, 0, "(-50,-50)(50,-50)(-50,50)(50,50)"},    // on an axis
        {0, {-10, -20}, 20, "(-50,-50)(50,-50)(-50,50)(50,50)"}, // side 20 is not longer than 20
        {0, {-11, -20}, 20, "(-11,-20)(11,-20)(-11,20)(11,20)"},
    };
    for (const auto& c : cases) {
        TTransformRectangle t;
        t.MinSideLength = c.minSide;
        TSharedVector* corners[] = {&t.Corner0, &t.Corner1, &t.Corner2, &t.Corner3};
        corners[c.corner]->SetValue(c.proposed);
        EXPECT_EQ(Corners(t), c.corners) << c.corner << " " << c.proposed[0] << "," << c.proposed[1];
    }
}

TEST(FePerspective, SquareRewritesAllCornersAndNeverStoresTheProposal) {
    TTransformSquare t;
    TVector proposed{40, 10};
    // False means that the proposal itself is not to be stored; the corners have already been
    // rewritten by then. Half the side is the larger distance from the axes: 40 for (40, 10).
    EXPECT_FALSE(t.ValidateCorner(proposed, t.Corner3));
    EXPECT_EQ(Corners(t), "(-40,-40)(40,-40)(-40,40)(40,40)");

    // The positive y lies outside Corner0's quadrant, which the rectangle would refuse; the square
    // takes only the size 25.5 and keeps each corner's own signs.
    t.SetCorner0(TVector{-5, 25.5});
    EXPECT_EQ(t.GetCorner0(), (TVector{-25.5, -25.5}));
    EXPECT_EQ(t.GetCorner3(), (TVector{25.5, 25.5}));

    t.MinSideLength = 20;
    t.SetCorner2(TVector{5, 5});  // sides of 10
    EXPECT_EQ(t.GetCorner2(), (TVector{-25.5, 25.5}));
    t.MinSideLength = 0;
    t.SetCorner1(TVector{0, 0});  // no square at all
    EXPECT_EQ(t.GetCorner1(), (TVector{25.5, -25.5}));
}

TEST(FePerspective, CornerHandlesAttachInOrder) {
    // SetMovedVector is all that a handle needs for attaching. It keeps a pointer into the
    // transform, so the transform has to outlive its handles.
    struct CornerHandle {
        void SetMovedVector(TSharedVector& v) { moved = &v; }
        TSharedVector* moved = nullptr;
    } h[4];
    TTransformSquare t;
    t.AttachCornerWidgets(h[0], h[1], h[2], h[3]);
    EXPECT_EQ(h[0].moved, &t.Corner0);
    EXPECT_EQ(h[1].moved, &t.Corner1);
    EXPECT_EQ(h[2].moved, &t.Corner2);
    EXPECT_EQ(h[3].moved, &t.Corner3);
}

}  // namespace
