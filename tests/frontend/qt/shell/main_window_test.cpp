#include <gtest/gtest.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "frontend/core/link/server_interface.h"
#include "tests/e2e/fixture/korvhost_process.h"
#include "tests/frontend/qt/shell/shell_test_support.h"

namespace {

using qt_shell_test::ShellUnderTest;
using qt_shell_test::ShippedIni;
using qt_shell_test::Strings;

TEST(QtMainWindow, StatusBarTurnsYellowAndBeepsOnlyForAnError) {
    ShellUnderTest shell(ShippedIni("127.0.0.1", 1));
    auto& window = *shell.window;
    const QColor normal = window.statusBar()->palette().color(QPalette::Window);
    ASSERT_NE(normal, KorvaneQt::QtShell::ErrorColour());
    window.Shell().ShowExecTime("12 us");
    window.Shell().ShowStatus("answer");
    window.Shell().ShowError("[x] failed");
    EXPECT_EQ(window.ExecTimePanel()->text(), "12 us");
    EXPECT_EQ(window.StatusPanel()->text(), "answer");
    EXPECT_EQ(window.ErrorPanel()->text(), "[x] failed");
    EXPECT_EQ(window.statusBar()->palette().color(QPalette::Window), KorvaneQt::QtShell::ErrorColour());
    EXPECT_EQ(shell.beeps, 1);
    window.Shell().ShowError("");
    EXPECT_EQ(window.statusBar()->palette().color(QPalette::Window), normal);
    EXPECT_EQ(window.ErrorPanel()->text(), "");
    EXPECT_EQ(shell.beeps, 1);
}

TEST(QtMainWindow, BusyBracketsNestAndOnlyTheOutermostClearsAndRestores) {
    ShellUnderTest shell(ShippedIni("127.0.0.1", 1));
    auto& window = *shell.window;
    auto& qt = window.Shell();
    qt.ShowStatus("before");
    qt.BeginBusy(false);
    EXPECT_EQ(window.StatusPanel()->text(), "before");
    EXPECT_FALSE(window.menuBar()->isEnabled());
    EXPECT_FALSE(window.Mdi()->isEnabled());
    EXPECT_FALSE(window.ToolBar()->isEnabled());
    qt.ShowStatus("inside");
    qt.ShowError("problem");
    qt.BeginBusy(true);  // nested: clears nothing
    EXPECT_EQ(window.StatusPanel()->text(), "inside");
    EXPECT_EQ(window.ErrorPanel()->text(), "problem");
    qt.EndBusy();
    EXPECT_FALSE(window.menuBar()->isEnabled());
    qt.EndBusy();
    EXPECT_TRUE(window.menuBar()->isEnabled());
    EXPECT_TRUE(window.Mdi()->isEnabled());
    EXPECT_EQ(qt.BusyDepth(), 0);
    qt.BeginBusy(true);
    EXPECT_EQ(window.StatusPanel()->text(), "");
    EXPECT_EQ(window.ErrorPanel()->text(), "");
    qt.EndBusy();
    // An unpaired end is ignored.
    qt.EndBusy();
    EXPECT_EQ(qt.BusyDepth(), 0);
}

TEST(QtMainWindow, StartUpWithoutAServerSaysSoAndLeavesConnectUsable) {
    struct Case {
        const char* name;
        std::string host, startup, exename;
        std::string box;
        Korvane::ServerMenuState menu;
    };
    const int port = korv_e2e::FreeLoopbackPort();
    const Case cases[] = {
        {"other host", "127.0.0.1", "yes", "", "Korvane: unable to connect to server 127.0.0.1",
         {true, false, true, false}},
        {"no start asked", "localhost", "no", "", "Korvane: unable to connect to server localhost",
         {true, false, true, false}},
        {"start fails", "localhost", "yes", "/nonexistent/folder/no-such-korvhost 1", 
         "Korvane: unable to start local korvsys server", {true, false, true, false}},
    };
    for (const auto& c : cases) {
        ShellUnderTest shell(ShippedIni(c.host, port, c.startup, c.exename));
        shell.window->Start();
        EXPECT_EQ(shell.prompt.boxes, Strings{c.box}) << c.name;
        EXPECT_EQ(shell.window->ServerMenu(), c.menu) << c.name;
        EXPECT_TRUE(shell.window->Action("ServerConnect")->isEnabled()) << c.name;
        EXPECT_FALSE(shell.window->Action("ServerDisconnect")->isEnabled()) << c.name;
        EXPECT_EQ(shell.window->Action("ServerStop")->isEnabled(), c.menu.stop) << c.name;
        EXPECT_EQ(shell.window->Shell().BusyDepth(), 0) << c.name;
    }
}

TEST(QtMainWindow, OnlyOneInstanceRunsWhenTheFileSaysSo) {
    Strings lines = ShippedIni("127.0.0.1", 1);
    for (auto& line : lines) {
        if (line == "multipleclients=yes") line = "multipleclients=no";
    }
    qt_shell_test::TempFolder lockFolder;
    auto make = [&](ShellUnderTest& shell) {
        KorvaneQt::MainWindowOptions options;
        options.iniFolder = shell.folder.Path();
        options.prompt = &shell.prompt;
        options.paramViews = &shell.dialog;
        options.lockFolder = lockFolder.Path();
        shell.window = std::make_unique<KorvaneQt::MainWindow>(options);
    };
    ShellUnderTest first(lines), second(lines);
    make(first);
    make(second);
    EXPECT_FALSE(first.window->Refused());
    EXPECT_TRUE(first.prompt.boxes.empty());
    EXPECT_TRUE(second.window->Refused());
    EXPECT_EQ(second.prompt.boxes, Strings{"Korvane: Only one instance can run at the same time"});
    // With the first one gone, another may start.
    first.window.reset();
    ShellUnderTest third(lines);
    make(third);
    EXPECT_FALSE(third.window->Refused());
}

TEST(QtMainWindow, MenusComeFromTheFileWithTheirNameChecksAndToolBar) {
    ShellUnderTest shell({"[serveroptions]", "hostname=127.0.0.1", "portnumber=1", "", "[toolbox]",
                          "FilterMenu Blur", "Separator", "FilterMenu Sharpen", "", "[widgettools]", "Grid GridTool",
                          "", "[blur]", "menu=FilterMenu", "caption=&Blur", "class=IntImage", "command=meanfilter",
                          "paramform=varparam", "", "[lost]", "menu=NoSuchMenu", "caption=Lost", "class=None",
                          "command=lost", "paramform=varparam", ""});
    auto& window = *shell.window;
    EXPECT_EQ(shell.prompt.boxes, (Strings{"Korvane: Menu name: NoSuchMenu not found",
                                           "Korvane: toolbox initialisation error: FilterMenu Sharpen not found"}));
    QAction* blur = window.Action("blur");
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->text(), "&Blur");
    EXPECT_TRUE(window.MenuNamed("FilterMenu")->actions().contains(blur));
    EXPECT_EQ(window.Action("lost"), nullptr);
    const auto buttons = window.ToolBar()->actions();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), "Blur");
    EXPECT_EQ(buttons[1]->text(), "");
    // Operation items wait for an image window.
    EXPECT_FALSE(blur->isEnabled());
    EXPECT_FALSE(buttons[0]->isEnabled());
    ASSERT_NE(window.Action("WidgetToolGrid"), nullptr);
    EXPECT_EQ(window.MenuNamed("User1Menu")->title(), "item not found");
}

}  // namespace
