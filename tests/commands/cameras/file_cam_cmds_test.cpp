/*
 * Installs file-list cameras in a workspace and checks the snapshot order, the error texts and the
 * description command. SetUp writes three one-pixel images and a list naming them, then registers
 * the commands, so a test can install a camera at once. Install calls the workspace directly,
 * while Answer goes through request text; both give errors back as strings.
 */
#include "cameras/file_cam.h"
#include "commands/cameras/file_cam_cmds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/interpreter/interpreter_test_support.h"
#include "tests/support/error_text.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

// A workspace with the file-list camera type and its commands, and a list of three files.
class FileCamCmdsTest : public ::testing::Test {
protected:
    // The process id keeps test processes running at the same time out of each other's folder,
    // which TearDown deletes whole.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("korv_filecam_cmds_" + std::to_string(::getpid()));
    std::unique_ptr<KorvsysCmdInt> ws = korv_test::MakeWorkspace();
    std::string list;
    std::string files[3];

    void SetUp() override {
        std::filesystem::create_directories(dir / "with blank");
        for (int i = 0; i < 3; ++i) {
            files[i] = (dir / ("f" + std::to_string(i) + ".qz")).string();
            ByteImage(1, 1).WriteToFile(files[i], IOType::BinIO);
        }
        // The blank in the folder name means the list can only be read as one word when it is
        // quoted.
        list = (dir / "with blank" / "list.txt").string();
        // The temporary stream closes at the end of this statement, so the list is complete on
        // disk before a camera reads it.
        std::ofstream(list) << files[0] << "\n" << files[1] << "\n" << files[2] << "\n";
        korv_test::ConsoleCapture quiet;
        InsertFileCamCmds(*ws);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Install(const std::string& name, const std::string& args) {
        std::istringstream in(args);
        std::ostringstream reply;
        return ErrorOf([&] { ws->InstallCamera(name, "FileCam", in, reply); });
    }
    std::string Answer(const std::string& request) {
        try {
            return StripElapsedTime(ws->ExecRequest(request));
        } catch (const std::exception& e) {
            return e.what();
        }
    }
};

TEST_F(FileCamCmdsTest, InstallReadsTypeAndQuotedListName) {
    EXPECT_EQ(Install("cam", "ByteImage \"" + list + "\" more words"), korv_test::kNoError);
    EXPECT_EQ(ws->GetCamera("cam")->GetImageType(), "ByteImage");
    EXPECT_EQ(Answer("LastFileCamName cam"), "no snapshots taken yet");
    // The cast checks the pixel type behind the camera and gives access to the typed SnapShot.
    auto* cam = dynamic_cast<FileCam<ByteImage>*>(ws->GetCamera("cam"));
    ASSERT_NE(cam, nullptr);
    ByteImage image;
    // Each snapshot moves one file on, so after two the last name is files[1].
    cam->SnapShot(image, 0);
    cam->SnapShot(image, 0);
    EXPECT_EQ(Answer("lastfilecamname cam"), files[1]);
    EXPECT_EQ(Install("f32", "FloatImage \"" + list + "\""), korv_test::kNoError);
    EXPECT_EQ(ws->GetCamera("f32")->GetImageType(), "FloatImage");
}

TEST_F(FileCamCmdsTest, Errors) {
    struct Case {
        std::string args, error;
    };
    const std::string missing = (dir / "nolist.txt").string();
    const Case cases[] = {
        {"byteimage \"" + list + "\"", "[InstallFileCam] unknown image type"},
        {"ByteImage", "[InstallFileCam] input error"},
        {"", "[InstallFileCam] input error"},
        {"ByteImage " + missing, "[FileCam] can not open file:" + missing},
    };
    // Every one of these installs fails, so "cam" stays unknown, which the last check of this test
    // relies on.
    for (const Case& c : cases) EXPECT_EQ(Install("cam", c.args), c.error) << c.args;
    EXPECT_EQ(Answer("LastFileCamName"), "[LastFileCamName] input error");
    EXPECT_EQ(Answer("LastFileCamName cam"), "[KorvsysCmdInt::GetCamera] unknown camera name: cam");
}

TEST_F(FileCamCmdsTest, Description) {
    const std::string text = Answer("info_FileCam any words");
    // rfind from position 0 can only match at the start, so this checks a prefix.
    EXPECT_EQ(text.rfind("FileCam is used to 'snapshot' images from a file from disk.\n", 0), 0u);
    EXPECT_NE(text.find("<imageType > <fileName>\n\nThe file is in normal text file"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 13);
    EXPECT_EQ(Answer("INFO_FILECAM"), text);
}

}  // namespace
