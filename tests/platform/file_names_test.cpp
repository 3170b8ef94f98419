/*
 * Checks the matching of one name against a wildcard pattern, then the listing of the names in a
 * folder that fit a pattern. The listing tests work on a temporary folder filled anew for each
 * test, and their shared helper also holds the returned count against the list. Lists are compared
 * element by element, so the order of the names is checked too.
 */
#include "platform/file_names.h"

#include <gtest/gtest.h>

#include "platform/wildcard.h"
#include "test_support.h"

using namespace QZ_OS_Specific;
using platform_test::TempDir;
using platform_test::WorkingDir;
using Names = std::vector<std::string>;

TEST(Wildcard, MatchTable) {
    struct Case { const char* pattern; const char* name; bool match; };
    const Case cases[] = {
        {"*", "abc", true},           {"*", ".", true},             {"*", "a.b.c", true},
        {"*.*", "abc", true},         {"*.*", "..", true},          {"*.*", ".hidden", true},
        {"*.txt", "a.txt", true},     {"*.txt", "a.TXT", false},    {"*.txt", "a.txt.bak", false},
        {"*.txt", ".txt", true},      {"x*.gz", "x.tar.gz", true},  {"*z", "x.tar.gz", true},
        {"?", "c", true},             {"?", ".", false},            {"?", "ab", false},
        {"???", "c", true},           {"???", "abc", true},         {"???", "abcd", false},
        {"???", "a.b", false},        {"a?b", "a.b", false},        {"a?b", "axb", true},
        {"a??.txt", "a.txt", true},   {"a??.txt", "ab.txt", true},  {"a??.txt", "abcd.txt", false},
        {"*.", "abc", true},          {"*.", "a.txt", false},       {"*.", "..", true},
        {".*", ".hidden", true},      {".*", "a.txt", false},       {"x.*", "x", true},
        {"x.*", "x.tar.gz", true},    {"abc", "abc", true},         {"abc", "ABC", false},
        {".", ".", true},             {".", "..", false},           {"..", "..", true},
        {"..", ".", false},           {"", "a", false},             {"*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

namespace {
// A folder with files, a hidden file and a sub-folder.
class FileNamesInDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* file : {"a.txt", "ab.txt", "b.TXT", "abc", "c", "x.tar.gz", ".hidden", "sub/inner.qz"})
            dir.Write(file);
    }
    Names List(const std::string& pattern) {
        // Starts non-empty, so a listing that appended to the vector instead of replacing its
        // content would fail, even where no name fits.
        Names names{"left over"};
        const int count = FileNamesInDir(pattern, names);
        EXPECT_EQ(count, static_cast<int>(names.size())) << pattern;
        return names;
    }
    TempDir dir;
};
}  // namespace

TEST_F(FileNamesInDirTest, PatternTable) {
    const std::string base = dir.Path().string() + "/";
    // In byte order: a dot sorts before the letters, so a.txt comes before ab.txt. The sub-folder
    // is listed by its own name, without the file inside it.
    const Names everything{".", "..", ".hidden", "a.txt", "ab.txt", "abc", "b.TXT", "c", "sub", "x.tar.gz"};
    struct Case { std::string pattern; Names names; };
    const Case cases[] = {
        {"*", everything},
        {"*.*", everything},
        {"?", {"c"}},
        {"???", {"abc", "c", "sub"}},
        {"*.txt", {"a.txt", "ab.txt"}},
        {"a?.txt", {"a.txt", "ab.txt"}},
        {"*.", {".", "..", "abc", "c", "sub"}},
        {".*", {".", "..", ".hidden"}},
        {".", {"."}},
        {"..", {".."}},
        {"sub", {"sub"}},
        {"nothing*", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(List(base + c.pattern), c.names) << c.pattern;
    EXPECT_EQ(List(base + "sub/*"), (Names{".", "..", "inner.qz"}));
}

TEST_F(FileNamesInDirTest, RelativePatternsAndMissingFolders) {
    WorkingDir here(dir.Path());
    EXPECT_EQ(List("*.txt"), (Names{"a.txt", "ab.txt"}));
    // The names come back without the folder part of the pattern.
    EXPECT_EQ(List("sub/*.qz"), (Names{"inner.qz"}));
    EXPECT_EQ(List("missing/*"), Names{});
    EXPECT_EQ(List("a.txt/*"), Names{});  // a file is no folder
    EXPECT_EQ(List("*/inner.qz"), Names{});  // no wildcards in the folder part
}

TEST(FileNamesInDir, RootFolder) {
    Names names;
    // The only slash is the whole folder part here; cutting it off would leave an empty folder
    // name instead of the root.
    EXPECT_GT(FileNamesInDir("/*", names), 0);
    EXPECT_NE(std::find(names.begin(), names.end(), "tmp"), names.end());
}
