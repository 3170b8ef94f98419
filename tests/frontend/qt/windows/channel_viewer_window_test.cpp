// The multi-channel viewer window over a real korvhost: what it draws, how its controls drive
// the viewer, its opening dialogs, and a screenshot.

#include "frontend/qt/windows/channel_viewer_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "frontend/qt/image/picture_image.h"
#include "frontend/qt/windows/viewer_dialogs.h"
#include "tests/frontend/core/windows/live_server.h"
#include "tests/support/run_folders.h"

namespace {

using fe_windows_test::LiveServer;

// A 120 x 160 image of three channels made on the server: a horizontal ramp, a disk and a
// block pattern.
class ViewerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to its
        // checks without a server.
        ASSERT_TRUE(live.connected);
        // The image is as wide as its three channels together: 3 * 160 = 480 columns, at 120 rows.
        live.Exec("create qvcube ByteImage 120 480");
        live.Exec("mcsetnrchans qvcube 3");
        const char* bands[] = {"ramppattern qvband 160 0 255", "diskshape qvband 80 60 40 255 ZeroImage",
                               "blockpattern qvband 0 0 20 20 255 40 40 ZeroImage"};
        for (int k = 0; k < 3; ++k) {
            // Every round reuses the name qvband, so mcsetchan has to fill channel k before the
            // next round creates the band anew.
            live.Exec("create qvband ByteImage 120 160");
            live.Exec(bands[k]);
            live.Exec("mcsetchan qvcube qvband " + std::to_string(k));
        }
    }
    // The colour drawn at column x and row y; for these channels x runs from 0 to 159 and y from 0
    // to 119. The pixmap is converted on each call, so this suits a few probes rather than a scan.
    QRgb PixelAt(int x, int y) const { return window.Picture()->pixmap().toImage().pixel(x, y); }

    // Must stay declared before the window, which is constructed from its parts: members are built
    // in this order and destroyed in reverse, so the server outlives the window.
    LiveServer live;
    KorvaneQt::ChannelViewerWindow window{live.shell, *live.link, *live.ini, live.opener};
};

TEST_F(ViewerWindowTest, DrawsTheChannelTheServerSends) {
    window.StartMCViewer("qvcube", 3);
    EXPECT_EQ(window.windowTitle(), "MC Viewer qvcube");
    // Channels count from 0, so three of them end at 2.
    EXPECT_EQ(window.ChannelBar()->maximum(), 2);
    EXPECT_EQ(window.ChannelEdit()->text(), "0");
    // The create command was given 120 160, rows first, while QSize takes the width first.
    EXPECT_EQ(window.Picture()->size(), QSize(160, 120));
    // QImage equality also compares the pixel format, so the pixmap's image is brought to RGB32
    // before it is held against the converted model picture.
    const QImage drawn = window.Picture()->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(drawn, KorvaneQt::ToQImage(window.Model().Picture()));
    EXPECT_LT(qRed(PixelAt(2, 60)), qRed(PixelAt(150, 60)));  // the ramp rises to the right

    window.ChannelBar()->setValue(1);  // a click on the arrow: shown at once
    EXPECT_EQ(window.ChannelEdit()->text(), "1");
    // Channel 1 is the disk of radius 40 around (80, 60): its centre is 255, while (2, 2) lies
    // about 97 pixels away and stays 0.
    EXPECT_EQ(qRed(PixelAt(80, 60)), 255);
    EXPECT_EQ(qRed(PixelAt(2, 2)), 0);
}

TEST_F(ViewerWindowTest, DraggingShowsTheChannelOnlyWhenReleased) {
    window.StartMCViewer("qvcube", 3);
    // Taking the requests also empties the record. The ones from opening the viewer are dropped
    // here, so that the later checks see what the slider alone caused.
    live.TakeRequests();
    window.ChannelBar()->setSliderDown(true);
    window.ChannelBar()->setValue(1);
    window.ChannelBar()->setValue(2);
    // The number follows the bar during the drag; the request for the picture is what waits.
    EXPECT_EQ(window.ChannelEdit()->text(), "2");
    EXPECT_TRUE(live.TakeRequests().empty());
    window.ChannelBar()->setSliderDown(false);  // released
    const auto requests = live.TakeRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front(), "MCGetChan qvcube qvcube_tmp 2");
    // Other requests may follow the fetch, so the exact command is counted instead of the list's
    // size: one release gives one fetch of channel 2, although the bar also passed 1.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "MCGetChan qvcube qvcube_tmp 2"), 1);

    window.LiveUpdateBox()->setChecked(true);  // live: every position is shown while dragging
    window.ChannelBar()->setSliderDown(true);
    // The bar still stands at 2 from the first drag. The value has to change here, since a scroll
    // bar does not signal setting the value it already has.
    window.ChannelBar()->setValue(0);
    EXPECT_EQ(live.TakeRequests().front(), "MCGetChan qvcube qvcube_tmp 0");
    window.ChannelBar()->setSliderDown(false);
    // Channel 0 was already fetched during the drag, so the release must not fetch it a second
    // time.
    EXPECT_TRUE(live.TakeRequests().empty());
}

TEST_F(ViewerWindowTest, TypedChannelsAndGammaDriveTheViewer) {
    window.StartMCViewer("qvcube", 3);
    window.show();
    window.ChannelEdit()->setFocus();
    // The edit holds "0" after opening. Removing it first makes the typed digit the whole number,
    // and 3 is one past the last channel, 2. The error comes while typing, without Enter.
    QTest::keyClick(window.ChannelEdit(), Qt::Key_Backspace);
    QTest::keyClicks(window.ChannelEdit(), "3");
    EXPECT_EQ(live.shell.errors.back(), "Invalid channel");
    QTest::keyClick(window.ChannelEdit(), Qt::Key_Backspace);
    QTest::keyClicks(window.ChannelEdit(), "2");
    EXPECT_EQ(window.ChannelBar()->value(), 2);
    live.TakeRequests();
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);  // leaving the edit shows the channel
    // The event is sent straight to the edit and handled before the call returns, so the check
    // does not depend on the desktop really moving the focus.
    QApplication::sendEvent(window.ChannelEdit(), &leave);
    const auto requests = live.TakeRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front(), "MCGetChan qvcube qvcube_tmp 2");

    // Together with position 11 giving gamma 2 in the screenshot test, this fits a doubling per
    // step: 2^(5 - 10) = 0.03125 and 2^(11 - 10) = 2.
    window.GammaBar()->setValue(5);
    EXPECT_EQ(window.GammaEdit()->text(), "0.03125");

    window.ExtractEdit()->setText("qvband3");
    QTest::mouseClick(window.ExtractButton(), Qt::LeftButton);
    EXPECT_EQ(live.opener.images, std::vector<std::string>{"qvband3"});

    window.LiveUpdateBox()->setChecked(true);
    QTest::mouseClick(window.CloseButton(), Qt::LeftButton);
    EXPECT_EQ(live.ini->ReadString("mcviewer", "liveupdate"), "checked");
}

TEST_F(ViewerWindowTest, StayOnTopLeavesTheMdiAreaAndComesBack) {
    QMdiArea mdi;
    mdi.resize(1200, 800);
    mdi.show();
    // This test uses a viewer of its own, with the MDI area as parent. The QPointer turns null if
    // the viewer is deleted along with a subwindow, so a wrong change of parent shows up as a
    // failure to find it.
    QPointer<KorvaneQt::ChannelViewerWindow> viewer =
        new KorvaneQt::ChannelViewerWindow(live.shell, *live.link, *live.ini, live.opener, &mdi);
    viewer->StartMCViewer("qvcube", 3);
    mdi.addSubWindow(viewer)->show();

    viewer->SetStayOnTop(true);
    EXPECT_TRUE(viewer->isWindow());
    EXPECT_TRUE(viewer->windowFlags() & Qt::WindowStaysOnTopHint);
    // Deferred deletions wait for an event loop, which the test does not run. They are delivered
    // by hand so that a subwindow released with deleteLater is gone before the list is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(mdi.subWindowList().isEmpty());

    viewer->SetStayOnTop(false);
    // Fatal, because front() on an empty list is undefined. Once back in the area, the viewer
    // belongs to it again and is freed with it at the end of the test.
    ASSERT_EQ(mdi.subWindowList().size(), 1);
    EXPECT_EQ(mdi.subWindowList().front()->widget(), viewer.data());
    EXPECT_FALSE(viewer->isWindow());
}

TEST_F(ViewerWindowTest, ScreenshotOfAMultiChannelImage) {
    window.StartMCViewer("qvcube", 3);  // the ramp, with gamma 2
    window.GammaBar()->setValue(11);
    window.show();
    // Lets pending layout and paint events run before the window is grabbed.
    QApplication::processEvents();
    const QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QString::fromStdString(korv_test::ArtifactsFolder()));
    ASSERT_TRUE(shot.save(QString::fromStdString(korv_test::ArtifactsFolder()) + "korvane_multichannel_viewer.png"));
}

TEST_F(ViewerWindowTest, OpeningDialogsRememberWhatWasTyped) {
    std::string opened;
    KorvaneQt::BandViewerDialog band(*live.ini, [&](const std::string& tab) { opened = tab; });
    band.ImageTabEdit()->setText("$qvtab");
    QTest::mouseClick(band.OkButton(), Qt::LeftButton);
    EXPECT_EQ(opened, "$qvtab");
    EXPECT_EQ(live.ini->ReadString("bandviewer", "imagetab"), "$qvtab");

    live.Exec("create qvraw ByteImage 4 8");
    // Neither value can come from a valid entry, so -1 afterwards shows that the callback has not
    // run.
    int h = -1, v = -1;
    KorvaneQt::MosaicViewerDialog mosaic(live.shell, *live.link, *live.ini, "qvraw",
                                         [&](const std::string& image, int hb, int vb) {
                                             opened = image, h = hb, v = vb;
                                         });
    EXPECT_EQ(mosaic.ImageEdit()->text(), "qvraw");
    mosaic.NrHBandsEdit()->setText("nosuchvar +");
    QTest::mouseClick(mosaic.OkButton(), Qt::LeftButton);
    EXPECT_EQ(h, -1);  // the failing expression is shown and the dialog stays
    EXPECT_FALSE(live.shell.errors.back().empty());
    // The band counts are expressions: this one reaches the callback as 4, while the ini file
    // keeps the text as typed, "2 * 2".
    mosaic.NrHBandsEdit()->setText("2 * 2");
    mosaic.NrVBandsEdit()->setText("2");
    QTest::mouseClick(mosaic.OkButton(), Qt::LeftButton);
    EXPECT_EQ(opened, "qvraw");
    EXPECT_EQ(h, 4);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(live.ini->ReadString("mosaicviewer", "nrhbands"), "2 * 2");

    // No image of this name was created, so the constructor itself reports the error and leaves
    // the name empty. The callback accepts any arguments and does nothing.
    KorvaneQt::MosaicViewerDialog gone(live.shell, *live.link, *live.ini, "qvgone", [](auto&&...) {});
    EXPECT_EQ(gone.ImageEdit()->text(), "");
    EXPECT_EQ(live.shell.errors.back(), "image qvgone does not exits (anymore ?)");
}

}  // namespace
