/*
 * Checks how an overlay is mapped, drawn over an image and taken off again. DiagonalOverlay
 * supplies the drawing, the transform chain places its source square from -0.5 to 0.5, and a
 * RecordingCanvas shows the result as call texts and pixels. Showing maps the square's corners,
 * saves the region round them and draws; a later paint first puts the saved pixels back, and
 * hiding does so without drawing. Many tests clear the call log before the step they look at, or
 * compare the pixels with a copy taken before the overlay was shown.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "frontend/core/overlay/perspective.h"
#include "frontend/core/overlay/transformed_canvas.h"
#include "tests/frontend/core/overlay/recording_canvas.h"

namespace {

using namespace Korvane;
using Calls = std::vector<std::string>;

// An overlay that draws one line across its source square.
class DiagonalOverlay : public TTransformedCanvas {
public:
    using TTransformedCanvas::TTransformedCanvas;
    int paints = 0;

protected:
    void DrawOverlay() override {
        ++paints;
        DrawLine(TVector{-0.5, -0.5}, TVector{0.5, 0.5}, kInvertingPen, kClearBrush);
    }
};

// An overlay moved by a translation and shown through the display zoom, on a 200 x 120 image.
class TransformedCanvasTest : public ::testing::Test {
protected:
    TransformedCanvasTest() {
        // The translation runs before the zoom, so it is given in units of the source square and
        // is enlarged with it.
        translate = &overlay.AddTransform(std::make_unique<TTransformTranslate>());
        translate->SetTranslation(TVector{100, 50});
        zoom = &overlay.AddTransform(std::make_unique<TTransformZoom>());
    }
    // An overlay of the given size in canvas pixels, its top left corner at (x, y).
    void Place(double x, double y, double size) {
        zoom->Factor = size;
        // The corner at -0.5 goes to (-0.5 + x / size + 0.5) * size = x. Place(20, 30, 10) sets
        // the translation (2.5, 3.5) and gives a square from (20, 30) to (30, 40).
        translate->SetTranslation(TVector{x / size + 0.5, y / size + 0.5});
    }

    fe_test::RecordingCanvas image{200, 120};
    // Copied after the image is filled and before the overlay exists, by the order of the members.
    const std::vector<std::uint32_t> original = image.pixels;
    DiagonalOverlay overlay{image};
    TTransformTranslate* translate;
    TTransformZoom* zoom;
};

TEST_F(TransformedCanvasTest, MapsThroughTheChainLeavingOutExcludedTransforms) {
    TVector r;
    overlay.MapForward(TVector{3, 4}, r);
    EXPECT_EQ(r, (TVector{103, 54}));
    zoom->Factor = 2;
    overlay.MapForward(TVector{3, 4}, r);
    // These are (3 + 100) * 2 and (4 + 50) * 2: translated first, then scaled. With the
    // translation left out, (3, 4) gives (6, 8) below.
    EXPECT_EQ(r, (TVector{206, 108}));
    overlay.MapReverse(r, r);
    EXPECT_EQ(r, (TVector{3, 4}));
    overlay.MapForward(TVector{3, 4}, r, {translate});
    EXPECT_EQ(r, (TVector{6, 8}));
    overlay.MapReverse(TVector{6, 8}, r, {translate});
    EXPECT_EQ(r, (TVector{3, 4}));
    overlay.MapForward(TVector{3, 4}, r, {translate, zoom});
    EXPECT_EQ(r, (TVector{3, 4}));
    // The excluded transforms are listed in the other order here, which makes no difference.
    overlay.MapReverse(TVector{3, 4}, r, {zoom, translate});
    EXPECT_EQ(r, (TVector{3, 4}));
}

TEST_F(TransformedCanvasTest, SavesTheMappedSquareWithAMarginBeforeDrawing) {
    // Corners (99.5, 49.5) to (100.5, 50.5) round, halves to even, to x 100 and y 50.
    overlay.SetVisible(true);
    EXPECT_TRUE(overlay.Visible());
    EXPECT_EQ(overlay.BackgroundRect(), (TRect{96, 46, 104, 54}));
    EXPECT_EQ(image.Drawing(), (Calls{"CopyRect 96,46 104,54", "MoveTo 100,50", "LineTo 100,50"}));
}

TEST_F(TransformedCanvasTest, EachPaintPutsTheOldPixelsBackBeforeSavingTheNewRegion) {
    Place(20, 30, 10);
    overlay.SetVisible(true);
    Place(60, 40, 20);
    image.calls.clear();
    overlay.Invalidate();
    EXPECT_TRUE(overlay.NeedsRepaint());
    overlay.Paint();
    EXPECT_FALSE(overlay.NeedsRepaint());
    // The old square from 20 to 30 in x plus 4 on each side makes the 18 x 18 block. Restoring
    // comes before saving because the regions may overlap, and the new copy would then contain the
    // old line, which hiding would put back into the image.
    EXPECT_EQ(image.Drawing(),
              (Calls{"Draw 16,26 18x18", "CopyRect 56,36 84,64", "MoveTo 60,40", "LineTo 80,60"}));
    EXPECT_NE(image.pixels, original);

    image.calls.clear();
    overlay.SetVisible(false);
    EXPECT_EQ(image.Drawing(), (Calls{"Draw 56,36 28x28"}));
    EXPECT_EQ(image.pixels, original);
    EXPECT_FALSE(overlay.HasBackground());

    // Hiding a hidden canvas, painting or drawing on it change nothing.
    image.calls.clear();
    overlay.SetVisible(false);
    // A repaint may be asked for while hidden; Paint then clears the request without touching the
    // image.
    overlay.Invalidate();
    overlay.Paint();
    EXPECT_FALSE(overlay.NeedsRepaint());
    overlay.DrawCircle(TVector{0, 0}, 1, kInvertingPen, kClearBrush);
    overlay.DrawQuad(TVector{0, 0}, TVector{0, 0}, TVector{0, 0}, TVector{0, 0}, kInvertingPen, kClearBrush);
    overlay.DrawArc(TVector{0, 0}, TVector{1, 1}, 0, 1, kInvertingPen, kClearBrush);
    // The log holds pen and brush changes too, so a hidden canvas must return before it sets
    // either.
    EXPECT_TRUE(image.calls.empty());
    EXPECT_EQ(image.pixels, original);
}

TEST_F(TransformedCanvasTest, ShowingAgainStartsFromAFreshRegion) {
    Place(20, 30, 10);
    overlay.SetVisible(true);
    overlay.SetVisible(false);
    image.calls.clear();
    overlay.SetVisible(true);
    // No Draw comes first: hiding has already put the saved block back and dropped it.
    EXPECT_EQ(image.Drawing(), (Calls{"CopyRect 16,26 34,44", "MoveTo 20,30", "LineTo 30,40"}));
    // Showing a shown canvas repaints it in place and keeps the image restorable.
    overlay.SetVisible(true);
    overlay.SetVisible(false);
    EXPECT_EQ(image.pixels, original);
    // One for each of the three SetVisible(true) calls, the one on a shown canvas included.
    EXPECT_EQ(overlay.paints, 3);
}

TEST_F(TransformedCanvasTest, RegionsReachingBeyondTheImageKeepOnlyTheirInsidePart) {
    const struct {
        double x, y, size;
        // The region as computed, which may reach outside the image. CopyRect gets only the part
        // inside: -7 to 11 becomes 0 to 11. With no part inside it must not be called at all, as
        // the recording canvas throws on such a rectangle.
        TRect region;
        Calls saved;  // what showing asks of the image before drawing
    } cases[] = {
        {-3, -3, 10, {-7, -7, 11, 11}, {"CopyRect 0,0 11,11"}},
        {190, 110, 20, {186, 106, 214, 134}, {"CopyRect 186,106 200,120"}},
        {-50, 20, 10, {-54, 16, -36, 34}, {}},     // wholly left of the image
        {300, 400, 10, {296, 396, 314, 414}, {}},  // wholly below and right
    };
    for (const auto& c : cases) {
        fe_test::RecordingCanvas picture{200, 120};
        const auto before = picture.pixels;
        DiagonalOverlay shape{picture};
        auto& move = shape.AddTransform(std::make_unique<TTransformTranslate>());
        auto& scale = shape.AddTransform(std::make_unique<TTransformZoom>());
        scale.Factor = c.size;
        move.SetTranslation(TVector{c.x / c.size + 0.5, c.y / c.size + 0.5});
        shape.SetVisible(true);
        EXPECT_EQ(shape.BackgroundRect(), c.region) << c.x;
        EXPECT_EQ(picture.CallsOf("CopyRect"), c.saved) << c.x;
        shape.SetVisible(false);
        EXPECT_EQ(picture.pixels, before) << c.x;
    }
}

TEST_F(TransformedCanvasTest, PrimitivesLeaveTheImagePenAndBrushAsTheyWere) {
    const TPenSettings userPen{TPenMode::Copy, 0xFF0000, 3, TPenStyle::Dot};
    const TBrushSettings userBrush{TBrushStyle::Solid, 0x0000FF};
    image.SetPen(userPen);
    image.SetBrush(userBrush);
    Place(20, 20, 40);
    overlay.SetVisible(true);
    const TPenSettings handlePen{TPenMode::Not, kWhite, 1, TPenStyle::Solid};
    const TBrushSettings handleBrush{TBrushStyle::Solid, kWhite};
    overlay.DrawCircle(TVector{0, 0}, 0.5, handlePen, handleBrush);
    overlay.DrawQuad(TVector{-0.1, -0.1}, TVector{0.1, -0.1}, TVector{0.1, 0.1}, TVector{-0.1, 0.1}, handlePen,
                     handleBrush);
    overlay.DrawArc(TVector{-0.5, -0.5}, TVector{0.5, 0.5}, 0, 1, handlePen, handleBrush);
    EXPECT_EQ(image.Pen(), userPen);
    EXPECT_EQ(image.Brush(), userBrush);
    // Each primitive (the paint's line among them) draws with the pen it was given, then
    // gives the user's pen back.
    EXPECT_EQ(image.CallsOf("SetPen not").size(), 4u);
    // One comes from the test's own SetPen and four from giving the pen back after the line,
    // circle, quad and arc.
    EXPECT_EQ(image.CallsOf("SetPen copy FF0000 3 dot").size(), 1u + 4u);

    // Also when mapping fails, nothing is drawn and nothing stays changed.
    image.calls.clear();
    // The second point has one part, which the translation refuses. The points must be mapped
    // before the pen is changed, or the log would not be empty.
    EXPECT_THROW(overlay.DrawQuad(TVector{0, 0}, TVector{0}, TVector{0, 0}, TVector{0, 0}, handlePen, handleBrush),
                 EWidgetError);
    EXPECT_TRUE(image.calls.empty());
    EXPECT_EQ(image.Pen(), userPen);
}

TEST_F(TransformedCanvasTest, PrimitivesRoundMappedPointsHalvesToEven) {
    // Makes the chain leave points as they are, so the rounding alone shows: 10.5 goes to 10, 11.5
    // to 12, -0.5 to 0 and 2.5 to 2.
    zoom->Factor = 1;
    translate->SetTranslation(TVector{0, 0});
    overlay.SetVisible(true);
    image.calls.clear();
    overlay.DrawLine(TVector{10.5, 11.5}, TVector{-0.5, 2.5}, kInvertingPen, kClearBrush);
    overlay.DrawQuad(TVector{0.5, 0.5}, TVector{1.5, 0.5}, TVector{1.5, 1.5}, TVector{0.5, 1.5}, kInvertingPen,
                     kClearBrush);
    EXPECT_EQ(image.Drawing(), (Calls{"MoveTo 10,12", "LineTo 0,2", "Polygon 0,0 2,0 2,2 0,2"}));
}

TEST_F(TransformedCanvasTest, CircleIsTrueRoundWithHalfTheMappedTopEdgeAsRadius) {
    // A square perspective of corners (±50, ±50), moved to (100, 60).
    fe_test::RecordingCanvas picture{200, 120};
    DiagonalOverlay shape{picture};
    shape.AddTransform(std::make_unique<TTransformSquare>());
    auto& move = shape.AddTransform(std::make_unique<TTransformTranslate>());
    move.SetTranslation(TVector{100, 60});
    shape.AddTransform(std::make_unique<TTransformZoom>());
    shape.SetVisible(true);
    picture.calls.clear();
    // A radius of 1 means half the top edge, here 50 of 100 pixels, round the centre (100, 60).
    shape.DrawCircle(TVector{0, 0}, 1, kInvertingPen, kClearBrush);
    EXPECT_EQ(picture.Drawing(), (Calls{"Ellipse 50,10 150,110"}));

    // Under a general quadrilateral it stays a circle: the box is square round the mapped centre.
    fe_test::RecordingCanvas other{400, 400};
    DiagonalOverlay skewed{other};
    auto& quad = skewed.AddTransform(std::make_unique<TTransformPerspective>());
    quad.Corner0.Value = {-50, -40};
    quad.Corner1.Value = {60, -50};
    quad.Corner2.Value = {-45, 55};
    quad.Corner3.Value = {52, 48};
    skewed.AddTransform(std::make_unique<TTransformTranslate>()).SetTranslation(TVector{200, 200});
    skewed.SetVisible(true);
    other.calls.clear();
    skewed.DrawCircle(TVector{0.1, 0.1}, 0.5, kInvertingPen, kClearBrush);
    const auto ellipses = other.CallsOf("Ellipse");
    ASSERT_EQ(ellipses.size(), 1u);
    int l, t, r, b;
    // Stops here if the text cannot be read, since l, t, r and b would then be unset.
    ASSERT_EQ(std::sscanf(ellipses[0].c_str(), "Ellipse %d,%d %d,%d", &l, &t, &r, &b), 4);
    EXPECT_NEAR(r - l, b - t, 1);
    TVector centre;
    skewed.MapForward(TVector{0.1, 0.1}, centre);
    EXPECT_NEAR((l + r) / 2.0, centre[0], 1);
    EXPECT_NEAR((t + b) / 2.0, centre[1], 1);
}

TEST_F(TransformedCanvasTest, ArcDrawsFromStartToEndAndBothRadii) {
    fe_test::RecordingCanvas picture{200, 120};
    DiagonalOverlay pie{picture};
    pie.AddTransform(std::make_unique<TTransformZoom>()).Factor = 100;
    pie.AddTransform(std::make_unique<TTransformTranslate>()).SetTranslation(TVector{100, 60});
    pie.SetVisible(true);
    picture.calls.clear();
    pie.DrawArc(TVector{-0.5, -0.5}, TVector{0.5, 0.5}, 0, std::numbers::pi / 2, kInvertingPen, kClearBrush);
    // Angle 0 is the right end of the box, (150, 60), and pi/2 the bottom, (100, 110). One path
    // runs from the start over the centre to the end and draws both radii.
    EXPECT_EQ(picture.Drawing(),
              (Calls{"Arc 50,10 150,110 150,60 100,110", "MoveTo 150,60", "LineTo 100,60", "LineTo 100,110"}));

    // A chain that mirrors hands the box over with its corners in order.
    fe_test::RecordingCanvas mirrored{200, 120};
    DiagonalOverlay flipped{mirrored};
    flipped.AddTransform(std::make_unique<TTransformZoom>()).Factor = -100;
    flipped.AddTransform(std::make_unique<TTransformTranslate>()).SetTranslation(TVector{100, 60});
    flipped.SetVisible(true);
    mirrored.calls.clear();
    flipped.DrawArc(TVector{-0.5, -0.5}, TVector{0.5, 0.5}, 0, std::numbers::pi / 2, kInvertingPen, kClearBrush);
    // The factor -100 takes (-0.5, -0.5) to (150, 110) and (0.5, 0.5) to (50, 10), so the corners
    // must be put in order again. The start and end points are mirrored too: (0.5, 0) goes to (50,
    // 60).
    EXPECT_EQ(mirrored.CallsOf("Arc"), (Calls{"Arc 50,10 150,110 50,60 100,10"}));
}

TEST_F(TransformedCanvasTest, TransformErrorsLeaveThePaint) {
    fe_test::RecordingCanvas picture{200, 120};
    DiagonalOverlay shape{picture};
    shape.AddTransform(std::make_unique<TTransformRotate>());  // its angle was never set
    // Mapping through the chain already fails, before DrawOverlay runs.
    EXPECT_THROW(shape.SetVisible(true), ERangeError);
    EXPECT_EQ(shape.paints, 0);

    // Corners that define no map give undefined points, which reach no canvas.
    fe_test::RecordingCanvas flat{200, 120};
    DiagonalOverlay collapsed{flat};
    auto& quad = collapsed.AddTransform(std::make_unique<TTransformPerspective>());
    for (TSharedVector* c : {&quad.Corner0, &quad.Corner1, &quad.Corner2, &quad.Corner3}) c->Value = {5, 5};
    try {
        collapsed.SetVisible(true);
        ADD_FAILURE() << "no error";
    } catch (const EWidgetError& e) {
        EXPECT_STREQ(e.what(), "[VectorToPoint]Undefined coordinate");
    }
    // The error comes before any background is saved, and hiding afterwards must still work.
    EXPECT_TRUE(flat.CallsOf("CopyRect").empty());
    collapsed.SetVisible(false);
    EXPECT_FALSE(collapsed.Visible());

    // A mapped point too far out for any canvas.
    zoom->Factor = 1e9;
    overlay.SetVisible(false);
    // The text is checked, not only the type, because it tells this error from the undefined
    // coordinate above. Here x is about 100 * 1e9, beyond a 32-bit integer.
    try {
        overlay.SetVisible(true);
        ADD_FAILURE() << "no error";
    } catch (const EWidgetError& e) {
        EXPECT_STREQ(e.what(), "[VectorToPoint]Coordinate out of range");
    }
}

}  // namespace
