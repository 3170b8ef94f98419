// The lists of images and scripts held by the server.

#include "frontend/core/windows/server_lists.h"

#include <gtest/gtest.h>

#include "tests/frontend/core/windows/live_server.h"

namespace {

using fe_windows_test::LiveServer;
using Strings = std::vector<std::string>;

TEST(ServerListLines, AnswersSplitIntoLinesAndWords) {
    // Blank lines are dropped, and leading blanks and the carriage return are trimmed, but the
    // words of an image line stay together. Script names are split at blanks as well as at line
    // feeds.
    EXPECT_EQ(Korvane::ImageListLines("img1 ByteImage 2 3\n\n  img2 RGB888Image\r\n"),
              (Strings{"img1 ByteImage 2 3", "img2 RGB888Image"}));
    EXPECT_EQ(Korvane::ImageListLines(""), Strings{});
    EXPECT_EQ(Korvane::ScriptListLines(" s1 s2\ns3 "), (Strings{"s1", "s2", "s3"}));
    EXPECT_EQ(Korvane::ScriptListLines("   "), Strings{});
}

class ServerListsLive : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests do not
    // run on a link that never connected.
    void SetUp() override { ASSERT_TRUE(live.connected); }
    // The lines of the list that hold one of our names (the workspace may hold others).
    static Strings Ours(const Strings& lines, const std::string& prefix) {
        Strings ours;
        for (const auto& line : lines) {
            if (line.rfind(prefix, 0) == 0) ours.push_back(line);
        }
        return ours;
    }
    // Gives -1 when no line starts with the prefix, the same value the list reports for no
    // selection.
    static int IndexOf(const Strings& lines, const std::string& prefix) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        }
        return -1;
    }

    LiveServer live;
};

TEST_F(ServerListsLive, ImagesAreListedDisplayedByFirstWordAndDeleted) {
    live.Exec("create sla1 ByteImage 2 3");
    live.Exec("create sla2 FloatImage 4 5");
    Korvane::ImageList list(live.shell, *live.link, live.opener);
    list.Fill();
    ASSERT_EQ(Ours(list.Lines(), "sla").size(), 2u);

    // Drops the requests of the set-up and of Fill, so the next check sees just what Open sends.
    live.TakeRequests();
    list.Open();  // nothing selected: nothing sent
    EXPECT_TRUE(live.TakeRequests().empty());
    EXPECT_TRUE(list.Delete() == false);

    list.Select(IndexOf(list.Lines(), "sla2"));
    list.Open();
    // The selected line is "sla2 FloatImage 4 5"; the opener must get its first word alone.
    EXPECT_EQ(live.opener.images, Strings{"sla2"});
    ASSERT_TRUE(list.Delete());
    EXPECT_EQ(Ours(list.Lines(), "sla").size(), 1u);
    // Asks the server itself, since the shorter list does not prove that the image is gone there.
    EXPECT_EQ(live.Exec("isimage sla2").substr(0, 2), "no");
    EXPECT_EQ(live.shell.depth, 0);

    // This empties the whole list, including images that do not belong to this test, so the check
    // is for no lines at all.
    list.DeleteAll();
    EXPECT_TRUE(list.Lines().empty());
    EXPECT_EQ(live.Exec("isimage sla1").substr(0, 2), "no");
    list.Close();
    EXPECT_EQ(list.Selected(), -1);
}

TEST_F(ServerListsLive, ScriptsAreEditedAndRemoved) {
    live.Exec("setscript sls1 = 1 + 2");
    Korvane::ScriptList list(live.shell, *live.link, live.opener);
    list.Fill();
    const int index = IndexOf(list.Lines(), "sls1");
    ASSERT_GE(index, 0) << ::testing::PrintToString(list.Lines());
    list.Select(index);
    list.Open();
    ASSERT_EQ(live.opener.scripts.size(), 1u);
    // The opener records name, ": " and text, so "= 1 + 2" becomes "sls1: = 1 + 2". Comparing the
    // start alone allows for anything after the text.
    EXPECT_EQ(live.opener.scripts[0].rfind("sls1: = 1 + 2", 0), 0u) << live.opener.scripts[0];

    ASSERT_TRUE(list.Delete());
    EXPECT_EQ(IndexOf(list.Lines(), "sls1"), -1);
    // Filling again reads the server's list, which shows that the script was removed there and not
    // just from the shown lines.
    list.Fill();
    EXPECT_EQ(IndexOf(list.Lines(), "sls1"), -1);
}

TEST_F(ServerListsLive, AFailingDeletionKeepsItsLineAndEndsDeleteAll) {
    live.Exec("setscript slsa = 1");
    live.Exec("setscript slsb = 2");
    Korvane::ScriptList list(live.shell, *live.link, live.opener);
    list.Fill();
    const std::size_t before = list.Lines().size();
    ASSERT_GE(before, 2u);
    // With the link down the first deletion fails. The lines must stay as they were, as a line may
    // go only once its deletion has succeeded.
    live.link->Disconnect();
    list.DeleteAll();
    EXPECT_EQ(list.Lines().size(), before);
    EXPECT_FALSE(live.shell.errors.back().empty());
    EXPECT_EQ(live.shell.depth, 0);
}

}  // namespace
