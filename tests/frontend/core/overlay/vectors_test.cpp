/*
 * Checks the plain vector functions and the shared vector built on them. The arithmetic functions
 * change their first argument in place, and the conversions to canvas points round and range-check
 * each coordinate. Failures come as exceptions, whose text is compared word for word. The shared
 * vector tests then follow a proposed value through SetValue and the OnChange hook, which may
 * refuse it, alter it or write the stored value itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "frontend/core/overlay/shared_vector.h"
#include "frontend/core/overlay/vectors.h"

namespace {

using namespace Korvane;

// Turns the outcome of an action into text, so that a table can compare it. Only EWidgetError is
// caught; another exception type escapes and fails the test.
std::string VectorErrorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const EWidgetError& e) {
        return e.what();
    }
    return "no error";
}

TEST(FeOverlayVectors, ArithmeticAndDistance) {
    TVector a = MakeVector({1, 2, 3});
    AddVector(a, MakeVector({10, 20, 30}));
    EXPECT_EQ(a, (TVector{11, 22, 33}));
    SubtractVector(a, MakeVector({1, 2, 3}));
    EXPECT_EQ(a, (TVector{10, 20, 30}));
    ScaleVector(a, -0.5);
    EXPECT_EQ(a, (TVector{-5, -10, -15}));

    TVector copy{9};
    CopyVector(a, copy);
    EXPECT_EQ(copy, a);

    // Only the first two coordinates count.
    EXPECT_EQ(VectorDistance(MakeVector({0, 0, 7}), MakeVector({3, 4, 0})), 5.0);
    EXPECT_THROW(VectorDistance(MakeVector({0}), MakeVector({3, 4})), ERangeError);
}

TEST(FeOverlayVectors, ErrorsCarryTheirLabelAndLeaveTheVector) {
    TVector a{1, 2};
    struct Case {
        std::function<void()> action;
        std::string text;
    };
    // The lambdas run only in the loop below, and the first two work on the same a. A
    // kUndefinedCoordinate must be reported as undefined, and NaN as out of range, so the two
    // messages cannot be swapped.
    const Case cases[] = {
        {[&] { AddVector(a, TVector{1, 2, 3}); }, "[AddVector]Incompatible vectors"},
        {[&] { SubtractVector(a, TVector{1}); }, "[SubtractVector]Incompatible vectors"},
        {[&] { VectorToPoint(TVector{4}); }, "[VectorToPoint]Vector does not contain > 1 point"},
        {[&] { VectorToPoint(TVector{}); }, "[VectorToPoint]Vector does not contain > 1 point"},
        {[&] { VectorToPoint(TVector{kUndefinedCoordinate, 0}); }, "[VectorToPoint]Undefined coordinate"},
        {[&] { VectorToPoint(TVector{0, std::nan("")}); }, "[VectorToPoint]Coordinate out of range"},
        {[&] { RaiseWidgetError("Label", "message"); }, "[Label]message"},
    };
    for (const auto& c : cases) EXPECT_EQ(VectorErrorText(c.action), c.text);
    EXPECT_EQ(a, (TVector{1, 2}));
    // Index 2 is one past the end of a two-element vector.
    EXPECT_THROW(At(a, 2), ERangeError);
    EXPECT_STREQ(ERangeError().what(), "Range check error");
}

TEST(FeOverlayVectors, RoundingGoesHalvesToEvenWithinTheCanvasRange) {
    const struct {
        double x;
        std::int32_t rounded;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-0.5, 0}, {0.5, 0}, {1.5, 2}, {1.4999, 1}, {-1.6, -2},
                 {kCoordinateLimit, 16777216}, {-kCoordinateLimit, -16777216}};
    for (const auto& c : cases) EXPECT_EQ(RoundCoordinate(c.x, "R"), c.rounded) << c.x;
    // 10.5 goes down to 10 and 11.5 up to 12, both even; the third coordinate is ignored.
    EXPECT_EQ(VectorToPoint(TVector{10.5, 11.5, 99}), (TPoint{10, 12}));

    const double inf = std::numeric_limits<double>::infinity();
    // The limit itself is accepted above, so one more than it must already fail.
    for (double bad : {inf, -inf, std::nan(""), kCoordinateLimit + 1, -1e12}) {
        EXPECT_EQ(VectorErrorText([&] { RoundCoordinate(bad, "R"); }), "[R]Coordinate out of range") << bad;
    }
    EXPECT_TRUE(IsUndefined(1e300));
    EXPECT_FALSE(IsUndefined(1e299));
    // Infinity is not the undefined marker, though RoundCoordinate refuses it all the same.
    EXPECT_FALSE(IsUndefined(inf));
}

TEST(FeOverlaySharedVector, HookDecidesWhatIsStored) {
    TSharedVector v;
    EXPECT_TRUE(v.Value.empty());

    // Without a hook the value is a copy: changing the caller's array later changes nothing.
    TVector mine{1, 2};
    v.SetValue(mine);
    mine[0] = 99;
    EXPECT_EQ(v.Value, (TVector{1, 2}));

    const TSharedVector* seenSender = nullptr;
    // The hook gets the proposal by reference, so what it writes there is what gets stored when it
    // answers true: 25 becomes 10.
    v.OnChange = [&](TVector& proposed, TSharedVector& sender) {
        seenSender = &sender;
        if (proposed[0] < 0) return false;           // refuse
        proposed[0] = std::min(proposed[0], 10.0);  // clamp
        return true;
    };
    v.SetValue(TVector{-3, 5});
    EXPECT_EQ(v.Value, (TVector{1, 2}));
    EXPECT_EQ(seenSender, &v);
    v.SetValue(TVector{25, 5});
    EXPECT_EQ(v.Value, (TVector{10, 5}));
    const TVector proposal{7, 8};
    v.SetValue(proposal);
    EXPECT_EQ(v.Value, (TVector{7, 8}));
    EXPECT_EQ(proposal, (TVector{7, 8}));
}

TEST(FeOverlaySharedVector, RefusingHookMayStillWriteInPlace) {
    // The square corners work so: the hook rewrites the value itself and answers false.
    TSharedVector v(TVector{1, 1});
    v.OnChange = [](TVector& proposed, TSharedVector& sender) {
        // Assigns Value directly and not through SetValue, the call that runs this hook.
        sender.Value = {proposed[0] * 2, proposed[1] * 2};
        return false;
    };
    v.SetValue(TVector{3, 4});
    EXPECT_EQ(v.Value, (TVector{6, 8}));
}

}  // namespace
