// Control flow against a fake server whose conditions are fixed: which lines run, where the
// program counter ends, and the failures of the block scans.

#include <gtest/gtest.h>

#include <map>

#include "tests/frontend/core/script/script_test_support.h"

namespace {

using fe_script_test::FakeDesktop;
using fe_script_test::FakeScriptServer;
using fe_script_test::Strings;

// Conditions "t" hold, "f" do not; other evaluations answer their expression; the rest "ok".
std::string FixedConditions(const std::string& line) {
    if (line == "= t") return "true";
    if (line == "= f") return "false";
    // An expression is its own value: "= b" answers "b", so "switch b" looks for the label b. A
    // condition other than t or f therefore answers neither true nor false.
    if (line.starts_with("= ")) return line.substr(2);
    return "ok";
}

struct FlowCase {
    const char* what;
    Strings lines;
    Strings commands;   // the requests that were not evaluations
    std::string error;  // shown at the end, empty for none
    int counter;        // where the program counter ends
};

// The flag from the run is not compared; the shown error and the counter tell how it ended.
void RunFlowCases(const std::vector<FlowCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeScriptServer server;
        server.answer = FixedConditions;
        FakeDesktop desktop(server);
        auto& window = desktop.Open(c.lines);
        std::string result;
        window.executor.RunLines(0, result, false);
        // Evaluations are left out here, so a case lists only commands that really ran, not the
        // conditions asked on the way.
        EXPECT_EQ(server.Commands(), c.commands);
        EXPECT_EQ(desktop.shell.errors.empty() ? "" : desktop.shell.errors.back(), c.error);
        EXPECT_EQ(window.executor.ProgramCounter(), c.counter);
    }
}

// Keywords are read in either case, and words after "then" are ignored. A forward scan that finds
// no end of block leaves the counter one past the statement: the if at index 1 ends at 2. An
// endwhile without its while, which is searched backwards, leaves it at 0. In the nested cases the
// inner else and endif must not end the scan for the outer block.
TEST(FeScriptFlow, IfElseAndWhileTakeTheirBranches) {
    RunFlowCases({
        {"true if runs its then-part and passes over else",
         {"if t then", "a", "else", "b", "endif", "c"},
         {"a", "c"},
         "",
         6},
        {"false if runs its else-part", {"IF f THEN ignored", "a", "else", "b", "endif", "c"}, {"b", "c"}, "", 6},
        {"a nested block inside the then-part is passed over",
         {"if f then", "if t then", "x", "else", "y", "endif", "else", "b", "endif"},
         {"b"},
         "",
         9},
        {"an else reached from the then-part passes over nested blocks",
         {"if t then", "a", "else", "if t then", "x", "endif", "b", "endif", "c"},
         {"a", "c"},
         "",
         9},
        {"false if without else goes on after endif", {"if f then", "a", "endif", "c"}, {"c"}, "", 4},
        {"if without endif", {"x", "if f then", "a"}, {"x"}, "no else or endif found for if used on line 2", 2},
        {"else without endif", {"if t then", "else", "b"}, {}, "no endif found for else used on line 2", 2},
        {"false while goes on after its endwhile",
         {"while f do", "a", "while t do", "endwhile", "endwhile", "c"},
         {"c"},
         "",
         6},
        {"while without endwhile", {"while f do", "a"}, {}, "no endwhile found for while used on line 1", 1},
        {"endwhile without while", {"a", "endwhile"}, {"a"}, "no while found for endwhile used on line 2", 0},
    });
}

TEST(FeScriptFlow, SwitchCaseAndDefault) {
    RunFlowCases({
        {"the case of the value",
         {"switch b", "case a", "x", "case b", "y", "default", "z", "endswitch", "w"},
         {"y", "w"},
         "",
         9},
        {"case labels are lower-cased, values are not",
         {"switch B", "case B", "x", "default", "z", "endswitch"},
         {"z"},
         "",
         6},
        {"a lower-case value matches an upper-case label", {"switch b", "case B", "x", "endswitch"}, {"x"}, "", 4},
        {"no case and no default: after endswitch", {"switch q", "case a", "x", "endswitch", "w"}, {"w"}, "", 5},
        {"a default inside a nested switch ends the outer scan",
         {"switch q", "case a", "switch r", "default", "inner", "endswitch", "endswitch", "w"},
         {"inner", "w"},
         "",
         8},
        {"a nested switch is passed over to the matching endswitch",
         {"switch q", "switch r", "endswitch", "endswitch", "w"},
         {"w"},
         "",
         5},
        {"switch without endswitch", {"switch q", "a"}, {}, "no match found for switch on line 1", 1},
        {"case without endswitch",
         {"switch a", "case a", "x", "case b", "y"},
         {"x"},
         "no match found for case on line 4",
         4},
    });
}

TEST(FeScriptFlow, LabelsGotoAndReturn) {
    RunFlowCases({
        {"goto the first of two labels", {"goto L1", "label L1", "a", "label L1", "b"}, {"a", "b"}, "", 5},
        {"labels are case-sensitive", {"goto l1", "label L1"}, {}, "unknown label l1 used on line 1", 0},
        {"the label word is compared exactly", {"a", "goto x", "Label x"}, {"a"}, "unknown label x used on line 2", 1},
        {"return ends the run", {"a", "return 5", "b"}, {"a"}, "", 3},
    });
}

TEST(FeScriptFlow, GotoTakesItsLabelFromAValue) {
    FakeScriptServer server;
    server.answer = [](const std::string& line) { return line == "= $target" ? "end" : std::string("ok"); };
    FakeDesktop desktop(server);
    auto& window = desktop.Open({"goto $target", "skipped", "label end", "a"});
    std::string result;
    EXPECT_TRUE(window.executor.RunLines(0, result, false));
    // All requests are compared, evaluations included: one to get the label, then the command
    // after it. "skipped" must not appear.
    EXPECT_EQ(server.sent, (Strings{"= $target", "a"}));
}

// The value of the expression after return reaches the caller and the status line alike. The fake
// answers with the expression's text, so "6 * 7" is not computed.
TEST(FeScriptFlow, ReturnGivesTheRunsResult) {
    FakeScriptServer server;
    server.answer = FixedConditions;
    FakeDesktop desktop(server);
    auto& window = desktop.Open({"a", "return 6 * 7", "b"});
    std::string result;
    EXPECT_TRUE(window.executor.RunLines(0, result, false));
    EXPECT_EQ(result, "6 * 7");
    EXPECT_EQ(desktop.shell.statuses.back(), "6 * 7");
}

// A server that keeps one loop variable, for the for statement's requests.
struct LoopServer {
    int value = 0;
    // Requests are matched by their exact text, blanks and brackets included. If the executor
    // words a loop request differently, it gets "ok", the variable stays as it was, and the test
    // fails.
    std::string operator()(const std::string& line) {
        if (line == "$i = 1")
            value = 1;
        else if (line == "$i = 3")
            value = 3;
        else if (line == "$i = $i + 1")
            ++value;
        else if (line == "$i = $i - 1")
            --value;
        else if (line == "= $i <= ( 3 )")
            return value <= 3 ? "true" : "false";
        else if (line == "= $i >= ( 1 )")
            return value >= 1 ? "true" : "false";
        else if (line == "= $i <= ( 0 )")
            return value <= 0 ? "true" : "false";
        return "ok";
    }
};

// The loop ends only once the variable has passed the bound, and is then stepped back: counting up
// to 3 goes 1, 2, 3, 4 and back to 3, counting down to 1 goes 3, 2, 1, 0 and back to 1. A loop
// whose first test fails runs no body and is not stepped back, so it keeps its start value 1.
TEST(FeScriptFlow, ForCountsUpAndDownAndKeepsTheLastValue) {
    struct Case {
        const char* what;
        Strings lines;
        Strings bodies;
        int last;
    };
    const Case cases[] = {
        {"up", {"for $i = 1 to 3 do", "body", "endfor", "after"}, {"body", "body", "body", "after"}, 3},
        {"down", {"FOR $i = 3 DOWNTO 1 DO", "body", "ENDFOR"}, {"body", "body", "body"}, 1},
        {"bound below the start", {"for $i = 1 to 0 do", "body", "endfor", "after"}, {"after"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Shared, so that the answer function and the check at the end use the same variable; a
        // LoopServer copied into the function would leave this one at 0.
        auto loop = std::make_shared<LoopServer>();
        FakeScriptServer server;
        server.answer = [loop](const std::string& line) { return (*loop)(line); };
        FakeDesktop desktop(server);
        auto& window = desktop.Open(c.lines);
        std::string result;
        EXPECT_TRUE(window.executor.RunLines(0, result, false));
        Strings bodies;
        // The commands also hold the loop's own assignments, which are filtered out here.
        for (const auto& line : server.Commands()) {
            if (line == "body" || line == "after") bodies.push_back(line);
        }
        EXPECT_EQ(bodies, c.bodies);
        EXPECT_EQ(loop->value, c.last);
    }
}

// A for line that cannot be read fails before any request and leaves the counter on it. Without
// endfor, the start value is assigned first. The test "= $i <= ( f )" then answers its own text,
// which is not true, so the search for endfor begins and fails, with the counter one past the for.
TEST(FeScriptFlow, ForLinesThatCannotBeRead) {
    RunFlowCases({
        {"no variable", {"for i = 1 to 3 do", "endfor"}, {}, "no $variable_name after for on line 1", 0},
        {"no direction", {"for $i = 1 until 3 do", "endfor"}, {}, "no to or downto found after for on line 1", 0},
        {"no endfor",
         {"a", "for $i = 1 to f do", "x"},
         {"a", "$i = 1"},
         "no endfor found for for statement used on line 2",
         2},
        {"endfor without for", {"endfor"}, {}, "no for found for endfor used on line 1", 0},
    });
}

// The stored line still holds $$k and %p1, so endfor has to turn them into $k_9 and 2 again before
// it can step and test. The name must come out the same each time, or the step would change
// another variable.
TEST(FeScriptFlow, TheForLineIsSubstitutedAgainAtEveryEndfor) {
    FakeScriptServer server;
    int value = 0;
    server.answer = [&value](const std::string& line) -> std::string {
        if (line == "getnewlocalvarnr") return "9";
        if (line.starts_with("IsVar")) return "false";
        if (line == "$k_9 = 1") value = 1;
        if (line == "$k_9 = $k_9 + 1") ++value;
        if (line == "$k_9 = $k_9 - 1") --value;
        if (line == "= $k_9 <= ( 2 )") return value <= 2 ? "true" : "false";
        return "ok";
    };
    FakeDesktop desktop(server);
    auto& window = desktop.Open({"for $$k = 1 to %p1 do", "endfor"});
    window.executor.SetScriptParams("", "2");
    std::string result;
    EXPECT_TRUE(window.executor.RunLines(0, result, false));
    // The variable went 1, 2, 3 and was stepped back to 2.
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(desktop.shell.errors.empty());
}

}  // namespace
