// The ROI tool's region from a drag or the edits, its Ok and Cancel; the fish-eye and optical
// correction tools' slider arithmetic and the commands they send.

#include <gtest/gtest.h>

#include <cmath>

#include "frontend/core/tools/lens_tool.h"
#include "frontend/core/tools/roi_tool.h"
#include "frontend/core/util/coords.h"
#include "tests/frontend/core/tools/tool_fixture.h"

namespace {

using namespace Korvane;
using Strings = std::vector<std::string>;

TEST(FeRoiRect, SignedSizesGiveARegionThatIsShiftedNotCut) {
    struct Case {
        std::int32_t x, y, height, width;
        RoiRect rect;
    };
    const Case cases[] = {
        {5, 6, 3, 4, {5, 6, 3, 4}},     {5, 5, 0, -10, {0, 5, 0, 10}}, {10, 10, -4, 2, {10, 6, 4, 2}},
        {3, 2, -5, -1, {2, 0, 5, 1}},   {0, 0, 0, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalisedRect(c.x, c.y, c.height, c.width), c.rect) << c.x << "," << c.y;
}

const Strings kRoi = {"[roi]", "x=0 0 100000", "y=0 0 100000", "height=5 -100000 100000",
                      "width=5 -100000 100000", "help=4", "command=roi", ""};

using RoiToolTest = fe_tools_test::ToolSuite;

TEST_F(RoiToolTest, ADragAtReduceFactorTwoSetsTheRegionInImagePixels) {
    auto desktop = Desktop(kRoi);
    desktop->Exec("create rtimg ByteImage 100 100");
    ImageWindowModel& window = desktop->Show("rtimg", 2);
    int closes = 0;
    RoiTool tool(*desktop, [&] { ++closes; });
    ASSERT_TRUE(tool.Start());
    EXPECT_TRUE(window.IsLocked());
    EXPECT_EQ(tool.Source(), "rtimg");
    EXPECT_EQ(tool.Dest(), "rtimg%1");
    tool.Show();
    EXPECT_EQ(tool.HelpContext(), 4);
    EXPECT_EQ(tool.X().maxValue, 99);
    EXPECT_EQ(tool.Width().minValue, -100);
    // The window's own rule: press at window pixel (10, 20), move to (14, 29), reduce factor 2.
    window.MouseDown(10, 20, true, false);
    window.MouseMove(14, 29);
    EXPECT_EQ(tool.X().value, 20);
    EXPECT_EQ(tool.Y().value, 40);
    EXPECT_EQ(tool.Width().value, 10);
    EXPECT_EQ(tool.Height().value, 20);
    // The frame one pixel outside the region, in window pixels.
    EXPECT_EQ(desktop->Calls(window).back(), "invert w1 10,20 10,30 15,30 15,20 10,20");
    // X 5 with Width -10: shifted to x 0, width 10.
    tool.XEdited(5);
    tool.WidthEdited(-10);
    EXPECT_EQ(tool.GetRectangle(), (RoiRect{0, 40, 20, 10}));
    // A script window active: the line is recorded, nothing sent; the settings are written.
    desktop->scriptActive = true;
    desktop->Requests();
    tool.OkClicked();
    EXPECT_EQ(desktop->recorded, Strings{"roi rtimg rtimg%1 0 40 20 10"});
    const Strings sent = desktop->Requests();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(Strings(sent.begin(), sent.begin() + 2), (Strings{"isimage rtimg", "*displayimage rtimg 2"}));
    EXPECT_FALSE(window.IsLocked());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(desktop->Ini().ReadString("roi", "width"), "-10 -100 100");
}

TEST_F(RoiToolTest, OkRunsTheCommandAndCancelWritesNothing) {
    auto desktop = Desktop(kRoi);
    desktop->Exec("create rtrun ByteImage 20 30");
    ImageWindowModel& window = desktop->Show("rtrun");
    RoiTool tool(*desktop, [] {});
    ASSERT_TRUE(tool.Start());
    tool.Show();
    tool.SetDest("rtrun_part");
    tool.OkClicked();
    EXPECT_EQ(desktop->Exec("getheight rtrun_part"), "5");
    EXPECT_EQ(desktop->shown, Strings{"rtrun_part activated"});
    EXPECT_FALSE(window.IsLocked());
    // Ok wrote the edits with the ranges the image gave them.
    const std::string written = desktop->Ini().ReadString("roi", "x");
    EXPECT_EQ(written, "0 0 29");

    RoiTool cancelled(*desktop, [] {});
    ASSERT_TRUE(cancelled.Start());
    cancelled.Show();
    cancelled.XEdited(3);
    cancelled.CancelClicked();
    EXPECT_EQ(desktop->Ini().ReadString("roi", "x"), written);
    EXPECT_FALSE(window.IsLocked());
    EXPECT_TRUE(desktop->Errors().empty());
}

const Strings kLens = {"[fisheyetool]", "help=2", "interpolation=BilinearPixelInterpolation NearestPixelInterpolation BilinearPixelInterpolation",
                       "omega=3", "omegamax=2", "scale=1", "scalemax=4", "",
                       "[opticalcortool]", "interpolation=NearestPixelInterpolation NearestPixelInterpolation",
                       "k1val=0.000001", "k1max=0.00001", "k2val=0", "k2max=1", "k3val=0", "k3max=1", ""};

using LensToolTest = fe_tools_test::ToolSuite;

TEST_F(LensToolTest, StartAppliesOnceAndTheSlidersFollowTheirMaxima) {
    auto desktop = Desktop(kLens);
    desktop->Exec("create ltimg ByteImage 20 30");
    ImageWindowModel& window = desktop->Show("ltimg");
    desktop->Requests();
    LensTool tool(*desktop, LensKind::FishEye);
    tool.Start(window);
    EXPECT_EQ(desktop->Requests().front(), "FishEye ltimg ltimg%1 20 30 3 1 0 BilinearPixelInterpolation");
    EXPECT_EQ(desktop->shown, Strings{"ltimg%1"});
    // A value above its maximum puts the slider at its end.
    EXPECT_EQ(tool.Parameters()[0].position, 1000);
    EXPECT_EQ(tool.Parameters()[1].position, 250);
    // The slider replaces the value by position x maximum / 1000.
    tool.Scrolled(0, 500);
    EXPECT_EQ(tool.Parameters()[0].valueText, "1");
    EXPECT_EQ(desktop->Requests().front(), "FishEye ltimg ltimg%1 20 30 1 1 0 BilinearPixelInterpolation");
    // Changing a maximum moves the slider and sends nothing; leaving a value sends.
    tool.MaxEdited(1, "2");
    EXPECT_TRUE(tool.MaxEditExit());
    EXPECT_EQ(tool.Parameters()[1].position, 500);
    EXPECT_TRUE(desktop->Requests().empty());
    tool.ValueEdited(1, "0.5");
    tool.ValueEditExit();
    EXPECT_EQ(tool.Parameters()[1].position, 250);
    EXPECT_EQ(desktop->Requests().front(), "FishEye ltimg ltimg%1 20 30 1 0.5 0 BilinearPixelInterpolation");
    // A maximum of 0 or no number switches its slider off and nothing is sent.
    tool.MaxEdited(0, "0");
    tool.ValueEditExit();
    EXPECT_FALSE(tool.Parameters()[0].sliderEnabled);
    EXPECT_EQ(desktop->Errors().back(), "Omega maximum must be a number above 0");
    EXPECT_TRUE(desktop->Requests().empty());
    // A value that is no number fails the handler; the sliders stay.
    tool.MaxEdited(0, "2");
    tool.ValueEdited(1, "x");
    EXPECT_THROW(tool.ValueEditExit(), EConvertError);
    EXPECT_EQ(tool.Parameters()[1].position, 250);
    tool.ValueEdited(1, "0.5");
    tool.DoneClicked();
    EXPECT_EQ(desktop->Ini().ReadString("fisheyetool", "omega"), "1");
    EXPECT_EQ(desktop->Ini().ReadString("fisheyetool", "omegamax"), "2");
}

TEST_F(LensToolTest, TheOpticalCorrectionCommand) {
    auto desktop = Desktop(kLens);
    desktop->Exec("create ltopt FloatImage 8 8");
    ImageWindowModel& window = desktop->Show("ltopt");
    desktop->Requests();
    LensTool tool(*desktop, LensKind::OpticalCorrection);
    tool.Start(window);
    EXPECT_EQ(desktop->Requests().front(), "OpticalCorrection ltopt ltopt%1 0.000001 0 0 0 NearestPixelInterpolation");
    EXPECT_EQ(tool.Parameters()[0].position, 100);
    tool.Scrolled(0, 3);
    EXPECT_EQ(tool.Parameters()[0].valueText, "3E-8");
    EXPECT_EQ(desktop->Requests().front(), "OpticalCorrection ltopt ltopt%1 3E-8 0 0 0 NearestPixelInterpolation");
    EXPECT_TRUE(desktop->Errors().empty());
}

}  // namespace
