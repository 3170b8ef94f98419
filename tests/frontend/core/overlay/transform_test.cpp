/*
 * Checks each coordinate transform by itself, with no canvas or image. A test sets a transform's
 * vectors or factor, maps a point forward or back into a result vector, and compares exactly where
 * the arithmetic is exact and to 1e-12 where sines and cosines round. Refused input must throw and
 * leave the result alone. Sharing matters too: a result may be the source vector itself, and a
 * widget handle is given the address of a transform's own vector.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "frontend/core/overlay/line_transform.h"
#include "frontend/core/overlay/transform.h"

namespace {

using namespace Korvane;

// Turns an action into a text that can be compared. An exception that is not an EWidgetError
// leaves this function and fails the test, and an action that does not throw yields a text that
// equals none of the expected messages.
std::string TransformErrorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const EWidgetError& e) {
        return e.what();
    }
    return "no error";
}

void ExpectNear2(const TVector& v, double x, double y, const std::string& what) {
    ASSERT_EQ(v.size(), 2u) << what;
    EXPECT_NEAR(v[0], x, 1e-12) << what;
    EXPECT_NEAR(v[1], y, 1e-12) << what;
}

// Stands for the widget handles that the transforms attach their vectors to.
struct FakeHandle {
    // Keeps the address, so a test can tell the transform's own vector from a copy with equal
    // values.
    void SetMovedVector(TSharedVector& v) { moved = &v; }
    void SetAngleVector(TSharedVector& v) { angle = &v; }
    TSharedVector* moved = nullptr;
    TSharedVector* angle = nullptr;
};

TEST(FeOverlayTransform, TranslateRotateZoomBothWays) {
    TTransformTranslate translate;
    translate.SetTranslation(TVector{100, 50, -1});
    TVector r;
    translate.ForwardTransform(TVector{1, 2, 3}, r);
    EXPECT_EQ(r, (TVector{101, 52, 2}));
    translate.ReverseTransform(r, r);
    EXPECT_EQ(r, (TVector{1, 2, 3}));

    // With y downward a positive angle turns to the right into downward.
    TTransformRotate rotate;
    rotate.SetAngle(TVector{std::numbers::pi / 2});
    rotate.ForwardTransform(TVector{1, 0}, r);
    ExpectNear2(r, 0, 1, "rotate forward");
    rotate.ReverseTransform(TVector{0, 1}, r);
    ExpectNear2(r, 1, 0, "rotate reverse");
    EXPECT_EQ(rotate.GetAngle(), (TVector{std::numbers::pi / 2}));

    TTransformZoom zoom;
    zoom.Factor = 0.5;
    zoom.ForwardTransform(TVector{10, 20}, r);
    EXPECT_EQ(r, (TVector{5, 10}));
    zoom.ReverseTransform(r, r);
    EXPECT_EQ(r, (TVector{10, 20}));
    zoom.ForwardTransform(TVector{4}, r);
    EXPECT_EQ(r, (TVector{2}));
    // A zero factor has no inverse: every point maps back to the undefined coordinate.
    zoom.Factor = 0;
    // The second part is 0 so that 0 / 0 is covered as well: it too must give the undefined
    // coordinate.
    zoom.ReverseTransform(TVector{3, 0}, r);
    EXPECT_TRUE(IsUndefined(r[0]) && IsUndefined(r[1]));
}

// Each product of the rotation is rounded on its own: turning (sin a, cos a) or (cos a, -sin a)
// by a gives a part whose two products are the same number, so it is exactly 0; a product fused
// into the subtraction or addition would leave its rounding error there.
TEST(FeOverlayTransform, RotationRoundsEveryProduct) {
    for (const double angle : {0.3, 1.1, 2.5, -0.7}) {
        TTransformRotate rotate;
        rotate.SetAngle(TVector{angle});
        TVector r;
        rotate.ForwardTransform(TVector{std::sin(angle), std::cos(angle)}, r);
        // Compared exactly, because the rounding error this test looks for is far below a
        // tolerance of 1e-12.
        EXPECT_EQ(r[0], 0.0) << angle;
        rotate.ForwardTransform(TVector{std::cos(angle), -std::sin(angle)}, r);
        EXPECT_EQ(r[1], 0.0) << angle;
    }
}

TEST(FeOverlayTransform, RefusalsNameTheirTransformAndDirection) {
    // Left without a translation, so its vector does not match a source of two parts.
    TTransformTranslate unset;
    TTransformTranslate translate;
    translate.SetTranslation(TVector{1, 1});
    TTransformRotate rotate;
    rotate.SetAngle(TVector{0.5});
    TTransformLine line;
    TVector r{42};
    const std::string sizes = "SourceVector and TranslationVector have different sizes";
    const std::string rot2d = "This transform only supports a 2d rotation";
    struct Case {
        std::function<void()> action;
        std::string text;
    };
    // The lambdas run later, in the loop, and write to the r above, so one check after the loop
    // covers them all. Line codes must match exactly: 1.0000001 is not 1 and is refused.
    const Case cases[] = {
        {[&] { unset.ForwardTransform(TVector{1, 2}, r); }, "[TTransformTranslate.ForwardTransform]" + sizes},
        {[&] { translate.ForwardTransform(TVector{1, 2, 3}, r); }, "[TTransformTranslate.ForwardTransform]" + sizes},
        {[&] { translate.ReverseTransform(TVector{1}, r); }, "[TTransformTranslate.ReverseTransform]" + sizes},
        {[&] { rotate.ForwardTransform(TVector{1, 2, 3}, r); }, "[TTransformRotate.ForwardTransform]" + rot2d},
        {[&] { rotate.ReverseTransform(TVector{1}, r); }, "[TTransformRotate.ReverseTransform]" + rot2d},
        {[&] { line.ForwardTransform(TVector{1, 1, 0}, r); },
         "[TTransformLine.ForwardTransform]SourceVector must have 2 dimensions"},
        {[&] { line.ForwardTransform(TVector{3, 1}, r); }, "[TTransformLine.ForwardTransform]Undefined coordinate"},
        {[&] { line.ForwardTransform(TVector{1, 1.0000001}, r); },
         "[TTransformLine.ForwardTransform]Undefined coordinate"},
    };
    for (const auto& c : cases) EXPECT_EQ(TransformErrorText(c.action), c.text);
    EXPECT_EQ(r, (TVector{42}));  // a failed transform writes no result

    TTransformRotate noAngle;
    EXPECT_THROW(noAngle.ForwardTransform(TVector{1, 2}, r), ERangeError);
}

TEST(FeOverlayTransform, LineForwardTableFollowsBothPoints) {
    // A source point is a code, not a position. (1, 1) is the first point and (5, 1) the second.
    // An x of 0 or 2, or 4 or 6 for the second point, with a y of 0 or 2 picks a corner of its
    // handle box, so (2, 0) gives (10 + 5, 10 - 5). Parts of -0.5 and 0.5 pick the corners of the
    // box round both points.
    TTransformLine line;  // P1 (10, 10), P2 (50, 50), half box 5
    const struct {
        TVector source;
        double x, y;
    } defaults[] = {
        {{1, 1}, 10, 10},  {{0, 0}, 5, 5},      {{2, 0}, 15, 5},     {{0, 2}, 5, 15},    {{2, 2}, 15, 15},
        {{5, 1}, 50, 50},  {{4, 0}, 45, 45},    {{6, 0}, 55, 45},    {{4, 2}, 45, 55},   {{6, 2}, 55, 55},
        {{-0.5, -0.5}, 5, 5}, {{0.5, -0.5}, 55, 5}, {{-0.5, 0.5}, 5, 55}, {{0.5, 0.5}, 55, 55},
    };
    TVector r;
    for (const auto& c : defaults) {
        line.ForwardTransform(c.source, r);
        EXPECT_EQ(r, (TVector{c.x, c.y})) << c.source[0] << "," << c.source[1];
    }
    // The box around both points takes the smaller and larger coordinate of each axis.
    line.Point1.SetValue(TVector{60, 10});
    line.Point2.SetValue(TVector{20, 40});
    // With this half box x runs from 20 - 2 to 60 + 2 and y from 10 - 2 to 40 + 2, although the
    // first point has the larger x.
    line.HalfBox = 2;
    line.ForwardTransform(TVector{-0.5, -0.5}, r);
    EXPECT_EQ(r, (TVector{18, 8}));
    line.ForwardTransform(TVector{0.5, 0.5}, r);
    EXPECT_EQ(r, (TVector{62, 42}));
    line.ForwardTransform(TVector{0.5, -0.5}, r);
    EXPECT_EQ(r, (TVector{62, 8}));
}

TEST(FeOverlayTransform, LineReverseFindsHandleBoxesWithoutTheirEdges) {
    TTransformLine line;
    // A hit gives the code of the point, (1, 1) or (5, 1), whatever the offset within its box, and
    // a miss gives (-1, -1). The first box runs from 5 to 15, so x = 15 misses and (14.9, 5.1)
    // hits.
    const struct {
        double x, y, rx, ry;
    } cases[] = {
        {12, 8, 1, 1}, {48, 52, 5, 1}, {30, 30, -1, -1}, {15, 10, -1, -1}, {10, 5, -1, -1}, {14.9, 5.1, 1, 1},
    };
    TVector r;
    for (const auto& c : cases) {
        line.ReverseTransform(TVector{c.x, c.y}, r);
        EXPECT_EQ(r, (TVector{c.rx, c.ry})) << c.x << "," << c.y;
    }
    // Where the boxes overlap the second point wins.
    line.Point2.SetValue(TVector{12, 12});
    line.ReverseTransform(TVector{11, 11}, r);
    EXPECT_EQ(r, (TVector{5, 1}));

    line.Point1.SetValue(TVector{10.5, 11.5});
    // Rounded with halves to even: 10.5 goes to 10 and 11.5 to 12.
    EXPECT_EQ(line.GetPoint1(), (TPoint{10, 12}));
    EXPECT_EQ(line.GetPoint2(), (TPoint{12, 12}));
}

TEST(FeOverlayTransform, ResultMayBeTheSourceItself) {
    // The canvas maps a point through its chain in place.
    auto translate = std::make_unique<TTransformTranslate>();
    translate->SetTranslation(TVector{3, 4});
    auto rotate = std::make_unique<TTransformRotate>();
    rotate->SetAngle(TVector{std::numbers::pi / 2});
    auto zoom = std::make_unique<TTransformZoom>();
    zoom->Factor = 2;
    auto line = std::make_unique<TTransformLine>();
    const TTransform* all[] = {translate.get(), rotate.get(), zoom.get(), line.get()};
    for (const TTransform* t : all) {
        const TVector source{1, 1};
        TVector separate, inPlace = source;
        t->ForwardTransform(source, separate);
        // Rotation would fail here if it wrote the new x before reading the old one: (1, 1) turned
        // by pi/2 is (-1, 1), but y would then be worked out from x = -1 and come out as -1.
        t->ForwardTransform(inPlace, inPlace);
        EXPECT_EQ(inPlace, separate);
        t->ReverseTransform(source, separate);
        inPlace = source;
        t->ReverseTransform(inPlace, inPlace);
        EXPECT_EQ(inPlace, separate);
    }
}

TEST(FeOverlayTransform, HandlesAttachTheTransformsOwnVectors) {
    FakeHandle a, b;
    TTransformTranslate translate;
    translate.AttachWidget(a);
    EXPECT_EQ(a.moved, &translate.Translation);
    TTransformRotate rotate;
    rotate.AttachWidget(a);
    EXPECT_EQ(a.angle, &rotate.Angle);
    TTransformLine line;
    line.AttachWidgets(a, b);
    EXPECT_EQ(a.moved, &line.Point1);
    EXPECT_EQ(b.moved, &line.Point2);
}

}  // namespace
