// Handles and the widget canvas: hit tests, drags, the look of the three states, and the order
// in which several canvases on one image see the mouse.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/core/overlay/widget_canvas.h"
#include "tests/frontend/core/overlay/recording_canvas.h"

namespace {

using namespace Korvane;

constexpr double kPiW = std::numbers::pi;

// Counts the paints of a widget canvas.
class CountingWidgetCanvas : public TWidgetCanvas {
public:
    using TWidgetCanvas::TWidgetCanvas;
    int paints = 0;

protected:
    // Counts first, then lets the base class draw, since the tests also look at the polygons that
    // reach the image.
    void DrawOverlay() override {
        ++paints;
        TWidgetCanvas::DrawOverlay();
    }
};

// A widget canvas on a 200 x 200 image whose chain is one zoom.
struct WidgetBench {
    // The canvas takes ownership of the transform, and zoom is a reference to it that is valid
    // only as long as the canvas. The canvas must therefore be declared before zoom.
    explicit WidgetBench(double factor) : zoom(canvas.AddTransform(std::make_unique<TTransformZoom>())) {
        zoom.Factor = factor;
    }
    // Adds a handle that the canvas owns and returns a reference to it. The order of the calls
    // matters, because a press goes to the earliest added handle that it hits.
    template <class W>
    W& Handle(TSharedVector& size, TSharedVector& position) {
        W& handle = canvas.AddWidget<W>();
        handle.SetSize(size);
        handle.SetPosition(position);
        return handle;
    }

    // The image and the dispatcher come before the canvas, so they are still there when the canvas
    // is destroyed and leaves the dispatcher.
    fe_test::RecordingCanvas image{200, 200};
    ImageMouseDispatcher mouse;
    CountingWidgetCanvas canvas{image, mouse};
    TTransformZoom& zoom;
};

// Records the events that reach it, as the image window's own handlers would see them.
class RecordingListener : public ImageMouseListener {
public:
    // Keeps a reference to the log, so several listeners can write to one list and the order of
    // the entries shows the order of the calls. The log has to outlive the listener.
    RecordingListener(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void ImageMouseDown(MouseButton, ShiftState, int x, int y) override { Log("down", x, y); }
    void ImageMouseMove(ShiftState, int x, int y) override { Log("move", x, y); }
    void ImageMouseUp(MouseButton, ShiftState, int x, int y) override { Log("up", x, y); }
    // Optional action run during an event, used to raise an error or detach a listener in the
    // middle of the dispatch.
    std::function<void()> onEvent;

private:
    void Log(const char* what, int x, int y) {
        // Written before onEvent runs, so the entry is there even when the action throws.
        log_.push_back(name_ + " " + what + " " + std::to_string(x) + "," + std::to_string(y));
        // Calling an empty std::function would throw, hence the check.
        if (onEvent) onEvent();
    }
    std::string name_;
    std::vector<std::string>& log_;
};

TEST(WidgetHitTest, StrictlyInsideTheMappedSquare) {
    WidgetBench bench(100);
    TSharedVector size({0.1, 0.1}), position({0, 0});
    auto& handle = bench.Handle<TWidgetRelativeXY>(size, position);
    // At zoom 100 a size of 0.1 is 10 pixels, so the square reaches 5 pixels from its centre each
    // way. Points exactly 5 away are on the edge and count as outside.
    struct Case {
        int x, y;
        bool hit;
    } cases[] = {{4, 4, true}, {-4, -4, true}, {4, -4, true}, {6, 0, false}, {5, 0, false}, {0, 5, false},
                 {0, -5, false}, {0, 0, true}};
    for (const auto& c : cases) EXPECT_EQ(handle.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(WidgetHitTest, UndefinedReverseIsNoHit) {
    WidgetBench bench(0);  // a zero zoom maps every point back to the undefined coordinate
    // The square is made so huge that even the marker for an undefined coordinate, a very large
    // number, would fall inside it. The hit test has to reject the marker itself, not rely on the
    // comparison.
    TSharedVector size({1e301, 1e301}), position({0, 0});
    EXPECT_FALSE(bench.Handle<TWidgetRelativeXY>(size, position).HitTest(0, 0));
}

TEST(WidgetCanvasMouse, HiddenCoverCatchesWhatNoEarlierHandleTakesAndIsNotDrawn) {
    WidgetBench bench(100);
    // On the image the small handle covers 25 to 35 in both directions and the cover -50 to 50.
    // The point (30, 30) lies in both, (10, 40) only in the cover.
    TSharedVector small({0.1, 0.1}), smallAt({0.3, 0.3}), whole({1, 1}), centre({0, 0});
    auto& handle = bench.Handle<TWidgetRelativeXY>(small, smallAt);
    auto& cover = bench.Handle<TWidgetRelativeXY>(whole, centre);
    cover.Hidden = true;
    bench.canvas.SetVisible(true);
    EXPECT_EQ(bench.image.CallsOf("Polygon").size(), 1u) << "only the visible handle is drawn";

    bench.mouse.MouseDown(MouseButton::Left, 0, 30, 30);
    EXPECT_TRUE(handle.Selected());
    EXPECT_FALSE(cover.Selected());
    bench.mouse.MouseUp(MouseButton::Left, 0, 30, 30);

    // The right button selects as the left one does, and the new press takes the selection from
    // the handle.
    bench.mouse.MouseDown(MouseButton::Right, 0, 10, 40);
    EXPECT_FALSE(handle.Selected());
    EXPECT_TRUE(cover.Selected());
    bench.mouse.MouseUp(MouseButton::Right, 0, 10, 40);

    bench.mouse.MouseDown(MouseButton::Left, 0, 60, 60);  // outside the square
    EXPECT_FALSE(cover.Selected());
}

TEST(WidgetCanvasMouse, PressOnOverlappingHandlesSelectsTheEarlierOnly) {
    WidgetBench bench(100);
    TSharedVector size({0.1, 0.1}), first({0, 0}), second({0.02, 0});
    auto& a = bench.Handle<TWidgetRelativeXY>(size, first);
    auto& b = bench.Handle<TWidgetRelativeXY>(size, second);
    bench.canvas.SetVisible(true);
    // The first handle spans -5 to 5 and the second -3 to 7, so x = 1 is inside both.
    bench.mouse.MouseDown(MouseButton::Left, 0, 1, 0);
    EXPECT_TRUE(a.Selected());
    EXPECT_FALSE(b.Selected());
}

TEST(WidgetCanvasMouse, HiddenCanvasPassesEverythingOnAndChangesNothing) {
    std::vector<std::string> log;
    fe_test::RecordingCanvas image(200, 200);
    ImageMouseDispatcher mouse;
    RecordingListener window("window", log);
    // The window is attached before the canvas and is therefore called after it. It sees an event
    // only if the canvas lets it through.
    mouse.Attach(window);
    TWidgetCanvas canvas(image, mouse);
    canvas.AddTransform(std::make_unique<TTransformZoom>()).Factor = 100;
    TSharedVector size({0.1, 0.1}), position({0, 0}), moved({7, 7});
    auto& handle = canvas.AddWidget<TWidgetRelativeXY>();
    handle.SetSize(size);
    handle.SetPosition(position);
    handle.SetMovedVector(moved);

    // The press would hit the handle, which reaches 5 pixels around the origin, and the move would
    // shift the vector. Only the canvas never having been shown keeps both from happening.
    mouse.MouseDown(MouseButton::Left, 0, 1, 1);
    mouse.MouseMove(0, 3, 3);
    mouse.MouseUp(MouseButton::Left, 0, 3, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"window down 1,1", "window move 3,3", "window up 3,3"}));
    EXPECT_FALSE(handle.Selected());
    EXPECT_FALSE(handle.Highlighted());
    EXPECT_EQ(moved.Value, (TVector{7, 7}));
    EXPECT_TRUE(image.calls.empty());
}

TEST(WidgetCanvasMouse, StatesFollowTheMouseWithOneRepaintPerEvent) {
    WidgetBench bench(1);
    TSharedVector size({10, 10}), position({50, 50}), moved({0, 0});
    auto& handle = bench.Handle<TWidgetRelativeXY>(size, position);
    handle.SetMovedVector(moved);
    bench.canvas.SetVisible(true);
    // Drops the paint caused by showing the canvas, so that the counts start at zero.
    bench.canvas.paints = 0;

    // The steps build on each other, and paints is the running total since the reset: a row with
    // the same number as the one before means no repaint. The handle covers 45 to 55 and stays
    // there during the drag, because the vector it moves is not its own position. That is why the
    // release at 52 is over it.
    struct Step {
        const char* event;
        int x, y;
        bool selected, highlighted;
        TBrushStyle brush;
        int paints;
    } steps[] = {
        {"move", 50, 50, false, true, TBrushStyle::Solid, 1},  // over it: highlighted, filled
        {"move", 51, 50, false, true, TBrushStyle::Solid, 1},  // no change, no repaint
        {"down", 51, 50, true, false, TBrushStyle::Clear, 2},  // selected
        {"move", 80, 50, true, false, TBrushStyle::Clear, 3},  // dragged, even off the handle
        {"up", 52, 50, false, true, TBrushStyle::Solid, 4},    // released over it: highlighted
        {"move", 90, 90, false, false, TBrushStyle::Clear, 5},
        {"up", 90, 90, false, false, TBrushStyle::Clear, 5},
    };
    for (const auto& s : steps) {
        const std::string event = s.event;
        if (event == "move") bench.mouse.MouseMove(0, s.x, s.y);
        else if (event == "down") bench.mouse.MouseDown(MouseButton::Left, 0, s.x, s.y);
        else bench.mouse.MouseUp(MouseButton::Left, 0, s.x, s.y);
        SCOPED_TRACE(event + " " + std::to_string(s.x) + "," + std::to_string(s.y));
        EXPECT_EQ(handle.Selected(), s.selected);
        EXPECT_EQ(handle.Highlighted(), s.highlighted);
        EXPECT_EQ(handle.Brush().style, s.brush);
        EXPECT_EQ(bench.canvas.paints, s.paints);
    }
    // 80 - 51 = 29. The release at 52 does not move the vector again, or it would end at 1.
    EXPECT_EQ(moved.Value, (TVector{29, 0})) << "the drag to 80 moved it from its start by the whole way";
}

TEST(WidgetRelativeXY, FactorAndMirrorScaleTheDisplacement) {
    WidgetBench bench(1);
    TSharedVector size({10, 10}), position({50, 50}), moved({1, 2});
    auto& handle = bench.Handle<TWidgetRelativeXY>(size, position);
    handle.SetMovedVector(moved);
    handle.Factor = 10;
    handle.MirrorY = true;
    bench.canvas.SetVisible(true);
    bench.mouse.MouseDown(MouseButton::Left, 0, 50, 50);
    // The displacement is (3, 2). Times 10 and with y mirrored it becomes (30, -20), and added to
    // the start (1, 2) it gives (31, -18). The start value must stay as it was, since later moves
    // of the drag are added to it.
    bench.mouse.MouseMove(0, 53, 52);
    EXPECT_EQ(moved.Value, (TVector{31, -18}));
    EXPECT_EQ(handle.StartValue(), (TVector{1, 2}));
}

TEST(WidgetRelativeXY, PointsOutsideTheLimitsAreIgnoredAndTheDragGoesOnFromTheStart) {
    WidgetBench bench(1);
    TSharedVector size({10, 10}), position({50, 50}), moved({0, 0});
    auto& handle = bench.Handle<TWidgetRelativeXY>(size, position);
    handle.SetMovedVector(moved);
    // The limit applies to the point under the mouse, not to the moved vector: at x = 55 the
    // vector would only become 5.
    handle.MaxLimit = {55, 9999999};
    bench.canvas.SetVisible(true);
    bench.mouse.MouseDown(MouseButton::Left, 0, 50, 50);
    bench.mouse.MouseMove(0, 53, 50);
    EXPECT_EQ(moved.Value, (TVector{3, 0}));
    bench.mouse.MouseMove(0, 55, 50);  // on the limit: outside
    EXPECT_EQ(moved.Value, (TVector{3, 0}));
    // Inside again, and (4, 1) is the whole way from the press at (50, 50). The ignored point
    // leaves no trace.
    bench.mouse.MouseMove(0, 54, 51);
    EXPECT_EQ(moved.Value, (TVector{4, 1}));
}

TEST(WidgetRelativeXY, AHookThatRefusesKeepsTheValue) {
    WidgetBench bench(1);
    TSharedVector size({10, 10}), position({50, 50}), moved({0, 0});
    // Accepts the displacement of 4 and refuses the one of 8, so the vector keeps the last
    // accepted value and does not return to its start.
    moved.OnChange = [](TVector& v, TSharedVector&) { return v[0] < 5; };
    auto& handle = bench.Handle<TWidgetRelativeXY>(size, position);
    handle.SetMovedVector(moved);
    bench.canvas.SetVisible(true);
    bench.mouse.MouseDown(MouseButton::Left, 0, 50, 50);
    bench.mouse.MouseMove(0, 54, 50);
    bench.mouse.MouseMove(0, 58, 50);
    EXPECT_EQ(moved.Value, (TVector{4, 0}));
}

// Angles run from 0 up to a full turn and are never negative here: (1, -1) gives 7 * pi / 4, not
// -pi / 4. A zero vector has no direction and gives pi / 2.
TEST(WidgetAngle, DirectionAngleOfEachQuadrant) {
    struct Case {
        double x, y, angle;
    } cases[] = {{1, 0, 0},           {0, 1, kPiW / 2},         {-1, 0, kPiW}, {0, -1, 3 * kPiW / 2},
                 {1, -1, 7 * kPiW / 4}, {0, 0, kPiW / 2},       {-1, -1, 5 * kPiW / 4}, {1, 1, kPiW / 4}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(DirectionAngle({c.x, c.y}), c.angle) << c.x << "," << c.y;
    // A vector with a single coordinate raises an error.
    EXPECT_THROW(DirectionAngle({1}), std::out_of_range);
}

TEST(WidgetAngle, AbsoluteHandleFollowsTheMouseLessItsOwnDirection) {
    WidgetBench bench(1);
    TSharedVector size({10, 10}), position({0, 50}), angle({0});
    auto& handle = bench.Handle<TWidgetAngleFromCenter>(size, position);
    handle.SetAngleVector(angle);
    // The mouse is in direction pi and the handle itself sits at (0, 50), in direction pi / 2. The
    // difference is the stored angle, so a handle that is not on the x axis does not make the
    // shape jump.
    handle.Drag(-100, 0, 0, 50);
    EXPECT_DOUBLE_EQ(At(angle.Value, 0), kPiW - kPiW / 2);
}

TEST(WidgetAngle, RelativeHandleKeepsTheWholeTurns) {
    WidgetBench bench(1000);
    // The handle sits in direction 0.5 while the stored angle is one full turn more. A direction
    // alone cannot show that turn, so it has to come from the old value.
    TSharedVector size({0.1, 0.1}), position({0.3 * std::cos(0.5), 0.3 * std::sin(0.5)}), angle({2 * kPiW + 0.5});
    auto& handle = bench.Handle<TWidgetAngleFromCenter>(size, position);
    handle.SetAngleVector(angle);
    handle.Relative = true;
    handle.Drag(static_cast<int>(std::lround(1000 * std::cos(0.7))), static_cast<int>(std::lround(1000 * std::sin(0.7))),
                0, 0);
    // The mouse takes whole pixels, here (765, 644), whose direction is not exactly 0.7; hence the
    // tolerance.
    EXPECT_NEAR(At(angle.Value, 0), 2 * kPiW + 0.7, 1e-3);
}

TEST(MouseDispatch, NewestFirstAnyDetachOrderAndErrorsStopTheEvent) {
    std::vector<std::string> log;
    ImageMouseDispatcher mouse;
    RecordingListener a("a", log), b("b", log), c("c", log);
    mouse.Attach(a);
    mouse.Attach(b);
    mouse.Attach(c);
    mouse.MouseMove(0, 1, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"c move 1,2", "b move 1,2", "a move 1,2"}));

    log.clear();
    mouse.Detach(b);  // not the newest
    mouse.MouseDown(MouseButton::Left, 0, 3, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"c down 3,4", "a down 3,4"}));

    log.clear();
    // c is called first, so its error must reach the caller before a gets the event.
    c.onEvent = [] { throw std::runtime_error("[test] failed"); };
    EXPECT_THROW(mouse.MouseUp(MouseButton::Left, 0, 5, 6), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"c up 5,6"}));

    log.clear();
    // Changes the list while it is being walked. Here a is still waiting for its turn, so the
    // dispatcher must notice that it has left.
    c.onEvent = [&] { mouse.Detach(a); };  // a listener that goes away during the event is not reached
    mouse.MouseMove(0, 7, 8);
    EXPECT_EQ(log, (std::vector<std::string>{"c move 7,8"}));
}

TEST(MouseDispatch, CanvasesLeaveTheChainWhenDestroyedInAnyOrder) {
    std::vector<std::string> log;
    fe_test::RecordingCanvas image(50, 50);
    ImageMouseDispatcher mouse;
    RecordingListener window("window", log);
    mouse.Attach(window);
    auto first = std::make_unique<TWidgetCanvas>(image, mouse);
    auto second = std::make_unique<TWidgetCanvas>(image, mouse);
    // Removes the older canvas while the newer one is still attached. If it stayed in the chain,
    // the next move would call a destroyed object. The window must get each move exactly once.
    first.reset();  // created first, destroyed first
    mouse.MouseMove(0, 1, 1);
    second.reset();
    mouse.MouseMove(0, 2, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"window move 1,1", "window move 2,2"}));
    EXPECT_TRUE(mouse.IsAttached(window));
}

}  // namespace
