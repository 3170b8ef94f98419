// The array and variable text files: appended to, CR LF line breaks on disk, read back with a
// CR LF pair as one line feed. Every case works in its own temporary directory.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "commands/general/general_rows.h"
#include "tests/interpreter/interpreter_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace QZ_Korvcore_V3;

constexpr std::array<CommandSetRegistration, 1> kSets{
    korv_test::RegisterFamilies<VarCmdRows, VarFileCmdRows, WordCmdRows>};

class VarFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "korv_var_files_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        ws = korv_test::MakeWorkspace(0, EchoMode::EchoOff, false, kSets);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // The answer without its elapsed time, or the error text.
    std::string Run(const std::string& request) {
        korv_test::ConsoleCapture quiet;
        try {
            return StripElapsedTime(ws->ExecRequest(request));
        } catch (const std::exception& e) {
            return e.what();
        }
    }

    std::string FileText(const std::string& name) const {
        std::ifstream file(Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    void WriteFile(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
    }

    fs::path dir;
    std::unique_ptr<KorvsysCmdInt> ws;
};

TEST_F(VarFilesTest, ArrayToFileAppendsEveryElementWithCrLf) {
    Run("$t = \"p q\"");
    Run("vartoarray &$t &$a");
    const std::string f = Path("a.txt");
    EXPECT_EQ(Run("arraytofile " + f + " &$a"), "");
    EXPECT_EQ(Run("arraytofile " + f + " &$a"), "");
    EXPECT_EQ(FileText("a.txt"), "p\r\nq\r\np\r\nq\r\n");

    // An array without elements still creates the file.
    Run("setsizearray &$none 0");
    EXPECT_EQ(Run("arraytofile " + Path("none.txt") + " &$none"), "");
    EXPECT_TRUE(fs::exists(Path("none.txt")));
    EXPECT_EQ(FileText("none.txt"), "");
}

TEST_F(VarFilesTest, ArrayFromFileReadsLinesWithoutTheirBreaks) {
    struct Case {
        const char* content;
        const char* count;
        const char* arrayText;
    };
    const Case cases[] = {
        {"p\r\nq", "2", "2\np\nq\n"},           // the last line counts without a break
        {"p\r\nq\r\n", "2", "2\np\nq\n"},       // no empty element for the final break
        {"p\nq\n", "2", "2\np\nq\n"},           // plain line feeds read the same
        {"a\r\n\r\nb\r\n", "3", "3\na\n\nb\n"}, // an empty line is an element
        {"", "0", "0\n"},                       // an empty file empties the array
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        WriteFile("in.txt", c.content);
        Run("setvar &$a old");
        EXPECT_EQ(Run("arrayfromfile " + Path("in.txt") + " &$a"), c.count);
        EXPECT_EQ(Run("getarraystr &$a"), std::string(c.arrayText) + "\n");
    }
}

TEST_F(VarFilesTest, ArrayRoundTripThroughAFile) {
    Run("$t = \"one two three\"");
    Run("vartoarray &$t &$a");
    Run("setvar &$a[4] last");
    Run("arraytofile " + Path("r.txt") + " &$a");
    EXPECT_EQ(Run("arrayfromfile " + Path("r.txt") + " &$b"), "5");
    EXPECT_EQ(Run("getarraystr &$b"), Run("getarraystr &$a"));
}

TEST_F(VarFilesTest, VarToFileAppendsTheRestWithItsBlanks) {
    const std::string f = Path("v.txt");
    EXPECT_EQ(Run("vartofile " + f + " hello"), "");
    EXPECT_EQ(Run("newlinetofile " + f), "");
    EXPECT_EQ(Run("vartofile " + f + "   two  words "), "");
    EXPECT_EQ(FileText("v.txt"), " hello\r\n   two  words ");

    // Nothing after the name appends nothing but creates the file.
    EXPECT_EQ(Run("vartofile " + Path("empty.txt")), "");
    EXPECT_TRUE(fs::exists(Path("empty.txt")));
    EXPECT_EQ(FileText("empty.txt"), "");

    // Variables in the rest are replaced before the command runs.
    Run("setvar &$x 42");
    EXPECT_EQ(Run("vartofile " + Path("x.txt") + " x=$x"), "[CmdInterpreter::Execute] no $ found for variable name in assignment");
    EXPECT_EQ(Run("vartofile " + Path("x.txt") + " x: $x"), "");
    EXPECT_EQ(FileText("x.txt"), " x: 42");
}

TEST_F(VarFilesTest, VarFromFileReadsTextUpToNul) {
    struct Case {
        std::string content;
        const char* answer;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", "a\nb"},          // CR LF reads as a line feed; one final break dropped
        {"a\nb\n\n", "a\nb\n"},          // only one final line feed goes
        {"line\r", "line"},              // then one final carriage return
        {std::string("ab\0cd", 5), "ab"},// the text ends at the first NUL
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        WriteFile("in.txt", c.content);
        EXPECT_EQ(Run("varfromfile " + Path("in.txt")), c.answer);
    }
}

TEST_F(VarFilesTest, QuotedFileNameWithABlank) {
    const std::string quoted = "\"" + Path("my file.txt") + "\"";
    EXPECT_EQ(Run("vartofile " + quoted + " x"), "");
    EXPECT_EQ(Run("newlinetofile " + quoted), "");
    EXPECT_EQ(FileText("my file.txt"), " x\r\n");
    EXPECT_EQ(Run("varfromfile " + quoted), " x");
    EXPECT_EQ(Run("arrayfromfile " + quoted + " &$a"), "1");
    Run("setvar &$a y");
    EXPECT_EQ(Run("arraytofile " + quoted + " &$a"), "");
    EXPECT_EQ(FileText("my file.txt"), " x\r\ny\r\n");
}

TEST_F(VarFilesTest, FilesThatCannotBeOpened) {
    const std::string missing = Path("no/such.txt");
    Run("setvar &$a keep");
    EXPECT_EQ(Run("arrayfromfile " + missing + " &$a"), "[ArrayFromFile] can not open file:" + missing);
    EXPECT_EQ(Run("getarraystr &$a"), "1\nkeep\n\n");
    EXPECT_EQ(Run("arrayfromfile " + dir.string() + " &$a"), "[ArrayFromFile] can not open file:" + dir.string());
    EXPECT_EQ(Run("arraytofile " + missing + " &$a"), "[ArrayToFile] can not open file:" + missing);
    EXPECT_EQ(Run("varfromfile " + missing), "[VarFromFile] can not open file:" + missing);
    EXPECT_EQ(Run("vartofile " + missing + " x"), "[VarToFile] can not open file:" + missing);
    EXPECT_EQ(Run("newlinetofile " + missing), "[NewLineToFile] can not open file:" + missing);
}

TEST_F(VarFilesTest, ArgumentErrors) {
    const std::string f = Path("f.txt");
    // arraytofile checks its reference before the input test.
    EXPECT_EQ(Run("arraytofile " + f), "[ArrayToFile] expected a reference to a var (starts with &$)");
    EXPECT_EQ(Run("arraytofile"), "[ArrayToFile] expected a reference to a var (starts with &$)");
    EXPECT_EQ(Run("arraytofile " + f + " a"), "[ArrayToFile] expected a reference to a var (starts with &$)");
    EXPECT_EQ(Run("arraytofile " + f + " &$nov"), "[CmdInterpreter::GetArray] unknown var name: nov");
    EXPECT_FALSE(fs::exists(f));
    EXPECT_EQ(Run("arrayfromfile " + f), "[ArrayFromFile] input error");
    EXPECT_EQ(Run("arrayfromfile " + f + " a"), "[ArrayFromFile] expected a reference to a var (starts with &$)");
    EXPECT_EQ(Run("varfromfile"), "[VarFromFile] input error");
    EXPECT_EQ(Run("vartofile"), "[VarToFile] input error");
    EXPECT_EQ(Run("newlinetofile"), "[NewLineToFile] input error");
}

}  // namespace
