/*
 * Checks the helpers behind the menu commands: they build camera requests, tell a file's kind from
 * its name and cut server answers into lists. The last test drives the server menu over a real
 * connection to a korvhost process on a free local port. It passes the menu state returned by one
 * call into the next, so its steps depend on each other and cannot be reordered.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "frontend/core/app/menu_commands.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/text_files.h"
#include "tests/e2e/fixture/korvhost_process.h"
#include "tests/frontend/core/ini_lines.h"
#include "tests/frontend/core/recording_shell.h"

namespace {

using namespace Korvane;
using fe_test::IniLines;
using fe_test::RecordingShell;
using Strings = std::vector<std::string>;

TEST(FeMenuCommands, SnapshotsNameTheirImagesAndWrapTheCounter) {
    EXPECT_EQ(SnapshotRequest("cam1", "ByteImage", 0, "snapshot1"), "camera snapshot cam1 ByteImage 0 snapshot1");
    // The count 3 gives the names _r0 to _r2, and each name is followed by a blank, so the request
    // ends with one.
    EXPECT_EQ(SnapshotRoisRequest("cam1", "ByteImage", "snap", 3),
              "camera snapshotrois cam1 ByteImage snap_r0 snap_r1 snap_r2 ");
    // Adding one to the largest 32-bit value would overflow a signed integer, so the counter
    // starts again at 0.
    EXPECT_EQ(NextSnapshotCount(INT32_MAX), 0);
    EXPECT_EQ(NextSnapshotCount(0), 1);
}

TEST(FeMenuCommands, FilesOpenByTheFirstTextFoundInTheirName) {
    // The whole path is searched, not just its end: "/x.py/a.qz" is Text because of its folder,
    // and "/d/a.bmp.qz" is a Bitmap before .qz is considered. Upper case is accepted for QZX and
    // PNG, but "a.QZA" comes out as Image where "a.qza" is Ascii.
    const std::pair<const char*, FileKind> cases[] = {
        {"/d/a.bmp.qz", FileKind::Bitmap},     {"/d/a.qzs", FileKind::Script},
        {"/x.py/a.qz", FileKind::Text},        {"a.QZX", FileKind::EncryptedScript},
        {"a.jpg", FileKind::Jpeg},             {"a.raw", FileKind::Envi},
        {"a.PNG", FileKind::Png},              {"a.npy", FileKind::NumPy},
        {"a.qza", FileKind::Ascii},            {"a.cfs", FileKind::ClassFeatureSet},
        {"a.cis", FileKind::ClassImageSet},    {"a.bpn", FileKind::Classifier},
        {"a.pm", FileKind::BlobMatcher},       {"a.qz", FileKind::Image},
        {"a.QZA", FileKind::Image},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(FileKindOf(name), kind) << name;
}

TEST(FeMenuCommands, LogEntriesEndWithTheirTerminator) {
    RecordingShell shell;
    const std::pair<const char*, const char*> cases[] = {
        {"<space>", " "}, {"<comma>", ","}, {"<tab>", "\t"}, {"<cr/lf>", "\r\n"}, {"<nothing>", ""}};
    for (const auto& [word, text] : cases) EXPECT_EQ(TerminatorFromName(shell, word), text);
    // Has to come before the unknown word below, which adds the one expected error.
    EXPECT_TRUE(shell.errors.empty());
    EXPECT_EQ(TerminatorFromName(shell, "<lf>"), "");
    EXPECT_EQ(shell.errors, (Strings{"unknown terminator for log file entry"}));
}

TEST(FeMenuCommands, ListsAreTakenFromTheAnswers) {
    // The empty line between the two images is dropped, as is the second blank between s2 and s3
    // below.
    EXPECT_EQ(ImageListOf("a ByteImage\n\nb FloatImage\n"), (Strings{"a ByteImage", "b FloatImage"}));
    EXPECT_EQ(ScriptListOf("s1 s2  s3"), (Strings{"s1", "s2", "s3"}));
}

// The server menu against a real korvhost: connect, disconnect, and stop, which ends it.
TEST(FeMenuCommands, TheServerMenuConnectsDisconnectsAndStops) {
    // A free port is picked first because both the server's arguments and the link need the same
    // one.
    const auto port = korv_e2e::FreeLoopbackPort();
    korv_e2e::KorvhostProcess server(korv_e2e::KorvhostProcess::ServerArguments(port, korv_e2e::WireOrder::Network));
    // Without this wait the first connect could come before the server accepts connections.
    ASSERT_TRUE(server.WaitUntilListening());
    IniLines file({"[serveroptions]", "hostname=127.0.0.1", "", "[version]", "version=V3.47", ""});
    RecordingShell shell;
    TServerInterface link(shell, file.Ini(), "", "127.0.0.1", 10, false, port);
    int applied = 0;
    ServerMenuState menu;
    menu = ServerConnect(shell, link, file.Ini(), menu, [&] { ++applied; });
    // The first two flags swap between connecting and disconnecting; the last two stay set
    // throughout this test.
    EXPECT_EQ(menu, (ServerMenuState{false, true, true, true}));
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(shell.statuses.back(), "connected to 127.0.0.1");
    menu = ServerDisconnect(shell, link, file.Ini(), menu);
    EXPECT_EQ(menu, (ServerMenuState{true, false, true, true}));
    EXPECT_EQ(shell.statuses.back(), "disconnected to 127.0.0.1");
    // An empty callback is allowed here and leaves applied unchanged.
    menu = ServerConnect(shell, link, file.Ini(), menu, {});
    // Drops what connecting has logged, so the list below holds only requests sent from here on.
    shell.log.clear();
    std::string answer;
    link.ExecCmd("create menucmdimg ByteImage 2 2", false, answer);
    const auto images = ListImages(shell, link);
    // Looks for the name inside the lines, since a line of the list carries more than the name.
    EXPECT_NE(std::find_if(images.begin(), images.end(),
                           [](const std::string& line) { return line.find("menucmdimg") != std::string::npos; }),
              images.end());
    ListScripts(shell, link);
    SetLogModeFromIni(link, file.Ini());
    Strings requests;
    for (const auto& line : shell.log) {
        // Requests are logged with ">> " in front; the three characters are cut off again.
        if (line.rfind(">> ", 0) == 0) requests.push_back(line.substr(3));
    }
    // The ini file has no entry for the log mode, so the last request shows the default,
    // LogNormal.
    EXPECT_EQ(requests, (Strings{"create menucmdimg ByteImage 2 2", "list *", "listallscripts", "setlogmode LogNormal"}));
    EXPECT_EQ(shell.depth, 0);
    menu = ServerStop(shell, link, menu);
    EXPECT_EQ(menu, (ServerMenuState{true, false, true, true}));
    // Stopping has to end the process itself, with exit code 0, and not just close the connection.
    EXPECT_EQ(server.WaitForExit(), 0);
    EXPECT_TRUE(shell.errors.empty() || shell.errors.back().empty());
    shell.errors.clear();
    // The server is gone now, so this connect must fail: both of the first two flags are set, and
    // the callback is not called, which leaves applied at 1.
    menu = ServerConnect(shell, link, file.Ini(), menu, [&] { ++applied; });
    EXPECT_EQ(menu, (ServerMenuState{true, true, true, true}));
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(shell.errors.back(), "Unable to connected from 127.0.0.1");
}

}  // namespace
