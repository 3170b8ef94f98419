// The About, list, Continuous and result windows.

#include "frontend/qt/windows/small_windows.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/frontend/core/windows/live_server.h"

namespace {

TEST(AboutWindowTest, ServerInfoReplacesTheLastLinesAndClosingShowsBothLogos) {
    KorvaneQt::AboutWindow about;
    EXPECT_EQ(about.windowTitle(), "About Korvane");
    EXPECT_TRUE(about.Memo()->toPlainText().endsWith("trying to connect to server ....."));
    about.ShowServerInfo("first\n");
    // The second text replaces the first instead of being added below it. Its closing line break
    // must not leave an empty last line, as lines.back() checks.
    about.ShowServerInfo("korvhost V3.47\n");
    const QStringList lines = about.Memo()->toPlainText().split('\n');
    EXPECT_EQ(lines.back(), "korvhost V3.47");
    EXPECT_FALSE(lines.contains("first"));

    // The closing runs on timers, driven here: close() returns at once, the window still open
    // with the closing logo, and each step runs when its time has come.
    struct Timer {
        int ms;
        std::function<void()> step;
    };
    std::vector<Timer> timers;
    // Steps are collected with their delays instead of being run, so the test decides when time
    // passes and waits for nothing.
    about.SetScheduler([&](int ms, std::function<void()> step) { timers.push_back({ms, std::move(step)}); });
    // Compared as images, because QPixmap has no equality operator.
    auto logo = [&] { return about.Logo()->pixmap().toImage(); };
    about.ShowSplash();
    EXPECT_TRUE(about.OkButton()->isHidden());
    about.close();
    // Fatal, since the entries are indexed next. The closing takes two steps: 2000 ms with the
    // closing logo, then 1000 ms with the opening one, and after that the window hides.
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].ms, 2000);
    EXPECT_TRUE(about.isVisible());
    EXPECT_TRUE(about.Closing());
    EXPECT_EQ(logo(), about.CloseLogo().toImage());
    about.close();  // a second close while closing starts nothing new
    EXPECT_EQ(timers.size(), 1u);
    timers[0].step();
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_EQ(timers[1].ms, 1000);
    EXPECT_EQ(logo(), about.OpenLogo().toImage());
    EXPECT_TRUE(about.isVisible());
    timers[1].step();
    EXPECT_TRUE(about.isHidden());
    EXPECT_FALSE(about.Closing());
    // An ordinary show brings back the OK button that ShowSplash had hidden.
    about.show();
    EXPECT_TRUE(about.OkButton()->isVisible());

    // Shown again in the middle of a closing: the closing is over, its late step does nothing.
    about.close();
    ASSERT_EQ(timers.size(), 3u);
    // Hiding and showing abandons the closing begun above, whose first step is still held in
    // timers[2]. Running that step later must neither hide the window nor schedule a second one.
    about.hide();
    about.show();
    EXPECT_EQ(logo(), about.OpenLogo().toImage());
    timers[2].step();
    EXPECT_TRUE(about.isVisible());
    EXPECT_EQ(timers.size(), 3u);
    // Escape closes as OK does.
    about.reject();
    ASSERT_EQ(timers.size(), 4u);
    EXPECT_TRUE(about.isVisible());
}

TEST(AboutWindowTest, ModalShowEndsWhenTheTimedClosingIsOver) {
    KorvaneQt::AboutWindow about;
    int steps = 0;
    // Delays are divided by 100, so the two steps take 20 ms and 10 ms.
    about.SetScheduler([&](int ms, std::function<void()> step) {
        ++steps;
        // A real timer, shortened: the modal loop keeps running meanwhile.
        QTimer::singleShot(ms / 100, &about, std::move(step));
    });
    bool answeredMeanwhile = false;
    // Queued before exec(), which blocks: the click is delivered once the modal loop is running.
    QTimer::singleShot(0, about.OkButton(), &QPushButton::click);
    // At 5 ms the first step, due after 20 ms, is normally still pending. That this runs at all
    // shows that the loop handles events during the closing.
    QTimer::singleShot(5, &about, [&] { answeredMeanwhile = about.isVisible() && about.Closing(); });
    EXPECT_EQ(about.exec(), QDialog::Accepted);
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(answeredMeanwhile);
    EXPECT_TRUE(about.isHidden());
}

TEST(ContinuousWindowTest, StopIsSeenByTheNextCheckAndResetOnShow) {
    KorvaneQt::ContinuousWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), "Continuous");
    EXPECT_EQ(window.StopButton()->text(), "stop");
    EXPECT_EQ(window.StopRequested(), 0);
    // A click waiting in the queue is handled by the check itself.
    QTimer::singleShot(0, window.StopButton(), &QPushButton::click);
    // No event loop runs in this test, so the queued click can arrive only if StopRequested()
    // handles pending events itself. A long computation that polls it thus notices the button.
    EXPECT_NE(window.StopRequested(), 0);
    EXPECT_EQ(window.StopButton()->text(), "Stopping");
    window.hide();
    window.show();
    EXPECT_EQ(window.StopRequested(), 0);
    EXPECT_EQ(window.StopButton()->text(), "stop");
}

TEST(ResultWindowTest, ButtonsFollowTheLowerBorderAndSaveWritesTheLines) {
    // Allocated with new because the window frees itself when closed, as the end of the test
    // checks.
    auto* window = new KorvaneQt::ResultWindow("Blobs", {"a 1", "b 2"});
    EXPECT_EQ(window->windowTitle(), "Blobs");
    EXPECT_EQ(window->Memo()->toPlainText(), "a 1\nb 2");
    const int frame = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    // Shown before resizing, since Qt holds back the resize event of a hidden widget and the
    // buttons would not move yet.
    window->show();
    // Two heights, so that buttons at a fixed position could not pass.
    for (const int height : {300, 450}) {
        window->resize(400, height);
        // 15 pixels between the buttons and the window's outer lower edge.
        EXPECT_EQ(height + frame - window->DoneButton()->geometry().bottom() - 1, 15) << height;
        EXPECT_EQ(window->SaveButton()->y(), window->DoneButton()->y());
        EXPECT_LE(window->Memo()->geometry().bottom(), window->DoneButton()->y());
    }
    char pattern[] = "/tmp/qt_result_XXXXXX";
    const std::string folder = std::string(mkdtemp(pattern)) + "/";
    window->SaveTo(folder + "r.txt");
    std::ifstream file(folder + "r.txt");
    std::ostringstream text;
    text << file.rdbuf();
    // The file ends its last line with a line break, which the text in the memo does not have.
    EXPECT_EQ(text.str(), "a 1\nb 2\n");
    std::filesystem::remove_all(folder);
    QPointer<KorvaneQt::ResultWindow> alive(window);
    QTest::mouseClick(window->DoneButton(), Qt::LeftButton);
    // Runs the deletion that closing has queued, as no event loop does it here. The QPointer then
    // reads null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());  // freed when closed
}

class ListWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(live.connected); }
    // The first row whose text starts with the prefix, or -1. Tests look rows up by name because
    // the server's list may hold other entries and the position is not fixed.
    static int RowOf(const QListWidget* list, const QString& prefix) {
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->text().startsWith(prefix)) return i;
        }
        return -1;
    }
    fe_windows_test::LiveServer live;
};

TEST_F(ListWindowTest, ImagesAreDisplayedAndDeletedFromTheList) {
    live.Exec("create qla ByteImage 2 2");
    live.Exec("create qlb ByteImage 2 2");
    Korvane::ImageList model(live.shell, *live.link, live.opener);
    KorvaneQt::ServerListWindow window(KorvaneQt::ServerListWindow::Kind::Images, model);
    EXPECT_EQ(window.windowTitle(), "List of images on server");
    EXPECT_EQ(window.OpenButton()->text(), "Display");
    window.Fill();
    // Fatal, because the row found is made the current one next and -1 would select nothing.
    ASSERT_GE(RowOf(window.List(), "qlb"), 0);

    window.List()->setCurrentRow(RowOf(window.List(), "qlb"));
    QTest::mouseClick(window.OpenButton(), Qt::LeftButton);
    EXPECT_EQ(live.opener.images, std::vector<std::string>{"qlb"});
    // Acts on the row still selected from the display above. Both sides are checked: the row is
    // gone from the list, and the server no longer knows the image.
    QTest::mouseClick(window.DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(RowOf(window.List(), "qlb"), -1);
    EXPECT_EQ(live.Exec("isimage qlb").substr(0, 2), "no");

    QTest::mouseClick(window.DeleteAllButton(), Qt::LeftButton);
    EXPECT_EQ(window.List()->count(), 0);
    window.Fill();
    QTest::mouseClick(window.CloseButton(), Qt::LeftButton);
    EXPECT_EQ(window.List()->count(), 0);
    EXPECT_TRUE(model.Lines().empty());
}

TEST_F(ListWindowTest, ScriptsOpenInAScriptWindow) {
    live.Exec("setscript qls = 6 * 7");
    Korvane::ScriptList model(live.shell, *live.link, live.opener);
    KorvaneQt::ServerListWindow window(KorvaneQt::ServerListWindow::Kind::Scripts, model);
    EXPECT_EQ(window.windowTitle(), "List of internal scripts on server");
    window.Fill();
    const int row = RowOf(window.List(), "qls");
    ASSERT_GE(row, 0);
    // The window is shown so that the list is laid out and the row has a real place to click on.
    window.show();
    // visualItemRect gives viewport coordinates, so the clicks go to the viewport and not to the
    // list widget itself.
    const QPoint at = window.List()->visualItemRect(window.List()->item(row)).center();
    QTest::mouseClick(window.List()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(window.List()->viewport(), Qt::LeftButton, {}, at);
    // The single click must open nothing; the double click opens exactly one script.
    ASSERT_EQ(live.opener.scripts.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests for a prefix and lets
    // further text follow.
    EXPECT_EQ(live.opener.scripts[0].rfind("qls: = 6 * 7", 0), 0u);
}

}  // namespace
