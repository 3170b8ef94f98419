/*
 * Checks where system files are looked for, where the data folder lies and how the current folder
 * is read and changed. The search tests set up a working folder and a data folder, enter the first
 * and name the second through an environment variable. The current folder belongs to the whole
 * process, so each test that changes it has to go back, either through WorkingDir or by hand.
 */
#include "platform/sys_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/directories.h"
#include "test_support.h"

using namespace QZ_OS_Specific;
using platform_test::CapturedStream;
using platform_test::EnvVar;
using platform_test::TempDir;
using platform_test::WorkingDir;

namespace {
// A working folder and a data folder, the latter named by KORVHOST_SYSDIR.
class FindSysFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.MakeDir("work");
        dir.MakeDir("data");
    }
    std::string Work() const { return (dir.Path() / "work").string(); }
    std::string Data() const { return (dir.Path() / "data").string(); }

    TempDir dir;
};
}  // namespace

TEST_F(FindSysFileTest, CurrentFolderFirst) {
    dir.Write("work/fonts.txt");
    dir.Write("data/fonts.txt");
    // A local object, so it is destroyed before the fixture's temporary folder: the process goes
    // back before the folder is removed.
    WorkingDir here(Work());
    EnvVar sysdir("KORVHOST_SYSDIR", Data().c_str());
    CapturedStream out(std::cout);
    // The data folder holds the file too. The name comes back as it was given, without a folder,
    // and nothing is printed.
    EXPECT_EQ(FindSysFile("fonts.txt"), "fonts.txt");
    EXPECT_EQ(out.Text(), "");
}

TEST_F(FindSysFileTest, ThenTheDataFolder) {
    dir.Write("data/fonts/mono20.qz");
    WorkingDir here(Work());
    EnvVar sysdir("KORVHOST_SYSDIR", (Data() + "/").c_str());  // a trailing slash is dropped
    CapturedStream out(std::cout);
    EXPECT_EQ(FindSysFile("fonts/mono20.qz"), Data() + "/fonts/mono20.qz");
    EXPECT_EQ(out.Text(), "");
}

TEST_F(FindSysFileTest, FoundNowhereGivesTheDataPathAndThreeLines) {
    WorkingDir here(Work());
    EnvVar sysdir("KORVHOST_SYSDIR", Data().c_str());
    CapturedStream out(std::cout);
    // A path is returned even though no file is there, so callers cannot take the result as proof
    // that the file exists.
    EXPECT_EQ(FindSysFile("QZ_MCP_Calib.txt"), Data() + "/QZ_MCP_Calib.txt");
    EXPECT_EQ(out.Text(), "can NOT find file: QZ_MCP_Calib.txt\npwd=" + GetCurrentDir() + "\nsysdir=" + Data() + "\n");
}

TEST(DataDirectory, BesideTheProgramsBinFolder) {
    EnvVar sysdir("KORVHOST_SYSDIR", nullptr);
    // On Linux this link names the running program. For /opt/k/bin/prog the expected folder is
    // /opt/k/share/korvhost.
    const auto program = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(GetDataDirectory(), (program.parent_path().parent_path() / "share" / "korvhost").string());
    EnvVar empty("KORVHOST_SYSDIR", "");
    EXPECT_EQ(GetDataDirectory(), (program.parent_path().parent_path() / "share" / "korvhost").string());
}

TEST(Directories, ChangeAndReadTheCurrentFolder) {
    TempDir dir;
    dir.MakeDir("inner");
    const std::string before = GetCurrentDir();
    ASSERT_TRUE(ChangeDir(dir.Path().string()));
    // The system reports the current folder with links resolved, and the temporary folder may be
    // reached through a link, so the expected path is resolved as well.
    EXPECT_EQ(GetCurrentDir(), std::filesystem::canonical(dir.Path()).string());
    EXPECT_TRUE(ChangeDir("inner"));
    EXPECT_EQ(GetCurrentDir(), std::filesystem::canonical(dir.Path() / "inner").string());
    EXPECT_FALSE(ChangeDir("no such folder"));
    // A failed change leaves the process in the folder it was in.
    EXPECT_EQ(GetCurrentDir(), std::filesystem::canonical(dir.Path() / "inner").string());
    // Goes back before `dir` is destroyed, so that later tests do not start in a removed folder.
    ASSERT_TRUE(ChangeDir(before));
}

TEST(Directories, CurrentFolderDeeperThanAFixedBuffer) {
    TempDir dir;
    std::filesystem::path deep = dir.Path();
    // Thirty names of 60 characters with their slashes add 1830 characters. Each name stays below
    // the usual limit of 255 and the whole path below Linux's 4096.
    for (int i = 0; i < 30; ++i) deep /= std::string(60, 'd');
    std::filesystem::create_directories(deep);
    WorkingDir here(deep);
    EXPECT_EQ(GetCurrentDir(), std::filesystem::canonical(deep).string());
}
