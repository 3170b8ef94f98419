// A picture of an image window showing a real image from korvhost, saved for people to look at.

#include <gtest/gtest.h>

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "frontend/qt/image/image_window.h"
#include "tests/frontend/qt/image/qt_image_support.h"
#include "tests/support/run_folders.h"

namespace {

using QtImageScreenshot = qt_image_test::KorvhostLink;

TEST_F(QtImageScreenshot, ImageWindowWithAGradientAndShapes) {
    Exec("create qs_shot ByteImage 180 300");
    Exec("ramppattern qs_shot 300 0 255");
    Exec("diskshape qs_shot 80 90 45 255 KeepOriginal");
    Exec("circleshape qs_shot 190 80 40 0 KeepOriginal");
    Exec("drawline qs_shot (10,170) (290,10) 0 KeepOriginal");
    Exec("drawline qs_shot (10,171) (290,11) 255 KeepOriginal");
    QMdiArea area;
    auto* window = new KorvaneQt::ImageWindow(*link_, "qs_shot");
    QMdiSubWindow* sub = area.addSubWindow(window);
    window->Refresh();
    area.resize(400, 250);
    area.show();
    sub->move(10, 10);
    sub->adjustSize();
    window->Model().Mark(Korvane::ImageMark::Second);
    // A tool window's inverting overlay over the picture.
    struct Holder : Korvane::LockHolder {
        void CloseHolder() override {}
    } holder;
    ASSERT_TRUE(window->Model().Lock(holder));
    window->Model().DrawRectangle(150, 30, 120, 110);

    const QImage shot = area.grab().toImage();
    const QString folder = QString::fromStdString(korv_test::ArtifactsFolder());
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(shot.save(folder + "korvane_image_window.png"));
    // Not blank: the gradient spans dark and bright.
    const QImage& canvas = window->Canvas();
    EXPECT_LT(qGray(canvas.pixel(2, 2)), 60);
    EXPECT_GT(qGray(canvas.pixel(290, 2)), 200);
    window->Model().Unlock(holder);
}

}  // namespace
