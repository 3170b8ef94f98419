/*
 * Checks how the link turns server answers into results, times and errors, and how it recovers
 * from failures. The static text cutting is tested first, then ExecCmd against a scripted peer,
 * and last a real server process. ExecCmd blocks until it is answered, so in the peer tests a
 * second thread plays the server and is joined before the shell's records are compared. A failing
 * request reconnects inside ExecCmd, so the peer's script must accept as many new connections as
 * the link makes, or one side waits for the other.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "frontend/core/config/init_file.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/words.h"
#include "tests/e2e/fixture/korvhost_process.h"
#include "tests/frontend/core/link/link_test_support.h"

namespace {

using Korvane::EServerInterface;
using Korvane::TInitFile;
using Korvane::TServerInterface;
using fe_link_test::Listener;
using fe_link_test::RecordingShell;
using Strings = std::vector<std::string>;

// An initialisation file in a folder of its own.
class IniFolder {
public:
    // The stream is local, so the file is complete and closed when the constructor returns and a
    // TInitFile can be built on it. An empty list gives an empty file.
    explicit IniFolder(const Strings& lines) {
        char pattern[] = "/tmp/fe_link_ini_XXXXXX";
        folder_ = std::string(mkdtemp(pattern)) + "/";
        std::ofstream file(folder_ + "Korvane.ini");
        for (const auto& line : lines) file << line << '\n';
    }
    ~IniFolder() { std::filesystem::remove_all(folder_); }
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
};

// A link to a scripted peer, connected, with the peer's end accepted.
struct ScriptedLink {
    // Members are initialised in the order of their declaration, not of this list. The link needs
    // the shell, the loaded file and the listener's port, so it has to stay the last member; it is
    // also destroyed first.
    explicit ScriptedLink(int timeOut = 30)
        : ini({"[version]", "version=V3.47", ""}),
          iniFile(ini.Folder(), "Korvane.ini"),
          link(shell, iniFile, "", "127.0.0.1", timeOut, false, listener.Port()) {
        // The qualified call runs the base class's Connect. The peer scripts read the test's
        // request as their first string, so nothing may be sent on connecting.
        link.TSocketsClient::Connect("127.0.0.1", listener.Port());
        // The kernel completes a connection from the listen queue before it is accepted, so
        // connecting and accepting can follow each other in one thread.
        listener.Accept();
    }
    RecordingShell shell;
    Listener listener;
    IniFolder ini;
    TInitFile iniFile;
    TServerInterface link;
};

// Returns "no error" when nothing is thrown, so a missing error shows up as a text mismatch.
// Exceptions of other types pass through.
std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const EServerInterface& e) {
        return e.what();
    }
    return "no error";
}

TEST(FeServerAnswers, TimeFieldsAndErrorsAreCutFromAnswers) {
    struct Case {
        std::string answer, time, rest;
    };
    // The field is cut with the newline after it: "512\n{35 us}\n" leaves "512\n", and the time
    // comes without its braces. Without a match the answer stays whole and the time empty.
    const Case times[] = {
        {"512\n{35 us}\n", "35 us", "512\n"},
        {"a{b}c\n{35 us}\n", "", "a{b}c\n{35 us}\n"},  // the first closing brace has no unit before it
        {"no field\n", "", "no field\n"},
        {"{us}", "us", ""},
        {"{s}", "", "{s}"},  // the closing brace needs three characters before it
        {"{1 us}", "1 us", ""},
    };
    for (const auto& c : times) {
        std::string answer = c.answer, time;
        TServerInterface::ExtractExecTime(answer, time);
        EXPECT_EQ(time, c.time) << c.answer;
        EXPECT_EQ(answer, c.rest) << c.answer;
    }
    // Here the time member holds the expected error text. "[Zoom] input error\n" is split after
    // the bracket: the error keeps its leading space and the answer keeps "[Zoom]\n". A lone "["
    // is left as it is, but a longer text that never closes its bracket becomes the error as a
    // whole.
    const Case errors[] = {
        {"[Zoom] input error\n", " input error", "[Zoom]\n"},
        {"[x]\n", "", "[x]\n"},
        {"[", "", "["},
        {"[no bracket end", "[no bracket end", ""},
        {"plain\n", "", "plain\n"},
    };
    for (const auto& c : errors) {
        std::string answer = c.answer, error;
        TServerInterface::ExtractError(answer, error);
        EXPECT_EQ(error, c.time) << c.answer;
        EXPECT_EQ(answer, c.rest) << c.answer;
    }
}

TEST(FeServerLink, AnAnswerShowsItsTimeAndBecomesTheLastAnswer) {
    ScriptedLink s;
    std::thread peer([&] {
        EXPECT_EQ(s.listener.ReadString(), "getpixel a 1 2");
        s.listener.WriteString("512\n{35 us}\n");
    });
    std::string answer;
    s.link.ExecCmd("getpixel a 1 2", true, answer);
    peer.join();
    EXPECT_EQ(answer, "512\n");
    EXPECT_EQ(s.link.GetLastAnswer(), "512\n");
    // The stored time is the bare number, while the shell is given "35 us" with its unit.
    EXPECT_EQ(s.link.GetLastExecTime(), "35");
    EXPECT_EQ(s.shell.Of("time"), Strings{"35 us"});
    // The log holds the answer as received, time field included; the status line and the caller
    // get it after the cut.
    EXPECT_EQ(s.shell.log, (Strings{">> getpixel a 1 2", "<< 512\n{35 us}\n"}));
    EXPECT_EQ(s.shell.statuses.back(), "512\n");
    EXPECT_EQ(s.shell.depth, 0);
}

TEST(FeServerLink, AnErrorAnswerReconnectsQuietlyAndRaisesItsText) {
    ScriptedLink s;
    std::thread peer([&] {
        s.listener.ReadString();
        s.listener.WriteString("[Zoom] input error\n");
        s.listener.Accept();  // the link comes back at once
    });
    std::string answer;
    EXPECT_EQ(ErrorOf([&] { s.link.ExecCmd("zoom", false, answer); }), " input error");
    peer.join();
    EXPECT_TRUE(s.link.IsConnected());
    EXPECT_EQ(s.shell.Of("stop-continuous").size(), 1u);
    // An error answer reconnects without a pause, unlike the transport failure below, which
    // records two.
    EXPECT_TRUE(s.shell.Of("sleep").empty());
    EXPECT_EQ(s.shell.errors.back(), " input error");
    // The error text reaches the caller through the exception and the shell only; the last answer
    // is left empty.
    EXPECT_EQ(s.link.GetLastAnswer(), "");
    EXPECT_EQ(s.shell.depth, 0);

    // The reconnected link serves the next request.
    std::thread next([&] {
        s.listener.ReadString();
        s.listener.WriteString("ok\n{2 us}\n");
    });
    s.link.ExecCmd("again", false, answer);
    next.join();
    EXPECT_EQ(answer, "ok\n");
}

TEST(FeServerLink, ATransportFailureRunsTheRoutineAtEveryGuard) {
    // The short timeout keeps the test quick. The listener leaves earlier sockets open, so the
    // receive ends by the timeout and not by the end of the stream.
    ScriptedLink s(1);
    std::thread peer([&] {
        s.listener.ReadString();  // and never answers: the receive times out
        // One failed request makes the link reconnect twice, hence two accepts here and two
        // sleeps, two stops and two "reconnected" statuses below.
        s.listener.Accept();
        s.listener.Accept();
    });
    std::string answer;
    EXPECT_EQ(ErrorOf([&] { s.link.ExecCmd("slow", false, answer); }),
              "Error in SocketsCom: Timeout in ReceiveXxx Not a WinSock error");
    peer.join();
    EXPECT_EQ(s.shell.Of("sleep"), (Strings{"1000", "1000"}));
    EXPECT_EQ(s.shell.Of("stop-continuous").size(), 2u);
    EXPECT_EQ(std::count(s.shell.statuses.begin(), s.shell.statuses.end(), "reconnected to server"), 2);
    EXPECT_EQ(s.shell.depth, 0);
}

TEST(FeServerLink, WireFaultsEndInACleanReconnect) {
    struct Case {
        const char* what;
        std::function<void(Listener&)> fault;
        std::string message;
    };
    // The bytes 7F 00 00 00 are a length of 127 * 2^24 = 2130706432, which is refused as insane.
    // The second case announces 9 bytes, sends one and closes, so the receive fails partway.
    const Case cases[] = {
        {"insane length", [](Listener& l) { l.Write({0x7F, 0, 0, 0}); },
         "Error in SocketsCom: ReceiveString, insane length: 2130706432 Not a WinSock error"},
        {"close mid-receive", [](Listener& l) { l.Write({0, 0, 0, 9, 'a'}); l.ClosePeer(); },
         "Error in SocketsCom: ReceiveBytes  Not a WinSock error"},
    };
    for (const auto& c : cases) {
        ScriptedLink s;
        // The listener reads from the connection accepted last, so the second request is only seen
        // if it arrives on the newer of the two reconnections.
        std::thread peer([&] {
            s.listener.ReadString();
            c.fault(s.listener);
            s.listener.Accept();
            s.listener.Accept();
            s.listener.ReadString();
            s.listener.WriteString("fine\n{1 us}\n");
        });
        std::string answer;
        EXPECT_EQ(ErrorOf([&] { s.link.ExecCmd("x", false, answer); }), c.message) << c.what;
        EXPECT_TRUE(s.link.IsConnected()) << c.what;
        s.link.ExecCmd("y", false, answer);  // the stream starts clean on the new connection
        // The join has to wait until "y" is sent, because the peer's script ends by answering it.
        peer.join();
        EXPECT_EQ(answer, "fine\n") << c.what;
    }
}

TEST(FeServerLink, NothingIsSentWithoutAConnection) {
    RecordingShell shell;
    IniFolder ini({"[version]", ""});
    TInitFile iniFile(ini.Folder(), "Korvane.ini");
    // The link is built but never connected, so the port number plays no part.
    TServerInterface link(shell, iniFile, "", "127.0.0.1", 5, false, 1);
    std::string answer;
    EXPECT_EQ(ErrorOf([&] { link.ExecCmd("x", false, answer); }), "not connected to server");
    EXPECT_EQ(shell.errors, Strings{"not connected to server"});
    // Stopping without a connection counts as success, whereas Disconnect reports that there was
    // nothing to close.
    EXPECT_TRUE(link.StopServer());
    EXPECT_FALSE(link.Disconnect());
    EXPECT_TRUE(shell.log.empty());
}

// The link against a real korvhost, started the way the front end starts a local server.
TEST(FeServerLinkReal, ALocalServerStartsByItsBareNameAndAnswers) {
    const std::uint16_t port = korv_e2e::FreeLoopbackPort();
    const std::string binary = korv_e2e::KorvhostBinary();
    // The slash is kept at the end of the folder. For a path without one, rfind gives npos, npos +
    // 1 wraps to 0 and the folder is empty.
    const std::string folder = binary.substr(0, binary.rfind('/') + 1);
    // The server starts in the current folder, as the front end's does: a folder of its own.
    IniFolder work({});
    // The current folder belongs to the whole process, so it is put back at the end, before work's
    // destructor removes the folder.
    const std::string before = std::filesystem::current_path();
    std::filesystem::current_path(work.Folder());
    // The link's flag and the word on the command line must name the same byte order; both orders
    // are tried, each with a server and port of its own.
    for (const bool native : {false, true}) {
        const std::uint16_t p = native ? korv_e2e::FreeLoopbackPort() : port;
        // V3.46 differs on purpose from the V3.47 the server reports, so that exactly one warning
        // box is expected.
        IniFolder ini({"[version]", "version=V3.46", ""});
        TInitFile iniFile(ini.Folder(), "Korvane.ini");
        RecordingShell shell;
        TServerInterface link(shell, iniFile, folder, "localhost", 30, native, p);
        // The folder in this command line does not exist, so the start can only succeed if the
        // program is looked for in the folder given to the link.
        const std::string commandLine = "/no/such/folder/korvhost " + std::to_string(p) + " " +
                                        (native ? "NativeByteOrder" : "NetworkByteOrder") + " 30";
        ASSERT_TRUE(link.StartLocalServer(commandLine));
        EXPECT_EQ(shell.statuses.back(), "server local started");
        bool connected = false;
        // The server needs time to listen: at most 60 tries with 500 ms between them, about 30
        // seconds of waiting.
        for (int attempt = 0; attempt < 60 && !connected; ++attempt) {
            connected = link.TryConnect();
            if (!connected) std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        ASSERT_TRUE(connected);
        EXPECT_EQ(Korvane::GetFirstWord(link.GetServerVersion()), "V3.47");
        // Only the initialisation file's version differs.
        EXPECT_EQ(shell.Of("box"),
                  Strings{"Korvane: WARNING: Version of server and client does NOT match with version of korvane.ini"});

        std::string answer;
        link.ExecCmd("= 6 * 7", true, answer);
        // Only the beginning is compared, so whatever follows the number in the answer does not
        // matter.
        EXPECT_EQ(answer.substr(0, 2), "42");
        EXPECT_FALSE(link.GetLastExecTime().empty());
        EXPECT_EQ(ErrorOf([&] { link.ExecCmd("nosuchcommand", false, answer); }), " no command with name: nosuchcommand");
        link.ExecCmd("= 1 + 1", false, answer);  // served after the quiet reconnect
        EXPECT_EQ(answer.substr(0, 1), "2");
        EXPECT_TRUE(link.StopServer());
        EXPECT_FALSE(link.IsConnected());
    }
    std::filesystem::current_path(before);
}

}  // namespace
