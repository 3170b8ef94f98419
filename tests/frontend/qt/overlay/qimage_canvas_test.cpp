// The overlays' raster canvas over a QImage: inverting figures change each pixel once, lines
// leave out their end pixel, and saved pixels go back exactly.

#include <gtest/gtest.h>

#include <QImage>

#include "frontend/qt/overlay/qimage_canvas.h"

namespace {

using namespace Korvane;

// Draws on small patterned QImages and compares them pixel by pixel with a copy taken before
// drawing. In the pattern neighbouring pixels differ in colour, so a block put back one pixel off
// does not pass as equal. ChangedPixels gives the count that the tests hold against the size of
// the drawn figure, and a second inverting draw has to bring the copy back exactly.
QImage Patterned(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 7 % 256, y * 11 % 256, (x + y) % 256));
    return image;
}

// b is read at the coordinates of a, so it must be at least as large.
int ChangedPixels(const QImage& a, const QImage& b) {
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) changed += a.pixel(x, y) != b.pixel(x, y);
    return changed;
}

TEST(QImageCanvas, InvertingLineLeavesOutItsEndAndTwiceRestores) {
    QImage image = Patterned(20, 10);
    const QImage before = image;
    int changes = 0;
    KorvaneQt::QImageCanvas canvas(image, [&] { ++changes; });
    canvas.SetPen(kInvertingPen);
    canvas.MoveTo({2, 3});
    canvas.LineTo({12, 3});
    // From x = 2 up to but not including x = 12 makes ten pixels.
    EXPECT_EQ(ChangedPixels(image, before), 10);
    // The mask spares the top byte, so inverting leaves the alpha value as it was.
    EXPECT_EQ(image.pixel(2, 3), before.pixel(2, 3) ^ 0x00ffffffu);
    EXPECT_EQ(image.pixel(12, 3), before.pixel(12, 3)) << "the end pixel is left out";
    canvas.MoveTo({2, 3});
    canvas.LineTo({12, 3});
    EXPECT_EQ(image, before);
    // Two lines give two calls; setting the pen and moving add none.
    EXPECT_EQ(changes, 2);
}

TEST(QImageCanvas, FiguresChangeEachPixelOnceAndKeepTheirPenColour) {
    struct Case {
        const char* what;
        TPenSettings pen;
        TBrushSettings brush;
        // The square's corners lie 10 apart, so its outline has 4 x 10 = 40 pixels and the full
        // square 11 x 11 = 121. The lower bounds, 36 and 10 x 10 = 100, allow for corners or an
        // edge left out.
        int minChanged, maxChanged;
    } cases[] = {
        {"outline", kInvertingPen, kClearBrush, 36, 40},
        {"filled: outline and inside inverted once", kInvertingPen, {TBrushStyle::Solid, kWhite}, 100, 121},
        {"copy pen", {TPenMode::Copy, 0x00ff00, 1, TPenStyle::Solid}, kClearBrush, 36, 40},
    };
    for (const auto& c : cases) {
        QImage image = Patterned(30, 30);
        const QImage before = image;
        KorvaneQt::QImageCanvas canvas(image);
        canvas.SetPen(c.pen);
        canvas.SetBrush(c.brush);
        canvas.Polygon({{5, 5}, {15, 5}, {15, 15}, {5, 15}});
        const int changed = ChangedPixels(image, before);
        EXPECT_GE(changed, c.minChanged) << c.what;
        EXPECT_LE(changed, c.maxChanged) << c.what;
        if (c.pen.mode == TPenMode::Copy) EXPECT_EQ(image.pixel(5, 5), qRgb(0, 255, 0)) << c.what;
        else EXPECT_EQ(image.pixel(5, 5), before.pixel(5, 5) ^ 0x00ffffffu) << c.what;
        EXPECT_EQ(image.pixel(20, 20), before.pixel(20, 20)) << c.what;
    }
}

TEST(QImageCanvas, EllipseAndArcStayInTheirBox) {
    QImage image = Patterned(40, 40);
    const QImage before = image;
    KorvaneQt::QImageCanvas canvas(image);
    canvas.SetPen(kInvertingPen);
    canvas.SetBrush(kClearBrush);
    canvas.Ellipse({10, 10, 30, 30});
    EXPECT_NE(image.pixel(10, 20), before.pixel(10, 20));
    EXPECT_EQ(image.pixel(20, 20), before.pixel(20, 20)) << "not filled";
    // One pixel of slack: column and row 9, just outside the box, are not looked at.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (x < 9 || y < 9 || x > 30 || y > 30) {
                ASSERT_EQ(image.pixel(x, y), before.pixel(x, y)) << x << "," << y;
            }
    canvas.Ellipse({10, 10, 30, 30});
    EXPECT_EQ(image, before);

    // A quarter from straight right counter-clockwise to straight up: nothing below the centre.
    canvas.Arc({10, 10, 30, 30}, {30, 20}, {20, 10});
    EXPECT_GT(ChangedPixels(image, before), 5);
    // Starts two rows below the centre at y = 20, as the arc's own start may touch the rows next
    // to it.
    for (int y = 22; y < 40; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(image.pixel(x, y), before.pixel(x, y)) << x << "," << y;
}

TEST(QImageCanvas, SavedPixelsGoBackUnlessDiscarded) {
    QImage image = Patterned(20, 20);
    const QImage before = image;
    KorvaneQt::QImageCanvas canvas(image);
    // Right and bottom are exclusive: 10 columns by 6 rows are 60 pixels.
    const TPixelBlock block = canvas.CopyRect({2, 3, 12, 9});
    ASSERT_EQ(block.pixels.size(), 60u);
    EXPECT_TRUE(canvas.CopyRect({15, 15, 25, 25}).pixels.empty()) << "reaches beyond the picture";
    image.fill(Qt::black);
    canvas.SetDiscardingRestores(true);
    canvas.Draw({2, 3}, block);
    // Still black, so the restore was dropped while discarding was on.
    EXPECT_EQ(image.pixel(2, 3), qRgb(0, 0, 0));
    canvas.SetDiscardingRestores(false);
    canvas.Draw({2, 3}, block);
    EXPECT_EQ(image.copy(2, 3, 10, 6), before.copy(2, 3, 10, 6));
    canvas.Draw({-5, 15}, block);  // partly outside: the rest is dropped
    // Drawn at x = -5, the block loses its first five columns; column 5 lands on x = 0, and it was
    // saved from x = 2 + 5 = 7.
    EXPECT_EQ(image.pixel(0, 15), before.pixel(7, 3));
    canvas.Draw({0, 0}, TPixelBlock{3, 3, {1, 2}});  // inconsistent: ignored
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
}

}  // namespace
