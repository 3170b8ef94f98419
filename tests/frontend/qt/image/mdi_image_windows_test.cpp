// Images shown in the sub-windows of an MDI area through the core's window rules.

#include <QMdiArea>
#include <QMdiSubWindow>

#include "frontend/qt/image/mdi_image_windows.h"
#include "tests/frontend/qt/image/qt_image_support.h"

namespace {

using QtMdiImageWindows = qt_image_test::KorvhostLink;

// Two server images are displayed through the core's rules on top of an MDI area; a repeated
// display has to give back the same model, and RedisplayAll has to close the window whose image
// was deleted on the server.
TEST_F(QtMdiImageWindows, ImagesGetSubWindowsAndGoneOnesAreClosed) {
    Exec("create qm_a ByteImage 4 6");
    Exec("create qm_b RGB888Image 2 2");
    QMdiArea area;
    area.show();
    KorvaneQt::MdiImageWindows windows(area, *link_);
    Korvane::ImageWindowModel& a = Korvane::DisplayImage(*link_, windows, "qm_a", 2, false);
    Korvane::DisplayImage(*link_, windows, "qm_b", 1, false);
    EXPECT_EQ(&Korvane::DisplayImage(*link_, windows, "qm_a", 1, false), &a);
    ASSERT_EQ(area.subWindowList().size(), 2);
    // The image is 4 high and 6 wide; halved it is 3 x 2, and the later display with 1 leaves it
    // so.
    EXPECT_EQ(windows.WidgetOf(a)->Canvas().size(), QSize(3, 2));
    EXPECT_EQ(windows.ActiveImageWindow()->GetImageName(), "qm_b");

    Exec("delete qm_b");
    Korvane::RedisplayAll(*link_, windows);
    // Deferred deletes wait for an event loop, which this test does not run, so they are delivered
    // by hand before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(windows.ImageWindows(), (std::vector<Korvane::ImageWindowModel*>{&a}));
    EXPECT_TRUE(ServerHolds("qm_a"));
}

}  // namespace
