// Local image files against a real korvhost: decoded pictures, and the bracket that lets the
// server work in the front end's folder.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "frontend/core/config/init_file.h"
#include "frontend/core/link/local_file_cmds.h"
#include "frontend/core/link/server_interface.h"
#include "tests/e2e/fixture/korvhost_process.h"
#include "tests/frontend/core/link/link_test_support.h"

namespace {

using Korvane::TServerInterface;
using fe_link_test::RecordingShell;
using korv_e2e::KorvhostProcess;
using Strings = std::vector<std::string>;

class FeLocalFiles : public ::testing::Test {
protected:
    // The server is waited for here, but each test makes its own link, because the host name
    // passed to it matters to the commands under test.
    void SetUp() override {
        char pattern[] = "/tmp/fe_local_files_XXXXXX";
        folder_ = std::string(mkdtemp(pattern)) + "/";
        std::ofstream(folder_ + "Korvane.ini") << "[version]\nversion=V3.47\n\n";
        ini_ = std::make_unique<Korvane::TInitFile>(folder_, "Korvane.ini");
        port_ = korv_e2e::FreeLoopbackPort();
        server_ = std::make_unique<KorvhostProcess>(
            KorvhostProcess::ServerArguments(port_, korv_e2e::WireOrder::Native, 30));
        ASSERT_TRUE(server_->WaitUntilListening());
    }
    void TearDown() override {
        // The server process is ended before the folder is removed.
        server_.reset();
        std::filesystem::remove_all(folder_);
    }
    // Several links may be made to the one server through port_. Clearing the log drops whatever
    // connecting recorded, so Requests() starts with the test's own commands; shell_.errors is not
    // cleared.
    std::unique_ptr<TServerInterface> Link(const std::string& host) {
        auto link = std::make_unique<TServerInterface>(shell_, *ini_, "", host, 30, true, port_);
        EXPECT_TRUE(link->TryConnect());
        shell_.log.clear();
        return link;
    }
    // The requests the link sent, in order.
    Strings Requests() const {
        Strings requests;
        for (const auto& line : shell_.log) {
            if (line.rfind(">> ", 0) == 0) requests.push_back(line.substr(3));
        }
        return requests;
    }

    RecordingShell shell_;
    std::string folder_;
    std::unique_ptr<Korvane::TInitFile> ini_;
    std::uint16_t port_ = 0;
    std::unique_ptr<KorvhostProcess> server_;
};

TEST_F(FeLocalFiles, PicturesAreDecodedHereAndSentAsPixels) {
    auto link = Link("localhost");
    const std::string file = folder_ + "pic.bmp";
    // The file only has to exist. Its text is no bitmap data, so the height of 2 checked below
    // cannot come from it.
    std::ofstream(file) << "bitmap";
    Korvane::LReadBMP(*link, "  " + file + " ", "bmp");
    EXPECT_EQ(shell_.Of("picture"), Strings{file});  // the trimmed name
    EXPECT_EQ(Requests(), Strings{"*setrgb888image bmp " + file});
    EXPECT_EQ(link->GetHeight("bmp"), 2);

    Korvane::LReadJPG(*link, folder_ + "missing.jpg", "jpg");
    EXPECT_EQ(shell_.errors.back(), "file does not exists: " + folder_ + "missing.jpg");
}

TEST_F(FeLocalFiles, TheServerWorksInTheFrontEndsFolderAndGoesBack) {
    // This is the same server as below; only the spelling of the host differs. The command accepts
    // "localhost" and refuses the numeric loopback address before sending anything.
    auto refused = Link("127.0.0.1");
    Korvane::LReadPNG(*refused, "a.png", "a");
    EXPECT_EQ(shell_.errors.back(), "LReadPNG operator can be executed on server on localhost");
    EXPECT_TRUE(Requests().empty());
    refused.reset();

    auto link = Link("localhost");
    std::string serverFolder;
    // The folder is asked for in advance, because the last cwd of the bracket must name it. The
    // log is then cleared of this extra pwd.
    link->ExecCmd("pwd", false, serverFolder);
    shell_.log.clear();
    const std::string here = std::filesystem::current_path().string();

    // A missing file: the reader's error is shown and the server's folder is still put back.
    Korvane::LReadPNG(*link, "no such.png", "p");
    // The bracket in full: ask for the server's folder, move it to the front end's, run the
    // command, move it back.
    EXPECT_EQ(Requests(), (Strings{"pwd", "cwd " + here, "Read_PNG p no such.png", "cwd " + serverFolder}));
    // The whole list is searched because the error panel is cleared with an empty text before each
    // request, so the closing cwd leaves an empty entry after the reader's message.
    EXPECT_NE(std::find_if(shell_.errors.begin(), shell_.errors.end(), [](const auto& e) { return !e.empty(); }),
              shell_.errors.end());
    EXPECT_EQ(shell_.depth, 0);

    // NumPy reading puts the folder back only after a successful read. (The missing file of a
    // ByteImage is answered "[ReadNumPy] ...", an error to the link; for Default the answer is
    // the format layer's bare text, which the link does not take for one.)
    shell_.log.clear();
    Korvane::LReadNumPy(*link, "x.npy", "n", "ByteImage");
    const Strings requests = Requests();
    // Three requests are pwd, cwd and the read itself; a fourth would be the cwd back, which a
    // failed read does not send.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2], "ReadNumPy n x.npy ByteImage");
    // Here back() is enough, since no request follows the failed read to clear the panel.
    EXPECT_TRUE(shell_.errors.back().ends_with("io error: failed to open a file.")) << shell_.errors.back();
    std::string now;
    link->ExecCmd("pwd", false, now);
    // The server is still in the front end's folder, which confirms that nothing moved it back.
    EXPECT_EQ(now, here);
}

TEST_F(FeLocalFiles, NumPyFilesAreWrittenAndReadInTheFrontEndsFolder) {
    auto link = Link("localhost");
    std::string serverFolder, answer;
    link->ExecCmd("pwd", false, serverFolder);
    link->ExecCmd("create n Int16Image 2 3", false, answer);
    // The same coordinates are read back as -7 at the end, so both the sign and the position must
    // survive the file.
    link->ExecCmd("setpixel n 2 1 -7", false, answer);
    // The process id keeps test processes that share a current folder from using the same file.
    const std::string file = "fe_local_" + std::to_string(getpid()) + ".npy";
    const std::string here = std::filesystem::current_path().string();
    shell_.log.clear();

    Korvane::LWriteNumPy(*link, file, "n");
    EXPECT_EQ(Requests(), (Strings{"pwd", "cwd " + here, "WriteNumPy n " + file, "cwd " + serverFolder}));
    EXPECT_TRUE(std::filesystem::exists(here + "/" + file));

    shell_.log.clear();
    Korvane::LReadNumPy(*link, file, "back", "Default");
    // After a successful read the fourth request is there, unlike after the failed one in the test
    // above.
    EXPECT_EQ(Requests(), (Strings{"pwd", "cwd " + here, "ReadNumPy back " + file + " Default", "cwd " + serverFolder}));
    link->ExecCmd("getpixel back 2 1", false, answer);
    EXPECT_EQ(answer, "-7");
    link->ExecCmd("pwd", false, answer);
    EXPECT_EQ(answer, serverFolder);
    // The file was written to the current folder and not to folder_, so TearDown would not remove
    // it.
    std::filesystem::remove(here + "/" + file);
}

}  // namespace
