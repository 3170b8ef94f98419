/*
 * Checks the main window with no server behind it: the status bar, the busy bracket, a failed
 * start-up, the single instance lock and the menus built from the ini lines. Each test builds its
 * own ShellUnderTest, whose prompt records message boxes in a list and whose beeps are counted, so
 * nothing waits for a user. Most tests never call Start, because the panels, menus and busy
 * bracket work as soon as the window is built. Where Start is called, the connection fails, and
 * the tests look at what state that leaves.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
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
    // If the bar had the error colour from the beginning, the comparisons below could not tell a
    // change from none.
    ASSERT_NE(normal, KorvaneQt::QtShell::ErrorColour());
    window.Shell().ShowExecTime("12 us");
    window.Shell().ShowStatus("answer");
    window.Shell().ShowError("[x] failed");
    EXPECT_EQ(window.ExecTimePanel()->text(), "12 us");
    EXPECT_EQ(window.StatusPanel()->text(), "answer");
    EXPECT_EQ(window.ErrorPanel()->text(), "[x] failed");
    EXPECT_EQ(window.statusBar()->palette().color(QPalette::Window), KorvaneQt::QtShell::ErrorColour());
    // Three panels were written but only the error beeped. Clearing the error with an empty text
    // below gives the old colour back and leaves the count at 1.
    EXPECT_EQ(shell.beeps, 1);
    window.Shell().ShowError("");
    EXPECT_EQ(window.statusBar()->palette().color(QPalette::Window), normal);
    EXPECT_EQ(window.ErrorPanel()->text(), "");
    EXPECT_EQ(shell.beeps, 1);
}

// The argument of BeginBusy says whether to clear the panels, and it counts only when no bracket
// is open. The depth here goes 0, 1, 2, 1, 0, and input is refused for as long as it is above 0.
TEST(QtMainWindow, BusyBracketsNestAndOnlyTheOutermostClearsAndRestores) {
    ShellUnderTest shell(ShippedIni("127.0.0.1", 1));
    auto& window = *shell.window;
    auto& qt = window.Shell();
    qt.ShowStatus("before");
    qt.BeginBusy(false);
    EXPECT_EQ(window.StatusPanel()->text(), "before");
    EXPECT_TRUE(qt.InputRefused());
    qt.ShowStatus("inside");
    qt.ShowError("problem");
    qt.BeginBusy(true);  // nested: clears nothing
    EXPECT_EQ(window.StatusPanel()->text(), "inside");
    EXPECT_EQ(window.ErrorPanel()->text(), "problem");
    qt.EndBusy();
    EXPECT_TRUE(qt.InputRefused());
    qt.EndBusy();
    EXPECT_FALSE(qt.InputRefused());
    EXPECT_EQ(qt.BusyDepth(), 0);
    // The same argument as in the nested call, but now from depth 0, so both texts go.
    qt.BeginBusy(true);
    EXPECT_EQ(window.StatusPanel()->text(), "");
    EXPECT_EQ(window.ErrorPanel()->text(), "");
    qt.EndBusy();
    // An unpaired end is ignored.
    qt.EndBusy();
    // A depth of -1 would make the next BeginBusy end at 0, and input would be let through during
    // that work.
    EXPECT_EQ(qt.BusyDepth(), 0);
}

// While busy the user's input to the main window and its children is dropped, as for a disabled
// window, without greying anything out; its dialogs keep theirs. Afterwards input goes through.
TEST(QtMainWindow, BusyRefusesInputToTheWindowButNotToItsDialogs) {
    ShellUnderTest shell(ShippedIni("127.0.0.1", 1));
    auto& window = *shell.window;
    window.show();
    QMdiSubWindow* notes = window.AddTextWindow("notes", "", "notepad");
    auto* editor = qobject_cast<QPlainTextEdit*>(notes->widget());
    ASSERT_NE(editor, nullptr);
    // The area takes ownership of the button through addSubWindow, so the test does not delete it.
    auto* inArea = new QPushButton("in the area");
    window.Mdi()->addSubWindow(inArea)->show();
    // The dialog has the main window as its parent yet is a window of its own, so following
    // parents alone is not enough to decide whose input to refuse. Being declared after the shell,
    // it is destroyed first and leaves the parent's child list before the window deletes its
    // children.
    QDialog dialog(&window);
    auto* inDialog = new QPushButton("in a dialog", &dialog);
    dialog.show();
    int areaClicks = 0, dialogClicks = 0;
    QObject::connect(inArea, &QPushButton::clicked, [&] { ++areaClicks; });
    QObject::connect(inDialog, &QPushButton::clicked, [&] { ++dialogClicks; });

    window.Shell().BeginBusy(false);
    // QTest sends the events straight to the given widget, so neither focus nor the position on
    // the screen decides the outcome.
    QTest::keyClicks(editor, "typed");
    QTest::mouseClick(inArea, Qt::LeftButton);
    QTest::mouseClick(inDialog, Qt::LeftButton);
    EXPECT_EQ(editor->toPlainText(), "");
    EXPECT_EQ(areaClicks, 0);
    EXPECT_EQ(dialogClicks, 1);
    // Nothing was disabled for it.
    EXPECT_TRUE(window.menuBar()->isEnabled());
    EXPECT_TRUE(window.Mdi()->isEnabled());
    window.Shell().EndBusy();

    QTest::keyClicks(editor, "typed");
    QTest::mouseClick(inArea, Qt::LeftButton);
    // The text appears once and the click counts once: input from the busy time was thrown away,
    // not kept for later. A replay would give "typedtyped" and 2 clicks.
    EXPECT_EQ(editor->toPlainText(), "typed");
    EXPECT_EQ(areaClicks, 1);
}

// A long answer shows one line in its fixed-width panel; the window keeps its size.
TEST(QtMainWindow, ALongAnswerTakesOneStatusLineAndTheWindowKeepsItsSize) {
    ShellUnderTest shell(ShippedIni("127.0.0.1", 1));
    auto& window = *shell.window;
    window.resize(900, 600);
    window.show();
    QApplication::processEvents();
    const QSize before = window.size();
    const int barHeight = window.statusBar()->height();
    // A header and 164 rows of over 120 characters each, far too high and too wide for the panel,
    // so a label that grew with its text would push the window larger.
    std::string table = "nr area\n";
    for (int i = 1; i <= 164; ++i) table += std::to_string(i) + " " + std::string(120, '7') + "\n";
    window.Shell().ShowStatus(table);
    window.Shell().ShowError("[x] first line\nsecond line");
    window.Shell().ShowExecTime("12 us\n");
    QApplication::processEvents();
    EXPECT_EQ(window.StatusPanel()->text(), "nr area");
    EXPECT_EQ(window.ErrorPanel()->text(), "[x] first line");
    EXPECT_EQ(window.ExecTimePanel()->text(), "12 us");
    // The panel cuts the text at the first line break, but the shell keeps the whole answer for
    // whoever asks for it.
    EXPECT_EQ(window.Shell().StatusText(), table);
    EXPECT_EQ(window.size(), before);
    EXPECT_EQ(window.statusBar()->height(), barHeight);
    // The fixed widths add up to 850, which leaves room in a window 900 wide.
    EXPECT_EQ(window.StatusPanel()->width(), 500);
    EXPECT_EQ(window.ExecTimePanel()->width(), 100);
    EXPECT_EQ(window.ErrorPanel()->width(), 250);
    // An unchanged size is not enough: a larger minimum would force the window to grow at a later
    // layout.
    EXPECT_LE(window.minimumSizeHint().width(), before.width());
    EXPECT_LE(window.minimumSizeHint().height(), before.height());
}

TEST(QtMainWindow, StartUpWithoutAServerSaysSoAndLeavesConnectUsable) {
    struct Case {
        const char* name;
        std::string host, startup, exename;
        std::string box;
        Korvane::ServerMenuState menu;
    };
    // Nothing listens on this port, so connecting fails in each case.
    const int port = korv_e2e::FreeLoopbackPort();
    // Starting a server is tried only for localhost with start-up set to yes. The first case says
    // yes but names another host, the second is local but says no, and both report the failed
    // connection. Only the third gets as far as the start, and it reports that failure instead.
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
        // Comparing the whole list also proves that a failure is reported once and not again by a
        // later step.
        EXPECT_EQ(shell.prompt.boxes, Strings{c.box}) << c.name;
        EXPECT_EQ(shell.window->ServerMenu(), c.menu) << c.name;
        EXPECT_TRUE(shell.window->Action("ServerConnect")->isEnabled()) << c.name;
        EXPECT_FALSE(shell.window->Action("ServerDisconnect")->isEnabled()) << c.name;
        EXPECT_EQ(shell.window->Action("ServerStop")->isEnabled(), c.menu.stop) << c.name;
        // The brackets opened during start-up have to be closed on the failing path too, or the
        // window would go on refusing input.
        EXPECT_EQ(shell.window->Shell().BusyDepth(), 0) << c.name;
    }
}

TEST(QtMainWindow, OnlyOneInstanceRunsWhenTheFileSaysSo) {
    Strings lines = ShippedIni("127.0.0.1", 1);
    for (auto& line : lines) {
        if (line == "multipleclients=yes") line = "multipleclients=no";
    }
    // Declared before the shells, so the folder is still there when their windows are destroyed.
    qt_shell_test::TempFolder lockFolder;
    // Replaces the window that ShellUnderTest built with one that uses the common lock folder. The
    // new window is constructed before the old one goes, which does no harm because the old one
    // was not given this folder.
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
    // The second window still exists at this point, so a refused instance must not hold the lock
    // either.
    ShellUnderTest third(lines);
    make(third);
    EXPECT_FALSE(third.window->Refused());
}

// With no window active, the Script, classifier and genetic algorithm menus are off, also after
// a busy bracket; a script window turns them on until another window is active.
TEST(QtMainWindow, TheScriptMenusAreOnOnlyWhileAScriptWindowIsActive) {
    ShellUnderTest shell(ShippedIni("127.0.0.1", 1));
    auto& window = *shell.window;
    window.Start();  // no server: the start-up's busy brackets ran
    const char* const menus[] = {"ScriptMenu", "ClassifierMenu", "CFSMenu", "CISMenu", "ClassLexiconMenu",
                                 "GeneticAlgorithmMenu", "PatternMatchingMenu"};
    auto menusOn = [&](bool on, const char* when) {
        for (const char* menu : menus) EXPECT_EQ(window.MenuNamed(menu)->menuAction()->isEnabled(), on) << menu << " " << when;
    };
    menusOn(false, "after start-up");
    // The end of a bracket restores the menus by the active window. Simply turning everything on
    // would show up here, where no script window is active.
    window.Shell().BeginBusy(true);
    window.Shell().EndBusy();
    menusOn(false, "after a busy bracket");
    shell.Trigger("FileNewScript");
    // The current subwindow is taken and not the active one, because activeSubWindow() depends on
    // the main window being active and this test does not show it.
    QMdiSubWindow* script = window.Mdi()->currentSubWindow();
    menusOn(true, "with a script window");
    window.Shell().BeginBusy(true);
    window.Shell().EndBusy();
    menusOn(true, "with a script window after a busy bracket");
    window.AddTextWindow("notes", "", "notepad");
    menusOn(false, "with a text window");
    window.Mdi()->setActiveSubWindow(script);
    menusOn(true, "with the script window again");
}

// The blur section names a known menu and becomes an item, while lost names an unknown one and
// yields only a message. The tool bar finds its items by menu and caption, so it is filled after
// the menus, and the messages come in that order.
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
    // The menu keeps the & that marks the shortcut letter; the tool bar line and its button use
    // the caption without it.
    EXPECT_EQ(blur->text(), "&Blur");
    EXPECT_TRUE(window.MenuNamed("FilterMenu")->actions().contains(blur));
    EXPECT_EQ(window.Action("lost"), nullptr);
    const auto buttons = window.ToolBar()->actions();
    // Three toolbox lines give two entries: the Blur button and the separator, whose text is
    // empty. Sharpen has no menu item, so it is reported and left out.
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), "Blur");
    EXPECT_EQ(buttons[1]->text(), "");
    // Operation items wait for an image window.
    EXPECT_FALSE(blur->isEnabled());
    // The button has to follow its menu item, or an operation could be started from the tool bar
    // with no image.
    EXPECT_FALSE(buttons[0]->isEnabled());
    ASSERT_NE(window.Action("WidgetToolGrid"), nullptr);
    EXPECT_EQ(window.MenuNamed("User1Menu")->title(), "item not found");
}

}  // namespace
