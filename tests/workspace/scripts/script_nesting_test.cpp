// Nested script runs: counted down to a fixed depth, and a script calling itself ends there
// with an error instead of a stack overflow.

#include "tests/workspace/scripts/script_test_support.h"

namespace {

using korv_test::ScriptFixture;
using QZ_Korvcore_V3::KorvsysCmdInt;

using ScriptNestingTest = ScriptFixture;

int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    // The search moves on by one character, so overlapping matches count separately: "aa" occurs
    // twice in "aaa".
    for (std::size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++count;
    return count;
}

TEST_F(ScriptNestingTest, RunsUpToTheDepthLimit) {
    // Each run passes %p1 + 1 to the next until it reaches %p2, so starting from 1 the value of
    // %p2 is also the number of nested runs.
    Run("setscript deep\nif %p1 < %p2\n$$n = %p1 + 1\n$$r = icall deep $$n %p2\nreturn $$r\nendif\nreturn %p1");
    const int limit = KorvsysCmdInt::kMaxScriptDepth;
    EXPECT_EQ(Run("icall deep 1 " + std::to_string(limit)), std::to_string(limit));
    const std::string error = Run("icall deep 1 " + std::to_string(limit + 1));
    EXPECT_TRUE(error.starts_with("! [ExecuteScript] more than 100 nested script runs, script deep not started\n"))
        << error;
    EXPECT_EQ(CountOf(error, "[ExecuteScript] in line 4 of script deep"), limit);
    // The failed runs left their locals (the first call used the numbers 1 to 200); the
    // workspace goes on working.
    EXPECT_TRUE(ws->IsVar("n_201"));
    EXPECT_FALSE(ws->IsVar("n_1"));
    // Two more nested runs succeed, so the failure above must have given its whole depth back.
    EXPECT_EQ(Run("icall deep 5 6"), "6");
}

TEST_F(ScriptNestingTest, SelfCallsStopWithAnError) {
    Run("setscript a\nicall b");
    Run("setscript b\nicall a");
    const std::string error = Run("icall a");
    EXPECT_TRUE(error.starts_with("! [ExecuteScript] more than 100 nested script runs, script ")) << error;
    EXPECT_EQ(CountOf(error, "\n[ExecuteScript] in line 2 of script "), KorvsysCmdInt::kMaxScriptDepth);
    const std::string path = WriteFile("self.qzs", "call " + (dir / "self.qzs").string() + "\n");
    const std::string fileError = Run("call " + path);
    EXPECT_EQ(CountOf(fileError, "[ExecuteScript] in line 1 of script " + path), KorvsysCmdInt::kMaxScriptDepth);
    EXPECT_EQ(Run("setscript ok\nreturn fine"), "");
    EXPECT_EQ(Run("icall ok"), "fine");
}

TEST_F(ScriptNestingTest, PreparedLinesAndLocalNames) {
    std::vector<std::string> lines = {"$$a[$$i] = %p2", "testlastanswer", "x", "y", "endanswer", "$$a $$i"};
    std::map<std::string, std::string> locals;
    ws->PreProcessScript(" \"p 1\" $$i", lines, locals);
    // Parameters go in before local names are replaced: the quoted "p 1" is the first, so %p2
    // becomes $$i and then $i_2. The lines up to endanswer are joined to testlastanswer with
    // blanks, and the last line reuses the numbers given in the first.
    const std::vector<std::string> expected = {"$a_1[$i_2] = $i_2", "testlastanswer x y", "$a_1 $i_2"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(locals.size(), 2u);
    EXPECT_EQ(locals["a"], "a_1");
    // Two names took the numbers 1 and 2; repeated uses took none.
    EXPECT_EQ(ws->GetNewLocalVarNr(), 3);
}

}  // namespace
