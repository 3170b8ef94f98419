// The window's buttons as the executor sees them, local failures that pass out of a run, and
// the password word that the link's log hides.

#include <gtest/gtest.h>

#include <system_error>

#include "frontend/core/link/password_mask.h"
#include "tests/frontend/core/script/script_test_support.h"

namespace {

using fe_script_test::FakeDesktop;
using fe_script_test::FakeScriptServer;
using fe_script_test::FakeScriptWindow;
using fe_script_test::Strings;

TEST(FeScriptButtons, JumpResetStopAndExecute) {
    FakeScriptServer server;
    FakeDesktop desktop(server);
    auto& window = desktop.Open({"a", "b", "c", "d"});
    auto& executor = window.executor;
    struct Jump {
        std::string text;
        int counter;
    };
    const Jump jumps[] = {{"3", 2}, {"x", 2}, {"0", 2}, {"-4", 2}, {" 1 ", 0}, {"99999999999", 0}};
    for (const auto& jump : jumps) {
        executor.Jump(jump.text);
        EXPECT_EQ(executor.ProgramCounter(), jump.counter) << jump.text;
    }
    // Continue resumes at the counter; a stop request ends the run after the current line.
    executor.Jump("2");
    desktop.onPump = [&](FakeScriptWindow& w) {
        if (server.sent.size() == 2) w.executor.Stop();
    };
    executor.Continue();
    EXPECT_EQ(server.sent, (Strings{"b", "c"}));
    EXPECT_EQ(executor.ProgramCounter(), 3);
    // Execute starts at the first line, without the parameters of an earlier call.
    desktop.onPump = nullptr;
    executor.SetScriptParams("", "p");
    window.lines = {"x %p1"};
    executor.Execute();
    EXPECT_EQ(server.sent.back(), "x");
    desktop.state.abortScripts = true;
    executor.Reset();
    EXPECT_FALSE(desktop.state.abortScripts);
    EXPECT_EQ(executor.ProgramCounter(), 0);

    // A window waiting for a script it called takes no run of its own.
    executor.SetDebugDepth(1);
    executor.Execute();
    executor.Continue();
    executor.SingleStep();
    EXPECT_EQ(server.sent.size(), 3u);
}

TEST(FeScriptButtons, OtherFailuresPassOutAfterTheCleanUp) {
    FakeScriptServer server;
    FakeDesktop desktop(server);
    desktop.synchronise = true;
    auto& window = desktop.Open({"lresetfile /no/such/folder/x.txt"});
    std::string result;
    EXPECT_THROW(window.executor.RunLines(0, result, false), std::system_error);
    EXPECT_EQ(desktop.events, (Strings{"run script", "end script", "sync images", "sync vars"}));
    EXPECT_EQ(window.executor.ProgramCounter(), 0);
}

TEST(FeScriptPasswords, ThePasswordWordIsMasked) {
    struct Case {
        std::string request, logged;
    };
    const Case cases[] = {
        {"decryptscript pw text\nmore", "decryptscript *** text\nmore"},
        {"EncryptScript pw text", "EncryptScript *** text"},
        {"setscriptx name pw lines", "setscriptx name *** lines"},
        {"$r = callx file pw 1 2", "$r = callx file *** 1 2"},
        {"lcallx \"a b.qzx\" pw", "lcallx \"a b.qzx\" ***"},
        {"addscriptx name file pw", "addscriptx name file ***"},
        {"laddscriptx name file pw", "laddscriptx name file ***"},
        {"laddscriptx name file", "laddscriptx name file"},
        {"decryptscript", "decryptscript"},
        {"setvar &$x pw", "setvar &$x pw"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Korvane::MaskPassword(c.request), c.logged) << c.request;
}

}  // namespace
