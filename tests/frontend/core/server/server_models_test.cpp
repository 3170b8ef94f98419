/*
 * Checks the server log, the list of servers, connecting, and starting a local server, with
 * settings read from and written back to initialisation files. The fixture writes each test's
 * settings to a temporary folder, and a recording shell collects the messages the models report.
 * Most tests change a model and then compare the complete lines of the file or the log, so order
 * and blank lines count. The last test reads the shipped settings file instead and checks that its
 * values agree with each other and with the code.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "frontend/core/config/init_file.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/server/local_server.h"
#include "frontend/core/server/server_log.h"
#include "frontend/core/server/server_options.h"
#include "frontend/core/util/words.h"
#include "tests/frontend/core/recording_shell.h"
#include "tests/support/run_folders.h"

namespace {

using namespace Korvane;
using Strings = std::vector<std::string>;

class FeServerModels : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so this must be a writable array and not a
        // pointer to a literal. The slash is added because file names are appended directly to
        // `folder_`.
        char pattern[] = "/tmp/fe_server_models_XXXXXX";
        folder_ = std::string(mkdtemp(pattern)) + "/";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // Each call rewrites the same Korvane.ini, so a second call in one test replaces the file
    // behind the first object. Closing the stream flushes the lines before TInitFile is
    // constructed.
    std::unique_ptr<TInitFile> Ini(const Strings& lines) {
        std::ofstream file(folder_ + "Korvane.ini");
        for (const auto& line : lines) file << line << '\n';
        file.close();
        return std::make_unique<TInitFile>(folder_, "Korvane.ini");
    }
    static Strings Lines(const TInitFile& ini) {
        Strings lines;
        for (int i = 0; i < ini.LineCount(); ++i) lines.push_back(ini.GetLine(i));
        return lines;
    }
    std::string folder_;
    fe_test::RecordingShell shell_;
};

TEST_F(FeServerModels, TheLogKeepsItsLimitAndItsSilences) {
    auto ini = Ini({"[serveroptions]", "loglines=1000", "", "[options]", "serverlog=log nolog", ""});
    ServerLog log(*ini);
    for (int i = 0; i < 1000; ++i) log.AddLine("line " + std::to_string(i));
    EXPECT_EQ(log.Lines().size(), 1000u);
    log.AddLine("line 1000");
    EXPECT_EQ(log.Lines().size(), 990u);
    EXPECT_EQ(log.Lines().front(), "line 11");

    log.Clear();
    // Text is split at "\n" only: the "\r" stays in its line, and the final newline does not start
    // an empty one.
    log.AddLine("<< two\r\nlines\n");
    EXPECT_EQ(log.Lines(), (std::deque<std::string>{"<< two\r", "lines"}));
    // An empty line in the middle does count: two lines are present and "a", "" and "b" make five.
    log.AddLine("a\n\nb");
    EXPECT_EQ(log.Lines().size(), 5u);
    log.AddLine("");
    EXPECT_EQ(log.Lines().size(), 5u);

    // Disabling nests: after two calls a single Enable still leaves the log silent, and the second
    // one lets lines through again.
    log.Disable();
    log.Disable();
    log.Enable();
    log.AddLine("silent");
    EXPECT_EQ(log.Lines().size(), 5u);
    log.Enable();
    log.AddLine("heard");
    EXPECT_EQ(log.Lines().back(), "heard");

    // This switch is separate from the nesting count. A matched Disable and Enable does not lift
    // it; applying the option from the file does.
    log.DisableLogging();
    log.Disable();
    log.Enable();
    EXPECT_TRUE(log.Disabled());
    EXPECT_EQ(log.Caption(), "Server log disabled");
    log.ApplyOption(*ini);
    EXPECT_FALSE(log.Disabled());
    EXPECT_EQ(log.Caption(), "Server log");

    auto small = Ini({"[serveroptions]", "loglines=5", ""});
    ServerLog tiny(*small);
    // Six lines exceed the limit of five, and ten below that limit is less than nothing, so the
    // log ends up empty.
    tiny.AddLine("1\n2\n3\n4\n5\n6\n");
    EXPECT_TRUE(tiny.Lines().empty());
    auto none = Ini({"[other]", ""});
    EXPECT_EQ(ServerLog(*none).LineLimit(), 1000);
}

TEST_F(FeServerModels, TheServerListIsEditedInTheInitialisationFile) {
    // A list entry is name, host, port, byte order and timeout. "bare" has a name only, and the
    // blank line ends the section.
    auto ini = Ini({"[serveroptions]", "hostname=localhost", "servername=home", "serverlist=",
                    "home localhost 2066 native 100", "lab 10.0.0.7 2067 network 5", "bare", "", "[next]", ""});
    TServerInterface link(shell_, *ini, "", "localhost", 100, true, 2066);
    ServerOptions options(*ini, shell_);
    options.Show(link);
    // The names come back sorted, although the file has home, lab, bare.
    EXPECT_EQ(options.names, (Strings{"bare", "home", "lab"}));
    EXPECT_EQ(options.name, "home");

    options.Select("lab");
    EXPECT_EQ(options.settings.hostName, "10.0.0.7");
    EXPECT_EQ(options.settings.portNumber, 2067);
    EXPECT_FALSE(options.settings.nativeByteOrder);
    EXPECT_EQ(options.settings.timeOut, 5);

    // A listed name without settings is refused with the same message as an unknown one.
    options.Select("bare");
    options.Select("nosuch");
    EXPECT_EQ(shell_.errors, (Strings{"", "no server found with name bare", "no server found with name nosuch"}));

    options.name = "lab";
    // The fields are host, port, native byte order and timeout, as the written line "lab lab2 9
    // native 7" shows.
    options.settings = {"lab2", 9, true, 7};
    options.Add();  // replaces its line in place
    options.name = "new";
    options.Add();  // at the end of the list, before its empty line
    EXPECT_EQ(options.names, (Strings{"bare", "home", "lab", "new"}));
    options.name = "bare";
    options.Remove();
    options.name = "ghost";
    options.Remove();
    EXPECT_EQ(shell_.errors.back(), "no server with name ghostin list");
    options.name = "";
    options.Add();
    EXPECT_EQ(shell_.errors.back(), "specify name of server");
    options.name = "new";
    // Keys already present are changed in place, while the missing byteorder, portnumber and
    // timeout go after the list but before the blank line, so they stay inside the section.
    options.WriteSettings();
    EXPECT_EQ(Lines(*ini), (Strings{"[serveroptions]", "hostname=lab2", "servername=new", "serverlist=",
                                    "home localhost 2066 native 100", "lab lab2 9 native 7", "new lab2 9 native 7",
                                    "byteorder=native", "portnumber=9", "timeout=7", "", "[next]", ""}));
}

// Without a serverlist key, Add must create the key and put the entry under it, still ahead of the
// section's blank line. A false byte order flag is written as "network".
TEST_F(FeServerModels, TheFirstServerStartsTheList) {
    auto ini = Ini({"[serveroptions]", "hostname=localhost", ""});
    ServerOptions options(*ini, shell_);
    options.name = "one";
    options.settings = {"h", 1, false, 2};
    options.Add();
    EXPECT_EQ(Lines(*ini), (Strings{"[serveroptions]", "hostname=localhost", "serverlist=", "one h 1 network 2", ""}));
}

TEST_F(FeServerModels, RequestsReachTheLogWithoutTheirPasswords) {
    auto ini = Ini({"[serveroptions]", "loglines=20", ""});
    ServerLog log(*ini);
    // Where the password stands depends on the command: first argument for encryptscript, third
    // for laddscriptx, and last for callx, also behind an assignment.
    const std::pair<const char*, const char*> cases[] = {
        {">> encryptscript pw in.scr out.scr", ">> encryptscript *** in.scr out.scr"},
        {">> laddscriptx a b pw", ">> laddscriptx a b ***"},
        {">> $x = callx script pw", ">> $x = callx script ***"},
        {"<< encryptscript pw", "<< encryptscript pw"},  // answers are shown as they came
        {">> threshold a 5", ">> threshold a 5"},
    };
    for (const auto& [text, shown] : cases) {
        log.AddLine(text);
        EXPECT_EQ(log.Lines().back(), shown);
    }
    // Removed counts the lines that have left the log. Five cases fit under the limit of 20, so it
    // is still zero.
    EXPECT_EQ(log.Removed(), 0u);
    for (int i = 0; i < 16; ++i) log.AddLine("x");  // 21 lines: trimmed to 10
    EXPECT_EQ(log.Removed(), 11u);
    log.Clear();
    // Clearing counts as removal too: the 11 trimmed lines plus the 10 that were left.
    EXPECT_EQ(log.Removed(), 21u);
}

TEST_F(FeServerModels, ConnectReplacesTheLinkAndWritesWhatItReports) {
    auto ini = Ini({"[serveroptions]", "hostname=localhost", "servername=home", "", "[version]", "version=V3.47", ""});
    ServerOptions options(*ini, shell_);
    options.name = "lab";
    options.settings = {"127.0.0.1", 1, false, 3};  // nobody listens on port 1
    int disconnects = 0;
    std::unique_ptr<TServerInterface> link;
    // Connect takes one callback that drops the old link and one that builds the new one. The
    // second returns a reference, so the link is owned outside the lambda and stays alive after it
    // returns.
    const bool connected = options.Connect([&] { ++disconnects; }, [&](const ServerSettings& s) -> TServerInterface& {
        link = std::make_unique<TServerInterface>(shell_, *ini, "", s.hostName, s.timeOut, s.nativeByteOrder, s.portNumber);
        return *link;
    });
    EXPECT_FALSE(connected);
    EXPECT_EQ(disconnects, 1);
    // The settings are written even though the connection failed.
    EXPECT_EQ(ini->ReadString("serveroptions", "hostname"), "127.0.0.1");
    EXPECT_EQ(ini->ReadString("serveroptions", "byteorder"), "network");
    EXPECT_EQ(ini->ReadString("serveroptions", "servername"), "lab");
    EXPECT_FALSE(shell_.errors.back().empty());  // the link's reason
}

TEST_F(FeServerModels, ALocalServerThatCannotStartIsReported) {
    auto ini = Ini({"[localserver]", "exename=korvhost 2066", ""});
    TServerInterface link(shell_, *ini, "", "localhost", 5, true, 2066);
    LocalServer local(*ini, shell_);
    EXPECT_EQ(local.Show(), "korvhost 2066");
    // The start is given `folder_` as its folder, so a failed start must leave the process in the
    // directory it had before.
    const auto before = std::filesystem::current_path();
    bool reconnected = false;
    EXPECT_FALSE(local.StartAndConnect(link, "/nonexistent/korvhost 1", folder_, [&] { reconnected = true; }));
    EXPECT_FALSE(reconnected);
    EXPECT_EQ(std::filesystem::current_path(), before);
    EXPECT_EQ(shell_.errors.back(), "can NOT start local server");
    EXPECT_EQ(shell_.Of("busy").front(), "keep");  // the panels were emptied before, not by the bracket
    // Every busy bracket that was opened has been closed again, also on the failing path.
    EXPECT_EQ(shell_.depth, 0);
    // The command typed by the user is stored although it could not be started.
    EXPECT_EQ(ini->ReadString("localserver", "exename"), "/nonexistent/korvhost 1");
}

}  // namespace

namespace {

// The shipped file connects to a korvhost on this machine and can start the one built beside it.
TEST(FeShippedIni, ConnectsToTheLocalServer) {
    Korvane::TInitFile ini(korv_test::DataFolder(), "Korvane.ini");
    EXPECT_EQ(ini.ReadString("serveroptions", "hostname"), "localhost");
    EXPECT_EQ(ini.ReadString("serveroptions", "portnumber"), "2066");
    EXPECT_EQ(ini.ReadString("serveroptions", "byteorder"), "native");
    EXPECT_EQ(ini.ReadString("localserver", "startup"), "yes");
    // The command is a program followed by its port; that port has to equal the portnumber above,
    // or the front end would call a server listening elsewhere.
    EXPECT_EQ(Korvane::GetFirstWord(ini.ReadString("localserver", "exename")), "korvhost");
    EXPECT_EQ(Korvane::GetNthWord(2, ini.ReadString("localserver", "exename")), "2066");
    // Ties the shipped file to the constant in the code: changing kVersion means changing the file
    // as well.
    EXPECT_EQ(ini.ReadString("version", "version"), Korvane::TServerInterface::kVersion);

    fe_test::RecordingShell shell;
    Korvane::TServerInterface link(shell, ini, "", "localhost", 5, true, 2066);
    Korvane::ServerOptions options(ini, shell);
    options.Show(link);
    EXPECT_EQ(options.names, std::vector<std::string>{"local"});
    EXPECT_EQ(options.name, "local");
}

}  // namespace
