// The executor against a fake server and a fake desktop: the run loop, the substitutions,
// the control flow and the client statements, request by request.

#include <gtest/gtest.h>

#include <map>

#include "tests/frontend/core/script/script_test_support.h"

namespace {

using fe_script_test::FakeDesktop;
using fe_script_test::FakeScriptServer;
using fe_script_test::FakeScriptWindow;
using fe_script_test::Strings;

// Answers from a table of exact requests; anything else is answered with "ok".
std::function<std::string(const std::string&)> TableAnswers(std::map<std::string, std::string> table) {
    // The table is moved into the returned function, which then owns it, so callers may pass a
    // temporary.
    return [table = std::move(table)](const std::string& line) {
        const auto it = table.find(line);
        return it == table.end() ? std::string("ok") : it->second;
    };
}

// What one run left behind. A finished run got to its end or was aborted; a break, a single step
// or a failure gives false.
struct RunOutcome {
    bool finished = false;
    std::string result;
    int counter = 0;
    std::string error;  // what the run showed in the error panel
};

RunOutcome RunAll(FakeDesktop& desktop, FakeScriptWindow& window, bool singleStep = false, int start = 0) {
    RunOutcome outcome;
    // Clears the errors of earlier runs, so that the outcome tells only of this one. The server's
    // list of requests is not cleared and grows over repeated runs.
    desktop.shell.errors.clear();
    outcome.finished = window.executor.RunLines(start, outcome.result, singleStep);
    outcome.counter = window.executor.ProgramCounter();
    if (!desktop.shell.errors.empty()) outcome.error = desktop.shell.errors.back();
    return outcome;
}

// In a continued statement the mark is replaced by a blank: "echo a " and "b " and "c" join to
// "echo a  b  c", with two blanks at each seam. On the last line the mark is just dropped. A break
// leaves the counter behind itself, at 2 here, so that a later start does not stop on it again.
TEST(FeScriptRunLoop, LinesCommentsBreaksAndContinuations) {
    struct Case {
        const char* what;
        Strings lines;
        int disabledBreaks;
        Strings sent;
        bool finished;
        int counter;
    };
    const Case cases[] = {
        {"empty lines and comments finish at once", {"", "// note", "//", "", "  //x"}, 0, {}, true, 5},
        // A lone "/" is no comment.
        {"one slash is a command", {"/", "a"}, 0, {"/", "a"}, true, 2},
        {"break stops on the next line", {"a", "break", "b"}, 0, {"a"}, false, 2},
        {"a capitalised Break goes to the server", {"Break", "b"}, 0, {"Break", "b"}, true, 2},
        {"disabled breaks pass", {"a", "break", "b"}, 1, {"a", "b"}, true, 3},
        {"continued lines run as one", {"echo a \\", "b \\", "c", "d"}, 0, {"echo a  b  c", "d"}, true, 4},
        {"a continuation mark on the last line", {"x \\"}, 0, {"x "}, true, 1},
        {"blank-only lines are sent", {"   "}, 0, {"   "}, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeScriptServer server;
        FakeDesktop desktop(server);
        desktop.state.breakDisableCount = c.disabledBreaks;
        auto& window = desktop.Open(c.lines);
        const RunOutcome run = RunAll(desktop, window);
        EXPECT_EQ(server.sent, c.sent);
        EXPECT_EQ(run.finished, c.finished);
        EXPECT_EQ(run.counter, c.counter);
        EXPECT_EQ(run.error, "");
    }
}

// The steps start wherever the last one left the counter. The continued statement at index 3 takes
// in index 4, so one step moves from 3 to 5.
TEST(FeScriptRunLoop, SingleStepsCountEveryLineAndContinuationsMoveTheCounter) {
    FakeScriptServer server;
    FakeDesktop desktop(server);
    auto& window = desktop.Open({"", "// c", "break", "a \\", "b", "c"});
    std::vector<int> stops;
    // A step on the last line still returns false, with the counter at 6. Only the next call,
    // which starts behind the last line, finishes and ends the loop, so that call adds no stop.
    while (!RunAll(desktop, window, true, window.executor.ProgramCounter()).finished) {
        stops.push_back(window.executor.ProgramCounter());
    }
    // Each empty line, comment and break is one step; the continued statement ends on its last piece.
    EXPECT_EQ(stops, (std::vector<int>{1, 2, 3, 5, 6}));
    EXPECT_EQ(server.sent, (Strings{"a  b", "c"}));
    // The window saw the counter on the continuation line.
    EXPECT_NE(std::find(window.counters.begin(), window.counters.end(), 4), window.counters.end());
}

// The count goes 0, 1, 2, then 1 and 0 as breaks are enabled again, so only the break at index 7
// stops the run, with the counter at 8. The first enablebreak must not take the count below 0;
// from -1, the break at index 5 would already stop the run.
TEST(FeScriptRunLoop, BreakCountersAndTheirStatements) {
    FakeScriptServer server;
    FakeDesktop desktop(server);
    auto& window = desktop.Open({"enablebreak", "disablebreak", "disablebreak", "break", "enablebreak", "break",
                                 "enablebreak", "break", "tail"});
    RunOutcome run = RunAll(desktop, window);
    EXPECT_FALSE(run.finished);
    EXPECT_EQ(run.counter, 8);
    EXPECT_EQ(desktop.state.breakDisableCount, 0);
    EXPECT_TRUE(server.sent.empty());
}

TEST(FeScriptRunLoop, FailuresEndTheRunOnTheirLineAndShowOnce) {
    FakeScriptServer server;
    server.answer = TableAnswers({{"bad", "[Cmd] no command with name: bad"}});
    FakeDesktop desktop(server);
    auto& window = desktop.Open({"good", "bad", "after"});
    RunOutcome run = RunAll(desktop, window);
    EXPECT_FALSE(run.finished);
    // The counter stays on the failing line instead of moving past it, which lets the second run
    // below begin with "bad".
    EXPECT_EQ(run.counter, 1);
    EXPECT_EQ(desktop.shell.errors, Strings{" no command with name: bad"});
    EXPECT_EQ(desktop.events, (Strings{"run script", "end script"}));
    // Continue retries from the failing line.
    server.answer = TableAnswers({});
    // "bad" is sent a second time and now succeeds, while "good" is not repeated.
    run = RunAll(desktop, window, false, window.executor.ProgramCounter());
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(server.sent, (Strings{"good", "bad", "bad", "after"}));
}

// The order matters as well: the refreshes come after "end script", once each for the whole run.
TEST(FeScriptRunLoop, RunsEndWithTheRefreshesWhenTheOptionSaysSo) {
    for (const bool synchronise : {false, true}) {
        FakeScriptServer server;
        FakeDesktop desktop(server);
        desktop.synchronise = synchronise;
        auto& window = desktop.Open({"a"});
        RunAll(desktop, window);
        const Strings expected = synchronise ? Strings{"run script", "end script", "sync images", "sync vars"}
                                             : Strings{"run script", "end script"};
        EXPECT_EQ(desktop.events, expected);
    }
}

// An abort counts as finished, unlike a break or a failure. The line already sent is not undone;
// the run ends before the next one.
TEST(FeScriptRunLoop, AbortEndsTheRunAtTheNextCheckAndFinishes) {
    FakeScriptServer server;
    FakeDesktop desktop(server);
    auto& window = desktop.Open({"a", "b", "c"});
    // Called from within the run, so the abort arrives while "a" is being handled.
    desktop.onPump = [&](FakeScriptWindow& w) { w.executor.Abort(); };
    const RunOutcome run = RunAll(desktop, window);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(server.sent, Strings{"a"});
    // Execute clears the abort flag again.
    desktop.onPump = nullptr;
    window.executor.Execute();
    // The first "a" belongs to the aborted run, the other three to Execute, which starts again at
    // the first line.
    EXPECT_EQ(server.sent, (Strings{"a", "a", "b", "c"}));
}

// A parameter number must lie in 1 to 25, so %p0 and %p26 fail, while %p2 is valid but was not
// given and leaves nothing, not even a trailing blank. Only a "%" at the start of a word or right
// after "$" is looked at, so "a%p1" stays. The names are case-sensitive: %Currentimage is refused.
// Lines without a replacement keep their blanks.
TEST(FeScriptParams, WordsAreReplacedOrRefused) {
    struct Case {
        std::string line;
        std::string expected;  // the line sent, or the error shown
    };
    const Case cases[] = {
        {"copy %p1 %p2", "copy one"},  // parameter 2 was not given: an empty word
        {"copy %p1   x", "copy one x"},
        {"no percent  here ", "no percent  here "},
        {"a%p1 b", "a%p1 b"},                // inside a word: unchanged
        {"setvar $%p1 5", "setvar $one 5"},  // after "$" the parameter completes a name
        {"modulo %3 x", "modulo %3 x"},      // "%" and an integer: the server's business
        {"op %currentimage %secondimage %thirdimage", "op cur second third"},
        {"cd %startupdir", "cd /opt/korvane"},
        {"x %p26", "invalid parameter nr: 26 used on line 1"},
        {"x %p0", "invalid parameter nr: 0 used on line 1"},
        {"x %pq", "invalid parameter nr: q used on line 1"},
        {"x %abc", "invalid preprocessor cmd: %abc used on line 1"},
        {"x %", "invalid preprocessor cmd: % used on line 1"},
        {"x %Currentimage", "invalid preprocessor cmd: %Currentimage used on line 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        FakeScriptServer server;
        FakeDesktop desktop(server);
        desktop.secondImage = "second";
        desktop.thirdImage = "third";
        auto& window = desktop.Open({c.line});
        window.executor.SetScriptParams("cur", "one");
        const RunOutcome run = RunAll(desktop, window);
        // A refused line sends nothing, so the error is compared in its place; at() throws rather
        // than reading past the end if neither is there.
        EXPECT_EQ(run.error.empty() ? server.sent.at(0) : run.error, c.expected);
    }
}

// These selections are checked when the line runs, not when the window opens. The empty first line
// shows that the reported line number follows the counter.
TEST(FeScriptParams, MissingImageSelectionsAndTooManyParameters) {
    struct Case {
        std::string line;
        std::string error;
    };
    const Case cases[] = {
        {"x %currentimage", "no current image selected, on line 2"},
        {"x %secondimage", "no 2nd image selected, on line 2"},
        {"x %thirdimage", "no 3rd image selected, on line 2"},
    };
    for (const auto& c : cases) {
        FakeScriptServer server;
        FakeDesktop desktop(server);
        auto& window = desktop.Open({"", c.line});
        EXPECT_EQ(RunAll(desktop, window).error, c.error);
    }
    // Without its own current image, the script image window's name stands in.
    FakeScriptServer server;
    FakeDesktop desktop(server);
    desktop.scriptImage = "shown";
    auto& window = desktop.Open({"x %currentimage"});
    RunAll(desktop, window);
    EXPECT_EQ(server.sent, Strings{"x shown"});

    std::string params;
    // Twenty-five words with a blank before each; the two blanks added below must not count as a
    // further word.
    for (int i = 1; i <= 25; ++i) params += " w" + std::to_string(i);
    EXPECT_NO_THROW(window.executor.SetScriptParams("", params + "  "));
    try {
        window.executor.SetScriptParams("", params + " w26");
        // Reached only if no exception came, since the try block alone would let that pass
        // unnoticed.
        ADD_FAILURE() << "26 parameters accepted";
    } catch (const Korvane::EScript& e) {
        EXPECT_STREQ(e.what(), "too many parameters, max number of script parameters = 25");
    }
}

// A server that numbers local variables from 40 and already holds "$v_41".
std::function<std::string(const std::string&)> LocalNumbers() {
    // Held by a shared pointer, so that copies of the returned function go on with the same
    // numbering, and so that the lambda can count without being mutable.
    auto next = std::make_shared<int>(40);
    return [next](const std::string& line) -> std::string {
        if (line == "getnewlocalvarnr") return std::to_string((*next)++);
        if (line == "IsVar v_41") return "true";
        if (line.starts_with("IsVar ")) return "false";
        return "ok";
    };
}

// A local name becomes the name, an underscore and a number from the server, and is then checked
// with IsVar. In "$$a,$$b" the comma ends the first name, giving a_40 and b_41. Brackets end a
// name too, but an opening one needs its partner.
TEST(FeScriptLocalVars, NamesMapToFreeServerVariablesForTheWindowsLife) {
    struct Case {
        std::string line;
        std::string sent;  // or the error
    };
    const Case cases[] = {
        {"$$a = 1", "$a_40 = 1"},
        {"setvar $$a,$$b 2", "setvar $a_40,$b_41 2"},
        {"= ($$a)", "= ($a_40)"},
        {"$$arr[3] = 2", "$arr_40[3] = 2"},
        {"x $$a]] y", "x $a_40]] y"},
        {"$$ = 1", "local var $$ with no name , on line 1"},
        {"x $$", "local var $$ with no name , on line 1"},
        {"$$arr[3 = 2", "no matching ] in array name on line 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        FakeScriptServer server;
        // A new numbering for each case, so the first local name always gets 40.
        server.answer = LocalNumbers();
        FakeDesktop desktop(server);
        auto& window = desktop.Open({c.line});
        const RunOutcome run = RunAll(desktop, window);
        EXPECT_EQ(run.error.empty() ? server.sent.back() : run.error, c.sent);
    }
    // "v_40" is free, "v_41" taken: the second name skips it. A second run reuses both.
    FakeScriptServer server;
    server.answer = LocalNumbers();
    FakeDesktop desktop(server);
    auto& window = desktop.Open({"$$u = 1", "$$v = 2"});
    // The first run finds v_41 taken and asks for another number, so v becomes v_42 while u keeps
    // u_40.
    RunAll(desktop, window);
    RunAll(desktop, window);
    // The last two entries are the whole second run: the mapping is kept in the window, so no
    // number is fetched and no name is checked again.
    EXPECT_EQ(server.Commands(),
              (Strings{"getnewlocalvarnr", "IsVar u_40", "$u_40 = 1", "getnewlocalvarnr", "IsVar v_41",
                       "getnewlocalvarnr", "IsVar v_42", "$v_42 = 2", "$u_40 = 1", "$v_42 = 2"}));
    EXPECT_EQ(window.executor.LocalVarMap(),
              (std::vector<std::pair<std::string, std::string>>{{"u", "u_40"}, {"v", "v_42"}}));
}

// Every try yields a_1 and every check says it is taken, so a search without a limit would never
// return. The executor gives up with an error instead.
TEST(FeScriptLocalVars, AServerThatCallsEveryNameTakenDoesNotHangTheRun) {
    FakeScriptServer server;
    server.answer = [](const std::string& line) { return line.starts_with("IsVar") ? "true" : "1"; };
    FakeDesktop desktop(server);
    auto& window = desktop.Open({"$$a = 1"});
    EXPECT_EQ(RunAll(desktop, window).error, "no free server variable for local var a, on line 1");
}

// Each value is inserted with a blank after it, and the search goes on behind it: "p $b q" gives
// "p x y  q" with two blanks. If inserted text were searched again, "$c", whose value is "$c$c",
// would grow without end.
TEST(FeScriptValues, SubstitutionMovesPastInsertedValues) {
    FakeScriptServer server;
    server.answer = TableAnswers({{"= $a", "$a"}, {"= $b", "x y"}, {"= $c", "$c$c"}});
    FakeDesktop desktop(server);
    auto& window = desktop.Open({});
    struct Case {
        std::string text, expected;
    };
    const Case cases[] = {
        {"$a", "$a "},  // a value naming itself is not looked up again
        {"p $b q", "p x y  q"},
        {"$c", "$c$c "},
        {"none", "none"},
    };
    for (const auto& c : cases) {
        const auto substituted = window.executor.SubstituteVarValues(c.text);
        EXPECT_EQ(substituted.text, c.expected);
    }
    // A "$" at the end and one followed by a blank are both names of length zero, and must fail
    // before the server is asked for an empty name.
    for (const std::string bad : {"x $", "x $ y"}) {
        try {
            window.executor.SubstituteVarValues(bad);
            ADD_FAILURE() << bad;
        } catch (const Korvane::EScript& e) {
            EXPECT_STREQ(e.what(), "var $ with no name , on line 1");
        }
    }
}

}  // namespace
