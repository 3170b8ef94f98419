// The splash during start-up, the auto-start script, continuous acquisition with its window,
// Print Setup over the shared printer, Arrange Icons and Help Topics.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <filesystem>

#include "frontend/core/link/server_interface.h"
#include "frontend/qt/dialogs/options_dialog.h"
#include "frontend/qt/editor/script_editor.h"
#include "frontend/qt/shell/window_arrange.h"
#include "frontend/qt/windows/small_windows.h"
#include "tests/e2e/fixture/korvhost_process.h"
#include "tests/frontend/qt/shell/shell_test_support.h"
#include "tests/frontend/core/korvhost_link_test.h"
#include "tests/support/run_folders.h"

namespace {

using qt_shell_test::ShellUnderTest;
using qt_shell_test::ShippedIni;
using qt_shell_test::Strings;

// The shipped file against the suite's server with some [options] lines replaced.
Strings StartupIniWith(std::uint16_t port, const Strings& optionLines) {
    // Starts from the shipped file, so a replacement takes effect just where the file already has
    // a line with that key; a key it lacks is not added.
    Strings lines = ShippedIni("127.0.0.1", port);
    for (const auto& replacement : optionLines) {
        // The key keeps its '=', so "toolbox=on on off" gives "toolbox=" and cannot match a longer
        // name that begins the same way. Each entry must contain '=': without one, npos + 1 wraps
        // to 0, the key is empty and it would match every line.
        const std::string key = replacement.substr(0, replacement.find('=') + 1);
        for (auto& line : lines) {
            if (line.rfind(key, 0) == 0) line = replacement;
        }
    }
    return lines;
}

// Start-up and menu behaviour of the main window. The tests share one korvhost for the whole
// suite, while each builds its own main window through ShellUnderTest, so window state does not
// carry over between tests but the server process does.
class QtStartupWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fe_test::SuiteKorvhost::Start(); }
    static void TearDownTestSuite() { fe_test::SuiteKorvhost::Stop(); }
    // Returns a connected main window with an empty request log. The connection is checked with
    // EXPECT because ASSERT returns without a value and does not compile in a function that
    // returns one.
    std::unique_ptr<ShellUnderTest> Started(const Strings& optionLines = {}) {
        auto shell = std::make_unique<ShellUnderTest>(StartupIniWith(fe_test::SuiteKorvhost::Port(), optionLines));
        shell->window->Start();
        EXPECT_TRUE(shell->window->Link().IsConnected());
        // Drops the requests of the start-up itself, so that a later Requests() holds what the
        // test caused.
        shell->Requests();
        return shell;
    }
    // A server image shown in an image window, which becomes active.
    static void ActiveImage(ShellUnderTest& shell, const std::string& name) {
        // The image is made through the link directly, without the user interface, and the answer
        // is not looked at. The log is emptied again at the end, so the set-up does not appear
        // among the requests a test checks.
        std::string answer;
        shell.window->Link().ExecCmd("create " + name + " ByteImage 4 6", false, answer);
        shell.window->ShowImage(name);
        shell.Requests();
    }
    static void CloseAll(ShellUnderTest& shell) {
        // Confirm questions are answered with yes from here on, whatever the test had set before.
        shell.prompt.ok = true;
        shell.window->CloseAll(true);
    }

};

// Two scheduler calls drive the closing of the splash. The test holds the steps back and runs them
// by hand, which lets it look at the window between them without waiting three seconds.
TEST_F(QtStartupWindows, SplashShowsWhileConnectingAndClosesAfterwards) {
    // The two toolbox values differ in their first word alone, and that word decides whether the
    // tool bar shows.
    struct Case {
        const char* toolbox;
        bool toolBarVisible;
    };
    for (const Case c : {Case{"toolbox=on on off", true}, Case{"toolbox=off on off", false}}) {
        ShellUnderTest shell(StartupIniWith(fe_test::SuiteKorvhost::Port(), {c.toolbox}));
        KorvaneQt::AboutWindow* about = shell.window->About();
        // What the splash looks like when the first request goes out, and at each pause of its
        // closing.
        bool seenWhileConnecting = false, okHiddenWhileConnecting = false;
        // This sink replaces the one ShellUnderTest installed, so it has to append to shell.log
        // itself or Requests() would stay empty. It must be in place before Start(), which sends
        // the first request.
        shell.window->Shell().SetLogSink([&](const std::string& line) {
            // Lines beginning with ">> " are requests. The look at the splash is repeated with
            // each request until one finds it visible.
            if (line.rfind(">> ", 0) == 0 && !seenWhileConnecting) {
                seenWhileConnecting = about->isVisible();
                okHiddenWhileConnecting = about->OkButton()->isHidden();
                // QPixmap::save does not create folders, so the folder has to exist first.
                std::filesystem::create_directories(korv_test::ArtifactsFolder());
                about->grab().save(QString::fromStdString(korv_test::ArtifactsFolder()) + "korvane_splash_while_connecting.png");
            }
            shell.log.push_back(line);
        });
        // The splash's closing on timers, driven here.
        std::vector<int> waits;
        std::vector<std::function<void()>> steps;
        // Replaces the scheduler of ShellUnderTest, which runs each step at once and would have
        // closed the splash before Start() returned.
        about->SetScheduler([&](int ms, std::function<void()> step) {
            waits.push_back(ms);
            steps.push_back(std::move(step));
        });
        shell.window->Start();

        EXPECT_TRUE(seenWhileConnecting) << c.toolbox;
        EXPECT_TRUE(okHiddenWhileConnecting) << c.toolbox;
        // Start-up is over while the splash still shows its closing logo: the program answers.
        EXPECT_EQ(shell.window->Shell().BusyDepth(), 0) << c.toolbox;
        EXPECT_TRUE(about->isVisible()) << c.toolbox;
        // Pixmaps have no content comparison; equal cache keys mean that the label shows the very
        // same pixmap data.
        EXPECT_EQ(about->Logo()->pixmap().cacheKey(), about->CloseLogo().cacheKey()) << c.toolbox;
        // ASSERT, because the next line indexes the vector. Start() has asked for one step so far;
        // the second is asked for when the first one runs.
        ASSERT_EQ(steps.size(), 1u) << c.toolbox;
        steps[0]();
        ASSERT_EQ(steps.size(), 2u) << c.toolbox;
        EXPECT_EQ(about->Logo()->pixmap().cacheKey(), about->OpenLogo().cacheKey()) << c.toolbox;
        steps[1]();
        // The closing logo stays for 2000 ms and the open logo for another 1000 ms, then the
        // window is gone.
        EXPECT_EQ(waits, (std::vector<int>{2000, 1000})) << c.toolbox;
        EXPECT_FALSE(about->isVisible()) << c.toolbox;
        // The server's version check wrote below the fixed lines.
        const QString memo = about->Memo()->toPlainText();
        EXPECT_FALSE(memo.endsWith("trying to connect to server .....")) << memo.toStdString();
        EXPECT_TRUE(memo.contains("Server 127.0.0.1")) << memo.toStdString();
        // isHidden() reads the tool bar's own setting. isVisible() would also depend on the main
        // window being shown, which this test does not do itself.
        EXPECT_EQ(!shell.window->ToolBar()->isHidden(), c.toolBarVisible) << c.toolbox;
    }
}

// The timer is started when the script file exists and left idle when it does not, so a wrong
// auto_start path leads to no script window.
TEST_F(QtStartupWindows, AutoStartScriptRunsMinimisedAfterItsDelay) {
    // Declared before the main windows, so the folder is removed after they are gone.
    qt_shell_test::TempFolder scripts;
    const std::string file = scripts.Path() + "start.qzs";
    scripts.Write("start.qzs", {"create qtautostartimg ByteImage 3 3"});

    auto missing = Started({"auto_start=" + scripts.Path() + "missing.qzs"});
    EXPECT_FALSE(missing->window->AutoStartTimer()->isActive());
    missing.reset();

    auto shell = Started({"auto_start=" + file});
    QTimer* timer = shell->window->AutoStartTimer();
    ASSERT_TRUE(timer->isActive());
    // Read before the start(0) below, which overwrites the interval as well as restarting the
    // timer.
    EXPECT_EQ(timer->interval(), 2000);
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(shell->window->Mdi()->subWindowList().size(), 1);  // the server log only
    // Run now rather than in two seconds.
    timer->start(0);
    // qWaitFor runs the event loop, without which the timer could not fire, and gives up after 5
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell->window->ActiveScriptWindow() != nullptr; }, 5000));
    QMdiSubWindow* frame = shell->window->Mdi()->currentSubWindow();
    EXPECT_TRUE(frame->isMinimized());
    EXPECT_TRUE(frame->windowTitle().contains(QString::fromStdString(file))) << frame->windowTitle().toStdString();
    EXPECT_FALSE(timer->isActive());
    // Nobody pressed Execute here: the script's line in the log shows that the timer not only
    // opened the script but ran it.
    const Strings sent = shell->Requests();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "create qtautostartimg ByteImage 3 3"), sent.end());
    CloseAll(*shell);
}

// Triggering the item does not return until the acquisition has ended. The cases cover three ways
// out: the user's Stop, an active window that is not an image, and a snapshot the server refuses.
// Each must leave the menus, the lock and the image creation setting as they were.
TEST_F(QtStartupWindows, ContinuousAcquisitionEndsWithTheWindowHiddenAndStateRestored) {
    struct Case {
        const char* name;
        // An empty name also means that no camera request is expected in the log.
        std::string camera;        // "" for none: each snapshot only says so
        bool imageActive;          // else a script window is active
        bool pressStop;            // the user presses Stop while it runs
        std::string request;       // the start of the snapshot sent, if any
        std::string error;         // a part of the error shown
    };
    const Case cases[] = {
        {"stopped by the user", "", true, true, "", "current camera is not installed"},
        {"a script window is active", "", false, false, "", "current camera is not installed"},
        {"the snapshot fails", "qtnocam", true, false, "camera snapshot qtnocam ByteImage 0 snapshot1", "camera"},
    };
    for (const auto& c : cases) {
        auto shell = Started();
        auto& window = *shell->window;
        window.SetCurrentCamera(c.camera, "ByteImage", 1);
        if (c.imageActive) {
            ActiveImage(*shell, "qtcontimg");
        } else {
            shell->Trigger("FileNewScript");
        }
        // The item is still disabled here, even with an image window active.
        EXPECT_FALSE(window.Action("CameraContinuous")->isEnabled()) << c.name;
        // The camera set-up dialog enables the item.
        window.Action("CameraContinuous")->setEnabled(true);
        // SetImageCreation returns the value it replaces, so setting 0 is a way of reading the
        // current one. The next line puts it back at once.
        const int creationBefore = window.Options()->SetImageCreation(0);
        window.Options()->SetImageCreation(creationBefore);

        bool shownLocked = false;
        int creationWhileRunning = -1;
        if (c.pressStop) {
            // Armed before the trigger, because the trigger blocks; the timer fires inside the
            // event processing of the running acquisition.
            QTimer::singleShot(50, [&] {
                shownLocked = window.Continuous()->isVisible() && window.State().Locked();
                // The returned 1 is the value in force during the run, and writing 1 again leaves
                // it unchanged for the acquisition.
                creationWhileRunning = window.Options()->SetImageCreation(1);
                QTest::mouseClick(window.Continuous()->StopButton(), Qt::LeftButton);
            });
        }
        shell->Trigger("CameraContinuous");

        // The other cases end by themselves and have no look inside the run, so these values were
        // not taken.
        if (c.pressStop) {
            EXPECT_TRUE(shownLocked) << c.name;
            EXPECT_EQ(creationWhileRunning, 1) << c.name;
        }
        EXPECT_FALSE(window.Continuous()->isVisible()) << c.name;
        EXPECT_FALSE(window.State().Locked()) << c.name;
        EXPECT_TRUE(window.MenuNamed("ServerMenu")->menuAction()->isEnabled()) << c.name;
        // Reads and writes the same value, so the check does not disturb the setting: the call
        // returns creationBefore if the run restored it.
        EXPECT_EQ(window.Options()->SetImageCreation(creationBefore), creationBefore) << c.name;
        EXPECT_NE(window.ErrorPanel()->text().toStdString().find(c.error), std::string::npos)
            << c.name << ": " << window.ErrorPanel()->text().toStdString();
        const Strings sent = shell->Requests();
        const bool snapshotSent =
            std::find_if(sent.begin(), sent.end(), [](const std::string& line) { return line.rfind("camera", 0) == 0; }) !=
            sent.end();
        EXPECT_EQ(snapshotSent, !c.request.empty()) << c.name;
        if (!c.request.empty()) {
            // The snapshot has to be the first request, since ActiveImage emptied the log after
            // creating its image.
            EXPECT_EQ(sent.front().rfind(c.request, 0), 0u) << c.name << ": " << sent.front();
        }
        // Stop was pressed by the user, by the loop or by the link's failure handler.
        EXPECT_EQ(window.Continuous()->StopButton()->text(), "Stopping") << c.name;
        CloseAll(*shell);
    }
}

// The image window matters here: with a script window active the acquisition would end by itself,
// and the test could not tell whether Abort Scripts had stopped it.
TEST_F(QtStartupWindows, AbortScriptsPressesTheContinuousWindowsStop) {
    auto shell = Started();
    auto& window = *shell->window;
    ActiveImage(*shell, "qtabortimg");
    window.Action("CameraContinuous")->setEnabled(true);
    QTimer::singleShot(50, [&] { window.Action("AbortScripts")->trigger(); });
    shell->Trigger("CameraContinuous");
    EXPECT_FALSE(window.Continuous()->isVisible());
    EXPECT_EQ(window.Continuous()->StopButton()->text(), "Stopping");
    EXPECT_FALSE(window.State().Locked());
    CloseAll(*shell);
}

TEST_F(QtStartupWindows, PrintSetupAndPrintShareOnePrinter) {
    auto shell = Started();
    auto& window = *shell->window;
    QPrinter* setupPrinter = nullptr;
    // Print Setup is modal and blocks the trigger below. The zero timer fires in the dialog's own
    // event loop, notes the printer and rejects the dialog, which lets the trigger return.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = window.findChild<QPageSetupDialog*>("PrintSetupDialog")) {
            setupPrinter = dialog->printer();
            dialog->reject();
        }
    });
    shell->Trigger("PrintSetupFile");
    // Addresses are compared: the dialog must work on the main window's printer object itself, so
    // that its settings reach the print dialog too.
    EXPECT_EQ(setupPrinter, &window.Printer());

    ActiveImage(*shell, "qtprintimg");
    QPrinter* printPrinter = nullptr;
    QTimer::singleShot(0, [&] {
        // The print dialog is looked up by its type among the top-level widgets, not by an object
        // name as above.
        for (auto* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QPrintDialog*>(widget)) {
                printPrinter = dialog->printer();
                dialog->reject();
            }
        }
    });
    shell->Trigger("PrintFile");
    EXPECT_EQ(printPrinter, &window.Printer());
    CloseAll(*shell);
}

// Positions are upper left corners. In an area of 300 by 200 an icon 30 high stands at y 170.
// Three icons of width 100 fill the row; a fourth would end at 400, so it starts the next row at
// 170 - 30 = 140. An icon wider than the area still gets a row of its own at x 0.
TEST(QtWindowMenu, IconRowsFillFromTheLowerLeftCorner) {
    struct Case {
        const char* name;
        std::vector<QSize> icons;
        QSize area;
        std::vector<QPoint> positions;
    };
    const Case cases[] = {
        {"none", {}, {300, 200}, {}},
        {"one row", {{100, 30}, {100, 30}}, {300, 200}, {{0, 170}, {100, 170}}},
        {"a full row goes up", {{100, 30}, {100, 30}, {100, 30}, {100, 30}}, {300, 200},
         {{0, 170}, {100, 170}, {200, 170}, {0, 140}}},
        {"wider than the area", {{400, 30}, {400, 30}}, {300, 200}, {{0, 170}, {0, 140}}},
    };
    for (const auto& c : cases) EXPECT_EQ(KorvaneQt::IconRowPositions(c.icons, c.area), c.positions) << c.name;
}

TEST(QtWindowMenu, ArrangeIconsLinesUpTheMinimisedWindowsAlongTheBottom) {
    // The window is not started, so nothing connects to this port.
    ShellUnderTest shell(ShippedIni("127.0.0.1", 1));
    auto& window = *shell.window;
    window.resize(900, 700);
    window.show();
    std::vector<QMdiSubWindow*> minimised;
    for (int i = 0; i < 3; ++i) {
        shell.Trigger("FileNewNotepad");
        minimised.push_back(window.Mdi()->currentSubWindow());
    }
    shell.Trigger("FileNewNotepad");
    QMdiSubWindow* normal = window.Mdi()->currentSubWindow();
    // Taken before the others are minimised and arranged, to show that arranging leaves a normal
    // window where it is.
    const QRect normalPlace = normal->geometry();
    for (int i = 0; i < 3; ++i) {
        minimised[static_cast<std::size_t>(i)]->showMinimized();
        // Scatters the icons at (15, 50), (55, 70) and (95, 90), so the row found afterwards must
        // come from Arrange Icons.
        minimised[static_cast<std::size_t>(i)]->move(40 * i + 15, 50 + 20 * i);
    }
    shell.Trigger("WindowArrange");
    // The viewport is the inside of the area, the space in which the sub-windows have their
    // coordinates.
    const int bottom = window.Mdi()->viewport()->height();
    int x = 0;
    // The icons are expected in the order of their creation, each starting where the one before it
    // ends.
    for (QMdiSubWindow* sub : minimised) {
        EXPECT_EQ(sub->x(), x);
        EXPECT_EQ(sub->y() + sub->height(), bottom);
        x += sub->width();
    }
    EXPECT_EQ(normal->geometry(), normalPlace);
}

// The help file belongs to the folder that was current when the main window was built. The working
// folder is changed for the construction alone and restored before the item is triggered, yet the
// message names the temporary folder.
TEST(QtHelpMenu, HelpTopicsWithoutTheFileSaysWhichFileIsMissing) {
    qt_shell_test::TempFolder folder;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    ShellUnderTest shell(ShippedIni("127.0.0.1", 1));
    std::filesystem::current_path(previous);
    shell.Trigger("HelpTopics");
    EXPECT_EQ(shell.prompt.boxes, Strings{"Korvane: help file " + folder.Path() + "korvane.hlp not found"});
}

}  // namespace
