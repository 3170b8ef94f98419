/*
 * Runs SplitPath over a table of paths and checks that the folder ends with the last slash, the
 * extension starts at the last dot after it, and the drive stays empty.
 */
#include "platform/split_path.h"

#include <gtest/gtest.h>

using namespace QZ_OS_Specific;

TEST(SplitPath, Table) {
    struct Case { std::string path, dir, fname, ext; };
    // In every row, dir, fname and ext joined together give the path back.
    const Case cases[] = {
        {"/a/b/c.txt", "/a/b/", "c", ".txt"},
        {"fonts/mono20.qz", "fonts/", "mono20", ".qz"},
        {"c.txt", "", "c", ".txt"},
        {"a.b.c", "", "a.b", ".c"},
        {"file.", "", "file", "."},
        {".bashrc", "", "", ".bashrc"},
        {"dir.d/file", "dir.d/", "file", ""},
        {"dir/", "dir/", "", ""},
        {"/", "/", "", ""},
        {"", "", "", ""},
        {"C:\\data\\x.png", "", "C:\\data\\x", ".png"},  // no drives or backslash folders on Linux
        {std::string(300, 'd') + "/" + std::string(300, 'f') + ".e", std::string(300, 'd') + "/",
         std::string(300, 'f'), ".e"},
    };
    for (const auto& c : cases) {
        // The "x" shows up in the comparison if SplitPath leaves a part unwritten.
        std::string drive = "x", dir = "x", fname = "x", ext = "x";
        SplitPath(c.path, drive, dir, fname, ext);
        EXPECT_EQ(drive, "") << c.path;
        EXPECT_EQ(dir, c.dir) << c.path;
        EXPECT_EQ(fname, c.fname) << c.path;
        EXPECT_EQ(ext, c.ext) << c.path;
    }
}
