// A real korvhost whose PYTHONPATH holds a NumPy that fails to import: pystart answers Python's
// ImportError, yet the interpreter counts as started.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/e2e/fixture/korvhost_process.h"
#include "tests/support/env_var.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace korv_e2e;

// Starts a real server process in each test and talks to it over a loopback port, to see how
// pystart answers when Python comes up damaged and when printed text reaches the console. The
// environment is prepared before the server is created, because a process takes its variables over
// at its start. A successful answer ends with the elapsed time in braces, while an error is plain
// text. Every test closes with stop and an exit code of 0, so a failed Python start must not keep
// the server from ending normally.
TEST(PythonE2E, ANumPyThatFailsToImportLeavesTheInterpreterStarted) {
    korv_test::TempFolder fake;
    std::filesystem::create_directory(fake.File("numpy"));
    // Folders in PYTHONPATH are searched before the installed packages, so import numpy finds this
    // package even where a real NumPy exists.
    std::ofstream(fake.File("numpy/__init__.py")) << "raise ImportError('this numpy does not import')\n";
    const std::uint16_t port = FreeLoopbackPort();
    std::unique_ptr<KorvhostProcess> server;
    {
        const korv_test::EnvVar path("PYTHONPATH", fake.Path().c_str());
        server = std::make_unique<KorvhostProcess>(KorvhostProcess::ServerArguments(port, WireOrder::Native));
    }
    ASSERT_TRUE(server->WaitUntilListening()) << server->StandardOutput() << server->StandardError();
    // Every error answer ends the connection: one per request.
    auto request = [&](const std::string& line) {
        WireClient client(WireOrder::Native);
        client.Connect(port);
        return client.Request(line);
    };
    const std::string failed = request("pystart");
    EXPECT_TRUE(failed.starts_with("ImportError: this numpy does not import\n\nAt:\n  " + fake.File("numpy/__init__.py") +
                                   "(1): <module>\n"))
        << failed;
    EXPECT_TRUE(failed.ends_with("\n  <string>(2): <module>\n\n")) << failed;
    EXPECT_EQ(request("pystart"), "[PyStart] Python intepreter already active\n");
    EXPECT_EQ(request("pyexec \"x = 41\"").substr(0, 1), "{");
    // The variable was set over another connection: the interpreter belongs to the server, not to
    // a client.
    EXPECT_EQ(request("pyeval Integer x + 1").substr(0, 3), "42{");
    // The start statements after the failing import did not run.
    EXPECT_EQ(request("pyeval Bool 'sys' in globals() or 'os' in globals() or 'np' in globals()").substr(0, 6), "false{");
    EXPECT_EQ(request("pyeval String str(sys.argv)"),
              "NameError: name 'sys' is not defined\n\nAt:\n  <string>(2): <module>\n\n");
    EXPECT_EQ(request("stop"), "[StopServer] server is stopped\n{0 us}\n");
    EXPECT_EQ(server->WaitForExit(), 0) << server->StandardError();
}

TEST(PythonE2E, ALibraryThatCannotStartIsAnErrorOfPyStart) {
    const std::uint16_t port = FreeLoopbackPort();
    std::unique_ptr<KorvhostProcess> server;
    {
        // Without a standard library Python cannot load its encodings, so the interpreter itself
        // fails to start. Unlike after the failed NumPy import, pyeval then finds none.
        const korv_test::EnvVar home("PYTHONHOME", "/nonexistent");
        server = std::make_unique<KorvhostProcess>(KorvhostProcess::ServerArguments(port, WireOrder::Native));
    }
    ASSERT_TRUE(server->WaitUntilListening()) << server->StandardOutput() << server->StandardError();
    auto request = [&](const std::string& line) {
        WireClient client(WireOrder::Native);
        client.Connect(port);
        return client.Request(line);
    };
    EXPECT_EQ(request("pystart"), "[PyStart] failed to get the Python codec of the filesystem encoding\n");
    EXPECT_EQ(request("pyeval Integer 1"), "[PyEval] Python intepreter is not yet started\n");
    EXPECT_EQ(request("stop"), "[StopServer] server is stopped\n{0 us}\n");
    EXPECT_EQ(server->WaitForExit(), 0) << server->StandardError();
}

TEST(PythonE2E, WhatPythonPrintsReachesTheConsoleAtOnce) {
    const std::uint16_t port = FreeLoopbackPort();
    const korv_test::EnvVar unbuffered("PYTHONUNBUFFERED", nullptr);  // the server's own setting counts
    KorvhostProcess server(KorvhostProcess::ServerArguments(port, WireOrder::Native));
    ASSERT_TRUE(server.WaitUntilListening()) << server.StandardOutput() << server.StandardError();
    // One connection serves the whole test, because no request before stop is expected to fail.
    WireClient client(WireOrder::Native);
    client.Connect(port);
    EXPECT_EQ(client.Request("pystart"), "{0 us}\n");
    // Python holds back text for a file until its buffer fills or it exits, so an unflushed line
    // would be missing from the check below.
    EXPECT_EQ(client.Request("pyexec print('printed by Python')").substr(0, 1), "{");
    // The console is a file here: the line is there while the server runs on.
    EXPECT_NE(server.StandardOutput().find("printed by Python\n"), std::string::npos) << server.StandardOutput();
    EXPECT_EQ(client.Request("stop"), "[StopServer] server is stopped\n{0 us}\n");
    client.Close();
    EXPECT_EQ(server.WaitForExit(), 0) << server.StandardError();
}

}  // namespace
