// Image windows in the main window's area against a real korvhost: the window just filled is
// the active one (after Open, the attributes dialog, a drawing and an error), a picture larger
// than the area scrolls, and new windows open inside the visible area, cascaded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTimer>

#include "frontend/qt/image/image_window.h"
#include "frontend/qt/shell/image_windows.h"
#include "tests/frontend/core/korvhost_link_test.h"
#include "tests/frontend/qt/shell/shell_test_support.h"

namespace {

using qt_shell_test::ShellUnderTest;
using qt_shell_test::ShippedIni;
using qt_shell_test::Strings;

// Each test gets a new main window on a korvhost shared by the whole suite. Unlike a test that
// reads only texts, these compare frame positions and scroll bars, so the window has to be shown
// at a known size.
class QtImageArea : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fe_test::SuiteKorvhost::Start(); }
    static void TearDownTestSuite() { fe_test::SuiteKorvhost::Stop(); }
    void SetUp() override {
        Strings lines = ShippedIni("127.0.0.1", fe_test::SuiteKorvhost::Port());
        // Two extra operation items go after the shipped lines; the empty first line keeps them
        // apart from the last shipped section. The item qtbox draws a box on the image, and
        // qtfails hands over x where a height is wanted, so running it ends in an error.
        for (const char* line : {"", "[qtbox]", "menu=User1Menu", "caption=Box", "class=NumImage",
                                 "command== \"(1,1) (3,2)\"", "result=box", "paramform=varparam", "",
                                 "[qtfails]", "menu=User1Menu", "caption=Fails", "class=NumImage",
                                 "command=zoom", "paramform=varparam", "selectedimage Image", "editbox Height x", ""}) {
            lines.push_back(line);
        }
        shell_ = std::make_unique<ShellUnderTest>(lines);
        shell_->window->resize(1000, 700);
        // Shown before Start, because a child of a hidden window reports isVisible() as false and
        // the scroll bar checks would then mean nothing.
        shell_->window->show();
        shell_->window->Start();
        ASSERT_TRUE(shell_->window->Link().IsConnected());
        QApplication::processEvents();
    }
    // The prompt must agree before CloseAll asks, or the windows stay. CloseAll also has to run
    // while the shell still has its link, since the server outlives this test and would keep its
    // images for the next one.
    void TearDown() override {
        shell_->prompt.ok = true;
        shell_->window->CloseAll(true);
        shell_.reset();
    }
    // The answer is dropped, so a command that failed shows only later, for instance as a null
    // frame from FrameOf.
    void Exec(const std::string& line) {
        std::string answer;
        shell_->window->Link().ExecCmd(line, false, answer);
    }
    QMdiSubWindow* Active() const { return shell_->window->Mdi()->activeSubWindow(); }
    // Finds a frame by the image name in its model. The cast gives null for text windows, which
    // are passed over; the result is null when no window shows the image.
    QMdiSubWindow* FrameOf(const std::string& image) const {
        for (QMdiSubWindow* sub : shell_->window->Mdi()->subWindowList()) {
            auto* window = qobject_cast<KorvaneQt::ImageWindow*>(sub->widget());
            if (window != nullptr && window->Model().GetImageName() == image) return sub;
        }
        return nullptr;
    }
    // Subwindows are children of the viewport, so this rectangle and a frame's geometry() share
    // one coordinate system and can be compared directly.
    QRect Visible() const { return shell_->window->Mdi()->viewport()->rect(); }

    std::unique_ptr<ShellUnderTest> shell_;
};

TEST_F(QtImageArea, TheWindowJustFilledIsTheActiveOne) {
    auto& s = *shell_;
    Exec("create qtact ByteImage 4 6");
    Exec("write qtact " + s.folder.Path() + "qtact.qz");
    s.window->OpenFile(s.folder.Path() + "qtact.qz");
    QMdiSubWindow* opened = Active();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->property("korvaneKind").toString(), "image");
    EXPECT_EQ(s.window->ActiveChildInfo().kind, Korvane::WindowKind::Image);
    // The item has class NumImage, so it is enabled only if the menus already follow the newly
    // opened image.
    EXPECT_TRUE(s.window->Action("qtbox")->isEnabled()) << "the menus are those of the image";

    // The attributes dialog, closed as soon as it shows.
    QTimer::singleShot(0, [] {
        // This runs inside the dialog's own event loop. The timer is set before Trigger because
        // Trigger does not come back until the modal dialog has closed.
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    s.Trigger("Attributes");
    EXPECT_EQ(Active(), opened);

    // A drawing and its question.
    s.Trigger("qtbox");
    EXPECT_EQ(s.prompt.boxes.back(), "Korvane: Did you see the result ?");
    EXPECT_EQ(Active(), opened);

    // An error answer.
    s.Trigger("qtfails");
    EXPECT_NE(s.window->ErrorPanel()->text().toStdString(), "");
    EXPECT_EQ(Active(), opened);
    EXPECT_EQ(s.window->ActiveChildInfo().kind, Korvane::WindowKind::Image);
}

TEST_F(QtImageArea, APictureLargerThanTheAreaScrolls) {
    auto& s = *shell_;
    Exec("create qtbig ByteImage 2048 2048");
    s.window->ShowImage("qtbig");
    // Pending layout and resize events have to run first, otherwise the sizes read below may be
    // out of date.
    QApplication::processEvents();
    QMdiSubWindow* frame = FrameOf("qtbig");
    ASSERT_NE(frame, nullptr);
    auto* window = qobject_cast<KorvaneQt::ImageWindow*>(frame->widget());
    // The server's display height limit may reduce it; it is still larger than the area.
    const QSize picture = window->Canvas().size();
    // These two are preconditions: with a picture that fits, the scroll bar checks would prove
    // nothing. Even reduced to 1024 by 1024 it would exceed a main window of 1000 by 700.
    ASSERT_GT(picture.width(), Visible().width());
    ASSERT_GT(picture.height(), Visible().height());
    EXPECT_TRUE(Visible().contains(frame->geometry())) << "inside the area";
    EXPECT_TRUE(window->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(window->verticalScrollBar()->isVisible());
    // The last scroll position must bring the last column into view and go no further. With a
    // picture 1024 wide and a viewport 900 wide, the maximum is 124.
    EXPECT_EQ(window->horizontalScrollBar()->maximum(), picture.width() - window->viewport()->width());
    EXPECT_EQ(window->verticalScrollBar()->maximum(), picture.height() - window->viewport()->height());
    // Zoomed out until it fits, the bars go.
    while (window->Canvas().height() >= Visible().height() - 40) window->Model().ZoomOut();
    // The loop ended with the canvas more than 40 pixels lower than the area, so the frame around
    // it has room too. For an area 600 high it stops once the canvas is below 560.
    QApplication::processEvents();
    EXPECT_FALSE(window->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(window->verticalScrollBar()->isVisible());
    EXPECT_TRUE(Visible().contains(frame->geometry()));
}

TEST_F(QtImageArea, NewWindowsOpenInsideTheAreaCascaded) {
    auto& s = *shell_;
    std::vector<QMdiSubWindow*> frames;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "qtcascade" + std::to_string(i);
        Exec("create " + name + " ByteImage 300 400");
        s.window->ShowImage(name);
        frames.push_back(FrameOf(name));
        ASSERT_NE(frames.back(), nullptr);
    }
    // A text window joins the same cascade, so it has to open to the right of and below the last
    // image.
    frames.push_back(s.window->AddTextWindow("notes", "", "notepad"));
    QApplication::processEvents();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_TRUE(Visible().contains(frames[i]->geometry())) << i;
        if (i > 0) {
            EXPECT_GT(frames[i]->x(), frames[i - 1]->x()) << i;
            EXPECT_GT(frames[i]->y(), frames[i - 1]->y()) << i;
        }
    }
    // The cascade starts at the top left again where a window would leave the area.
    for (int i = 0; i < 30; ++i) {
        // Only the containment is checked here, as a restart at the top left breaks the steady
        // move right and down that the first five windows show.
        QMdiSubWindow* sub = s.window->AddTextWindow("more", "", "notepad");
        EXPECT_TRUE(Visible().contains(sub->geometry())) << i;
    }
}

}  // namespace
