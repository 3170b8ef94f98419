/*
 * Checks the window that lists the server's script variables and lets the user view, change and
 * remove them. Open and Refresh fill the items from "listallvars", ShowEntry loads one of them
 * into the name, value or array grid, and Update and the remove calls send a command and then
 * fetch the list again. Errors from listing and removing go to the shell, while a bad array answer
 * throws.
 */
#include "frontend/core/editor/vars_window.h"

#include <gtest/gtest.h>

#include "tests/frontend/core/script/script_test_support.h"

namespace {

using fe_script_test::FakeScriptServer;
using fe_script_test::Strings;

TEST(VarsWindowTest, LongListingLinesAreTruncatedAfterTheirEquals) {
    // Four characters plus 996 make exactly 1000, the longest line that is kept whole; one more
    // triggers the cut.
    const std::string at1000 = "v = " + std::string(996, 'x');
    const std::string long1001 = "v = " + std::string(997, 'x');
    const std::string huge = "name = " + std::string(5000, 'y');
    EXPECT_EQ(Korvane::ListedVariable("a = 1"), "a = 1");
    EXPECT_EQ(Korvane::ListedVariable(at1000), at1000);
    const std::string cut = Korvane::ListedVariable(long1001);
    // The mark goes in after "= " and the value fills up to 1003: 16 characters of name and mark,
    // then 987 of the value.
    EXPECT_EQ(cut.size(), 1003u);
    EXPECT_EQ(cut.substr(0, 16), "v = <truncated> ");
    EXPECT_EQ(cut.substr(16), std::string(987, 'x'));
    const std::string cutHuge = Korvane::ListedVariable(huge);
    EXPECT_EQ(cutHuge.size(), 1003u);
    EXPECT_EQ(cutHuge.substr(0, 19), "name = <truncated> ");
    // No "=" at all, or one so far on that nothing follows the mark.
    EXPECT_EQ(Korvane::ListedVariable(std::string(1200, 'z')), "z<truncated> " + std::string(990, 'z'));
    // The part up to one character past the "=" has 997 characters and the mark adds 12. That is
    // already 1009, over 1003, so no more of the value follows.
    const std::string lateEquals = std::string(995, 'n') + "=" + std::string(10, 'v');
    EXPECT_EQ(Korvane::ListedVariable(lateEquals), std::string(995, 'n') + "=v<truncated> ");
}

class VarsWindowServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda reads the fields at each call, so a test can change listing or arrayAnswer
        // after the window has been opened.
        server.answer = [this](const std::string& line) -> std::string {
            if (line == "listallvars") return listing;
            if (line == "getarraystr &$arr") return arrayAnswer;
            if (line.starts_with("removevar &$broken")) return "[RemoveVar] unknown var name: broken";
            return "";
        };
    }

    fe_test::RecordingShell shell;
    FakeScriptServer server;
    Korvane::EditorState state;
    // The empty line and the blanks around b are there to show that the list skips the one and
    // trims the other.
    std::string listing = "a = 1\n\n  b = two words  \narr = array(3)  <x..z>\nbroken = 5\n";
    std::string arrayAnswer = "3\nx\ny y\nz\n";
};

TEST_F(VarsWindowServerTest, ClosedWindowsSendNothing) {
    Korvane::VarsWindow window(shell, server, state);
    window.Refresh();
    EXPECT_TRUE(server.sent.empty());
    window.Open();
    EXPECT_TRUE(state.varsWindowOpen);
    EXPECT_EQ(window.items, (Strings{"a = 1", "b = two words", "arr = array(3)  <x..z>", "broken = 5"}));
    window.Close();
    // Open has already sent a listing command, which would hide whether the Refresh after Close
    // sends one.
    server.sent.clear();
    window.Refresh();
    EXPECT_TRUE(server.sent.empty());
}

TEST_F(VarsWindowServerTest, ShowingEditingAndRemovingEntries) {
    Korvane::VarsWindow window(shell, server, state);
    window.Open();
    window.ShowEntry(1);
    EXPECT_EQ(window.name, "b");
    EXPECT_EQ(window.value, "two words");
    EXPECT_TRUE(window.updateEnabled);
    EXPECT_FALSE(window.isArray);
    window.value = "3";
    server.sent.clear();
    window.Update();
    EXPECT_EQ(server.sent, (Strings{"setvar &$b 3", "listallvars"}));

    window.ShowEntry(2);
    EXPECT_TRUE(window.isArray);
    EXPECT_FALSE(window.updateEnabled);
    using Row = std::pair<std::string, std::string>;
    EXPECT_EQ(window.grid, (std::vector<Row>{{"index", "value"}, {"0", "x"}, {"1", "y y"}, {"2", "z"}}));
    // Update with an array shown writes nothing.
    server.sent.clear();
    // For an array only the list is fetched again, and that refresh also empties the grid.
    window.Update();
    EXPECT_EQ(server.sent, Strings{"listallvars"});
    EXPECT_TRUE(window.grid.empty());

    server.sent.clear();
    // The fake server keeps its listing unchanged, so index 3 is still "broken" after the first
    // removal. Its refusal is shown and the list fetched all the same, while index 99 is out of
    // range and sends nothing.
    window.Remove(0);
    window.Remove(3);
    window.RemoveAll();
    window.Remove(99);
    EXPECT_EQ(server.sent, (Strings{"removevar &$a", "listallvars", "removevar &$broken", "listallvars",
                                    "removeallvars ", "listallvars"}));
    EXPECT_EQ(shell.errors, Strings{" unknown var name: broken"});
    EXPECT_EQ(shell.depth, 0);
}

TEST_F(VarsWindowServerTest, ArrayAnswersAreCheckedBeforeTheGridIsMade) {
    Korvane::VarsWindow window(shell, server, state);
    window.Open();
    arrayAnswer = "0\n";
    window.ShowEntry(2);
    // An empty array leaves just the header row.
    EXPECT_EQ(window.grid.size(), 1u);
    // The first line must be a count that the following values bear out: not a number, negative,
    // far too large, and 4 with only two values all fail.
    for (const char* bad : {"x\n", "-1\n", "2147483647\nonly one\n", "4\na\nb\n"}) {
        arrayAnswer = bad;
        EXPECT_ANY_THROW(window.ShowEntry(2)) << bad;
    }
    server.answer = [](const std::string& line) -> std::string {
        return line == "listallvars" ? "arr = array(2)" : "[GetArrayStr] unknown var name: arr";
    };
    // The new listing has to be loaded first, because ShowEntry(0) takes the name from the items
    // and "arr" is now the first of them.
    window.Refresh();
    EXPECT_THROW(window.ShowEntry(0), Korvane::EServerInterface);
}

TEST_F(VarsWindowServerTest, ServerErrorsOfTheListAreShown) {
    server.answer = [](const std::string&) { return std::string("[ListAllVars] broken"); };
    Korvane::VarsWindow window(shell, server, state);
    window.Open();
    EXPECT_TRUE(window.items.empty());
    EXPECT_EQ(shell.errors, Strings{" broken"});
    EXPECT_EQ(shell.depth, 0);
}

}  // namespace
