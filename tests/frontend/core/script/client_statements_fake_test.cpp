// Client statements against the fake desktop: image windows, local files, script table,
// refreshes, the expected-answer block, the GUI form and the local-file rules.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "tests/frontend/core/script/script_test_support.h"

namespace {

using fe_script_test::FakeDesktop;
using fe_script_test::FakeScriptServer;
using fe_script_test::FakeScriptWindow;
using fe_script_test::Strings;

// A fresh folder, the current folder for the object's life.
class ScratchFolder {
public:
    // The old folder is stored in the initialiser, before the body changes the current folder; the
    // destructor needs it to get back.
    ScratchFolder() : before_(std::filesystem::current_path()) {
        // A writable array, not a pointer to a literal, because mkdtemp overwrites the six X
        // characters in place with the name it chose.
        char pattern[] = "/tmp/fe_script_XXXXXX";
        folder_ = mkdtemp(pattern);
        std::filesystem::current_path(folder_);
    }
    ~ScratchFolder() {
        // Leave the folder before deleting it, so that the process does not keep a current folder
        // that no longer exists, which would make later relative paths fail.
        std::filesystem::current_path(before_);
        std::filesystem::remove_all(folder_);
    }
    const std::string& Path() const { return folder_; }
    static void Write(const std::string& name, const std::string& text) {
        // Binary mode keeps "\r\n" and "\x1A" byte for byte. The temporary stream is closed at the
        // end of the statement, so the text is on disk when the function returns.
        std::ofstream(name, std::ios::binary) << text;
    }
    static std::string Read(const std::string& name) {
        // A file that cannot be opened reads as an empty string, so a test that must tell missing
        // from empty has to check for existence as well.
        std::ifstream file(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

private:
    std::string before_;
    std::string folder_;
};

// Matches the whole request text, case included. Any request not in the table gets "done", which
// is why statements passed on to the server, such as setlut, are expected to give "done" as the
// run's result.
std::string ClientAnswers(const std::string& line) {
    static const std::map<std::string, std::string> table = {
        {"isimage pic", "ok ByteImage"},
        {"isimage gone", "unknown"},
        {"= $name", "pic"},
        {"= $file", "from_server.txt"},
        {"= $v", "value of v"},
        {"LArrayToFile &$arr", "1 2 3"},
        {"= $top", "30"},
    };
    const auto it = table.find(line);
    return it == table.end() ? std::string("done") : it->second;
}

// One script with everything it should cause. Fields left empty are checked too: an empty list of
// requests means that the server must not be asked at all.
struct StatementCase {
    const char* what;
    Strings lines;
    Strings sent;       // every request
    Strings events;     // what the desktop was asked, after the run's own start and end
    std::string error;  // shown at the end
    std::string result;
};

// Each case gets its own folder, server and desktop, so no file, window or request carries over
// from one to the next.
void RunStatementCases(const std::vector<StatementCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        FakeScriptServer server;
        server.answer = ClientAnswers;
        FakeDesktop desktop(server);
        // The only two images with windows. The server may know others, or the reverse: "gone" and
        // "none" have no window here.
        desktop.imageWindows = {"pic", "other"};
        auto& window = desktop.Open(c.lines);
        std::string result;
        // The returned flag is not checked; a failed run shows in the error column instead.
        window.executor.RunLines(0, result, false);
        EXPECT_EQ(server.sent, c.sent);
        Strings events;
        for (const auto& e : desktop.events) {
            // Drops the marks that every run leaves, "run script" and "end script", so the cases
            // list only what their own statements asked for.
            if (!e.starts_with("run ") && !e.starts_with("end ")) events.push_back(e);
        }
        EXPECT_EQ(events, c.events);
        // Only the last error is compared, and a run without errors counts as "".
        EXPECT_EQ(desktop.shell.errors.empty() ? "" : desktop.shell.errors.back(), c.error);
        EXPECT_EQ(result, c.result);
    }
}

// The display cases ask the server with isimage, while move, closeimage and changeimagename depend
// on the desktop's windows. For move, a coordinate that is missing or not a number becomes 100:
// "move pic $top" fetches 30 and gives "move pic 30 100", and "MOVE other x" gives "move other 100
// 100". In the refresh case the first two events come from synchronise alone, the other two from
// syncimages and syncvars.
TEST(FeScriptClient, ImageWindowStatements) {
    RunStatementCases({
        {"display asks the server first", {"display $name"}, {"= $name", "isimage pic"}, {"display pic"}, "", ""},
        {"display of an unknown image", {"display gone"}, {"isimage gone"}, {}, "unknown image: gone", ""},
        {"move with defaults",
         {"move pic $top", "MOVE other x"},
         {"= $top"},
         {"move pic 30 100", "move other 100 100"},
         "",
         ""},
        {"move of an image without window", {"move none 1 2"}, {}, {}, "unknown image: none used on line 1", ""},
        {"setlut goes to the server", {"setlut pic Rainbow"}, {"setlut pic Rainbow"}, {}, "", "done"},
        {"changeimagename renames the window",
         {"changeimagename pic new"},
         {"changeimagename pic new"},
         {"rename pic new"},
         "",
         "done"},
        {"changeimagename needs a window",
         {"", "changeimagename none new"},
         {},
         {},
         "unknown image name at line 2",
         ""},
        {"closeimage closes the window", {"closeimage other"}, {}, {"close other"}, "", ""},
        // Even when the server holds the image.
        {"closeimage needs a window", {"closeimage gone"}, {}, {}, "unknown image name at line 1", ""},
        {"refreshes",
         {"synchronise", "syncimages", "syncvars"},
         {},
         {"sync images", "sync vars", "sync images", "sync vars"},
         "",
         ""},
        {"isserverscript is false here", {"isserverscript", "$s = IsServerScript"}, {"$s = false"}, {}, "", "false"},
    });
}

// Image files travel over the link and show up among the requests as "file", a number, the image
// and the rest of the line, so an unquoted name with a blank such as "a b.qzi" stays whole. A name
// ending in bmp, in either case, makes lwrite a desktop event with no request. A quoted bmp name
// ends at its closing quote, so " tail" is dropped, and a missing closing quote is an error.
TEST(FeScriptClient, ImageFileStatements) {
    RunStatementCases({
        {"reads and writes by the link",
         {"lread pic a b.qzi", "lwrite pic out.qzi", "lreadascii pic f", "lwriteascii pic g"},
         {"file 0 pic a b.qzi", "file 2 pic out.qzi", "file 1 pic f", "file 3 pic g"},
         {},
         "",
         ""},
        {"bmp files are written by the front end",
         {"lwrite pic x.BMP", "lwrite pic \"a b.bmp\" tail"},
         {},
         {"bmp x.BMP pic", "bmp a b.bmp pic"},
         "",
         ""},
        {"a bmp name with one quote", {"lwrite pic \"x.bmp"}, {}, {}, "file name with single quote\"x.bmp", ""},
        {"other formats",
         {"lreadpng pic p.png", "lread_png pic p.png", "lwrite_png pic q.png", "lread_bmp pic b.bmp",
          "lread_jpg pic j.jpg", "mclreadenvi pic e.hdr", "lreadnumpy pic n.npy Float", "lwritenumpy pic m.npy"},
         {"file 4 pic p.png", "file 4 pic p.png", "file 5 pic q.png", "file 6 pic b.bmp", "file 7 pic j.jpg",
          "file 8 pic e.hdr", "file 9 pic n.npy Float", "file 10 pic m.npy"},
         {},
         "",
         ""},
    });
}

// One script does all the steps, since each log statement appends to what the earlier ones left in
// log.txt.
TEST(FeScriptClient, LocalTextFileStatements) {
    ScratchFolder folder;
    FakeScriptServer server;
    server.answer = ClientAnswers;
    FakeDesktop desktop(server);
    // The text to read ends at "\x1A", so "ignored" must not reach the server. The escape stops
    // there only because "i" is no hex digit; a following letter from a to f would become part of
    // it.
    ScratchFolder::Write("in.txt", "line one\nline two\x1Aignored");
    auto& window = desktop.Open({
        "lresetfile log.txt",
        "ltexttologfile log.txt first <comma>",
        "llastanswertologfile log.txt <tab>",
        "llasttimetologfile log.txt <cr/lf>",
        "ltexttologfile log.txt bad <what>",
        "lvartofile log.txt $v",
        "larraytofile arr.txt &$arr",
        "$Content = lvarfromfile in.txt",
        "larrayfromfile in.txt &$arr",
        "lresetfile empty.txt",
    });
    std::string result;
    // The run finishes although one statement shows an error: an unknown terminator is reported
    // without ending the script.
    EXPECT_TRUE(window.executor.RunLines(0, result, false));
    // Piece by piece: "first" and a comma, an empty last answer and a tab, 17 and "\r\n", then
    // "bad" with no terminator because <what> is unknown, then the value of $v.
    EXPECT_EQ(ScratchFolder::Read("log.txt"), "first,\t17\r\nbadvalue of v");
    EXPECT_EQ(ScratchFolder::Read("arr.txt"), "1 2 3");
    EXPECT_TRUE(std::filesystem::exists("empty.txt"));
    // Log and reset statements send nothing. A file's text goes to the server in double quotes
    // when assigned to a variable, but between < and > when it fills an array.
    EXPECT_EQ(server.sent, (Strings{"= $v", "LArrayToFile &$arr", "$Content = \"line one\nline two\"",
                                    "LArrayFromFile &$arr <line one\nline two>"}));
    EXPECT_EQ(desktop.shell.errors, Strings{"unknown terminator for log file entry"});
}

// The statements build on each other: the file patterns are looked up in the folder that lcwd
// entered, and lpwd reports that same folder.
TEST(FeScriptClient, FoldersAndFileLists) {
    ScratchFolder folder;
    std::filesystem::create_directory("sub dir");
    ScratchFolder::Write("sub dir/a.txt", "");
    ScratchFolder::Write("sub dir/b.txt", "");
    ScratchFolder::Write("sub dir/c.dat", "");
    FakeScriptServer server;
    server.answer = ClientAnswers;
    FakeDesktop desktop(server);
    auto& window = desktop.Open({"lcwd \"sub dir\"", "$n = lfilenamesindir *.txt &$names", "lfilenamesindir *.none &$e",
                                 "$where = lpwd", "lpwd"});
    std::string result;
    EXPECT_TRUE(window.executor.RunLines(0, result, false));
    const std::string quoted = "\"" + folder.Path() + "/sub dir\"";
    EXPECT_EQ(result, quoted);
    EXPECT_EQ(desktop.shell.statuses.back(), quoted);
    // Four requests for the first list with its assigned count, three for the empty list, which
    // assigns none, and one for $where; lcwd and the bare lpwd send nothing. The check is an
    // ASSERT because the lines below index into the list.
    ASSERT_EQ(server.sent.size(), 8u);
    // The order of the names is the file system's.
    EXPECT_TRUE(server.sent[0] == "setvar &$__lfilenamesindir a.txt b.txt" ||
                server.sent[0] == "setvar &$__lfilenamesindir b.txt a.txt");
    // The names go through a helper variable that is turned into the array and then removed. A
    // pattern without matches sends <empty_array> in place of names, so the array is still set.
    EXPECT_EQ(Strings(server.sent.begin() + 1, server.sent.end()),
              (Strings{"vartoarray &$__lfilenamesindir &$names", "removevar &$__lfilenamesindir ", "$n = 2",
                       "setvar &$__lfilenamesindir <empty_array>", "vartoarray &$__lfilenamesindir &$e",
                       "removevar &$__lfilenamesindir ", "$where = " + quoted}));

    // Both windows share one shell, so its errors are emptied to leave only those of the second
    // script.
    desktop.shell.errors.clear();
    auto& missing = desktop.Open({"lcwd /no/such/folder"});
    EXPECT_FALSE(missing.executor.RunLines(0, result, false));
    EXPECT_EQ(desktop.shell.errors, Strings{"directory does not exists: /no/such/folder"});
}

// Line ends are normalised on the way: "a\r\nb\n" is sent as "a\nb\n". With laddscriptx the
// password follows the file name in the statement but precedes the script text in the request. The
// third file is missing, so that statement ends the run without a request.
TEST(FeScriptClient, ScriptTableFromLocalFiles) {
    ScratchFolder folder;
    ScratchFolder::Write("s.qzs", "a\r\nb\n");
    FakeScriptServer server;
    FakeDesktop desktop(server);
    auto& window = desktop.Open({"laddscript one s.qzs", "laddscriptx two s.qzs secret", "laddscript three none.qzs"});
    std::string result;
    EXPECT_FALSE(window.executor.RunLines(0, result, false));
    EXPECT_EQ(server.sent, (Strings{"setscript one a\nb\n", "setscriptx two secret a\nb\n"}));
    EXPECT_EQ(desktop.shell.errors.back(), "script file does not exists: none.qzs");
}

// Two separate checks. Without permission a local-file statement fails before the user is asked,
// even if the answer would be yes. With permission, the user is asked only when the word that
// names the file holds a server value, wholly or in part: "/tmp/$name" is confirmed as "/tmp/pic",
// while $name as the image word of lreadnumpy is not.
TEST(FeScriptClient, LocalFileRules) {
    ScratchFolder folder;
    // The file named by $file exists, so the refusals below cannot be mistaken for a missing file.
    ScratchFolder::Write("from_server.txt", "x");
    struct Case {
        const char* what;
        std::string line;
        bool allowed, confirm;
        Strings events;
        std::string error;
    };
    const Case cases[] = {
        {"a written name needs no confirmation", "lread pic plain.qzi", true, false, {}, ""},
        {"a name from a value is confirmed", "lread pic $file", true, true, {"confirm lread from_server.txt"}, ""},
        {"a refused name from a value",
         "lwrite pic $file",
         true,
         false,
         {"confirm lwrite from_server.txt"},
         "file name from a server value refused: from_server.txt, on line 1"},
        {"the file word of lvarfromfile",
         "$x = lvarfromfile $file",
         true,
         false,
         {"confirm lvarfromfile from_server.txt"},
         "file name from a server value refused: from_server.txt, on line 1"},
        {"only the file word counts", "lreadnumpy $name n.npy Float", true, false, {}, ""},
        {"part of a name from a value",
         "lcwd /tmp/$name",
         true,
         false,
         {"confirm lcwd /tmp/pic"},
         "file name from a server value refused: /tmp/pic, on line 1"},
        {"statements not allowed",
         "lresetfile x.txt",
         false,
         true,
         {},
         "local file statement lresetfile not allowed in this script, on line 1"},
        {"other statements still run", "isserverscript", false, false, {}, ""},
        {"an lcall file from a value",
         "lcall $file",
         true,
         false,
         {"confirm lcall from_server.txt"},
         "file name from a server value refused: from_server.txt, on line 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeScriptServer server;
        server.answer = ClientAnswers;
        FakeDesktop desktop(server);
        desktop.confirmFiles = c.confirm;
        auto& window = desktop.Open({c.line});
        window.executor.SetLocalFilesAllowed(c.allowed);
        std::string result;
        window.executor.RunLines(0, result, false);
        // Only the questions put to the user are compared; other desktop events do not matter
        // here.
        EXPECT_EQ(desktop.Of("confirm"), c.events);
        EXPECT_EQ(desktop.shell.errors.empty() ? "" : desktop.shell.errors.back(), c.error);
    }
}

// The lines up to endanswer are trimmed, and each is appended after a blank to a header that
// already ends in one: "  a b " and "\tc" give "testlastanswer  a b c". The counter then stands
// after endanswer, at 4 in the first case. An indented " endanswer" is text, not the end of the
// block.
TEST(FeScriptClient, ExpectedAnswerBlocks) {
    struct Case {
        const char* what;
        Strings lines;
        std::string sent;
        int counter;
    };
    const Case cases[] = {
        {"indented lines are trimmed",
         {"testlastanswer", "  a b ", "\tc", "endanswer", "x"},
         "testlastanswer  a b c",
         4},
        {"no endanswer takes the rest", {"TestLastAnswer", "a", "b"}, "testlastanswer  a b", 3},
        {"endanswer must stand alone", {"testlastanswer", " endanswer", "endanswer"}, "testlastanswer  endanswer", 3},
        {"an answer on the same line goes to the server", {"testlastanswer 5", "endanswer"}, "testlastanswer 5", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeScriptServer server;
        FakeDesktop desktop(server);
        auto& window = desktop.Open(c.lines);
        std::string result;
        window.executor.SingleStep();
        // Stops here if nothing was sent, since front() on an empty list is undefined.
        ASSERT_FALSE(server.sent.empty());
        EXPECT_EQ(server.sent.front(), c.sent);
        EXPECT_EQ(window.executor.ProgramCounter(), c.counter);
    }
    // A wrong answer stops the run with the server's error.
    FakeScriptServer server;
    server.answer = [](const std::string& line) {
        // The bracketed word at the start is cut from the shown error, but the blank after it
        // stays, hence " wrong answer" below.
        return line.starts_with("testlastanswer") ? "[TestLastAnswer] wrong answer" : "";
    };
    FakeDesktop desktop(server);
    auto& window = desktop.Open({"testlastanswer", "1", "endanswer", "after"});
    std::string result;
    EXPECT_FALSE(window.executor.RunLines(0, result, false));
    EXPECT_EQ(desktop.shell.errors, Strings{" wrong answer"});
}

// The form's text is substituted before the dialog opens. In the second case %p1 becomes P1, and
// $$loc becomes $loc_1, whose value "done" comes from the default answer, with a blank after each
// inserted value. The dialog's answer "7 eight" is the run's result and, when assigned, is sent in
// quotes.
TEST(FeScriptClient, GuiFormAsksTheUser) {
    struct Case {
        const char* what;
        std::string line;
        bool synchronise;
        Strings sent;
        Strings events;
    };
    const Case cases[] = {
        {"values only", "guiform Title $name", false, {"= $name"}, {"dialog Title pic "}},
        {"assigned to a variable",
         "$Answer = GuiForm T %p1 $$loc",
         true,
         {"getnewlocalvarnr", "IsVar loc_1", "= $loc_1", "$Answer = \"7 eight\""},
         {"sync vars", "dialog T P1 done ", "sync vars"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeScriptServer server;
        // The return type is spelled out because the branches return both literals and a
        // std::string, which a deduced type would not allow.
        server.answer = [](const std::string& line) -> std::string {
            if (line == "getnewlocalvarnr") return "1";
            if (line.starts_with("IsVar")) return "false";
            return ClientAnswers(line);
        };
        FakeDesktop desktop(server);
        desktop.synchronise = c.synchronise;
        auto& window = desktop.Open({c.line});
        window.executor.SetScriptParams("", "P1");
        std::string result;
        EXPECT_TRUE(window.executor.RunLines(0, result, false));
        EXPECT_EQ(result, "7 eight");
        EXPECT_EQ(server.sent, c.sent);
        Strings events;
        for (const auto& e : desktop.events) {
            // Keeps just the dialog and the variable refreshes, so that their order can be
            // checked: one refresh before the dialog and one after the assignment.
            if (e.starts_with("dialog") || e.starts_with("sync vars")) events.push_back(e);
        }
        // The run's own refresh at its end comes last.
        if (c.synchronise) events.pop_back();
        EXPECT_EQ(events, c.events);
    }
}

}  // namespace
