// The notepad window: keys and buttons reach the rules, and closing asks before discarding.

#include "frontend/qt/windows/notepad_window.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/frontend/core/recording_shell.h"

namespace {

using Korvane::Notepad;

// Each test works on a real file in a temporary folder of its own. Open() makes the window, and
// TearDown frees it before the folder is removed.
class NotepadWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/qt_notepad_XXXXXX";
        folder = std::string(mkdtemp(pattern)) + "/";
    }
    void TearDown() override {
        // Still null in a test that never called Open(), where delete does nothing. A test that
        // deletes the window itself must reset the pointer or open another, or it would be freed
        // twice.
        delete window;
        std::filesystem::remove_all(folder);
    }
    // The whole file as one string; a file that cannot be opened gives an empty one.
    static std::string Read(const std::string& name) {
        std::ifstream file(name);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // A shown notepad holding the text; the caret at the end.
    void Open(const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // LoadFile reads it.
        std::ofstream(folder + "n.txt") << text;
        // The old pointer is overwritten, so a test that opens twice deletes the earlier window
        // first.
        window = new KorvaneQt::NotepadWindow(shell, counter);
        // Otherwise close() could free the window while the test still uses the pointer, and
        // TearDown would free it again.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->LoadFile(folder + "n.txt");
        window->show();
        window->Memo()->setFocus();
        window->Memo()->moveCursor(QTextCursor::End);
    }
    // Selects from the first position up to the second, where the caret ends; equal positions just
    // place the caret. textCursor() returns a copy, so the change counts only once it is set back.
    void SelectChars(int from, int to) {
        QTextCursor cursor = window->Memo()->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        window->Memo()->setTextCursor(cursor);
    }

    fe_test::RecordingShell shell;
    Korvane::NotepadCounter counter;
    std::string folder;
    KorvaneQt::NotepadWindow* window = nullptr;
};

TEST_F(NotepadWindowTest, TypingMarksTheCaptionAndEnterIndents) {
    Open("    x = 1");
    EXPECT_EQ(window->windowTitle().toStdString(), folder + "n.txt");
    QTest::keyClick(window->Memo(), Qt::Key_Return);
    EXPECT_EQ(window->Memo()->toPlainText(), "    x = 1\n    ");
    // Nine characters of the first line, the line break and the four copied spaces: 9 + 1 + 4 =
    // 14.
    EXPECT_EQ(window->Memo()->textCursor().position(), 14);
    EXPECT_EQ(window->windowTitle().toStdString(), folder + "n.txt*");
    QTest::keyClicks(window->Memo(), "y");
    EXPECT_EQ(window->Memo()->toPlainText(), "    x = 1\n    y");
}

TEST_F(NotepadWindowTest, ButtonsWorkOnTheSelectedLines) {
    Open("a\n// b\nc");
    // Each line is toggled by itself: "a" gains the marker while "// b" loses it. Position 6 is
    // the end of the second line, so "c" stays untouched.
    SelectChars(0, 6);  // "a" and "// b"
    QTest::mouseClick(window->CommentButton(), Qt::LeftButton);
    EXPECT_EQ(window->Memo()->toPlainText(), "// a\nb\nc");
    SelectChars(8, 8);  // caret in "c"
    QTest::mouseClick(window->PlusButton(), Qt::LeftButton);
    EXPECT_EQ(window->Memo()->toPlainText(), "// a\nb\n c");
    QTest::mouseClick(window->MinusButton(), Qt::LeftButton);
    EXPECT_EQ(window->Memo()->toPlainText(), "// a\nb\nc");

    // Lines count from 1 here, so 2 selects "b".
    window->LineNrEdit()->setText("2");
    QTest::mouseClick(window->JumpButton(), Qt::LeftButton);
    EXPECT_EQ(window->Memo()->textCursor().selectedText(), "b");
}

TEST_F(NotepadWindowTest, FindSelectsEachMatchInTurn) {
    Open("abc x\nabc");
    window->SearchEdit()->setText("abc");
    // The second match starts after "abc x" and its line break, at 6. The third search wraps round
    // to 0, and so does the first, as Open() leaves the caret at the end.
    const int starts[] = {0, 6, 0};
    for (const int start : starts) {
        QTest::mouseClick(window->FindButton(), Qt::LeftButton);
        EXPECT_EQ(window->Memo()->textCursor().selectionStart(), start);
        EXPECT_EQ(window->Memo()->textCursor().selectedText(), "abc");
    }
    window->SearchEdit()->setText("xyz");
    QTest::mouseClick(window->FindButton(), Qt::LeftButton);
    EXPECT_EQ(shell.errors.back(), "Could not find: \"xyz\"");
}

TEST_F(NotepadWindowTest, ClosingAModifiedNotepadAsks) {
    const struct {
        Notepad::CloseAnswer answer;
        bool closes;
        const char* file;
    } cases[] = {{Notepad::CloseAnswer::Cancel, false, "old"},
                 {Notepad::CloseAnswer::No, true, "old"},
                 {Notepad::CloseAnswer::Yes, true, "oldnew\n"}};
    for (const auto& c : cases) {
        // Writes "old" again each round, so no case sees what an earlier one saved. The caret at
        // the end makes the typed text "oldnew".
        Open("old");
        QTest::keyClicks(window->Memo(), "new");
        std::string question;
        bool withCancel = false;
        // Stands in for the question dialog, which would otherwise wait for a user. It records
        // what was asked and gives this case's answer.
        window->SetAsk([&](const std::string& q, bool cancel) {
            question = q;
            withCancel = cancel;
            return c.answer;
        });
        EXPECT_EQ(window->close(), c.closes);
        EXPECT_EQ(question, "save file: " + folder + "n.txt");
        EXPECT_TRUE(withCancel);
        EXPECT_EQ(Read(folder + "n.txt"), c.file);
        delete window;
        window = nullptr;
    }

    // Unmodified: no question. While closing all: Yes and No only.
    Open("same");
    bool asked = false;
    window->SetAsk([&](const std::string&, bool) { return asked = true, Notepad::CloseAnswer::No; });
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(asked);
    delete window;
    Open("same");
    QTest::keyClicks(window->Memo(), "!");
    // Starts as true, so that false afterwards proves the question was asked, and asked without
    // Cancel.
    bool withCancel = true;
    window->SetClosingAll(true);
    window->SetAsk([&](const std::string&, bool cancel) { return withCancel = cancel, Notepad::CloseAnswer::No; });
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(withCancel);
}

TEST_F(NotepadWindowTest, SaveAsTakesTheChosenName) {
    Open("text");
    QTest::keyClicks(window->Memo(), "!");
    std::string proposed;
    // Takes the place of the file dialog: p is the name proposed, and the returned name is the one
    // saved to, which also becomes the caption without the asterisk.
    window->SetChooseFile([&](const std::string& p) {
        proposed = p;
        return folder + "other.py";
    });
    window->SaveAs();
    EXPECT_EQ(proposed, folder + "n.txt");
    EXPECT_EQ(Read(folder + "other.py"), "text!\n");
    EXPECT_EQ(window->windowTitle().toStdString(), folder + "other.py");
    EXPECT_FALSE(window->Memo()->document()->isModified());
}

TEST_F(NotepadWindowTest, NewNotepadsAreNumbered) {
    // The three share the fixture's counter, which is new for each test. Numbering starts at 0, so
    // the third window gets 2.
    KorvaneQt::NotepadWindow first(shell, counter), second(shell, counter), third(shell, counter);
    EXPECT_EQ(third.windowTitle(), "notepad_2.txt");
}

}  // namespace
