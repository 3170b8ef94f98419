// Scripts run from files and loaded from files: line ends, names, parameters, errors.

#include "tests/workspace/scripts/script_test_support.h"

namespace {

using korv_test::ScriptFixture;

// Joined lines, parameters, a loop, locals and a failing line, so that every count that a line
// end could disturb shows in the answers.
const char* const kScriptLines[] = {
    "// sums %p1 numbers",
    "$$s = 0",
    "for $$i = 1 to %p1",
    "$$s = $$s + \\",
    "  $$i",
    "endfor",
    "if %p2 === fail",
    "= $nosuch",
    "endif",
    "return $$s %p2",
};

// Gives the script text with one kind of line end; `endLast` decides whether the last line is
// ended too, so a file that stops right after its final character can be made.
std::string Joined(const char* lineEnd, bool endLast) {
    std::string text;
    for (std::size_t i = 0; i < std::size(kScriptLines); ++i) {
        text += kScriptLines[i];
        if (i + 1 < std::size(kScriptLines) || endLast) text += lineEnd;
    }
    return text;
}

using ScriptFilesTest = ScriptFixture;

TEST_F(ScriptFilesTest, LfAndCrLfFilesRunAlike) {
    const std::string lf = WriteFile("lf.qzs", Joined("\n", true));
    const std::string crlf = WriteFile("crlf.qzs", Joined("\r\n", true));
    const std::string unended = WriteFile("unended.qzs", Joined("\r\n", false));
    for (const std::string& path : {lf, crlf, unended}) {
        SCOPED_TRACE(path);
        // The loop adds 1 + 2 + 3 + 4 = 10. With a count of 0, as in the next request, its body is
        // skipped and the sum stays 0.
        EXPECT_EQ(Run("call " + path + " 4 ok"), "10 ok");
        EXPECT_EQ(Run("CALL " + path + " 0 x"), "0 x");
        EXPECT_EQ(Run("lcall " + path + " 2 fail"),
                  "! [CmdInterpreter::GetVar] unknown var name: nosuch\n[ExecuteScript] in line 7 of script " + path);
    }
    EXPECT_EQ(Run("addscript lf " + lf), "");
    EXPECT_EQ(Run("addscript crlf " + crlf), "");
    EXPECT_EQ(Run("laddscript unended " + unended), "");
    // Equal listings show that no carriage return is kept and that a missing last line end neither
    // loses a line nor adds one.
    EXPECT_EQ(Run("getscript lf"), Run("getscript crlf"));
    EXPECT_EQ(Run("getscript lf"), Run("getscript unended"));
    EXPECT_EQ(Run("icall crlf 3 ok"), "6 ok");
}

TEST_F(ScriptFilesTest, FileLinesAreStoredAsWritten) {
    const std::string three = WriteFile("three.qzs", "a\r\n\r\nc \\\nd\n");
    EXPECT_EQ(Run("addscript s " + three), "");
    // The empty line between the two CRLF ends is kept, while the final line end adds no empty
    // line. Joining puts a blank for the backslash, so "c " and "d" end up two blanks apart.
    EXPECT_EQ(Run("getscript s"), "a\n\nc  d");
    const std::string other = WriteFile("other.qzs", "x\ny\nz\n");
    // Adding under a name already in use replaces the whole script; the list below still holds a
    // single entry.
    EXPECT_EQ(Run("addscript s " + other), "");
    EXPECT_EQ(Run("getscript s"), "x\ny\nz");
    EXPECT_EQ(Run("listallscripts"), "s ");
    // An empty file is no error: it gives a script without lines, whose run has an empty answer.
    EXPECT_EQ(Run("addscript e " + WriteFile("empty.qzs", "")), "");
    EXPECT_EQ(Run("getscript e"), "");
    EXPECT_EQ(Run("icall e"), "");
}

TEST_F(ScriptFilesTest, FileNamesWithBlanksAndVariables) {
    const std::string path = WriteFile("my script.qzs", "return [%p1] [%p2]\n");
    // Quotes keep "a   b" together as one parameter, but its run of blanks arrives as a single
    // blank.
    EXPECT_EQ(Run("call \"" + path + "\" \"a   b\" c"), "[a b] [c]");
    EXPECT_EQ(Run("addscript q \"" + path + "\""), "");
    EXPECT_EQ(Run("icall q 1 2"), "[1] [2]");
    Run("$f = \"" + path + "\"");
    // A parameter that was not passed stays in the line as written, so %p2 shows up in the answer.
    EXPECT_EQ(Run("call $f 5"), "[5] [%p2]");
    EXPECT_EQ(Run("$r = call $f 7 8"), "[7] [8]");
    EXPECT_EQ(ws->GetVar("r"), "[7] [8]");
}

TEST_F(ScriptFilesTest, ErrorsName) {
    const std::string path = WriteFile("fail.qzs", "= $nosuch\n");
    EXPECT_EQ(Run("call " + path),
              "! [CmdInterpreter::GetVar] unknown var name: nosuch\n[ExecuteScript] in line 1 of script " + path);
    const std::string missing = (dir / "missing.qzs").string();
    const struct {
        std::string request, error;
    } cases[] = {
        {"call", "! [Call] input error"},
        {"lcall", "! [Call] input error"},
        {"call " + missing, "! [Call] unable to open file " + missing},
        {"callx", "! [CallX] input error"},
        {"callx " + missing, "! [CallX] input error"},
        {"callx " + missing + " pw", "! [CallX] unable to open file " + missing},
        {"addscript", "! [AddScript] input error"},
        {"addscript s", "! [AddScript] input error"},
        {"addscript s " + missing, "! [AddScript] unable to open file " + missing},
        {"addscriptx s " + missing, "! [AddScriptX] input error"},
        {"laddscriptx s " + missing + " pw", "! [AddScriptX] unable to open file " + missing},
    };
    // Arguments are checked before the file is opened: callx with a missing file and no password
    // reports the input error, and only with a password the file. The variants with a leading l
    // report under the same names as the plain commands.
    for (const auto& c : cases) EXPECT_EQ(Run(c.request), c.error) << c.request;
    // None of the failed add requests may leave a script behind, not even an empty one.
    EXPECT_EQ(ws->ListScripts(), "");
}

}  // namespace
