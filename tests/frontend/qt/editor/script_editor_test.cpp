// The script editor against a real korvhost: a script recorded from command lines is stepped
// through, searched and saved encrypted by the server, and no password reaches a log.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

#include "frontend/qt/editor/script_editor.h"
#include "frontend/qt/editor/script_memo.h"
#include "tests/frontend/qt/editor/editor_qt_support.h"
#include "tests/support/run_folders.h"

namespace {

using qt_editor_test::EditorKorvhost;
using qt_editor_test::Strings;
using qt_editor_test::TestDesktop;

class ScriptEditorKorvhost : public EditorKorvhost {
protected:
    void SetUp() override {
        EditorKorvhost::SetUp();
        desktop = std::make_unique<TestDesktop>(shell);
        desktop->ini = &suiteLink_.Ini();
        window.resize(900, 640);
        editor = new KorvaneQt::ScriptEditor({*desktop, *server, shell, runState, editorState});
        window.Mdi()->addSubWindow(editor)->showMaximized();
        window.show();
    }
    void TearDown() override { window.Mdi()->closeAllSubWindows(); }

    QPushButton* ButtonOf(const char* name) { return editor->findChild<QPushButton*>(name); }
    std::string Text() { return editor->Memo()->toPlainText().toStdString(); }
    // The error panel's messages; an empty text only clears it.
    Strings Errors() const {
        Strings shown;
        for (const auto& e : shell.errors) {
            if (!e.empty()) shown.push_back(e);
        }
        return shown;
    }
    std::string Selected() { return editor->Memo()->textCursor().selectedText().toStdString(); }
    void SetCaret(int position) {
        QTextCursor cursor = editor->Memo()->textCursor();
        cursor.setPosition(position);
        editor->Memo()->setTextCursor(cursor);
    }

    std::unique_ptr<TestDesktop> desktop;
    Korvane::ScriptRunState runState;
    Korvane::EditorState editorState;
    qt_editor_test::MdiHost window;
    KorvaneQt::ScriptEditor* editor = nullptr;
};

TEST_F(ScriptEditorKorvhost, RecordedScriptSteppedThroughWithTheCounterShown) {
    const std::string image = Unique("ked_rec");
    Exec("removevar &$kedv");
    // Commands as the menus record them, one after the other at the caret.
    editor->InsertCmdLine("create " + image + " ByteImage 4 5");
    editor->InsertCmdLine("setallpixels " + image + " 7");
    editor->InsertCmdLine("setpixel " + image + " 2 1 9");
    // The user types a variable to receive the next answer, then records into it.
    QTest::keyClicks(editor->Memo(), "$kedv = ");
    SetCaret(static_cast<int>(Text().size()) - std::string("$kedv = ").size());
    editor->InsertCmdLine("getpixel " + image + " 2 1");
    EXPECT_EQ(Text(), "create " + image + " ByteImage 4 5\nsetallpixels " + image + " 7\nsetpixel " + image +
                          " 2 1 9\n$kedv = getpixel " + image + " 2 1\n");
    EXPECT_EQ(editor->windowTitle(), "script0*");

    // Single steps: the counter moves line by line and the memo shows it.
    ButtonOf("step")->click();
    EXPECT_EQ(editor->Executor().ProgramCounter(), 1);
    EXPECT_EQ(editor->LineNrEdit()->text(), "2");
    EXPECT_EQ(editor->Memo()->ProgramCounter(), 1);
    EXPECT_EQ(Selected(), "setallpixels " + image + " 7");
    EXPECT_EQ(Exec("isimage " + image).substr(0, 2), "ok");
    EXPECT_TRUE(editor->Memo()->isReadOnly() == editor->ProtectedBox()->isChecked());
    ButtonOf("step")->click();
    EXPECT_EQ(editor->Executor().ProgramCounter(), 2);
    EXPECT_EQ(Exec("getpixel " + image + " 2 1"), "7");

    // Paused with the counter on the third line.
    QDir().mkpath(QString::fromStdString(korv_test::ArtifactsFolder()));
    window.grab().save(QString::fromStdString(korv_test::ArtifactsFolder()) + "korvane_script_editor.png");

    ButtonOf("continue")->click();
    EXPECT_EQ(editor->Executor().ProgramCounter(), 4);
    EXPECT_EQ(Exec("= $kedv"), "9");
    EXPECT_EQ(Errors(), Strings{});
    EXPECT_TRUE(ButtonOf("execute")->isEnabled());
    EXPECT_FALSE(ButtonOf("abort")->isEnabled());

    // Reset, then a jump to line 3 and a step from there.
    ButtonOf("reset")->click();
    EXPECT_EQ(editor->Executor().ProgramCounter(), 0);
    editor->LineNrEdit()->clear();
    QTest::keyClicks(editor->LineNrEdit(), "3");
    ASSERT_TRUE(ButtonOf("jump")->isEnabled());
    ButtonOf("jump")->click();
    EXPECT_FALSE(ButtonOf("jump")->isEnabled());
    EXPECT_EQ(editor->Executor().ProgramCounter(), 2);
    Exec("setpixel " + image + " 2 1 1");
    ButtonOf("step")->click();
    EXPECT_EQ(Exec("getpixel " + image + " 2 1"), "9");
    Exec("delete " + image);
}

TEST_F(ScriptEditorKorvhost, BreaksAndFailuresStopOnTheirLines) {
    const std::string image = Unique("ked_brk");
    editor->OpenText("steps.qzs", "create " + image + " ByteImage 2 2\nbreak\nsetallpixels " + image +
                                      " 3\nnosuchcommand\nsetallpixels " + image + " 4\n");
    ButtonOf("execute")->click();
    EXPECT_EQ(editor->Executor().ProgramCounter(), 2);
    EXPECT_EQ(editor->LineNrEdit()->text(), "3");
    EXPECT_EQ(Errors(), Strings{});
    ButtonOf("continue")->click();
    // The server's error ends the run on its line; the image got its 3s.
    EXPECT_EQ(editor->Executor().ProgramCounter(), 3);
    EXPECT_EQ(editor->Memo()->ProgramCounter(), 3);
    ASSERT_FALSE(Errors().empty());
    EXPECT_NE(Errors().back().find("nosuchcommand"), std::string::npos) << Errors().back();
    EXPECT_EQ(Exec("getpixel " + image + " 0 0"), "3");
    // Protected keeps the memo read-only after a run.
    editor->ProtectedBox()->setChecked(true);
    ButtonOf("step")->click();
    EXPECT_TRUE(editor->Memo()->isReadOnly());
    editor->ProtectedBox()->setChecked(false);
    EXPECT_FALSE(editor->Memo()->isReadOnly());
    Exec("delete " + image);
}

TEST_F(ScriptEditorKorvhost, SearchSelectsEachMatchAndWraps) {
    editor->OpenText("find.qzs", "zoom a b 2\nrotate a b 90\nzoom c d 3\n");
    editor->SearchEdit()->setText("zoom");
    const auto find = [&] { editor->findChild<QPushButton*>("find")->click(); };
    find();
    EXPECT_EQ(editor->Memo()->textCursor().selectionStart(), 0);
    EXPECT_EQ(Selected(), "zoom");
    find();
    EXPECT_EQ(editor->Memo()->textCursor().selectionStart(), 25);
    find();
    EXPECT_EQ(editor->Memo()->textCursor().selectionStart(), 0);
    EXPECT_EQ(Errors(), Strings{});
    // Not in the script: the selection stays and the error names the text.
    editor->SearchEdit()->setText("mirror");
    find();
    EXPECT_EQ(editor->Memo()->textCursor().selectionStart(), 0);
    EXPECT_EQ(Selected(), "zoom");
    EXPECT_EQ(Errors(), Strings{"Could not find: \"mirror\""});
}

TEST_F(ScriptEditorKorvhost, IndentationButtonsAndTypingMarkTheCaption) {
    editor->OpenText("indent.qzs", "a\nb\nc\n");
    EXPECT_EQ(editor->windowTitle(), "indent.qzs");
    // Lines 1 and 2 selected.
    QTextCursor cursor = editor->Memo()->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    editor->Memo()->setTextCursor(cursor);
    editor->findChild<QPushButton*>("comment")->click();
    EXPECT_EQ(Text(), "// a\n// b\nc\n");
    EXPECT_EQ(editor->windowTitle(), "indent.qzs*");
    EXPECT_EQ(Selected(), "// a\u2029// b");
    editor->findChild<QPushButton*>("comment")->click();
    EXPECT_EQ(Text(), "a\nb\nc\n");
    editor->findChild<QPushButton*>("indent")->click();
    editor->findChild<QPushButton*>("indent")->click();
    EXPECT_EQ(Text(), "  a\n  b\nc\n");
    // Enter keeps the indentation of the line above.
    SetCaret(3);
    QTest::keyClick(editor->Memo(), Qt::Key_Return);
    QTest::keyClicks(editor->Memo(), "x");
    EXPECT_EQ(Text(), "  a\n  x\n  b\nc\n");
}

TEST_F(ScriptEditorKorvhost, ADoubleClickEditsTheCommandInItsDialog) {
    std::ofstream(Folder() + "edit.ini") << "[zoom]\nparamform=varparam\n\n";
    const Korvane::TInitFile editIni(Folder(), "edit.ini");
    desktop->ini = &editIni;
    editor->OpenText("edit.qzs", "$v = zoom a b \\\n 2\nnoform x\n");
    desktop->editedCommand = "zoom a b 3";
    SetCaret(2);
    QTest::mouseDClick(editor->Memo()->viewport(), Qt::LeftButton, {},
                       editor->Memo()->cursorRect().center());
    QTest::qWait(0);
    QApplication::processEvents();
    EXPECT_EQ(Text(), "$v = zoom a b 3\nnoform x\n");
    EXPECT_EQ(desktop->events.back(), "edit 0 zoom: zoom a b   2");
    EXPECT_EQ(editor->windowTitle(), "edit.qzs*");
    // A command without a dialog reaches the error report; the line stays.
    SetCaret(17);
    editor->EditCommandAtCaret();
    EXPECT_EQ(shell.Of("box"), Strings{"Korvane: no form available for editing command"});
    EXPECT_EQ(Text(), "$v = zoom a b 3\nnoform x\n");
}

TEST_F(ScriptEditorKorvhost, EncryptedSaveThroughTheServerKeepsThePasswordOutOfEveryLog) {
    const std::string password = "kedSecret" + std::to_string(getpid());
    const std::string file = Folder() + "saved.qzx";
    editor->OpenText("draft.qzs", "$kedx = 1\n$kedy = $kedx + 1\n");
    desktop->typedPassword = password;
    desktop->saveAs = file;
    shell.log.clear();
    ASSERT_TRUE(editor->SaveAs());
    EXPECT_EQ(editor->windowTitle().toStdString(), file);
    // OK on an empty password kept the dialog open with its message; the echo hid the text.
    EXPECT_TRUE(desktop->emptyOkStayedOpen);
    EXPECT_TRUE(desktop->echoWasPassword);
    EXPECT_EQ(Errors(), Strings{"enter password"});
    EXPECT_TRUE(desktop->dialog.PasswordEdit()->text().isEmpty());

    std::ifstream in(file, std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(saved.find("kedx"), std::string::npos);
    EXPECT_EQ(Exec("decryptscript " + password + " " + saved), "$kedx = 1\n$kedy = $kedx + 1\n");

    // A cancelled password dialog writes nothing.
    desktop->typedPassword.clear();
    desktop->saveAs = Folder() + "cancelled.qzx";
    EXPECT_FALSE(editor->SaveAs());
    EXPECT_FALSE(std::filesystem::exists(Folder() + "cancelled.qzx"));

    ASSERT_FALSE(shell.log.empty());
    for (const auto& line : shell.log) EXPECT_EQ(line.find(password), std::string::npos) << line;
    EXPECT_NE(ServerConsole().find("encryptscript ***"), std::string::npos);
    EXPECT_EQ(ServerConsole().find(password), std::string::npos);
}

TEST_F(ScriptEditorKorvhost, ClosingAsksForUnsavedChangesAndRemovesLocalVariables) {
    auto* other = new KorvaneQt::ScriptEditor({*desktop, *server, shell, runState, editorState});
    auto* frame = window.Mdi()->addSubWindow(other);
    frame->show();
    other->OpenText("locals.qzs", "$$kedloc = 4\n");
    other->findChild<QPushButton*>("execute")->click();
    ASSERT_EQ(other->Executor().LocalVarMap().size(), 1u);
    const std::string serverName = other->Executor().LocalVarMap()[0].second;
    EXPECT_EQ(Exec("= $" + serverName), "4");
    // Unchanged: closes without a question.
    EXPECT_TRUE(frame->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Exec("isvar " + serverName), "false");
    EXPECT_TRUE(desktop->events.empty());

    editor->OpenText("changed.qzs", "a\n");
    QTest::keyClicks(editor->Memo(), "x");
    EXPECT_TRUE(editor->Document().Modified());
    EXPECT_TRUE(editor->close());
    EXPECT_EQ(desktop->events, Strings{"confirm save script: changed.qzs"});
}

TEST_F(ScriptEditorKorvhost, ScriptsAreStoredOnTheServer) {
    const std::string name = Unique("kedstored");
    editor->OpenText("store.qzs", "$kedz = 6 * 7\nreturn $kedz\n");
    editor->InternalNameEdit()->setText(QString::fromStdString(name));
    editor->findChild<QPushButton*>("store")->click();
    EXPECT_EQ(Exec("icall " + name), "42");
    // An internal script loaded back: long lines come in continued pieces.
    editor->LoadScript(name, "$a = 1   \n" + std::string(300, 'w') + " x\n");
    EXPECT_EQ(editor->InternalNameEdit()->text().toStdString(), name);
    EXPECT_EQ(editor->Lines().front(), "$a = 1");
    EXPECT_EQ(editor->Lines().size(), 3u);
}

}  // namespace

namespace {

// Called scripts open debug windows of their own; the test drives them from timers while the
// caller's window waits, and aborts every run should a window wait for ever.
class DebugWindowsKorvhost : public ScriptEditorKorvhost {
protected:
    void SetUp() override {
        ScriptEditorKorvhost::SetUp();
        file = Folder() + "called" + std::to_string(++files) + ".qzs";
        std::ofstream(file) << "$kedsub = 5\nreturn $kedsub * 2\n";
        QTimer::singleShot(20000, &window, [this] { runState.abortScripts = true; });
    }
    KorvaneQt::ScriptEditor* OnlyDebugWindow() {
        const auto windows = editor->DebugWindows();
        return windows.size() == 1 ? windows.front() : nullptr;
    }
    // Runs `act` on the debug window once it is open and waits between its runs (a request
    // made while it runs is cleared when the run ends).
    void WhenWaiting(std::function<void(KorvaneQt::ScriptEditor&)> act) {
        QTimer::singleShot(10, &window, [this, act] {
            if (runState.abortScripts) return;
            KorvaneQt::ScriptEditor* debug = OnlyDebugWindow();
            if (debug == nullptr || debug->Controls().abortEnabled) return WhenWaiting(act);
            act(*debug);
        });
    }

    std::string file;
    static inline int files = 0;
};

TEST_F(DebugWindowsKorvhost, StepIntoACalledScriptAndStepThroughIt) {
    Exec("removevar &$kedr");
    editor->OpenText("caller.qzs", "$kedr = lcall " + file + "\n$kedafter = $kedr + 1\n");
    std::string caption;
    int firstCounter = -1, secondCounter = -1;
    bool executeHidden = false;
    WhenWaiting([&](KorvaneQt::ScriptEditor& debug) {
        caption = debug.windowTitle().toStdString();
        firstCounter = debug.Executor().ProgramCounter();
        executeHidden = !debug.findChild<QPushButton*>("execute")->isVisibleTo(&debug);
        debug.findChild<QPushButton*>("step")->click();
        WhenWaiting([&](KorvaneQt::ScriptEditor& again) {
            secondCounter = again.Executor().ProgramCounter();
            again.findChild<QPushButton*>("continue")->click();
        });
    });
    ButtonOf("stepInto")->click();
    EXPECT_EQ(caption, file + " (debug)");
    EXPECT_EQ(firstCounter, 0);
    EXPECT_EQ(secondCounter, 1);
    EXPECT_TRUE(executeHidden);
    EXPECT_TRUE(editor->DebugWindows().empty());
    EXPECT_EQ(editor->Executor().ProgramCounter(), 1);
    EXPECT_EQ(Exec("= $kedr"), "10");
    EXPECT_FALSE(runState.abortScripts);
}

TEST_F(DebugWindowsKorvhost, AbortFreesAWaitingDebugWindow) {
    editor->OpenText("caller.qzs", "lcall " + file + "\n$kedafter = 1\n");
    bool closeRefused = false;
    WhenWaiting([&](KorvaneQt::ScriptEditor& debug) {
        // A window in debug mode cannot be closed.
        closeRefused = !debug.close();
        // Between runs the Abort button is off; the main window's Abort Scripts reaches it.
        EXPECT_FALSE(debug.findChild<QPushButton*>("abort")->isEnabled());
        debug.AbortClicked();
    });
    ButtonOf("stepInto")->click();
    EXPECT_TRUE(closeRefused);
    EXPECT_EQ(Errors(), Strings{"Can not close script in debugmode, first abort script with control Y"});
    EXPECT_TRUE(editor->DebugWindows().empty());
    EXPECT_TRUE(runState.abortScripts);
}

}  // namespace
