/*
 * Checks the life of a script window's document: numbering, change mark, saving, storing on the
 * server, closing and searching. The caption doubles as the file name, so saving under a new name
 * changes it and a later Save writes there. Plain scripts go straight to disk, while encrypted
 * ones first pass through the password prompt and the server. A fake server, fake prompts and a
 * recording shell take the place of the outside world, and files go to a temporary folder for each
 * test.
 */
#include "frontend/core/editor/script_document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/frontend/core/editor/editor_test_support.h"
#include "tests/frontend/core/script/script_test_support.h"

namespace {

using fe_editor_test::FakePrompts;
using fe_script_test::FakeScriptServer;
using fe_script_test::Strings;
using Answer = Korvane::EditorPrompts::Answer;

// Binary mode returns the bytes as they are on disk. A file that can't be opened gives an empty
// string.
std::string FileText(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

class ScriptDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so the pattern must be a
        // writable array and not a string literal.
        char pattern[] = "/tmp/fe_editor_doc_XXXXXX";
        folder = std::string(mkdtemp(pattern)) + "/";
        server.answer = [](const std::string& line) -> std::string {
            // This test must come first, because the more general prefix below matches the same
            // line. The bracketed name at the start is what marks an answer as an error.
            if (line.starts_with("encryptscript bad")) return "[EncryptScript] refused";
            if (line.starts_with("encryptscript ")) return "0A1B\n2C3D\n";
            return "";
        };
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    fe_test::RecordingShell shell;
    FakeScriptServer server;
    FakePrompts prompts;
    // Shared by the documents of one test, but new for the next test because gtest builds a fresh
    // fixture, so numbering starts at script0 again.
    Korvane::EditorState state;
    std::string folder;
    const Korvane::ScriptLines lines = {"$a = 1", "  zoom a b 2"};
};

TEST_F(ScriptDocumentTest, NewWindowsAreNumberedAndMarkedOnce) {
    Korvane::ScriptDocument first(shell, server, prompts, state);
    Korvane::ScriptDocument second(shell, server, prompts, state);
    EXPECT_EQ(first.Caption(), "script0");
    EXPECT_EQ(second.Caption(), "script1");
    first.MarkChanged();
    // A second change must not add a second asterisk.
    first.MarkChanged();
    EXPECT_EQ(first.Caption(), "script0*");
    EXPECT_TRUE(first.Modified());
    first.Shown();
    EXPECT_EQ(first.Caption(), "script0");
    EXPECT_FALSE(first.Modified());
}

TEST_F(ScriptDocumentTest, SavingByTheFileExtension) {
    struct Case {
        const char* what;
        std::string file;
        std::string password;
        bool saved;
        std::string content;  // of the file afterwards
        Strings commands;     // sent to the server
        std::string error;
    };
    const std::vector<Case> cases = {
        {"plain", "a.qzs", "", true, "$a = 1\n  zoom a b 2\n", {}, ""},
        {"plain, upper case", "b.QZS", "", true, "$a = 1\n  zoom a b 2\n", {}, ""},
        {"encrypted: the server's answer as it came",
         "c.qzx",
         "pw",
         true,
         "0A1B\n2C3D\n",
         {"encryptscript pw $a = 1\n  zoom a b 2\n"},
         ""},
        {"encrypted, the password dialog cancelled", "d.QZX", "", false, "", {}, ""},
        {"encrypted, refused by the server", "e.qzx", "bad", false, "", {"encryptscript bad $a = 1\n  zoom a b 2\n"},
         " refused"},
        {"another extension", "f.txt", "", false, "", {}, "Can not save file, use extension .qzs or .qzx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one fixture, so commands and errors of the previous row are cleared
        // before they are compared.
        server.sent.clear();
        shell.errors.clear();
        // For d.QZX the password is empty, which cancels the prompt, so no command may reach the
        // server and no error is shown.
        prompts.password = c.password;
        Korvane::ScriptDocument document(shell, server, prompts, state);
        document.MarkChanged();
        // Taken after MarkChanged, so it includes the asterisk; a failed save must leave both the
        // name and the mark alone.
        const std::string before = document.Caption();
        const std::string file = folder + c.file;
        EXPECT_EQ(document.SaveToFile(file, lines), c.saved);
        EXPECT_EQ(server.sent, c.commands);
        EXPECT_EQ(std::filesystem::exists(file), c.saved);
        // No file with the .tmp suffix may remain beside the target, whether the save worked or
        // failed.
        EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
        if (c.saved) {
            EXPECT_EQ(FileText(file), c.content);
            EXPECT_EQ(document.Caption(), file);
            EXPECT_FALSE(document.Modified());
        } else {
            EXPECT_EQ(document.Caption(), before);
            EXPECT_TRUE(document.Modified());
        }
        // The shown error is what follows the closing bracket, blank included: "[EncryptScript]
        // refused" becomes " refused".
        EXPECT_EQ(shell.errors.empty() ? "" : shell.errors.back(), c.error);
    }
}

TEST_F(ScriptDocumentTest, SaveAndSaveAs) {
    Korvane::ScriptDocument document(shell, server, prompts, state);
    // A new window's caption is no script file name.
    EXPECT_FALSE(document.Save(lines, false));
    EXPECT_EQ(shell.errors.back(), "Can not save file, use extension .qzs or .qzx");
    // The second argument is debug mode. Both calls are refused before a file name is asked for,
    // which the empty prompt log confirms.
    EXPECT_FALSE(document.Save(lines, true));
    EXPECT_FALSE(document.SaveAs(lines, true));
    EXPECT_EQ(shell.errors.back(), "can not save script in debug mode");
    EXPECT_TRUE(prompts.asked.empty());

    // Save As with a cancelled dialog, then a name; Save then writes to that name.
    EXPECT_FALSE(document.SaveAs(lines, false));
    EXPECT_EQ(prompts.asked, Strings{"file script0"});
    prompts.saveAs = folder + "named.qzs";
    EXPECT_TRUE(document.SaveAs(lines, false));
    EXPECT_EQ(document.Caption(), folder + "named.qzs");
    // The caption now ends in an asterisk. Save must drop it to get the file name, or the text
    // would land in "named.qzs*".
    document.MarkChanged();
    EXPECT_TRUE(document.Save({"changed"}, false));
    EXPECT_EQ(FileText(folder + "named.qzs"), "changed\n");
    EXPECT_EQ(document.Caption(), folder + "named.qzs");

    // Save As .qzx with the password dialog cancelled writes nothing.
    prompts.saveAs = folder + "secret.qzx";
    // The password field was left empty, so the prompt counts as cancelled.
    EXPECT_FALSE(document.SaveAs(lines, false));
    EXPECT_FALSE(std::filesystem::exists(folder + "secret.qzx"));
}

TEST_F(ScriptDocumentTest, StoringOnTheServer) {
    Korvane::ScriptDocument document(shell, server, prompts, state);
    document.Store("", lines);
    EXPECT_EQ(shell.errors, Strings{"no internal script name specified"});
    EXPECT_TRUE(server.sent.empty());
    // Only the first word becomes the script name; the rest would otherwise run into the script
    // text that follows it in the command.
    document.Store("myscript extra words", lines);
    EXPECT_EQ(server.sent, Strings{"setscript myscript $a = 1\n  zoom a b 2\n"});
    server.answer = [](const std::string&) { return std::string("[SetScript] no"); };
    document.Store("other", lines);
    EXPECT_EQ(shell.errors.back(), " no");
    // The depth must be back at 0 after a refused command as well as after a successful one.
    EXPECT_EQ(shell.depth, 0);
}

TEST_F(ScriptDocumentTest, ClosingAskedForUnsavedChanges) {
    struct Case {
        const char* what;
        bool debug, modified, closingAll;
        Answer answer;
        std::string savedName;  // the caption, a script file when saving can succeed
        bool closes;
        Strings asked;
    };
    const std::string good = folder + "good.qzs";
    // Answering yes closes the window only if the save succeeds: "script9" has no script
    // extension, so saving fails and the window stays. The question shows the caption without the
    // asterisk that MarkChanged added.
    const std::vector<Case> cases = {
        {"debug window", true, true, false, Answer::Yes, good, false, {}},
        {"unchanged", false, false, false, Answer::Cancel, good, true, {}},
        {"cancel", false, true, false, Answer::Cancel, good, false, {"save script: " + good + " [yes/no/cancel]"}},
        {"no", false, true, false, Answer::No, good, true, {"save script: " + good + " [yes/no/cancel]"}},
        {"yes, saved", false, true, false, Answer::Yes, good, true, {"save script: " + good + " [yes/no/cancel]"}},
        {"yes, not saved", false, true, false, Answer::Yes, "script9", false, {"save script: script9 [yes/no/cancel]"}},
        {"closing all offers no cancel", false, true, true, Answer::No, good, true, {"save script: " + good + " [yes/no]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.asked.clear();
        prompts.answer = c.answer;
        Korvane::ScriptDocument document(shell, server, prompts, state);
        document.SetCaption(c.savedName);
        if (c.modified) document.MarkChanged();
        EXPECT_EQ(document.MayClose(lines, c.debug, c.closingAll), c.closes);
        EXPECT_EQ(prompts.asked, c.asked);
    }
    // Errors are not cleared between rows. The debug row runs first, so its message is at the
    // front, ahead of the one from the failed "script9" save.
    EXPECT_EQ(shell.errors.front(), "Can not close script in debugmode, first abort script with control Y");
}

TEST_F(ScriptDocumentTest, SearchMovesThePositionAndWraps) {
    Korvane::ScriptDocument document(shell, server, prompts, state);
    const Korvane::ScriptLines text = {"zoom a", "zoom b"};
    EXPECT_EQ(document.Find(text, "zoom").matchOffset, 0);
    // Positions count from 1 and offsets from 0: a match at offset 0 of length 4 gives 0 + 4 + 1 =
    // 5. The second match is at 7, after the six characters of the first line and its line break.
    EXPECT_EQ(document.SearchPos(), 5);
    EXPECT_EQ(document.Find(text, "zoom").matchOffset, 7);
    EXPECT_EQ(document.Find(text, "zoom").matchOffset, 0);
    EXPECT_TRUE(shell.errors.empty());
    EXPECT_FALSE(document.Find(text, "rotate").found);
    EXPECT_EQ(shell.errors, Strings{"Could not find: \"rotate\""});
    // A failed search sets the position back to the start of the text.
    EXPECT_EQ(document.SearchPos(), 1);
    // A selected line moves the search start there.
    document.SetSearchPos(7);
    EXPECT_EQ(document.Find(text, "zoom").matchOffset, 7);
}

}  // namespace
