// The executor against a real korvhost: the same scripts run by the server ("icall") and
// stepped by the executor give the same answers and variables, and the client statements
// that need the server's variables work with the server's own commands.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "frontend/core/config/init_file.h"
#include "frontend/core/link/server_interface.h"
#include "tests/e2e/fixture/korvhost_process.h"
#include "tests/frontend/core/korvhost_link_test.h"
#include "tests/frontend/core/script/script_test_support.h"

namespace {

using fe_script_test::FakeDesktop;
using fe_script_test::FakeScriptWindow;
using fe_script_test::Strings;
using korv_e2e::KorvhostProcess;

// One korvhost for the program; each test connects its own link to it.
class FeScriptKorvhost : public ::testing::Test {
protected:
    // The process is shared by the whole suite, so variables and scripts set by one test are still
    // there when the next one starts. A test must clear or overwrite what it depends on.
    static void SetUpTestSuite() { fe_test::SuiteKorvhost::Start(); }
    static void TearDownTestSuite() { fe_test::SuiteKorvhost::Stop(); }
    void SetUp() override {
        suiteLink_.Connect(shell_);
        // A fatal assertion inside Connect ends only Connect itself, so its failure has to be
        // checked here. Without this return, SetUp would go on to use a link that was not made.
        if (HasFatalFailure()) return;
        server = std::make_unique<Korvane::LinkScriptServer>(suiteLink_.Link());
        desktop = std::make_unique<FakeDesktop>(*server);
        // Clears what an earlier test left in the shared korvhost, so that a variable found later
        // was set by this test.
        Exec("removeallvars ");
    }
    std::string Exec(const std::string& line) { return suiteLink_.Exec(line); }
    static std::string Folder() { return fe_test::SuiteKorvhost::Folder(); }

    // The declaration order matters, as members are destroyed in reverse: the desktop refers to
    // the server object, that one to the link, and the link was connected with the shell. What is
    // used must be declared before its user.
    fe_test::RecordingShell shell_;
    fe_test::SuiteLink suiteLink_;
    std::unique_ptr<Korvane::LinkScriptServer> server;
    std::unique_ptr<FakeDesktop> desktop;
};

// One script with what is expected of it. The parameters are a single string split into words: "3
// 4" makes %p1 3 and %p2 4.
struct SameScript {
    const char* what;
    Strings lines;
    std::string parameters;
    Strings variables;                                       // compared after both runs
    std::string result;                                      // the run's result on both sides
    // Left empty, it means that the executor must give the same result as the server. The
    // isserverscript case sets it, since that statement answers true on the server and false in
    // the executor.
    std::optional<std::string> clientResult = std::nullopt;  // where the client differs
};

// Runs each script twice from an empty set of variables, first in korvhost and then line by line
// in a window. The results are compared with the table, and the variables of the second run with
// those of the first.
TEST_F(FeScriptKorvhost, ServerAndExecutorAgreeOnEveryStatement) {
    const std::string sub = Folder() + "sub.qzs";
    // $seen is set inside the called script and read after the run, which shows that the called
    // script works on the same variables as its caller. With parameter 4 the result is 4 * 10 =
    // 40.
    std::ofstream(sub) << "$seen = %p1\nreturn %p1 * 10\n";
    const std::string encrypted = Folder() + "sub.qzx";
    // The first word after encryptscript is the password and the rest is the script text. The
    // lcallx case must pass the same word, pw, and gets 4 + 1 = 5.
    std::ofstream(encrypted) << Exec("encryptscript pw $hidden = %p1\nreturn %p1 + 1\n");
    // Some expected results, traced: the while loop adds 1 + 2 + 3 + 4 = 10. The nested for loops
    // add i * 3 + i * 2 for i from 1 to 3, so 5 + 10 + 15 = 30. In the switch case $v picks 20,
    // the value 7 falls to the default and sets $q to 2, and 8 matches nothing and has no default,
    // so $w stays unset and the sum is 22.
    const std::vector<SameScript> cases = {
        {"nested if and else",
         {"$a = 5", "if $a > 3 then", "  if $a > 10 then", "    $b = 1", "  else", "    $b = 2", "  endif", "else",
          "  $b = 3", "endif", "if $a < 0 then", "$c = 1", "endif", "return $b"},
         "",
         {"a", "b"},
         "2"},
        {"while",
         {"$i = 0", "$s = 0", "while $i < 4 do", "$i = $i + 1", "$s = $s + $i", "endwhile", "return $s"},
         "",
         {"i", "s"},
         "10"},
        {"while false at once", {"$i = 7", "while $i < 4 do", "$i = 0", "endwhile", "return $i"}, "", {"i"}, "7"},
        {"for up and down, nested",
         {"$s = 0", "for $i = 1 to 3 do", "for $j = 3 downto 2 do", "$s = $s + $i * $j", "endfor", "endfor",
          "return $s"},
         "",
         {"i", "j", "s"},
         "30"},
        {"for with a bound below its start",
         {"$n = 0", "for $k = 5 to 1 do", "$n = 1", "endfor", "return $n"},
         "",
         {"k", "n"},
         "0"},
        {"switch with case and default",
         {"$v = 2",    "switch $v", "case 1",   "$r = 10", "case 2",    "$r = 20",       "default",
          "$r = 30",   "endswitch", "switch 7", "case 1",  "$q = 1",    "default",       "$q = 2",
          "endswitch", "switch 8",  "case 1",   "$w = 1",  "endswitch", "return $r + $q"},
         "",
         {"r", "q"},
         "22"},
        {"label and goto",
         {"$n = 0", "label again", "$n = $n + 1", "if $n < 3 then", "goto again", "endif", "return $n"},
         "",
         {"n"},
         "3"},
        {"parameters and local variables",
         {"$$t = %p1 + %p2", "$out = $$t * 2", "$$arr = 0", "return $$t"},
         "3 4",
         {"out"},
         "7"},
        {"continued lines, comments and empty lines", {"// note", "", "$c = 1 + \\", "2", "return $c"}, "", {"c"}, "3"},
        {"expected answer block", {"$t = 2 + 3", "testlastanswer", "  5", "endanswer", "return 1"}, "", {"t"}, "1"},
        {"return in the middle", {"$e = 1", "return $e + 1", "$e = 99"}, "", {"e"}, "2"},
        {"called script with a result", {"$r = lcall " + sub + " 4", "return $r"}, "", {"r", "seen"}, "40"},
        {"called encrypted script", {"$x = lcallx " + encrypted + " pw 4", "return $x"}, "", {"x", "hidden"}, "5"},
        {"the only difference", {"$srv = isserverscript", "return $srv"}, "", {}, "true", "false"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own script name, same1, same2 and so on, so icall cannot run the
        // script stored for an earlier case.
        const std::string name = "same" + std::to_string(++n);
        std::string text;
        for (const auto& line : c.lines) text += line + "\n";
        Exec("removeallvars ");
        Exec("setscript " + name + " " + text);
        const std::string serverResult = Exec("icall " + name + " " + c.parameters);
        Strings serverValues;
        for (const auto& v : c.variables) serverValues.push_back(Exec("= $" + v));

        // Without this second clearing, values left by the server's run would make the comparison
        // pass even if the executor set nothing.
        Exec("removeallvars ");
        auto& window = desktop->Open(c.lines, name);
        // The first argument is the value for %currentimage, which these scripts do not use. The
        // second holds the parameter words, the same string that icall got above.
        window.executor.SetScriptParams("", c.parameters);
        std::string clientResult;
        EXPECT_TRUE(window.executor.RunLines(0, clientResult, false));
        EXPECT_EQ(desktop->shell.errors, Strings{});
        Strings clientValues;
        // The executor's variables live in korvhost too, so both runs are read back with the same
        // request.
        for (const auto& v : c.variables) clientValues.push_back(Exec("= $" + v));

        EXPECT_EQ(serverResult, c.result);
        EXPECT_EQ(clientResult, c.clientResult.value_or(c.result));
        EXPECT_EQ(clientValues, serverValues);
    }
}

// A $$ name is stored on the server under another name, which the window keeps in LocalVarMap. The
// test follows that name through a failed run, two good runs and the removal.
TEST_F(FeScriptKorvhost, LocalVariablesStayTheSameAcrossRunsOfOneWindow) {
    auto& window = desktop->Open({"$$count = $$count + 1", "$$list[0] = $$count", "return $$count"});
    Exec("setvar &$count_base 0");
    std::string result;
    // The first run reads an unset local: the server's error, on line 1.
    EXPECT_FALSE(window.executor.RunLines(0, result, false));
    // The failed line has already entered $$count in the map, though it had no value. $$list is
    // missing because its line was not reached.
    ASSERT_EQ(window.executor.LocalVarMap().size(), 1u);
    const std::string counter = window.executor.LocalVarMap()[0].second;
    // Gives the local its start value from outside, through its server name. The next two runs
    // count it to 1 and then 2; a new name for each run would bring the unset error back.
    Exec("setvar &$" + counter + " 0");
    EXPECT_TRUE(window.executor.RunLines(0, result, false));
    EXPECT_TRUE(window.executor.RunLines(0, result, false));
    EXPECT_EQ(result, "2");
    EXPECT_EQ(Exec("= $" + counter), "2");
    // Two entries after three runs: a name that is already mapped is used again, and $$list was
    // added when its line first ran.
    ASSERT_EQ(window.executor.LocalVarMap().size(), 2u);
    // The array element kept its index.
    EXPECT_EQ(Exec("= $" + window.executor.LocalVarMap()[1].second + "[0]"), "2");
    // The server name differs from the script's, so a global $count and this window's $$count do
    // not overwrite each other.
    EXPECT_NE(counter, "count");

    // The window's end removes them from the server.
    const std::string list = window.executor.LocalVarMap()[1].second;
    // This empties the map as well, so both server names had to be copied before the call to be
    // checked afterwards.
    window.executor.RemoveLocalVars();
    EXPECT_EQ(Exec("isvar " + counter), "false");
    EXPECT_EQ(Exec("isvar " + list), "false");
    EXPECT_TRUE(window.executor.LocalVarMap().empty());
    auto& unused = desktop->Open({"$$never = 1"});
    // Cleared after the window is opened, so whatever is logged next comes from RemoveLocalVars.
    // This window has run nothing and has no locals mapped, so no request may be sent.
    shell_.log.clear();
    unused.executor.RemoveLocalVars();
    EXPECT_TRUE(shell_.log.empty());
}

TEST_F(FeScriptKorvhost, ClientStatementsWithTheServersVariables) {
    const std::string before = std::filesystem::current_path();
    // The script uses relative paths, which are resolved against the current folder of the test
    // process. That setting belongs to the whole process, so it is put back right after the run,
    // before the checks.
    std::filesystem::current_path(Folder());
    std::filesystem::create_directory("list");
    std::ofstream("list/one.txt") << "1";
    std::ofstream("list/two.txt") << "2";
    std::ofstream("text.txt") << "some text";
    auto& window = desktop->Open({
        "$count = lfilenamesindir list/*.txt &$names",
        "$none = lfilenamesindir list/*.zzz &$empty",
        "$Here = lpwd",
        "$Loaded = lvarfromfile text.txt",
        "lresetfile out.txt",
        "lvartofile out.txt $Loaded",
        "larraytofile array.txt &$names",
        "larrayfromfile array.txt &$copied",
        "$state = isserverscript",
        "$i = 0",
        "while $i < 2 do",
        "$i = $i + 1",
        "endwhile",
        "= $i",
        "testlastanswer",
        "2",
        "endanswer",
    });
    std::string result;
    const bool finished = window.executor.RunLines(0, result, false);
    std::filesystem::current_path(before);
    EXPECT_TRUE(finished);
    EXPECT_EQ(desktop->shell.errors, Strings{});
    EXPECT_EQ(Exec("= $count"), "2");
    EXPECT_EQ(Exec("getsizearray &$names"), "2");
    EXPECT_EQ(Exec("= $none"), "0");
    // The array went to a local file and back.
    EXPECT_EQ(Exec("getarraystr &$copied"), Exec("getarraystr &$names"));
    // The size is checked as well because two empty arrays would also give equal strings.
    EXPECT_EQ(Exec("getsizearray &$copied"), "2");
    // A variable of this name must not remain on the server once the statement is done.
    EXPECT_EQ(Exec("isvar __lfilenamesindir"), "false");
    EXPECT_EQ(Exec("= $Loaded"), "some text");
    EXPECT_EQ(Exec("= $state"), "false");
    std::ifstream out(Folder() + "out.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(out), {}), "some text");
    const std::string here = Exec("= $Here");
    // Folder() ends with a slash, so filename() on it directly would be empty, and an empty string
    // is found in everything. parent_path() drops the slash first. Only the last folder name is
    // compared, so a different spelling of the path before it does not matter.
    EXPECT_NE(here.find(std::filesystem::path(Folder()).parent_path().filename().string()), std::string::npos);
}

TEST_F(FeScriptKorvhost, EdgeCasesOfTheExecutor) {
    struct Case {
        const char* what;
        Strings lines;
        std::string parameters;
        // The expected return value of RunLines: true when the run reached its end, false when a
        // break or an error stopped it.
        bool finished;
        int counter;
        std::string result;
        std::string error;
    };
    // Worked values: with the parameter "4", "$p = 1 %p2" loses its second word and sets 1, and 1
    // + 4 gives 5. The loop bound %p1 is 4 too, so the sum is 1 + 2 + 3 + 4 = 10.
    const std::vector<Case> cases = {
        {"break stops on the next line", {"$a = 1", "break", "$a = 2", "return $a"}, "", false, 2, "1", ""},
        {"disabled breaks pass", {"disablebreak", "break", "enablebreak", "$a = 3", "return $a"}, "", true, 5, "3", ""},
        {"a missing parameter is an empty word", {"$p = 1 %p2", "return $p + %p1"}, "4", true, 2, "5", ""},
        {"a value names the goto label",
         {"setvar &$target end", "goto $target", "$a = 1", "label end", "return 9"},
         "",
         true,
         5,
         "9",
         ""},
        {"an upper-case switch value misses a lower-case label",
         {"setvar &$v B", "switch $v", "case b", "$r = 1", "default", "$r = 2", "endswitch", "return $r"},
         "",
         true,
         8,
         "2",
         ""},
        {"local loop variables and parameter bounds",
         {"$s = 0", "for $$k = 1 to %p1 do", "$s = $s + $$k", "endfor", "return $s"},
         "4",
         true,
         5,
         "10",
         ""},
        {"a parameter beyond 25", {"$a = %p26"}, "", false, 0, "", "invalid parameter nr: 26 used on line 1"},
        {"an unknown label", {"goto nowhere"}, "", false, 0, "", "unknown label nowhere used on line 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The desktop serves all cases, so an error left from an earlier one would be taken for
        // this one's in the last check.
        desktop->shell.errors.clear();
        auto& window = desktop->Open(c.lines);
        window.executor.SetScriptParams("", c.parameters);
        std::string result;
        EXPECT_EQ(window.executor.RunLines(0, result, false), c.finished);
        EXPECT_EQ(window.executor.ProgramCounter(), c.counter);
        // A stopped run is judged by its variable.
        if (c.finished) {
            EXPECT_EQ(result, c.result);
        } else if (!c.result.empty()) {
            // In the break case $a must still be 1, which shows that the line after the break did
            // not run. The error cases leave the expected value empty and skip this.
            EXPECT_EQ(Exec("= $a"), c.result);
        }
        EXPECT_EQ(desktop->shell.errors.empty() ? "" : desktop->shell.errors.back(), c.error);
    }
}

TEST_F(FeScriptKorvhost, ServerErrorsEndTheRunOnTheirLine) {
    struct Case {
        Strings lines;
        // The index of the failing line, counted from 0, where the executor must stay. For the
        // first script it is 1, so "$x = 2" was not reached.
        int counter;
    };
    const std::vector<Case> cases = {
        {{"$x = 1", "nosuchcommand 1", "$x = 2"}, 1},
        {{"if $undefinedvariable > 1 then", "endif"}, 0},
        {{"for $i = 1 to $undefinedbound do", "endfor"}, 0},
        // The two-string request: its error answer is a communication failure.
        {{"$x = 1", "larrayfromfile " + Folder() + "Korvane.ini notareference"}, 1},
    };
    for (const auto& c : cases) {
        desktop->shell.errors.clear();
        auto& window = desktop->Open(c.lines);
        std::string result;
        EXPECT_FALSE(window.executor.RunLines(0, result, false));
        EXPECT_EQ(window.executor.ProgramCounter(), c.counter);
        // Exactly one message: a failure must be neither swallowed nor reported twice.
        EXPECT_EQ(desktop->shell.errors.size(), 1u);
        // The link reconnected: the next request is served.
        EXPECT_EQ(Exec("= 1 + 1"), "2");
    }
    // Only the two-string request paused before its reconnect.
    EXPECT_EQ(shell_.Of("sleep"), Strings{"1000"});
}

TEST_F(FeScriptKorvhost, PasswordsNeverReachTheLog) {
    const std::string encrypted = Exec("encryptscript secretword $x = 1\n");
    // Drops the entries made by encryptscript, so the loop below judges the two requests that
    // follow. They carry the password in different places: as the first word in decryptscript, and
    // after the script name in setscriptx.
    shell_.log.clear();
    Exec("decryptscript secretword " + encrypted);
    Exec("setscriptx hidden secretword " + encrypted);
    for (const auto& line : shell_.log) EXPECT_EQ(line.find("secretword"), std::string::npos) << line;
}

}  // namespace
