// The threshold tool over a real korvhost: the limits clicks make, the requests of an update by
// image type, and Accept and Cancel giving the windows back before they are redisplayed.

#include "frontend/core/tools/threshold_tool.h"

#include <gtest/gtest.h>

#include "tests/frontend/core/tools/tool_fixture.h"

namespace {

using namespace Korvane;
using Strings = std::vector<std::string>;

// The imagetype entry holds the chosen type first and then the types on offer. Choosing Int16Image
// later turns it into "Int16Image ByteImage Int16Image", with the offered types unchanged.
const Strings kThresholdIni = {"[thresholdtool]", "help=3", "imagetype=ByteImage ByteImage Int16Image", "invert=not_checked",
                      "auto_update=not_checked", "wrap_red=checked", ""};

class ThresholdToolTest : public fe_tools_test::ToolSuite {
protected:
    void SetUp() override {
        desktop = Desktop(kThresholdIni);
        // The tool asks to be closed through this callback and does not close itself, so the test
        // counts the request and then calls Close as an owner would.
        tool = std::make_unique<ThresholdTool>(*desktop, [this] {
            ++closes;
            tool->Close();
        });
    }
    // Declared before the tool, so it is destroyed after the tool that was built on it.
    std::unique_ptr<fe_tools_test::FakeToolDesktop> desktop;
    std::unique_ptr<ThresholdTool> tool;
    int closes = 0;
};

TEST_F(ThresholdToolTest, ClicksMoveTheLimitsOfAnIntegerImage) {
    // The size is height, then width: x runs from 0 to 3 and y from 0 to 2. Pixels not set below
    // stay 0, which gives the minimum.
    desktop->Exec("create ttbyte ByteImage 3 4");
    desktop->Exec("setpixel ttbyte 1 1 40");
    desktop->Exec("setpixel ttbyte 2 1 90");
    desktop->Exec("setpixel ttbyte 3 2 200");
    ImageWindowModel& window = desktop->Show("ttbyte");
    // Reading the requests also empties the list, so the next check sees just what Start sends.
    desktop->Requests();
    ASSERT_TRUE(tool->Start(window));
    EXPECT_EQ(desktop->Requests(), (Strings{"*getasint32 ttbyte", "minmaxpixel ttbyte"}));
    EXPECT_EQ(tool->Caption(), "Threshold Tool " + window.Caption() + " ByteImage");
    EXPECT_EQ(tool->ChannelCaption(0), "Gray value");
    EXPECT_FALSE(tool->ChannelEnabled(1));
    EXPECT_EQ(tool->X().value, 1);
    EXPECT_EQ(tool->ResultName(), "ttbyte%1");
    // After Reset the low limit shows the maximum and the high limit the minimum.
    EXPECT_EQ(tool->Low(0).value, 200);
    EXPECT_EQ(tool->High(0).value, 0);
    // The crossed limits are an empty range. A click lowers the low limit to min(200, 40) = 40 and
    // raises the high limit to max(0, 40) = 40; the click on 90 then moves just the high limit.
    tool->MouseAt(1, 1);
    EXPECT_EQ(tool->PixelText(), "40");
    EXPECT_EQ(tool->Low(0).value, 40);
    EXPECT_EQ(tool->High(0).value, 40);
    EXPECT_FALSE(tool->InvertEnabled());
    tool->MouseAt(2, 1);
    EXPECT_EQ(tool->Low(0).value, 40);
    EXPECT_EQ(tool->High(0).value, 90);
    // The cross-hair through the pixel on the source window.
    EXPECT_EQ(desktop->Calls(window).back(), "invert w1 2,0 2,3");
    // Invert resets: the full range, narrowed by each click.
    tool->InvertClicked(true);
    EXPECT_TRUE(tool->InvertEnabled());
    EXPECT_EQ(tool->Low(0).value, 0);
    EXPECT_EQ(tool->High(0).value, 200);
    // With invert on, clicks work the other way: 40 gives low max(0, 40) = 40 and high min(200,
    // 40) = 40, then 200 raises the low limit and leaves high at 40.
    tool->MouseAt(1, 1);
    tool->MouseAt(3, 2);
    EXPECT_EQ(tool->Low(0).value, 200);
    EXPECT_EQ(tool->High(0).value, 40);
    // Outside the image nothing moves.
    tool->ShowPixelAt(4, 0);
    // The width is 4, so x = 4 is one past the last column, and the 3 of the previous click stays.
    EXPECT_EQ(tool->X().value, 3);
    EXPECT_TRUE(desktop->Errors().empty());
}

TEST_F(ThresholdToolTest, AutoUpdateSendsOneUpdateALimitAndAcceptGivesTheWindowsBack) {
    desktop->Exec("create ttauto ByteImage 2 2");
    desktop->Exec("setpixel ttauto 0 0 7");
    desktop->Exec("setpixel ttauto 1 1 9");
    ImageWindowModel& window = desktop->Show("ttauto");
    ASSERT_TRUE(tool->Start(window));
    tool->AutoUpdateClicked(true);
    desktop->Requests();
    tool->MouseAt(0, 0);  // 7 inside the empty range from 9 down to 0: both limits change
    const Strings sent = desktop->Requests();
    // Each update copies the source again before it thresholds in place, so a second update does
    // not work on the output of the first. The low limit goes first, giving 7 0, then the high
    // limit, giving 7 7.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "copy ttauto ttauto%1"), 2);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "threshold ttauto%1 7 0"), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "threshold ttauto%1 7 7"), 1);
    // A click that changes one limit sends one update.
    tool->MouseAt(1, 1);
    const Strings once = desktop->Requests();
    EXPECT_EQ(std::count(once.begin(), once.end(), "copy ttauto ttauto%1"), 1);
    // Three updates have run by now, yet there is a single placeholder: later updates reuse the
    // result window.
    EXPECT_EQ(desktop->placeholders, Strings{"ttauto%1 10x10 r1"});
    ImageWindowModel* result = tool->ResultWindow();
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->IsLocked());
    EXPECT_TRUE(tool->ResultFixed());
    EXPECT_EQ(result->GetImageName(), "ttauto%1");
    tool->AcceptClicked();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(window.IsLocked());
    EXPECT_FALSE(result->IsLocked());
    // Both were redisplayed unlocked; the last update ran before the result was given back.
    EXPECT_EQ(desktop->redisplayed, (Strings{"ttauto activated", "ttauto%1 activated"}));
    // The final range is 7 to 9, so the pixel with 9 becomes 1 and the untouched pixel with 0
    // becomes 0.
    EXPECT_EQ(desktop->Exec("getpixel ttauto%1 1 1"), "1");
    EXPECT_EQ(desktop->Exec("getpixel ttauto%1 1 0"), "0");
    EXPECT_EQ(desktop->Ini().ReadString("thresholdtool", "auto_update"), "checked");
    EXPECT_TRUE(desktop->Errors().empty());
}

TEST_F(ThresholdToolTest, AColourImageIsThresholdedPerChannelWithTheHueWrapped) {
    desktop->Exec("create tthsv HSV888Image 1 2");
    desktop->Exec("setpixel tthsv 0 0 (250,10,20)");
    desktop->Exec("setpixel tthsv 1 0 (5,30,40)");
    ImageWindowModel& window = desktop->Show("tthsv");
    desktop->Requests();
    ASSERT_TRUE(tool->Start(window));
    EXPECT_EQ(desktop->Requests(), Strings{"*getas888 tthsv"});
    EXPECT_EQ(tool->ChannelCaption(0), "Hue");
    EXPECT_TRUE(tool->WrapRed());
    EXPECT_TRUE(tool->WrapRedEnabled());
    EXPECT_EQ(tool->Y().maxValue, 0);  // one row: its spin edit is off
    tool->MouseAt(0, 0);
    EXPECT_EQ(tool->PixelText(), "(250,10,20)");
    tool->MouseAt(1, 0);
    // Hue is circular, so clicks on 250 and 5 give the short range across the wrap, with low above
    // high. The other channels keep plain limits: 10 to 30 and 20 to 40.
    EXPECT_EQ(tool->Low(0).value, 250);
    EXPECT_EQ(tool->High(0).value, 5);
    EXPECT_EQ(tool->Low(1).value, 10);
    EXPECT_EQ(tool->High(2).value, 40);
    tool->ResultTypeChosen("Int16Image");
    tool->UpdateClicked();
    // A low and high pair follows for each channel. Being first in the list, this request also
    // shows that neither the clicks nor the type choice sent anything while auto update is off.
    EXPECT_EQ(desktop->Requests().front(), "thresholdhsvchannels tthsv tthsv%1 Int16Image 250 5 10 30 20 40");
    EXPECT_EQ(desktop->Exec("gettype tthsv%1"), "Int16Image");
    // Cancel: the source is given back and redisplayed; the result stays with its window.
    tool->CancelClicked();
    EXPECT_FALSE(window.IsLocked());
    EXPECT_EQ(desktop->redisplayed, Strings{"tthsv activated"});
    EXPECT_EQ(desktop->Exec("isimage tthsv%1").rfind("ok", 0), 0u);
    EXPECT_FALSE(desktop->FindImageWindow("tthsv%1")->IsLocked());
    EXPECT_EQ(desktop->Ini().ReadString("thresholdtool", "imagetype"), "Int16Image ByteImage Int16Image");
}

TEST_F(ThresholdToolTest, AnRGBImageAndAHeldWindow) {
    desktop->Exec("create ttrgb RGB888Image 2 2");
    ImageWindowModel& window = desktop->Show("ttrgb");
    // A foreign holder that ignores the request to close, so its lock stays until the test
    // releases it.
    struct Other : LockHolder {
        void CloseHolder() override {}
    } other;
    ASSERT_TRUE(window.Lock(other));
    EXPECT_FALSE(tool->Start(window));
    // A failed Start also asks to be closed, so the owner need not clean up after the false
    // result.
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(desktop->Errors().back(), "image is locked, operation aborted");
    window.Unlock(other);
    ThresholdTool second(*desktop, [] {});
    ASSERT_TRUE(second.Start(window));
    EXPECT_EQ(second.ChannelCaption(0), "Red");
    // The ini has wrap_red checked, but the option is off for an image without a hue channel.
    EXPECT_FALSE(second.WrapRedEnabled());
    second.MouseAt(0, 0);
    desktop->Requests();
    second.UpdateClicked();
    EXPECT_EQ(desktop->Requests().front(), "thresholdrgbchannels ttrgb ttrgb%1 ByteImage 0 0 0 0 0 0");
    second.Close();
    EXPECT_FALSE(window.IsLocked());
}

}  // namespace
