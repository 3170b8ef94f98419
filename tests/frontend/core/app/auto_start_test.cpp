// The auto-start script setting and the help file's place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "frontend/core/app/startup.h"

namespace {

TEST(FeAutoStart, OnlyAnExistingFileIsRun) {
    // mkdtemp writes the folder's real name over the six X's, so the pattern has to be a writable
    // array and not a string literal.
    char pattern[] = "/tmp/fe_auto_start_XXXXXX";
    const std::string folder = std::string(mkdtemp(pattern)) + "/";
    std::ofstream(folder + "start.qzs") << "list *\n";
    std::filesystem::create_directory(folder + "dir.qzs");
    struct Case {
        std::string setting, file;
    };
    // A setting counts only as it stands: a folder is refused even when it ends in .qzs, and a
    // leading blank is not trimmed away.
    const Case cases[] = {
        {"", ""},
        {folder + "start.qzs", folder + "start.qzs"},
        {folder + "missing.qzs", ""},
        {folder + "dir.qzs", ""},
        {" " + folder + "start.qzs", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Korvane::AutoStartScriptFile(c.setting), c.file) << c.setting;
    std::filesystem::remove_all(folder);
}

TEST(FeAutoStart, HelpFileIsInTheCurrentDirectory) {
    EXPECT_EQ(Korvane::HelpFileName("/home/user"), "/home/user/korvane.hlp");
    // The root already ends in a slash, so no second one is added.
    EXPECT_EQ(Korvane::HelpFileName("/"), "/korvane.hlp");
}

}  // namespace
