// What the plug-in loader asks of the system: directory listings with their kinds, whether a
// file could have been changed by another user, and libraries loaded and looked into.

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/directory_listing.h"
#include "platform/dynamic_library.h"
#include "platform/file_trust.h"
#include "test_support.h"

using namespace QZ_OS_Specific;
using platform_test::TempDir;
namespace fs = std::filesystem;

// Names are ordered by byte value, so capitals precede small letters: 'B' is 0x42, 'a' is 0x61 and
// 'b' is 0x62, which puts "B.so" ahead of "a".
TEST(DirectoryListing, SortedByteWiseWithKinds) {
    TempDir dir;
    dir.Write("b.so");
    dir.Write("B.so");
    dir.Write("a");
    dir.MakeDir("sub.so");
    // The link names a folder and is expected back with isDirectory true, so the kind is that of
    // the target, not of the link itself.
    fs::create_symlink(dir.Path() / "sub.so", dir.Path() / "link");
    std::vector<DirectoryEntry> entries;
    ASSERT_TRUE(ListDirectory(dir.Path().string(), entries));
    std::vector<std::pair<std::string, bool>> got;
    for (const DirectoryEntry& e : entries) got.emplace_back(e.name, e.isDirectory);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, bool>>{
                       {"B.so", false}, {"a", false}, {"b.so", false}, {"link", true}, {"sub.so", true}}));
    // The vector still holds the five entries of the listing above, so the emptiness check below
    // proves that a failed call clears its output.
    EXPECT_FALSE(ListDirectory((dir.Path() / "missing").string(), entries));
    EXPECT_TRUE(entries.empty());
}

// Write permission for group (020) or others (002) on the file or on its folder is enough, because
// whoever may write to the folder can replace the file. For example, file 0755 in folder 0775
// counts as changeable.
TEST(FileTrust, GroupOrOthersMayNotWrite) {
    TempDir dir;
    dir.MakeDir("folder");
    dir.Write("folder/lib.so");
    const std::string file = (dir.Path() / "folder" / "lib.so").string();
    const fs::path folder = dir.Path() / "folder";
    struct Case {
        fs::perms filePerms, folderPerms;
        bool changeable;
    } const cases[] = {
        {fs::perms(0755), fs::perms(0755), false},
        {fs::perms(0644), fs::perms(0700), false},
        {fs::perms(0775), fs::perms(0755), true},
        {fs::perms(0757), fs::perms(0755), true},
        {fs::perms(0755), fs::perms(0775), true},
        {fs::perms(0755), fs::perms(0777), true},
    };
    for (const Case& c : cases) {
        fs::permissions(file, c.filePerms);
        fs::permissions(folder, c.folderPerms);
        EXPECT_EQ(ChangeableByOthers(file), c.changeable) << std::oct << int(c.filePerms) << " " << int(c.folderPerms);
    }
    // The last case left the folder at 0777. Closing it again means that the result for the link
    // can only come from the file's own mode.
    fs::permissions(folder, fs::perms(0755));
    // A link is judged by what it names.
    fs::permissions(file, fs::perms(0777));
    fs::create_symlink(file, dir.Path() / "link.so");
    EXPECT_TRUE(ChangeableByOthers((dir.Path() / "link.so").string()));
    // A missing file also gives false, so a false result does not show that the file exists.
    EXPECT_FALSE(ChangeableByOthers((dir.Path() / "missing.so").string()));
}

TEST(FileTrust, OtherOwnersButRootAreNotTrusted) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
    TempDir dir;
    dir.Write("lib.so");
    const std::string file = (dir.Path() / "lib.so").string();
    fs::permissions(file, fs::perms(0755));
    // Neither mode lets group or others write, so from here on the results can differ only through
    // ownership.
    fs::permissions(dir.Path(), fs::perms(0755));
    EXPECT_FALSE(ChangeableByOthers(file));
    ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    EXPECT_TRUE(ChangeableByOthers(file));
    // The file returns to root before its folder is given away, so the last result depends on the
    // folder's owner alone.
    ASSERT_EQ(chown(file.c_str(), 0, 0), 0);
    ASSERT_EQ(chown(dir.Path().c_str(), 65534, 65534), 0);
    EXPECT_TRUE(ChangeableByOthers(file));
}

TEST(FileTrust, AbsolutePaths) {
    platform_test::TempDir dir;
    // Declared after the temporary folder and so destroyed first: the process leaves the folder
    // before it is removed.
    platform_test::WorkingDir in(dir.Path());
    EXPECT_EQ(AbsolutePath("/x/y.so"), "/x/y.so");
    EXPECT_EQ(AbsolutePath("plugins/y.so"), fs::current_path().string() + "/plugins/y.so");
    EXPECT_EQ(AbsolutePath("y.so"), fs::current_path().string() + "/y.so");
}

TEST(DynamicLibrary, LoadsLooksUpAndReportsFailures) {
    // The C library is always there to be loaded again.
    void* library = LoadDynamicLibrary("libc.so.6");
    ASSERT_NE(library, nullptr) << LastDynamicLibraryError();
    EXPECT_NE(FindLibraryExport(library, "strlen"), nullptr);
    EXPECT_EQ(FindLibraryExport(library, "no_such_export_anywhere"), nullptr);
    // The error text has to name the missing symbol, and reading it also clears it, as the next
    // check shows.
    EXPECT_NE(LastDynamicLibraryError().find("no_such_export_anywhere"), std::string::npos);
    EXPECT_EQ(LastDynamicLibraryError(), "");  // read once
    UnloadDynamicLibrary(library);

    TempDir dir;
    dir.Write("text.so", "not a library, but long enough to be read as one would be\n");
    // The file exists and can be read, so the load fails because of its content.
    EXPECT_EQ(LoadDynamicLibrary((dir.Path() / "text.so").string()), nullptr);
    EXPECT_NE(LastDynamicLibraryError().find("text.so"), std::string::npos);
}
