// File Save and Save As by the kind of the active window, the closing questions of changed
// scripts (alone and during Close All and Exit), and Save As of an image to a PNG file read back
// by Qt's own PNG reader.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <fstream>
#include <sstream>

#include "frontend/core/app/file_menu.h"
#include "frontend/qt/editor/script_editor.h"
#include "frontend/qt/editor/script_memo.h"
#include "frontend/qt/shell/image_windows.h"
#include "tests/frontend/core/korvhost_link_test.h"
#include "tests/frontend/qt/shell/shell_test_support.h"

namespace {

using qt_shell_test::ShellUnderTest;
using qt_shell_test::ShippedIni;
using qt_shell_test::Strings;
using Reply = Korvane::Prompt::Reply;

std::string FileText(const std::string& name) {
    std::ifstream file(name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A main window with no server: scripts are saved and closed on the front end's side.
struct ScriptShell : ShellUnderTest {
    ScriptShell() : ShellUnderTest(ShippedIni("127.0.0.1", 1)) {}
    // A new script window with `text` typed into it (which marks it changed).
    KorvaneQt::ScriptEditor& TypedScript(const std::string& text) {
        Trigger("FileNewScript");
        KorvaneQt::ScriptEditor* script = window->ActiveScriptWindow();
        EXPECT_NE(script, nullptr);
        QTest::keyClicks(script->Memo(), QString::fromStdString(text));
        return *script;
    }
    std::string Caption(const KorvaneQt::ScriptEditor& script) const { return script.windowTitle().toStdString(); }
    std::string Error() const { return window->ErrorPanel()->text().toStdString(); }
    int ScriptWindows() const {
        int n = 0;
        for (QMdiSubWindow* sub : window->Mdi()->subWindowList()) n += qobject_cast<KorvaneQt::ScriptEditor*>(sub->widget()) != nullptr;
        return n;
    }
};

TEST(QtSaveAndClose, SaveAndSaveAsOfAScriptWindowAreTheScripts) {
    ScriptShell shell;
    KorvaneQt::ScriptEditor& script = shell.TypedScript("create a ByteImage 2 2");
    const std::string caption = shell.Caption(script);
    ASSERT_EQ(caption.back(), '*');
    // A new script has no extension yet: Save says so.
    shell.Trigger("FileSave");
    EXPECT_EQ(shell.Error(), "Can not save file, use extension .qzs or .qzx");
    EXPECT_EQ(shell.Caption(script), caption);

    // Save As proposes the caption in the script entry of the save dialog and names the file.
    const std::string file = shell.folder.Path() + "saved.qzs";
    shell.prompt.saveFile = file;
    shell.Trigger("FileSaveAs");
    ASSERT_EQ(shell.prompt.saveDialogs.size(), 1u);
    const Korvane::SaveDialog& asked = shell.prompt.saveDialogs.back();
    EXPECT_EQ(asked.fileName, caption.substr(0, caption.size() - 1));
    EXPECT_EQ(asked.defaultExtension, "qzs");
    ASSERT_EQ(asked.filterIndex, 2);
    EXPECT_EQ(asked.filters[2].second, "*.qzs");
    EXPECT_EQ(FileText(file), "create a ByteImage 2 2\n");
    EXPECT_EQ(shell.Caption(script), file);
    EXPECT_FALSE(script.Document().Modified());

    // Save now writes the same file.
    QTest::keyClicks(script.Memo(), "4");
    shell.Trigger("FileSave");
    EXPECT_EQ(FileText(file), "create a ByteImage 2 24\n");
    EXPECT_EQ(shell.Caption(script), file);
    EXPECT_EQ(shell.prompt.saveDialogs.size(), 1u);
}

TEST(QtSaveAndClose, ClosingAChangedScriptAsksYesNoOrCancel) {
    struct Case {
        const char* name;
        Reply reply;
        bool closed;
        bool saved;
    };
    const Case cases[] = {
        {"cancel keeps it", Reply::Cancel, false, false},
        {"no closes without saving", Reply::No, true, false},
        {"yes saves and closes", Reply::Yes, true, true},
    };
    for (const Case& c : cases) {
        ScriptShell shell;
        const std::string file = shell.folder.Path() + "close.qzs";
        KorvaneQt::ScriptEditor& script = *shell.window->AddScriptWindow(file, "");
        QTest::keyClicks(script.Memo(), "wait 1");
        shell.prompt.replies = {c.reply};
        shell.Trigger("FileClose");
        EXPECT_EQ(shell.prompt.questions, Strings{"Korvane: save script: " + file + " (Cancel)"}) << c.name;
        EXPECT_EQ(shell.ScriptWindows(), c.closed ? 0 : 1) << c.name;
        EXPECT_EQ(FileText(file), c.saved ? "wait 1\n" : "") << c.name;
    }
}

// Close All and Exit close every window through its own close handling: each changed script
// asks, with Yes and No only; a script whose saving fails stops them.
TEST(QtSaveAndClose, CloseAllAndExitAskForEveryChangedScript) {
    {
        ScriptShell shell;
        const std::string first = shell.folder.Path() + "first.qzs";
        QTest::keyClicks(shell.window->AddScriptWindow(first, "")->Memo(), "wait 1");
        shell.TypedScript("wait 2");
        shell.window->AddScriptWindow(shell.folder.Path() + "unchanged.qzs", "wait 3");
        shell.prompt.replies = {Reply::Yes, Reply::No};
        shell.Trigger("FileCloseAll");
        ASSERT_EQ(shell.prompt.questions.size(), 2u);
        EXPECT_EQ(shell.prompt.questions[0], "Korvane: save script: " + first);
        EXPECT_EQ(shell.prompt.questions[1].rfind("Korvane: save script: script", 0), 0u) << shell.prompt.questions[1];
        EXPECT_EQ(shell.ScriptWindows(), 0);
        EXPECT_EQ(FileText(first), "wait 1\n");
        EXPECT_FALSE(shell.window->ClosingAll());
    }
    {
        // Yes on a new script fails (no extension): Close All ends, nothing more is closed.
        ScriptShell shell;
        shell.TypedScript("wait 1");
        shell.window->AddScriptWindow(shell.folder.Path() + "later.qzs", "wait 2");
        shell.prompt.replies = {Reply::Yes};
        shell.Trigger("FileCloseAll");
        EXPECT_EQ(shell.prompt.questions.size(), 1u);
        EXPECT_EQ(shell.ScriptWindows(), 2);
        EXPECT_EQ(shell.Error(), "Can not save file, use extension .qzs or .qzx");
        EXPECT_TRUE(shell.Requests().empty()) << "no deleteall";
        EXPECT_FALSE(shell.window->ClosingAll());
    }
    {
        ScriptShell shell;
        shell.window->show();
        shell.TypedScript("wait 1");
        shell.prompt.replies = {Reply::No};
        shell.Trigger("FileExit");
        EXPECT_EQ(shell.prompt.questions.size(), 1u);
        EXPECT_EQ(shell.ScriptWindows(), 0);
        EXPECT_FALSE(shell.window->isVisible());
    }
}

class QtSavePng : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fe_test::SuiteKorvhost::Start(); }
    static void TearDownTestSuite() { fe_test::SuiteKorvhost::Stop(); }
};

// ".png" is written by the PNG writer (the server on this machine); Qt's reader gives back
// every pixel as it was set. The save dialog keeps its entries in place, with PNG after them.
TEST_F(QtSavePng, SaveAsWithAPngNameWritesAPngFile) {
    // The local writers need the server on "localhost".
    ShellUnderTest shell(ShippedIni("localhost", fe_test::SuiteKorvhost::Port()));
    shell.window->Start();
    ASSERT_TRUE(shell.window->Link().IsConnected());
    // Pixel (x, y) holds x + 7y, or a colour made from it.
    struct Case {
        const char* type;
        bool colour;
    };
    for (const Case& c : {Case{"ByteImage", false}, Case{"RGB888Image", true}}) {
        const std::string name = std::string("qtpng_") + c.type;
        std::string answer;
        shell.window->Link().ExecCmd("create " + name + " " + c.type + " 5 7", false, answer);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                const int v = x + 7 * y;
                const std::string value =
                    c.colour ? "(" + std::to_string(v) + "," + std::to_string(255 - v) + "," + std::to_string(3 * v) + ")"
                             : std::to_string(v);
                shell.window->Link().ExecCmd(
                    "setpixel " + name + " " + std::to_string(x) + " " + std::to_string(y) + " " + value, false, answer);
            }
        }
        shell.window->ShowImage(name);
        const std::string file = shell.folder.Path() + c.type + ".png";
        shell.prompt.saveFile = file;
        shell.Trigger("FileSaveAs");
        const Korvane::SaveDialog& asked = shell.prompt.saveDialogs.back();
        EXPECT_EQ(asked.fileName, name);
        EXPECT_EQ(asked.defaultExtension, "qz");
        ASSERT_EQ(asked.filterIndex, 1);
        EXPECT_EQ(asked.filters[1].second, "*.qz");
        EXPECT_EQ(asked.filters.back(), (Korvane::FileFilter{"PNG(*.png)", "*.png"}));
        EXPECT_EQ(shell.window->ErrorPanel()->text().toStdString(), "") << c.type;

        QImage read;
        ASSERT_TRUE(read.load(QString::fromStdString(file), "PNG")) << file;
        ASSERT_EQ(read.size(), QSize(7, 5)) << c.type;
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                const int v = x + 7 * y;
                const QRgb expected = c.colour ? qRgb(v, 255 - v, 3 * v) : qRgb(v, v, v);
                ASSERT_EQ(read.pixel(x, y), expected) << c.type << " at " << x << "," << y;
            }
        }
        // The window's image is named after the file.
        EXPECT_EQ(shell.window->ActiveImageWindow()->ImageName().rfind(std::string(c.type) + ".png%", 0), 0u)
            << shell.window->ActiveImageWindow()->ImageName();
    }
    shell.prompt.ok = true;
    shell.window->CloseAll(true);
}

}  // namespace
