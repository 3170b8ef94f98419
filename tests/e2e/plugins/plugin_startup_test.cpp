// A real korvhost starting with plug-ins in its working folder, and without: the framed block on
// standard output and the framed error lines on standard error against expected files (the
// working folder written there as @WORKDIR@), a plug-in that ends the start-up, the libraries the
// loader refuses to load, and the warnings of camera triggers that fail.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/fixture/korvhost_process.h"
#include "tests/plugins/support/plugin_folder.h"
#include "tests/support/run_folders.h"

namespace {

namespace fs = std::filesystem;
using korv_e2e::KorvhostProcess;

const std::string kTop = "╔";
// Includes the line break, so the slice in Block ends after the whole bottom rule.
const std::string kBottom = "╝\n";

// Reads the file in binary so that line ends stay as stored. A file that cannot be opened gives
// empty text, which then fails against any real output.
std::string Expected(const std::string& name, const std::string& workDir) {
    std::ifstream in(korv_test::RunFolder("KORV_PLUGIN_EXPECTED") + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string expected = text.str();
    // Searches from the start after each replacement, so it ends only because the folder's path
    // does not contain the marker itself. The 9 below is the marker's length.
    for (std::size_t at; (at = expected.find("@WORKDIR@")) != std::string::npos;) {
        expected.replace(at, 9, workDir);
    }
    return expected;
}

// The block from its top rule to its bottom rule, which an empty line precedes and follows.
std::string Block(const std::string& out) {
    const std::size_t top = out.find(kTop);
    const std::size_t bottom = out.find(kBottom, top);
    // Returns the full output behind a note, so the caller's failed comparison shows what the
    // server really printed.
    if (top == std::string::npos || bottom == std::string::npos) return "<no block>\n" + out;
    EXPECT_EQ(out.substr(top - 2, 2), "\n\n");
    EXPECT_EQ(out.substr(bottom + kBottom.size(), 1), "\n");
    return out.substr(top, bottom + kBottom.size() - top);
}

// The framed lines of standard error, where other warnings may stand.
std::string FramedLines(const std::string& err) {
    std::istringstream in(err);
    std::string lines;
    for (std::string line; std::getline(in, line);) {
        // getline removed the line break, so it is put back to match the expected files.
        if (line.starts_with("║")) lines += line + "\n";
    }
    return lines;
}

// Starts one server for a test, on a free port of its own instead of a fixed one. The preparation
// receives the working folder's path and lays the plug-ins there.
struct Started {
    explicit Started(const KorvhostProcess::Preparation& prepare)
        : server(KorvhostProcess::ServerArguments(korv_e2e::FreeLoopbackPort(), korv_e2e::WireOrder::Native),
                 prepare) {}
    KorvhostProcess server;
};

TEST(PluginStartUp, FullFolder) {
    Started s([](const std::string& dir) {
        korv_test::LayPluginFolder(dir, korv_test::PluginLayout::Full);
        // One that another user could have changed.
        fs::copy_file(korv_test::PluginFixturesFolder() + "kvcam.so", dir + "/plugins/shared.so");
        // Adds the one bit to those the copy has; without the add option the call would replace
        // them and take away read access.
        fs::permissions(dir + "/plugins/shared.so", fs::perms::group_write, fs::perm_options::add);
    });
    // Waiting for the port lets the start-up messages be written before the streams are compared.
    ASSERT_TRUE(s.server.WaitUntilListening()) << s.server.StandardOutput() << s.server.StandardError();
    const std::string dir = s.server.Directory();
    EXPECT_EQ(Block(s.server.StandardOutput()), Expected("full_stdout.txt", dir));
    EXPECT_EQ(FramedLines(s.server.StandardError()), Expected("full_stderr.txt", dir));
}

TEST(PluginStartUp, NeitherListNorFolder) {
    Started s({});
    ASSERT_TRUE(s.server.WaitUntilListening());
    EXPECT_EQ(Block(s.server.StandardOutput()), Expected("none_stdout.txt", s.server.Directory()));
    EXPECT_EQ(FramedLines(s.server.StandardError()), "");
}

TEST(PluginStartUp, PlugInThatRaisesEndsTheStartUp) {
    Started s([](const std::string& dir) { korv_test::LayPluginFolder(dir, korv_test::PluginLayout::Raising); });
    // This start-up is meant to fail, so the test waits for the exit code and not for a listening
    // port.
    EXPECT_EQ(s.server.WaitForExit(), 1);
    const std::string out = s.server.StandardOutput();
    const std::string error = "[CmdInterpreter::Insert] can not insert cmd help, cmd with same name already exits";
    EXPECT_NE(out.find("║ Found Korvane plugin 'kvraise.so' - V=0.0"), std::string::npos) << out;
    // The same error must appear twice, once ahead of each abort line, as it is reported at two
    // levels on the way out.
    EXPECT_NE(out.find(error + "\nKorvsysCmdInt initialisation aborted\n" + error + "\nserver aborted\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("plugin loading complete"), std::string::npos);
}

TEST(PluginStartUp, RefusesLibrariesOthersCanChange) {
    Started s([](const std::string& dir) {
        korv_test::LayPluginFolder(dir, korv_test::PluginLayout::Full);
        // Two cases at once: here the library itself is writable by others, and below only the
        // folder around kvcam.so is, which must be enough to refuse the library inside.
        fs::permissions(dir + "/kvlist.so", fs::perms::others_write, fs::perm_options::add);
        fs::permissions(dir + "/plugins", fs::perms::group_write, fs::perm_options::add);
    });
    ASSERT_TRUE(s.server.WaitUntilListening());
    const std::string dir = s.server.Directory();
    const std::string out = s.server.StandardOutput();
    const std::string err = FramedLines(s.server.StandardError());
    // The list library is asked for by four lines, each refused; nothing of the folder loads.
    const std::string listRefused = "║ Refused to load '" + dir + "/kvlist.so': it can be changed by other users";
    std::size_t refusals = 0;
    // Moving one past each match lets the next search find the following refusal instead of the
    // same one.
    for (std::size_t at = 0; (at = err.find(listRefused, at)) != std::string::npos; ++at) ++refusals;
    EXPECT_EQ(refusals, 4u) << err;
    EXPECT_NE(out.find("[LinkDLL] Could not find dll kvlist.so\n"), std::string::npos);
    EXPECT_NE(err.find("║ Refused to load '" + dir + "/plugins/kvcam.so': it can be changed by other users"),
              std::string::npos);
    // Refusal lines alone would not prove that nothing was loaded, so the output must also lack
    // the messages of a found plug-in and a linked command.
    EXPECT_EQ(out.find("Found Korvane"), std::string::npos) << out;
    EXPECT_EQ(out.find("is linked as command"), std::string::npos);
}

TEST(PluginStartUp, EveryFailingTriggerWarnsOnStandardError) {
    Started s([](const std::string& dir) { korv_test::LayPluginFolder(dir, korv_test::PluginLayout::Full); });
    ASSERT_TRUE(s.server.WaitUntilListening());
    korv_e2e::WireClient client(korv_e2e::WireOrder::Native);
    client.Connect(s.server.Port());
    // Only t is installed as throwing; a works normally. The set below names t, a and t, so three
    // triggers run and two of them fail.
    EXPECT_EQ(client.Request("camera install t KVCam throwing"), "KVCam: a test camera of 480 x 640 pixels{0 us}\n");
    EXPECT_EQ(client.Request("camera install a KVCam"), "KVCam: a test camera of 480 x 640 pixels{0 us}\n");
    EXPECT_EQ(client.Request("kvtrigger_expect 3"), "{0 us}\n");
    const std::string answer = client.Request("trigger_set t a t");
    // Checks only the shape, digits running up to the brace: in "125{0 us}" both searches give 3.
    EXPECT_EQ(answer.find_first_not_of("0123456789"), answer.find('{')) << answer;
    // The three calls must run on three threads that overlap, none of them the one serving the
    // request.
    EXPECT_EQ(client.Request("kvtrigger_report"), "calls=3 threads=3 requestThread=no overlap=yes{0 us}\n");
    // The server is stopped and awaited before its standard error is read, so warnings from the
    // trigger threads are in the text by then.
    client.Request("stop");
    EXPECT_EQ(s.server.WaitForExit(), 0);
    const std::string err = s.server.StandardError();
    std::size_t warnings = 0;
    for (std::size_t at = 0; (at = err.find("warning: trigger command failed\n", at)) != std::string::npos; ++at) {
        ++warnings;
    }
    // One warning for each failing trigger: t fails twice and must be reported twice, not once per
    // camera.
    EXPECT_EQ(warnings, 2u) << err;
}

}  // namespace
