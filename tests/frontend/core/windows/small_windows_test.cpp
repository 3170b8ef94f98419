// The About text, the continuous stop flag and the result window's layout.

#include "frontend/core/windows/small_windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Strings = std::vector<std::string>;

TEST(AboutText, ServerInfoReplacesWhatFollowsTheFixedLines) {
    Korvane::AboutText about;
    // Copied before any server text arrives, to compare with later. The "trying to connect" line
    // comes after the fixed ones and is replaced too.
    const Strings fixed(about.Lines().begin(), about.Lines().begin() + about.FixedLineCount());
    EXPECT_EQ(fixed.front(), "Korvane V3.47  15-1-2020");
    EXPECT_EQ(about.Lines().back(), "trying to connect to server .....");

    about.ShowServerInfo("korvhost V3.47\nport 2066\n");
    about.ShowServerInfo("second\n");
    // The second text takes the place of the first instead of following it.
    Strings expected = fixed;
    expected.push_back("second");
    EXPECT_EQ(about.Lines(), expected);

    // Only text ended by a line feed makes a line, yet the earlier server text is still removed.
    about.ShowServerInfo("no line feed");  // adds no line
    EXPECT_EQ(about.Lines(), fixed);
}

TEST(ContinuousStop, StopHoldsUntilTheWindowIsShownAgain) {
    Korvane::ContinuousStop stop;
    stop.Show();
    EXPECT_EQ(stop.StopFlag(), 0);
    EXPECT_EQ(stop.Caption(), "stop");
    stop.Stop();
    // Any value other than 0 means stop; Show sets it back to 0.
    EXPECT_NE(stop.StopFlag(), 0);
    EXPECT_EQ(stop.Caption(), "Stopping");
    stop.Show();
    EXPECT_EQ(stop.StopFlag(), 0);
    EXPECT_EQ(stop.Caption(), "stop");
}

TEST(ResultLayout, ButtonsStayFifteenPixelsAboveTheLowerBorder) {
    constexpr int kCaption = 20, kFrame = 4, kButton = 25;
    for (const int height : {120, 300, 611}) {
        // For height 300 the memo is 300 - 20 - 8 - 25 - 15 = 232 high and the button's top is at
        // 300 - 24 - 25 - 15 = 236, so the button starts four pixels below the memo's height.
        const Korvane::ResultLayout layout = Korvane::LayoutResultWindow(height, 400, kCaption, kFrame, kButton);
        // The client area starts below the caption and the frame.
        EXPECT_EQ(height - (kCaption + kFrame + layout.buttonTop + kButton), 15) << height;
        EXPECT_EQ(layout.memoHeight, height - kCaption - 2 * kFrame - kButton - 15) << height;
        EXPECT_EQ(layout.memoWidth, 400 - 2 * kFrame - 5);
    }
}

TEST(ResultLayout, LinesAreWrittenOnePerLine) {
    char pattern[] = "/tmp/fe_result_XXXXXX";
    const std::string folder = std::string(mkdtemp(pattern)) + "/";
    Korvane::WriteLinesToFile(folder + "r.txt", {"a b", "", "c"});
    std::ifstream file(folder + "r.txt", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    // The empty line is kept, and the last line ends with a line feed too.
    EXPECT_EQ(text.str(), "a b\n\nc\n");
    // The folder x does not exist, so opening the file fails and must be reported by an exception.
    EXPECT_THROW(Korvane::WriteLinesToFile(folder + "x/y.txt", {"a"}), std::system_error);
    std::filesystem::remove_all(folder);
}

}  // namespace
