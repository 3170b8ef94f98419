// The menu items and files that open the script, notepad and variables windows, and the main
// window's side of a script window.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTimer>
#include <functional>

#include "frontend/qt/editor/script_editor.h"
#include "frontend/qt/editor/script_memo.h"
#include "frontend/qt/editor/variables_window.h"
#include "frontend/qt/windows/notepad_window.h"
#include "frontend/qt/windows/small_windows.h"
#include "tests/frontend/qt/shell/shell_test_support.h"

namespace {

using qt_shell_test::ShellUnderTest;
using qt_shell_test::Strings;

// The [blur] section defines a menu item. Its section name is the key for Action("blur"), and its
// command, "meanfilter", is the word a recorded script line begins with.
const Strings kChildWindowsIni{"[serveroptions]", "hostname=127.0.0.1", "portnumber=1", "",
                               "[blur]",          "menu=FilterMenu",    "caption=&Blur", "class=IntImage",
                               "command=meanfilter", "paramform=varparam", ""};

// Asks for the current subwindow, not the active one, because Qt reports an active one only while
// the application's window itself has the focus. Without a subwindow the result is null, and a
// qobject_cast of null is null again, so the checks fail without a crash.
QWidget* ActiveChildWidget(KorvaneQt::MainWindow& window) {
    QMdiSubWindow* sub = window.Mdi()->currentSubWindow();
    return sub == nullptr ? nullptr : sub->widget();
}

TEST(QtChildWindows, MenuItemsOpenTheirWindows) {
    struct Case {
        const char* item;
        std::function<bool(QWidget*)> isTheWindow;
        Korvane::WindowKind kind;
    };
    const Case cases[] = {
        {"FileNewScript", [](QWidget* w) { return qobject_cast<KorvaneQt::ScriptEditor*>(w) != nullptr; },
         Korvane::WindowKind::Script},
        {"FileNewNotepad", [](QWidget* w) { return qobject_cast<KorvaneQt::NotepadWindow*>(w) != nullptr; },
         Korvane::WindowKind::Notepad},
        {"ListVar", [](QWidget* w) { return qobject_cast<KorvaneQt::VariablesWindow*>(w) != nullptr; },
         Korvane::WindowKind::Variables},
    };
    for (const auto& c : cases) {
        // A new shell for each case, so a window opened by one case can't be taken for the result
        // of the next. The count is compared with the one before the trigger, whatever the shell
        // opens at the start.
        ShellUnderTest shell(kChildWindowsIni);
        const auto before = shell.window->Mdi()->subWindowList().size();
        shell.Trigger(c.item);
        EXPECT_EQ(shell.window->Mdi()->subWindowList().size(), before + 1) << c.item;
        EXPECT_TRUE(c.isTheWindow(ActiveChildWidget(*shell.window))) << c.item;
        EXPECT_EQ(shell.window->ActiveChildInfo().kind, c.kind) << c.item;
    }
}

TEST(QtChildWindows, TheVariablesWindowIsOpenedOnce) {
    ShellUnderTest shell(kChildWindowsIni);
    shell.Trigger("ListVar");
    auto* first = shell.window->ShowVariablesWindow();
    shell.Trigger("ListVar");
    EXPECT_EQ(shell.window->ShowVariablesWindow(), first);
    // The same pointer alone would not rule out a second window left behind. findChildren searches
    // the whole tree below the main window, hidden widgets included.
    EXPECT_EQ(shell.window->findChildren<KorvaneQt::VariablesWindow*>().size(), 1);
}

// The file's extension picks the window: "run.qzs" opens in a script editor, "notes.txt" in a
// notepad.
TEST(QtChildWindows, ScriptAndTextFilesOpenInTheirWindows) {
    ShellUnderTest shell(kChildWindowsIni);
    shell.folder.Write("run.qzs", {"blur a b", "display b"});
    shell.folder.Write("notes.txt", {"first", "second"});

    shell.window->OpenFile(shell.folder.Path() + "run.qzs");
    auto* script = qobject_cast<KorvaneQt::ScriptEditor*>(ActiveChildWidget(*shell.window));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->Lines(), (Strings{"blur a b", "display b"}));

    shell.window->OpenFile(shell.folder.Path() + "notes.txt");
    auto* pad = qobject_cast<KorvaneQt::NotepadWindow*>(ActiveChildWidget(*shell.window));
    ASSERT_NE(pad, nullptr);
    // Only the start is compared, so a line break after the last line makes no difference.
    EXPECT_TRUE(pad->Memo()->toPlainText().startsWith("first\nsecond"));
}

// The blur action is disabled until a script window is active; triggering it then writes the
// command into that script.
TEST(QtChildWindows, AnActiveScriptWindowTurnsTheScriptMenusOnAndRecordsOperations) {
    ShellUnderTest shell(kChildWindowsIni);
    QAction* blur = shell.window->Action("blur");
    ASSERT_NE(blur, nullptr);
    EXPECT_FALSE(blur->isEnabled());
    shell.Trigger("FileNewScript");
    auto* script = shell.window->ActiveScriptWindow();
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(blur->isEnabled());

    blur->trigger();
    const Strings lines = script->Lines();
    ASSERT_FALSE(lines.empty());
    // rfind with position 0 can match only at the very start, so this is a test for the prefix.
    // The arguments after the command are left open.
    EXPECT_EQ(lines.front().rfind("meanfilter", 0), 0u) << lines.front();

    // A notepad is no script: F9 has nothing to run there.
    shell.Trigger("FileNewNotepad");
    EXPECT_EQ(shell.window->ActiveScriptWindow(), nullptr);
    shell.Trigger("ExecuteScript");
    EXPECT_EQ(shell.window->ErrorPanel()->text(), "no script selected to execute");
}

TEST(QtChildWindows, HelpAboutShowsTheAboutWindowModally) {
    ShellUnderTest shell(kChildWindowsIni);
    bool shown = false;
    // The modal window keeps Trigger from returning until it is closed, so the check is queued
    // beforehand and runs from the event loop inside that call. If no about window is found, shown
    // stays false and the test fails.
    QTimer::singleShot(0, [&] {
        auto* about = shell.window->findChild<KorvaneQt::AboutWindow*>();
        if (about == nullptr) return;
        shown = about->isVisible() && about->isModal();
        // Runs each scheduled step at once instead of after its delay. It has to be set before
        // reject, so that closing does not wait on timers.
        about->SetScheduler([](int, std::function<void()> step) { step(); });
        about->reject();
    });
    shell.Trigger("HelpAbout");
    EXPECT_TRUE(shown);
}

TEST(QtChildWindows, OpeningAServerScriptGivesAScriptWindowWithItsText) {
    ShellUnderTest shell(kChildWindowsIni);
    // Goes through the WindowOpener interface that the main window implements, not through a menu
    // item or a file.
    Korvane::WindowOpener& opener = *shell.window;
    opener.OpenScript("inner", "display a\nwait\n");
    auto* script = shell.window->ActiveScriptWindow();
    ASSERT_NE(script, nullptr);
    // The text is split at its line breaks, and the last one adds no empty line: "display
    // a\nwait\n" gives two lines.
    EXPECT_EQ(script->Lines(), (Strings{"display a", "wait"}));
}

}  // namespace
