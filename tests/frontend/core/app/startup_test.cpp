/*
 * Tests how the front end gets its server connection at startup, and the ini rules for link
 * settings, single instance, log mode and shutdown. ConnectAtStartup drives a StartupLink: it
 * tries to connect, may start a local server, then retries with sleeps between.
 * ScriptedStartupLink feeds it prepared answers and counts the attempts, while RecordingShell
 * keeps the boxes, sleeps and status texts for comparison. The last test puts ServerStartupLink
 * over a real TServerInterface instead.
 */
#include <gtest/gtest.h>

#include <deque>

#include "frontend/core/app/startup.h"
#include "frontend/core/config/init_file.h"
#include "frontend/core/link/server_interface.h"
#include "tests/e2e/fixture/korvhost_process.h"
#include "tests/frontend/core/ini_lines.h"
#include "tests/frontend/core/recording_shell.h"

namespace {

using namespace Korvane;
using fe_test::IniLines;
using fe_test::RecordingShell;
using Strings = std::vector<std::string>;

// A link whose attempts answer from a list (false once the list is used up).
class ScriptedStartupLink : public StartupLink {
public:
    bool TryConnect() override {
        // Counted before the list is looked at, so attempts made after the answers run out count
        // too; "never listening" reaches 21 with an empty list.
        ++attempts;
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Starts no process: it keeps the command line and reports whatever startWorks says.
    bool StartLocalServer(const std::string& commandLine) override {
        started.push_back(commandLine);
        return startWorks;
    }
    std::deque<bool> answers;
    bool startWorks = true;
    int attempts = 0;
    Strings started;
};

// Only the host name and the startup word vary between cases; the remaining lines are fixed.
Strings StartupIni(const std::string& host, const std::string& startup) {
    return {"[serveroptions]", "hostname=" + host, "", "[localserver]", "exename=korvhost 1 2", "startup=" + startup,
            ""};
}

TEST(FeStartup, TheConnectionDecidesTheMessageAndTheServerMenu) {
    struct Case {
        const char* name;
        std::string host, startup;
        std::deque<bool> answers;
        bool startWorks;
        bool connected;
        ServerMenuState menu;
        Strings boxes;
        int attempts;
        int sleeps;
    };
    // A connection gives the menu flags false, true, true, true. Without one the first two swap,
    // and the fourth is true only when the local server was started, as in "never listening". A
    // foreign host or startup=no ends after one attempt, because no local server is started to
    // wait for.
    const Case cases[] = {
        {"first attempt", "localhost", "yes", {true}, true, true, {false, true, true, true}, {}, 1, 0},
        {"other host", "far.example", "yes", {}, true, false, {true, false, true, false},
         {"Korvane: unable to connect to server far.example"}, 1, 0},
        {"no start asked", "localhost", "no", {}, true, false, {true, false, true, false},
         {"Korvane: unable to connect to server localhost"}, 1, 0},
        {"start fails", "localhost", "yes", {}, false, false, {true, false, true, false},
         {"Korvane: unable to start local korvsys server"}, 1, 0},
        {"up on the third retry", "localhost", "yes", {false, false, false, true}, true, true,
         {false, true, true, true}, {}, 4, 2},
        {"never listening", "localhost", "yes", {}, true, false, {true, false, true, true},
         {"Korvane: unable to connect to server localhost"}, 21, 20},
    };
    for (const auto& c : cases) {
        IniLines file(StartupIni(c.host, c.startup));
        RecordingShell shell;
        ScriptedStartupLink link;
        // The link gets its own copy, since TryConnect removes answers as it uses them and the
        // cases are const.
        link.answers = c.answers;
        link.startWorks = c.startWorks;
        int applied = 0;
        const auto result = ConnectAtStartup(shell, link, file.Ini(), [&] { ++applied; });
        EXPECT_EQ(result.connected, c.connected) << c.name;
        EXPECT_EQ(result.serverMenu, c.menu) << c.name;
        EXPECT_EQ(shell.Of("box"), c.boxes) << c.name;
        EXPECT_EQ(link.attempts, c.attempts) << c.name;
        // Builds a list of c.sleeps entries, each "500". The first attempt is followed by no
        // sleep, but each failed retry is: four attempts with the last one successful give two
        // sleeps, and 21 failures give 20.
        EXPECT_EQ(shell.Of("sleep"), Strings(static_cast<std::size_t>(c.sleeps), "500")) << c.name;
        // The callback has to run exactly once after a connection and not at all without one.
        EXPECT_EQ(applied, c.connected ? 1 : 0) << c.name;
        EXPECT_EQ(shell.statuses, c.connected ? Strings{"connected to " + c.host} : Strings{}) << c.name;
        // StartupIni writes no camera section, yet this key must read "none" after every case,
        // connected or not.
        EXPECT_EQ(file.Ini().ReadString("camera", "defaultcamera"), "none");
    }
}

TEST(FeStartup, SettingsFallBackToTheProgramDefaults) {
    // The file has no serveroptions section, so these values are the fallbacks themselves.
    IniLines missing({"[other]", ""});
    const auto defaults = ReadLinkSettings(missing.Ini());
    EXPECT_EQ(defaults.hostName, "item not found");
    EXPECT_EQ(defaults.portNumber, 1066);
    EXPECT_EQ(defaults.timeOutSeconds, 5);
    EXPECT_TRUE(defaults.nativeByteOrder);
    // A port that is not a number falls back to 1066 by itself; the timeout and byte order beside
    // it are still read.
    IniLines odd({"[serveroptions]", "portnumber=abc", "timeout=7", "byteorder=network", ""});
    const auto read = ReadLinkSettings(odd.Ini());
    EXPECT_EQ(read.portNumber, 1066);
    EXPECT_EQ(read.timeOutSeconds, 7);
    EXPECT_FALSE(read.nativeByteOrder);
}

TEST(FeStartup, InstanceLogModeAndShutDownRules) {
    // Both inifile values in this test contain save and nosave, and the expected answer follows
    // the first word.
    IniLines no({"[options]", "multipleclients=no", "inifile=save save nosave", "", "[serveroptions]",
                 "hostname=localhost", "", "[localserver]", "shutdown=yes", ""});
    EXPECT_TRUE(SingleInstanceOnly(no.Ini()));
    EXPECT_TRUE(SaveIniAtShutdown(no.Ini()));
    EXPECT_TRUE(StopServerAtShutdown(no.Ini(), true));
    // shutdown=yes is not enough by itself: the flag passed in must be true as well.
    EXPECT_FALSE(StopServerAtShutdown(no.Ini(), false));
    // "No" with a capital does not count as "no", so the comparison is case-sensitive.
    IniLines yes({"[options]", "multipleclients=No", "inifile=nosave save", ""});
    EXPECT_FALSE(SingleInstanceOnly(yes.Ini()));
    EXPECT_FALSE(SaveIniAtShutdown(yes.Ini()));
    EXPECT_FALSE(StopServerAtShutdown(yes.Ini(), true));

    Strings csv = {"[setlogmode]"};
    // Fills indexes 1 to 9, so the mode line pushed next lands at index 10, the tenth line after
    // the section header.
    for (int i = 1; i < 10; ++i) csv.push_back("x" + std::to_string(i));
    csv.push_back("a b LogCSV");
    csv.push_back("");
    IniLines csvFile(csv);
    EXPECT_EQ(LogModeRequest(csvFile.Ini()), "setlogmode LogCSV");
    csv[10] = "a b LogNormal";
    IniLines normal(csv);
    EXPECT_EQ(LogModeRequest(normal.Ini()), "setlogmode LogNormal");
    // The same text directly below the header is not taken as the mode, and the request falls back
    // to LogNormal.
    IniLines shortSection({"[setlogmode]", "a b LogCSV", ""});
    EXPECT_EQ(LogModeRequest(shortSection.Ini()), "setlogmode LogNormal");
}

// The link to a real korvhost, from settings as the main window reads them.
TEST(FeStartup, ConnectsToARunningServerOrSaysItCannot) {
    const auto port = korv_e2e::FreeLoopbackPort();
    korv_e2e::KorvhostProcess server(korv_e2e::KorvhostProcess::ServerArguments(port, korv_e2e::WireOrder::Network));
    ASSERT_TRUE(server.WaitUntilListening());
    for (const bool running : {true, false}) {
        // In the second round the server is still running, but the link is pointed at another free
        // port where nothing listens.
        const std::string portText = std::to_string(running ? port : korv_e2e::FreeLoopbackPort());
        IniLines file({"[serveroptions]", "hostname=127.0.0.1", "portnumber=" + portText, "timeout=10",
                       "byteorder=network", "", "[version]", "version=V3.47", ""});
        const auto settings = ReadLinkSettings(file.Ini());
        RecordingShell shell;
        TServerInterface link(shell, file.Ini(), "", settings.hostName, settings.timeOutSeconds,
                              settings.nativeByteOrder, settings.portNumber);
        // The startup link wraps link, which is therefore declared first and outlives it.
        ServerStartupLink startup(link);
        // The callback is left empty in both rounds, so the connected one also covers a start with
        // nothing to apply.
        const auto result = ConnectAtStartup(shell, startup, file.Ini(), {});
        EXPECT_EQ(result.connected, running);
        if (running) {
            EXPECT_EQ(shell.statuses.back(), "connected to 127.0.0.1");
            EXPECT_TRUE(shell.Of("box").empty());
        } else {
            EXPECT_EQ(shell.Of("box"), (Strings{"Korvane: unable to connect to server 127.0.0.1"}));
        }
    }
}

}  // namespace
