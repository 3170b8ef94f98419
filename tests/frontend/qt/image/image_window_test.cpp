// The image window widget against a real korvhost: its pixels are the display block through the
// LUT, wheel and keys zoom, the lock restores the picture, closing deletes the server image.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPrinter>
#include <QTest>
#include <QWheelEvent>

#include "frontend/core/util/display_palette.h"
#include "frontend/qt/image/image_window.h"
#include "tests/frontend/qt/image/qt_image_support.h"

namespace {

using KorvaneQt::ImageWindow;

// Checks the image window's canvas, zoom, locking, closing, mouse handling and output against
// images created in a real korvhost. A window shows nothing of the server until Refresh has
// fetched its picture, so the tests create the image first, then the window, then refresh. For
// pixels, the helper fetches the display block a second time and works out each expected colour on
// its own, so the widget is not compared with itself. Input goes in as Qt events to the viewport,
// the window or the picture widget, and results are read from the model, the canvas and the
// server.
class QtImageWindow : public qt_image_test::KorvhostLink {
protected:
    // The window's pixels against the block the server sends for the same image and factor.
    void ExpectPixelsAreTheBlock(const ImageWindow& window, const std::string& name) {
        // Asks for the factor the window has now, since a block at another factor would have other
        // dimensions.
        const Korvane::DisplayBlock block = link_->FetchDisplayBlock(name, window.Model().GetReduceFactor());
        const QImage& canvas = window.Canvas();
        // The sizes are asserted before the loops, because the index below relies on them. A
        // failed assertion leaves only this helper; the calling test goes on.
        ASSERT_EQ(canvas.height(), Korvane::ReducedSize(block.height, block.reduceFactor));
        ASSERT_EQ(canvas.width(), Korvane::ReducedSize(block.width, block.reduceFactor));
        const Korvane::LUTPalette palette = Korvane::MakeLUTPalette(Korvane::LUTIndexOf(block.lutName));
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                // The block is stored row by row at the reduced width, without padding: on a
                // canvas 9 wide, pixel (1, 2) is entry 19.
                const std::size_t i = static_cast<std::size_t>(y) * canvas.width() + x;
                QRgb expected;
                // Grey images come as bytes that index the palette of the block's LUT; colour
                // images fill colours instead and bypass the palette.
                if (block.colours.empty()) {
                    const auto& entry = palette[block.bytes[i]];
                    expected = qRgb(entry.red, entry.green, entry.blue);
                } else {
                    // Only the low 24 bits are colour. The alpha byte is set to opaque, so
                    // (255,128,1) is expected as 0xffff8001.
                    expected = 0xff000000u | (static_cast<std::uint32_t>(block.colours[i]) & 0xffffffu);
                }
                ASSERT_EQ(canvas.pixel(x, y), expected) << name << " at " << x << "," << y;
            }
        }
    }
    static void Wheel(QWidget& widget, int delta) {
        // The delta is the vertical angle, 120 for one notch of a common wheel, and its sign gives
        // the direction. sendEvent delivers at once and does not take ownership, so the event can
        // live on the stack.
        QWheelEvent event(QPointF(5, 5), widget.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&widget, &event);
    }
};

TEST_F(QtImageWindow, GreyPixelsGoThroughTheLookUpTable) {
    Exec("create qi_grey ByteImage 6 9");
    // Fills 6 rows of 9 pixels with the values 0 to 4 in turn: i = 10 is pixel (1, 1) with value
    // 0. Pixels (0, 0) and (1, 0) get 0 and 1, the background and the first label checked below.
    for (int i = 0; i < 54; ++i) {
        Exec("setpixel qi_grey " + std::to_string(i % 9) + " " + std::to_string(i / 9) + " " + std::to_string(i % 5));
    }
    Exec("setlut qi_grey Labelled");
    ImageWindow window(*link_, "qi_grey");
    window.Refresh();
    EXPECT_EQ(window.Model().GetLUTName(), "Labelled");
    ExpectPixelsAreTheBlock(window, "qi_grey");
    // Labelled: the background white, labels in primary colours.
    EXPECT_EQ(window.Canvas().pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(window.Canvas().pixel(1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(window.windowTitle().toStdString(), "qi_grey (ByteImage Labelled) R=1");

    // The LUT changes on the server only; the window follows with its next Refresh.
    Exec("setlut qi_grey Binary");
    window.Refresh();
    ExpectPixelsAreTheBlock(window, "qi_grey");
}

TEST_F(QtImageWindow, ColourPixelsAreThePackedColours) {
    Exec("create qi_rgb RGB888Image 3 4");
    Exec("setpixel qi_rgb 0 0 (255,128,1)");
    // The image is 3 high and 4 wide, so (3, 2) is its last pixel, which would show a mix-up of
    // width and height.
    Exec("setpixel qi_rgb 3 2 (1,2,3)");
    Exec("setpixel qi_rgb 1 1 (0,250,0)");
    ImageWindow window(*link_, "qi_rgb");
    window.Refresh();
    ExpectPixelsAreTheBlock(window, "qi_rgb");
    EXPECT_EQ(window.Canvas().pixel(0, 0), qRgb(255, 128, 1));
    EXPECT_EQ(window.Canvas().pixel(3, 2), qRgb(1, 2, 3));

    Exec("create qi_rgb16 RGB161616Image 5 5");
    Exec("setpixel qi_rgb16 2 2 (65535,0,32768)");
    ImageWindow wide(*link_, "qi_rgb16", {.reduceFactor = 2});
    wide.Refresh();
    EXPECT_EQ(wide.Model().GetReduceFactor(), 2);
    ExpectPixelsAreTheBlock(wide, "qi_rgb16");
}

TEST_F(QtImageWindow, WheelAndKeysZoomUnlessLocked) {
    Exec("create qi_zoom Int16Image 8 12");
    ImageWindow window(*link_, "qi_zoom");
    window.Refresh();
    Wheel(*window.viewport(), 120);  // wheel up zooms out
    EXPECT_EQ(window.Model().GetReduceFactor(), 2);
    EXPECT_EQ(window.Canvas().size(), QSize(6, 4));
    ExpectPixelsAreTheBlock(window, "qi_zoom");
    // Each zoom step doubles or halves the factor: minus goes from 2 to 4, plus back to 2.
    QTest::keyClick(&window, Qt::Key_Minus, Qt::NoModifier);
    EXPECT_EQ(window.Model().GetReduceFactor(), 4);
    QTest::keyClick(&window, Qt::Key_Plus, Qt::NoModifier);
    EXPECT_EQ(window.Model().GetReduceFactor(), 2);

    struct Holder : Korvane::LockHolder {
        void CloseHolder() override {}
    } holder;
    // The lock belongs to this holder object, and the same one is handed to Unlock.
    ASSERT_TRUE(window.Model().Lock(holder));
    Wheel(*window.viewport(), -120);  // wheel down zooms in: refused
    EXPECT_EQ(window.Model().GetReduceFactor(), 2);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"image is locked, operation aborted"}));
    window.Model().Unlock(holder);
    // The same wheel turn that was refused now goes through, from factor 2 to 1, which is the full
    // 12 by 8 picture.
    Wheel(*window.viewport(), -120);
    EXPECT_EQ(window.Model().GetReduceFactor(), 1);
    EXPECT_EQ(window.Canvas().size(), QSize(12, 8));
}

TEST_F(QtImageWindow, TheLockPutsThePictureBackAfterInvertingOverlays) {
    Exec("create qi_lock ByteImage 10 10");
    Exec("setpixel qi_lock 4 4 200");
    ImageWindow window(*link_, "qi_lock");
    window.Refresh();
    // A deep copy, so that drawing on the canvas cannot reach the picture kept for comparison.
    const QImage before = window.Canvas().copy();
    struct Holder : Korvane::LockHolder {
        void CloseHolder() override {}
    } holder;
    ASSERT_TRUE(window.Model().Lock(holder));
    // The cross runs along row 4 and column 4: (0, 4) and (4, 9) lie on one line each, (4, 4) on
    // both, (0, 0) on neither.
    window.Model().DrawCross(4, 4);
    // The cross inverts what it covers; where its two lines meet, twice.
    EXPECT_EQ(window.Canvas().pixel(0, 4) & 0xffffffu, ~before.pixel(0, 4) & 0xffffffu);
    EXPECT_EQ(window.Canvas().pixel(4, 9) & 0xffffffu, ~before.pixel(4, 9) & 0xffffffu);
    EXPECT_EQ(window.Canvas().pixel(4, 4), before.pixel(4, 4));
    EXPECT_EQ(window.Canvas().pixel(0, 0), before.pixel(0, 0));
    window.Model().DrawRectangle(1, 1, 3, 3);  // restores the cross away first
    // Pixel (0, 4) lies outside the rectangle, so it shows that the cross is gone.
    EXPECT_EQ(window.Canvas().pixel(0, 4), before.pixel(0, 4));
    window.Model().Unlock(holder);
    // Unlock has removed the rectangle as well. Images of different formats do not compare equal,
    // hence the conversion.
    EXPECT_EQ(window.Canvas().convertToFormat(QImage::Format_RGB32), before);
}

TEST_F(QtImageWindow, ClosingDeletesTheServerImageUnlessDetached) {
    Exec("create qi_close ByteImage 2 2");
    Exec("create qi_keep ByteImage 2 2");
    QMdiArea area;
    // Created with new because the MDI frame made by addSubWindow becomes its parent and owner.
    // Neither pointer is used again after the frame is closed.
    auto* window = new ImageWindow(*link_, "qi_close");
    QMdiSubWindow* sub = area.addSubWindow(window);
    window->Refresh();
    area.show();
    EXPECT_EQ(sub->windowTitle().toStdString(), "qi_close (ByteImage Stretch) R=1");
    EXPECT_EQ(KorvaneQt::FindImageWindow(area, "qi_close"), window);
    // The search by name is case-sensitive.
    EXPECT_EQ(KorvaneQt::FindImageWindow(area, "QI_CLOSE"), nullptr);
    sub->close();
    EXPECT_FALSE(ServerHolds("qi_close"));

    ImageWindow detached(*link_, "qi_keep");
    detached.Refresh();
    // A detached window gives up its claim on the image, so closing it leaves the server's copy
    // alone.
    detached.Model().Detach();
    detached.close();
    EXPECT_TRUE(ServerHolds("qi_keep"));

    // Never refreshed, so this window holds no image yet and its closing must not delete the one
    // it was named after.
    ImageWindow neverFilled(*link_, "qi_keep");
    neverFilled.close();
    EXPECT_TRUE(ServerHolds("qi_keep"));
}

TEST_F(QtImageWindow, MouseListenersSeeEventsFirst) {
    Exec("create qi_mouse ByteImage 20 20");
    ImageWindow window(*link_, "qi_mouse");
    window.Refresh();
    struct Listener : KorvaneQt::PictureMouseListener {
        bool PictureMousePress(QMouseEvent* event) override {
            presses.push_back(event->position().toPoint());
            // True consumes the event and keeps it from the window; false lets the window handle
            // it too.
            return take;
        }
        std::vector<QPoint> presses;
        bool take = true;
    } listener;
    window.AddMouseListener(&listener);
    QTest::mousePress(window.PictureWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(7, 3));
    EXPECT_EQ(listener.presses, (std::vector<QPoint>{QPoint(7, 3)}));
    EXPECT_EQ(window.Model().MouseDownX(), 0);  // taken: the window did not see it
    QTest::mouseRelease(window.PictureWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(7, 3));
    listener.take = false;
    // Waits 500 ms before pressing, which keeps this press apart from the earlier one so that the
    // two are not taken for a double click.
    QTest::mousePress(window.PictureWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(9, 5), 500);
    EXPECT_EQ(window.Model().MouseDownX(), 9);
    EXPECT_EQ(window.Model().MouseDownY(), 5);
    // The window keeps a plain pointer, and the listener, declared later, is destroyed before the
    // window; it has to be taken out first.
    window.RemoveMouseListener(&listener);
    QTest::mouseRelease(window.PictureWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(9, 5));
    QTest::mousePress(window.PictureWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2), 500);
    // The presses at (7, 3) and (9, 5) were recorded; the third came after the removal.
    EXPECT_EQ(listener.presses.size(), 2u);
}

TEST_F(QtImageWindow, PrintsAndSavesFromMemory) {
    Exec("create qi_print ByteImage 4 6");
    ImageWindow window(*link_, "qi_print", {.printScale = 3});
    window.Refresh();
    QPrinter printer;
    // Writing a PDF file needs no printer on the machine that runs the test.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string pdf = folder_ + "print.pdf";
    printer.setOutputFileName(QString::fromStdString(pdf));
    window.PrintImage(printer);
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);

    const std::string bmp = folder_ + "shown.bmp";
    window.Model().SaveImageAs(bmp);
    QImage saved(QString::fromStdString(bmp));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), window.Canvas().convertToFormat(QImage::Format_RGB32));
    // Saving also renames the image after the file, without its folder and with %1 appended.
    EXPECT_EQ(window.Model().GetImageName(), "shown.bmp%1");
    // Nothing but the file is left in the folder.
    EXPECT_EQ(QDir(QString::fromStdString(folder_)).entryList({"shown*"}, QDir::Files).size(), 1);
}

}  // namespace
