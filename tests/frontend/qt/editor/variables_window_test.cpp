// The variables window against a real korvhost: the listing with its truncation, one value
// edited, an array shown, removal, and no reload while the window is closed.

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "frontend/qt/editor/variables_window.h"
#include "tests/frontend/qt/editor/editor_qt_support.h"

namespace {

using qt_editor_test::EditorKorvhost;
using qt_editor_test::Strings;

// Runs the variables window inside a bare MDI main window, with its data coming from the suite's
// korvhost. The tests set variables through Exec, open the window, find entries by the start of
// their row text and act on the widgets, then ask the server itself whether a change arrived. The
// shell's log serves as a counter of requests, to prove that an action sent nothing. The window
// and any model beside it share editorState, whose varsWindowOpen flag follows the window's
// opening and closing.
class VariablesWindowKorvhost : public EditorKorvhost {
protected:
    // The space after the name keeps kedwords from matching a longer name that begins the same
    // way. Without a match the result is -1, so a row must be checked or known to exist before it
    // is used as an index.
    int Row(KorvaneQt::VariablesWindow& window, const std::string& name) {
        for (int i = 0; i < window.List()->count(); ++i) {
            if (window.List()->item(i)->text().toStdString().starts_with(name + " ")) return i;
        }
        return -1;
    }
    // Emits the list's signal directly instead of sending mouse events, so the row need not be
    // scrolled into view. The current row is set first, as a real double click would do.
    void DoubleClick(KorvaneQt::VariablesWindow& window, int row) {
        window.List()->setCurrentRow(row);
        emit window.List()->itemDoubleClicked(window.List()->item(row));
    }
    // Counts by prefix over the whole log of this test, so callers compare a count taken before an
    // action with one taken after it.
    int Requests(const std::string& start) const {
        int n = 0;
        for (const auto& line : shell.log) n += line.starts_with(">> " + start) ? 1 : 0;
        return n;
    }

    Korvane::EditorState editorState;
    qt_editor_test::MdiHost main;
};

TEST_F(VariablesWindowKorvhost, ListsTruncatesEditsAndRemoves) {
    // The korvhost lives for the whole suite, so variables left by another test would otherwise be
    // listed too.
    Exec("removeallvars ");
    Exec("setvar &$kedlong " + std::string(2000, 'q'));
    Exec("setvar &$kedshort two words");
    Exec("setvar &$kedwords x y z");
    Exec("vartoarray &$kedwords &$kedarr");
    main.show();
    auto& window = *new KorvaneQt::VariablesWindow(shell, *server, editorState, main.Mdi(), false);
    window.Frame()->show();
    ASSERT_NE(window.Frame(), &window);
    EXPECT_TRUE(editorState.varsWindowOpen);
    EXPECT_EQ(window.windowTitle(), "Variables");

    const int longRow = Row(window, "kedlong");
    ASSERT_GE(longRow, 0);
    const std::string listed = window.List()->item(longRow)->text().toStdString();
    // The heading "kedlong = <truncated> " takes 22 characters and 981 of the 2000 q's follow: 22
    // + 981 = 1003.
    EXPECT_EQ(listed.size(), 1003u);
    EXPECT_EQ(listed.substr(0, 22), "kedlong = <truncated> ");
    EXPECT_EQ(listed.substr(22), std::string(981, 'q'));

    // One value: shown in the edits, changed by Update.
    DoubleClick(window, Row(window, "kedshort"));
    EXPECT_EQ(window.NameEdit()->text(), "kedshort");
    EXPECT_EQ(window.ValueEdit()->text(), "two words");
    EXPECT_FALSE(window.Grid()->isVisibleTo(&window));
    window.ValueEdit()->setText("changed value");
    window.UpdateButton()->click();
    EXPECT_EQ(Exec("= $kedshort"), "changed value");

    // An array: its elements in the grid under a heading row; Update writes nothing.
    DoubleClick(window, Row(window, "kedarr"));
    EXPECT_TRUE(window.Grid()->isVisibleTo(&window));
    EXPECT_FALSE(window.ValueEdit()->isVisibleTo(&window));
    EXPECT_FALSE(window.UpdateButton()->isEnabled());
    // One heading row and the three elements x, y and z; indexes count from 0, so grid row 3 holds
    // index 2.
    ASSERT_EQ(window.Grid()->rowCount(), 4);
    EXPECT_EQ(window.Grid()->item(0, 0)->text(), "index");
    EXPECT_EQ(window.Grid()->item(0, 1)->text(), "value");
    EXPECT_EQ(window.Grid()->item(3, 0)->text(), "2");
    EXPECT_EQ(window.Grid()->item(3, 1)->text(), "z");
    const int setvars = Requests("setvar");
    // Called directly because click() does nothing on a disabled button; the slot itself must
    // refuse to write an array.
    window.UpdateClicked();
    EXPECT_EQ(Requests("setvar"), setvars);

    window.List()->setCurrentRow(Row(window, "kedwords"));
    window.RemoveClicked();
    EXPECT_EQ(Exec("isvar kedwords"), "false");
    EXPECT_EQ(Row(window, "kedwords"), -1);

    // Closed, it reloads nothing.
    window.Frame()->close();
    EXPECT_FALSE(editorState.varsWindowOpen);
    const int lists = Requests("listallvars");
    // A second model on the same editorState: its Refresh finds varsWindowOpen false and sends no
    // listallvars.
    Korvane::VarsWindow model(shell, *server, editorState);
    model.Refresh();
    EXPECT_EQ(Requests("listallvars"), lists);
}

TEST_F(VariablesWindowKorvhost, StayOnTopAndBackAtTheSamePlace) {
    main.resize(800, 600);
    main.show();
    auto* window = new KorvaneQt::VariablesWindow(shell, *server, editorState, main.Mdi(), false);
    window->Frame()->setGeometry(40, 30, 500, 400);
    window->Frame()->show();
    // Taken after show(), so it is the position the frame really has in the MDI area, to be
    // compared once the window has been on top and come back.
    const QPoint inside = window->Frame()->pos();
    window->StayOnTopBox()->setChecked(true);
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->Frame(), window);
    window->StayOnTopBox()->setChecked(false);
    EXPECT_FALSE(window->isWindow());
    ASSERT_NE(window->Frame(), window);
    EXPECT_EQ(window->Frame()->pos(), inside);
    EXPECT_TRUE(editorState.varsWindowOpen);

    // Opened on top when the options say so.
    window->Frame()->close();
    // No event loop runs here, so deferred deletions are carried out by hand before the next
    // window takes over editorState.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* onTop = new KorvaneQt::VariablesWindow(shell, *server, editorState, main.Mdi(), true);
    EXPECT_TRUE(onTop->isWindow());
    EXPECT_TRUE(onTop->StayOnTopBox()->isChecked());
    // Deleted without being closed first: the flag must be cleared on this path too.
    delete onTop;
    EXPECT_FALSE(editorState.varsWindowOpen);
}

}  // namespace
