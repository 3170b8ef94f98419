// Called scripts in debug windows: results, parameters, stepping into, waiting after a break
// or a failure, abort, and the failures of the call itself.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "frontend/core/config/init_file.h"
#include "tests/frontend/core/script/script_test_support.h"

namespace {

using fe_script_test::FakeDesktop;
using fe_script_test::FakeScriptServer;
using fe_script_test::FakeScriptWindow;
using fe_script_test::Strings;

// Script files in a fresh current folder.
class CalledScripts {
public:
    // Remembers the old folder before leaving it. mkdtemp replaces the X characters in the array
    // it is given, so the pattern must be a writable array and not a string literal.
    CalledScripts() : before_(std::filesystem::current_path()) {
        char pattern[] = "/tmp/fe_nested_XXXXXX";
        folder_ = mkdtemp(pattern);
        std::filesystem::current_path(folder_);
    }
    // Goes back first and deletes afterwards. In the other order the process would stand in a
    // folder that no longer exists, and relative paths in later tests would fail.
    ~CalledScripts() {
        std::filesystem::current_path(before_);
        std::filesystem::remove_all(folder_);
    }
    // The name is relative, so the file lands in the folder made by the constructor. The temporary
    // stream is closed at the end of the statement, so the text is on disk before a script is
    // called.
    void Write(const std::string& name, const std::string& text) const { std::ofstream(name) << text; }

private:
    std::string before_;
    std::string folder_;
};

// Evaluations answer their expression; errors for the lines in `failing`.
struct EchoServer {
    std::set<std::string> failing;
    // The failing lines are checked first, so even an evaluation can be made to fail. An answer
    // that starts with a word in brackets counts as an error, and the shell shows what follows the
    // bracket, including the space: "[Cmd] failed bad" becomes " failed bad".
    std::string operator()(const std::string& line) const {
        if (failing.contains(line)) return "[Cmd] failed " + line;
        if (line.starts_with("= ")) return line.substr(2);
        // Must come before the general decryptscript test, which matches this line too and would
        // refuse the right password.
        if (line.starts_with("decryptscript pw ")) return "x %p1\nreturn 1\n";
        if (line.starts_with("decryptscript ")) return "[DecryptScript] wrong password";
        return "";
    }
};

constexpr const char* kSub = "sub.qzs (debug)";

// True while the debug window is still there after its run ended, which is when it waits for the
// user at a break, an error or a step. The caption is tested first: a debug window has already
// logged its opening, so back() is not called on an empty list.
bool Waiting(const FakeDesktop& desktop, const FakeScriptWindow& window) {
    return window.caption == kSub && desktop.events.back() == std::string("end ") + kSub;
}

// Checks the exact lines sent to the server, so it also fixes the order: the file name is
// evaluated first, then the called lines run, the result is stored, and the caller goes on.
TEST(FeScriptNested, ACalledScriptRunsInItsDebugWindowAndReturnsItsResult) {
    CalledScripts files;
    files.Write("sub.qzs", "a %p1 %p2 %currentimage\nreturn 42\n");
    struct Case {
        const char* what;
        std::string call;
        Strings sent;
    };
    // The caller's image, cur, is handed down to the called script. Missing words leave their
    // spaces behind: "a %p1 %p2 %currentimage" without parameters is sent as "a", three spaces and
    // "cur". "= 42" comes from the return line, and setvar follows only where the call names a
    // variable.
    const Case cases[] = {
        {"result variable", "$r = lcall sub.qzs 5 six", {"a 5 six cur", "= 42", "setvar &$r 42", "after"}},
        // A parameter not given is an empty word.
        {"no result variable", "LCALL sub.qzs 5", {"a 5  cur", "= 42", "after"}},
        {"file from a value", "lcall $which", {"= $which", "a   cur", "= 42", "after"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeScriptServer server;
        // The value of $which is answered here because EchoServer would return the text "$which"
        // itself, and no file has that name.
        server.answer = [](const std::string& line) { return line == "= $which" ? "sub.qzs" : EchoServer{}(line); };
        FakeDesktop desktop(server);
        desktop.confirmFiles = true;
        auto& caller = desktop.Open({c.call, "after"}, "main");
        caller.executor.SetScriptParams("cur", "");
        std::vector<int> depths;
        desktop.onPump = [&](FakeScriptWindow& w) {
            if (w.caption == kSub) depths.push_back(caller.executor.DebugDepth());
        };
        std::string result;
        EXPECT_TRUE(caller.executor.RunLines(0, result, false));
        EXPECT_EQ(server.sent, c.sent);
        EXPECT_EQ(desktop.Of("open"), Strings{std::string("open ") + kSub});
        EXPECT_EQ(desktop.Of("free"), Strings{std::string("free ") + kSub});
        EXPECT_EQ(desktop.windows.size(), 1u);
        // The depth was 1 at both pumps of the two-line script. It must be back at 0 once the call
        // is over.
        EXPECT_EQ(depths, (std::vector<int>{1, 1}));
        EXPECT_EQ(caller.executor.DebugDepth(), 0);
    }
}

// The called script has no return line, so its result is empty. No setvar is sent then, and $r is
// left as it was.
TEST(FeScriptNested, NoResultVariableIsSetForAnEmptyResult) {
    CalledScripts files;
    files.Write("quiet.qzs", "silent\n");
    FakeScriptServer server;
    server.answer = EchoServer{};
    FakeDesktop desktop(server);
    auto& caller = desktop.Open({"$r = lcall quiet.qzs"});
    std::string result;
    EXPECT_TRUE(caller.executor.RunLines(0, result, false));
    EXPECT_EQ(server.sent, Strings{"silent"});
}

// The pump callback plays the user. It notes the position at each stop as "line index:lines sent",
// so "1:1" means that one line has run and the second is next.
TEST(FeScriptNested, StepIntoStopsAtTheCalledScriptsFirstLine) {
    CalledScripts files;
    files.Write("sub.qzs", "a\nb\nc\n");
    FakeScriptServer server;
    server.answer = EchoServer{};
    FakeDesktop desktop(server);
    auto& caller = desktop.Open({"lcall sub.qzs", "after"}, "main");
    // The user steps twice in the debug window, then continues.
    Strings actions = {"step", "step", "continue"};
    Strings seenAtStep;
    desktop.onPump = [&](FakeScriptWindow& w) {
        // Acts at two moments: right after the debug window has opened, before its first line
        // runs, and after a step has ended. Other pumps are passed over, or they would use up an
        // action too early.
        if (!Waiting(desktop, w) && !(w.caption == kSub && desktop.events.back() == std::string("open ") + kSub))
            return;
        if (actions.empty()) return;
        seenAtStep.push_back(std::to_string(w.executor.ProgramCounter()) + ":" + std::to_string(server.sent.size()));
        const std::string action = actions.front();
        // Taken off the list before it is carried out, so that a pump during the step cannot find
        // the same action again.
        actions.erase(actions.begin());
        if (action == "step")
            w.executor.SingleStep();
        else
            w.executor.Continue();
    };
    caller.executor.StepInto();
    EXPECT_EQ(seenAtStep, (Strings{"0:0", "1:1", "2:2"}));
    EXPECT_EQ(server.sent, (Strings{"a", "b", "c"}));
    // The caller's single step ends after the called script.
    EXPECT_EQ(caller.executor.ProgramCounter(), 1);
    EXPECT_EQ(desktop.windows.size(), 1u);

    // Step into on a line that calls nothing is a single step.
    caller.executor.StepInto();
    EXPECT_EQ(server.sent.back(), "after");
    EXPECT_EQ(caller.executor.ProgramCounter(), 2);
}

TEST(FeScriptNested, AbortWhileACalledScriptWaitsAtABreak) {
    CalledScripts files;
    files.Write("sub.qzs", "a\nbreak\nb\n");
    FakeScriptServer server;
    server.answer = EchoServer{};
    FakeDesktop desktop(server);
    auto& caller = desktop.Open({"lcall sub.qzs", "after"}, "main");
    desktop.onPump = [&](FakeScriptWindow& w) {
        // Abort is called on the debug window, yet it must stop the caller as well: neither "b"
        // nor "after" reaches the server.
        if (Waiting(desktop, w)) w.executor.Abort();
    };
    std::string result;
    // An aborted run also returns true, so the return value alone does not show that the script
    // got to its end. The abort is seen in the desktop's shared state, checked last.
    EXPECT_TRUE(caller.executor.RunLines(0, result, false));
    EXPECT_EQ(server.sent, Strings{"a"});
    EXPECT_EQ(desktop.Of("free"), Strings{std::string("free ") + kSub});
    EXPECT_EQ(desktop.windows.size(), 1u);
    EXPECT_TRUE(desktop.state.abortScripts);
}

TEST(FeScriptNested, AFailureInACalledScriptWaitsForTheUser) {
    CalledScripts files;
    files.Write("sub.qzs", "bad\nb\n");
    FakeScriptServer server;
    EchoServer echo;
    echo.failing = {"bad"};
    // The lambda refers to echo, so clearing its failing set in the callback changes what the
    // server answers next.
    server.answer = [&echo](const std::string& line) { return echo(line); };
    FakeDesktop desktop(server);
    auto& caller = desktop.Open({"lcall sub.qzs", "after"}, "main");
    int waits = 0;
    desktop.onPump = [&](FakeScriptWindow& w) {
        if (!Waiting(desktop, w)) return;
        ++waits;
        // The failing line is retried once the server accepts it.
        echo.failing.clear();
        // Continue starts again at the line that failed, not behind it. That is why "bad" is sent
        // twice before "b", and why the caller can still finish with "after".
        w.executor.Continue();
    };
    std::string result;
    EXPECT_TRUE(caller.executor.RunLines(0, result, false));
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(server.sent, (Strings{"bad", "bad", "b", "after"}));
    EXPECT_EQ(desktop.shell.errors, Strings{" failed bad"});
}

TEST(FeScriptNested, CallsThatCannotStart) {
    CalledScripts files;
    files.Write("enc.qzx", "scrambled\n");
    struct Case {
        const char* what;
        std::string call;
        std::string error;
        Strings sent;
        Strings events;  // opened, freed and restored windows
    };
    // A missing file is found out before a window opens or a request is sent. Decryption comes
    // after the opening, so a wrong password leaves the window restored and not freed. In the good
    // case the password variable is evaluated first, then p1 takes the place of %p1 in the
    // decrypted text.
    const Case cases[] = {
        {"no such file", "lcall none.qzs", "script not found with name none.qzs", {}, {}},
        {"wrong password",
         "lcallx enc.qzx bad",
         " wrong password",
         {"decryptscript bad scrambled\n"},
         {"open enc.qzx (debug)", "restore enc.qzx (debug)"}},
        {"decrypted and run",
         "$r = lcallx enc.qzx $pw p1",
         "",
         {"= $pw", "decryptscript pw scrambled\n", "x p1", "= 1", "setvar &$r 1"},
         {"open enc.qzx (debug)", "free enc.qzx (debug)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeScriptServer server;
        server.answer = [](const std::string& line) { return line == "= $pw" ? "pw" : EchoServer{}(line); };
        FakeDesktop desktop(server);
        auto& caller = desktop.Open({c.call}, "main");
        std::string result;
        // The return value is not used, since the table mixes failing calls with one that
        // succeeds. The error text and the requests tell them apart.
        caller.executor.RunLines(0, result, false);
        EXPECT_EQ(desktop.shell.errors.empty() ? "" : desktop.shell.errors.back(), c.error);
        EXPECT_EQ(server.sent, c.sent);
        Strings events;
        for (const auto& e : desktop.events) {
            // Keeps the events about the window's life and drops the others, such as the end of a
            // run.
            if (e.starts_with("open") || e.starts_with("free") || e.starts_with("restore")) events.push_back(e);
        }
        EXPECT_EQ(events, c.events);
        // A failed call leaves the caller on its line.
        if (!c.error.empty()) {
            EXPECT_EQ(caller.executor.ProgramCounter(), 0);
        }
    }
}

// The main window's call opens the first debug window, and each window calls the next. The
// hundredth window makes call 101, which is refused.
TEST(FeScriptNested, AScriptThatCallsItselfStopsAtTheDepthLimit) {
    CalledScripts files;
    files.Write("self.qzs", "lcall self.qzs\n");
    FakeScriptServer server;
    FakeDesktop desktop(server);
    auto& caller = desktop.Open({"lcall self.qzs"}, "main");
    // Every failed level waits; the user aborts them all at the first wait.
    desktop.onPump = [&](FakeScriptWindow& w) {
        // One abort at the innermost window is enough, as the abort state is shared: the outer
        // levels end in turn without messages of their own, so a single error is expected.
        if (w.caption == "self.qzs (debug)" && desktop.events.back() == "end self.qzs (debug)") w.executor.Abort();
    };
    std::string result;
    EXPECT_TRUE(caller.executor.RunLines(0, result, false));
    EXPECT_EQ(desktop.shell.errors, Strings{"more than 100 nested script runs, script self.qzs not started"});
    EXPECT_EQ(desktop.Of("open").size(), 100u);
    EXPECT_EQ(desktop.Of("free").size(), 100u);
    // Back at 0 with every opened window freed, so a later call would have the full depth
    // available again.
    EXPECT_EQ(desktop.state.callDepth, 0);
    EXPECT_EQ(desktop.windows.size(), 1u);
}

TEST(FeScriptNested, CalledScriptsInheritTheLocalFileRule) {
    CalledScripts files;
    files.Write("sub.qzs", "lresetfile x.txt\n");
    FakeScriptServer server;
    FakeDesktop desktop(server);
    auto& caller = desktop.Open({"lcall sub.qzs"}, "main");
    // Set on the caller alone. The refused statement stands in the called script, so the error
    // shows that the rule was passed down to the debug window.
    caller.executor.SetLocalFilesAllowed(false);
    desktop.onPump = [&](FakeScriptWindow& w) {
        // A failed called script waits for the user, so without this abort the run would not come
        // to an end.
        if (Waiting(desktop, w)) w.executor.Abort();
    };
    std::string result;
    caller.executor.RunLines(0, result, false);
    EXPECT_EQ(desktop.shell.errors, Strings{"local file statement lresetfile not allowed in this script, on line 1"});
    // The folder is new for this test, so a file of this name could only come from the refused
    // statement.
    EXPECT_FALSE(std::filesystem::exists("x.txt"));
}

}  // namespace

namespace {

TEST(FeScriptNested, AMenuOperationRunsTheScriptOfItsSection) {
    CalledScripts files;
    files.Write("op.qzs", "work %currentimage %p1 %p2\n");
    // The section name is the name of the operation, and its script key names the file to run.
    files.Write("Korvane.ini", "[blur op]\nscript=op.qzs\n\n");
    const Korvane::TInitFile ini("./", "Korvane.ini");
    FakeScriptServer server;
    server.answer = EchoServer{};
    FakeDesktop desktop(server);
    auto& mainWindow = desktop.Open({}, "main");
    // "pic" becomes %currentimage, and "3 5" is split into %p1 and %p2, which gives "work pic 3
    // 5". The main window has no lines of its own; the script runs in a debug window that is freed
    // at the end.
    EXPECT_TRUE(Korvane::RunScriptOperation(mainWindow, desktop.state, ini, "blur op", "pic", "3 5"));
    EXPECT_EQ(server.sent, Strings{"work pic 3 5"});
    EXPECT_EQ(desktop.Of("free"), Strings{"free op.qzs (debug)"});
    try {
        Korvane::RunScriptOperation(mainWindow, desktop.state, ini, "other op", "", "");
        // Reached only if nothing was thrown. Without it the test would pass although the call had
        // gone through.
        ADD_FAILURE() << "a section without script ran";
    } catch (const Korvane::EScript& e) {
        // The ini file has no such section, and the lookup then yields the text "item not found".
        // It is used as the script name, which explains the doubled wording.
        EXPECT_STREQ(e.what(), "script not found with name item not found");
    }
}

}  // namespace
