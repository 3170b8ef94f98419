// The mask dialogs' rules without a server: the change handlers on the mask, the hit and miss
// masks, the named-mask libraries in the initialisation file, the lines Ok builds and the
// lines of the script they read back. Ok records into a script window here.

#include <gtest/gtest.h>

#include "frontend/core/masks/binmorph_dialog.h"
#include "frontend/core/masks/convolution_dialog.h"
#include "frontend/core/masks/mask_values.h"
#include "frontend/core/masks/rank_dialog.h"
#include "frontend/core/masks/roi_script_dialog.h"
#include "tests/frontend/core/tools/fake_tool_desktop.h"

namespace {

using namespace Korvane;
using fe_tools_test::FakeToolDesktop;
using Strings = std::vector<std::string>;

const Strings kConvolution = {
    "[convolution]", "command=convolution", "help=7", "height=3 1 25", "width=3 1 25", "orgx=1 -25 25",
    "orgy=1 -25 25", "divisor=1", "edge=EdgeCopy EdgeCopy EdgeZero", "maskvalues=0 1 0 1 -4 1 0 1 0 ",
    "maskname=laplace", "masklib=", "laplace 1 EdgeCopy 3 3 1 1 0 1 0 1 -4 1 0 1 0 ",
    "row 2 EdgeZero 1 2 0 0 5 6 ", ""};

std::string Row(const ConvolutionDialog& d, int row) {
    std::string text;
    for (int c = 0; c < d.GridColumns(); ++c) text += (c ? "|" : "") + d.Cell(c, row);
    return text;
}

TEST(FeMaskValues, ValuesReflowInRowMajorOrder) {
    EXPECT_EQ(ReflowValues("1 0 1 1 ", 6), "1 0 1 1 0 0 ");
    EXPECT_EQ(ReflowValues("1 0 1 1 ", 2), "1 0 ");
    EXPECT_EQ(ReflowValues("", 0), "");
    EXPECT_EQ(ToggleCell("1 0 7 ", 2, 3), "1 0 0 ");
    EXPECT_EQ(ToggleCell("1 0 ", 1, 3), "1 1 0 ");
    EXPECT_TRUE(CellSet("0 x ", 1));
    EXPECT_FALSE(CellSet("0 x ", 2));
    EXPECT_EQ(OffsetHeader(1, 1), "-1");
    EXPECT_EQ(CentredOrigin(3), 1);
    EXPECT_EQ(CentredOrigin(4), 1);
    EXPECT_EQ(CentredOrigin(5), 2);
}

TEST(FeConvolutionDialog, ShowsTheStoredMaskAndAChangedSizeEmptiesIt) {
    FakeToolDesktop desktop(kConvolution);
    ConvolutionDialog d(desktop);
    EXPECT_EQ(d.HelpContext(), 7);
    d.Init();
    EXPECT_EQ(d.Source(), "<imageName>");
    d.Show();
    EXPECT_EQ(d.Names().items, (Strings{"laplace", "row"}));
    EXPECT_EQ(d.Names().text, "laplace");
    EXPECT_EQ(d.Height().value, 3);
    EXPECT_EQ(d.Edge().text, "EdgeCopy");
    EXPECT_EQ(Row(d, 0), "|-1|0|1");
    EXPECT_EQ(Row(d, 2), "0|1|-4|1");
    // The origin, the divisor and the edge keep the cells; the name goes.
    d.OrgXEdited(0);
    EXPECT_EQ(Row(d, 0), "|0|1|2");
    EXPECT_EQ(Row(d, 2), "0|1|-4|1");
    EXPECT_EQ(d.Names().text, "");
    d.DivisorEdited("2");
    d.EdgeSelected(2);
    EXPECT_EQ(d.MaskValues(), "0 1 0 1 -4 1 0 1 0 ");
    // A new height empties every cell and the values, and puts the origin in the middle.
    d.HeightEdited(5);
    EXPECT_EQ(d.OrgY().value, 2);
    EXPECT_EQ(d.GridRows(), 6);
    EXPECT_EQ(d.MaskValues(), "");
    EXPECT_EQ(Row(d, 1), "-2|||");
    d.WidthEdited(1);
    EXPECT_EQ(d.OrgX().value, 0);
    // A cell edit rebuilds the values from every cell.
    d.CellEdited(1, 3, "9");
    EXPECT_EQ(d.MaskValues(), "  9   ");
    // Sizes beyond the range the file gives stay within it.
    d.HeightEdited(100);
    EXPECT_EQ(d.Height().value, 25);
}

TEST(FeConvolutionDialog, OkBuildsTheLineAndWritesTheSettings) {
    FakeToolDesktop desktop(kConvolution);
    desktop.scriptActive = true;
    ConvolutionDialog d(desktop);
    d.Init();
    d.Show();
    d.SetSource("a");
    d.SetDest("b");
    d.OkClicked();
    EXPECT_EQ(desktop.recorded, Strings{"convolution a b 1 EdgeCopy 3 3 1 1 0 1 0 1 -4 1 0 1 0 "});
    EXPECT_TRUE(desktop.Requests().empty());
    // The line read back shows the same mask; Ok then hands the rebuilt line to the caller.
    d.SetCmdLine("convolution src dst 4 EdgeZero 1 2 0 0 5 6");
    d.Show();
    EXPECT_EQ(d.Source(), "src");
    EXPECT_EQ(d.Divisor(), "4");
    EXPECT_EQ(d.Edge().text, "EdgeZero");
    EXPECT_EQ(Row(d, 1), "0|5|6");
    EXPECT_EQ(d.Names().text, "");
    d.OkClicked();
    EXPECT_EQ(d.GetNewCmdLine(), "convolution src dst 4 EdgeZero 1 2 0 0 5 6");
    EXPECT_EQ(desktop.recorded.size(), 1u);
    TInitFile& ini = desktop.Ini();
    EXPECT_EQ(ini.ReadString("convolution", "height"), "1 1 25");
    EXPECT_EQ(ini.ReadString("convolution", "edge"), "EdgeZero EdgeCopy EdgeZero");
    EXPECT_EQ(ini.ReadString("convolution", "maskvalues"), "5 6");
    // Not-a-number sizes read as 1.
    d.SetCmdLine("convolution s d 1 EdgeCopy x y 0 0 7");
    d.Show();
    EXPECT_EQ(d.Height().value, 1);
    EXPECT_EQ(d.Width().value, 1);
    EXPECT_EQ(d.MaskValues(), "7");
}

TEST(FeConvolutionDialog, NamedMasksLiveInTheSection) {
    FakeToolDesktop desktop(kConvolution);
    ConvolutionDialog d(desktop);
    d.Init();
    d.Show();
    d.NameChosen("row");
    EXPECT_EQ(d.Divisor(), "2");
    EXPECT_EQ(d.Edge().text, "EdgeZero");
    EXPECT_EQ(d.GridRows(), 2);
    EXPECT_EQ(Row(d, 1), "0|5|6");
    EXPECT_EQ(d.Names().text, "row");
    d.NameChosen("none");
    EXPECT_EQ(desktop.Errors().back(), "no mask found with name none");

    TInitFile& ini = desktop.Ini();
    // Adding under an existing name replaces its line; a new name goes last in the library.
    d.CellEdited(1, 1, "8");
    d.NameTyped("row");
    d.AddClicked();
    EXPECT_EQ(ini.GetLine(13), "row 2 EdgeZero 1 2 0 0 8 6 ");
    d.NameTyped("Alpha");
    d.AddClicked();
    EXPECT_EQ(ini.GetLine(14), "Alpha 2 EdgeZero 1 2 0 0 8 6 ");
    EXPECT_EQ(ini.GetLine(15), "");
    EXPECT_EQ(d.Names().items, (Strings{"Alpha", "laplace", "row"}));
    d.NameTyped("");
    d.AddClicked();
    EXPECT_EQ(desktop.Errors().back(), "specify name of mask");
    // Remove deletes the line and the name; a name only in the file is deleted there and shown.
    d.NameTyped("laplace");
    d.RemoveClicked();
    EXPECT_EQ(ini.GetLine(12), "row 2 EdgeZero 1 2 0 0 8 6 ");
    EXPECT_EQ(d.Names().text, "");
    d.NameTyped("ghost");
    d.RemoveClicked();
    EXPECT_EQ(desktop.Errors().back(), "no mask with name ghostin list");
}

TEST(FeConvolutionDialog, AddInASectionWithoutALibraryStartsOne) {
    FakeToolDesktop desktop({"[convolution]", "command=convolution", "height=1 1 5", "width=2 1 5", "divisor=1",
                             "edge=EdgeCopy EdgeCopy", "", "[next]", "key=1", ""});
    ConvolutionDialog d(desktop);
    d.Init();
    d.Show();
    d.CellEdited(1, 1, "3");
    d.CellEdited(2, 1, "4");
    d.NameTyped("pair");
    d.AddClicked();
    TInitFile& ini = desktop.Ini();
    EXPECT_EQ(ini.GetLine(6), "masklib=");
    EXPECT_EQ(ini.GetLine(7), "pair 1 EdgeCopy 1 2 0 0 3 4 ");
    EXPECT_EQ(ini.GetLine(8), "");
    EXPECT_EQ(ini.GetLine(9), "[next]");
    ConvolutionDialog again(desktop);
    again.Show();
    EXPECT_EQ(again.Names().items, Strings{"pair"});
}

const Strings kMorphology = {
    "[erosion]", "caption=&Erosion", "command=erosion", "height=3 1 9", "width=3 1 9", "orgx=1 -9 9", "orgy=1 -9 9",
    "hitheight=3", "hitwidth=3", "hitorgx=1", "hitorgy=1", "hitvalues=1 1 1 1 1 1 1 1 1 ", "missheight=2",
    "misswidth=1", "missorgx=0", "missorgy=0", "missvalues=1 0 ", "",
    "[hitandmiss]", "caption=Hit and miss", "command=hitandmiss", "height=3 1 9", "width=3 1 9", "orgx=1 -9 9",
    "orgy=1 -9 9", "hitheight=3", "hitwidth=3", "hitorgx=1", "hitorgy=1", "hitvalues=0 1 0 1 1 1 0 1 0 ",
    "missheight=2", "misswidth=1", "missorgx=0", "missorgy=0", "missvalues=1 0 ", "",
    "[strange]", "command=strange", ""};

TEST(FeBinMorphDialog, HitAndMissKeepTheirOwnSizes) {
    FakeToolDesktop desktop(kMorphology);
    desktop.scriptActive = true;
    BinMorphDialog d(desktop);
    d.Init("HitAndMiss");
    d.Show();
    EXPECT_EQ(d.Operator(), "hitandmiss");
    EXPECT_EQ(d.Caption(), "Hit and miss");
    EXPECT_TRUE(d.GroupEnabled());
    EXPECT_EQ(d.MaskBoxCaption(), "mask");
    EXPECT_EQ(d.GridRows(), 4);
    EXPECT_TRUE(d.CellIsSet(2, 1));
    EXPECT_FALSE(d.CellIsSet(1, 1));
    d.GroupChosen(BinMorphDialog::Group::Miss);
    EXPECT_EQ(d.Height().value, 2);
    EXPECT_EQ(d.Width().value, 1);
    EXPECT_EQ(d.OrgY().value, 0);
    EXPECT_EQ(d.GridRows(), 3);
    EXPECT_TRUE(d.CellIsSet(1, 1));
    // Growing keeps the words in row-major order and pads with "0"; shrinking drops the rest.
    d.WidthEdited(2);
    EXPECT_EQ(d.MissMask().values, "1 0 0 0 ");
    EXPECT_EQ(d.OrgX().value, 0);
    d.CellClicked(2, 2);
    EXPECT_EQ(d.MissMask().values, "1 0 0 1 ");
    d.HeightEdited(1);
    EXPECT_EQ(d.MissMask().values, "1 0 ");
    d.GroupChosen(BinMorphDialog::Group::Hit);
    EXPECT_EQ(d.Height().value, 3);
    EXPECT_EQ(d.HitMask().values, "0 1 0 1 1 1 0 1 0 ");
    d.SetAllClicked();
    d.OkClicked();
    EXPECT_EQ(desktop.recorded.back(), "hitandmiss <imageName> <imageName> 3 3 1 1 1 1 1 1 1 1 1 1 1  1 2 0 0 1 0 ");
    EXPECT_EQ(desktop.Ini().ReadString("hitandmiss", "missheight"), "1");
    EXPECT_EQ(desktop.Ini().ReadString("hitandmiss", "hitvalues"), "1 1 1 1 1 1 1 1 1 ");
}

TEST(FeBinMorphDialog, OperatorsDecideTheLine) {
    FakeToolDesktop desktop(kMorphology);
    desktop.scriptActive = true;
    BinMorphDialog d(desktop);
    d.Init("erosion");
    d.Show();
    EXPECT_FALSE(d.GroupEnabled());
    d.OkClicked();
    EXPECT_EQ(desktop.recorded.back(), "erosion <imageName> <imageName> 3 3 1 1 1 1 1 1 1 1 1 1 1 ");
    d.Init("strange");
    d.Show();
    d.OkClicked();
    EXPECT_EQ(desktop.recorded.back(), "strange");
    // A script line of both masks is read back whole: the hit mask through the spin edits.
    d.SetCmdLine("hitandmiss a b 2 2 0 0 1 0 0 1 1 3 0 1 1 1 1");
    d.Show();
    EXPECT_EQ(d.Operator(), "hitandmiss");
    EXPECT_EQ(d.HitMask().values, "1 0 0 1 ");
    EXPECT_EQ(d.Height().value, 2);
    EXPECT_EQ(d.OrgX().value, 0);
    EXPECT_EQ(d.MissMask().width, 3);
    EXPECT_EQ(d.MissMask().orgy, 1);
    d.OkClicked();
    EXPECT_EQ(d.GetNewCmdLine(), "hitandmiss a b 2 2 0 0 1 0 0 1  1 3 0 1 1 1 1");
}

const Strings kRank = {
    "[medianfilter]", "caption=M&edian", "command=medianfilter", "extralabel=none", "extraparam=none",
    "height=3 1 9", "width=3 1 9", "orgx=1 -9 9", "orgy=1 -9 9", "edge=none", "maskvalues=1 1 1 1 1 1 1 1 1 ",
    "maskname=square", "masklib=", "square EdgeCopy 3 3 1 1 1 1 1 1 1 1 1 1 1 ", "",
    "[nthfilter]", "caption=Nth", "command=nthfilter", "height=1 1 9", "width=2 1 9", "orgx=0 -9 9",
    "orgy=0 -9 9", "edge=EdgeZero EdgeCopy EdgeZero", "maskvalues=1 1 ", ""};

TEST(FeRankDialog, HiddenEdgeAndExtraLeaveTheirWordsOut) {
    FakeToolDesktop desktop(kRank);
    desktop.scriptActive = true;
    RankDialog d(desktop);
    d.Init("MedianFilter");
    d.Show();
    EXPECT_EQ(d.Caption(), "Median");
    EXPECT_FALSE(d.ExtraShown());
    EXPECT_FALSE(d.Edge().visible);
    d.OkClicked();
    const std::string line = "medianfilter <imageName> <imageName> 3 3 1 1 1 1 1 1 1 1 1 1 1 ";
    EXPECT_EQ(desktop.recorded.back(), line);
    EXPECT_EQ(desktop.Ini().ReadString("medianfilter", "edge"), "none");
    // Editing such a line reads it back the same way.
    d.SetCmdLine("medianfilter s d 3 1 1 0 1 0 0");
    d.Show();
    EXPECT_EQ(d.Operator(), "medianfilter");
    EXPECT_EQ(d.Width().value, 1);
    EXPECT_EQ(d.OrgY().value, 0);
    EXPECT_EQ(d.MaskValues(), "1 0 0");
    d.OkClicked();
    EXPECT_EQ(d.GetNewCmdLine(), "medianfilter s d 3 1 1 0 1 0 0");
}

TEST(FeRankDialog, AMissingExtraLabelIsShownAndSent) {
    FakeToolDesktop desktop(kRank);
    desktop.scriptActive = true;
    RankDialog d(desktop);
    d.Init("nthfilter");
    d.Show();
    EXPECT_TRUE(d.ExtraShown());
    EXPECT_EQ(d.ExtraLabel(), "item not found");
    EXPECT_EQ(d.Extra(), "item not found");
    d.SetExtra("4");
    d.CellClicked(2, 1);
    EXPECT_EQ(d.MaskValues(), "1 0 ");
    d.OkClicked();
    EXPECT_EQ(desktop.recorded.back(), "nthfilter <imageName> <imageName> 4 EdgeZero 1 2 0 0 1 0 ");
    // The line read back: extra and edge words in their places.
    d.SetCmdLine("nthfilter a b 2 EdgeCopy 1 3 1 0 1 1 1");
    d.Show();
    EXPECT_EQ(d.Extra(), "2");
    EXPECT_EQ(d.Edge().text, "EdgeCopy");
    EXPECT_EQ(d.Width().value, 3);
    // Resizing re-flows the values; named masks load whole and keep their name.
    d.WidthEdited(4);
    EXPECT_EQ(d.MaskValues(), "1 1 1 0 ");
    d.Init("medianfilter");
    d.Show();
    d.ClearAllClicked();
    d.NameChosen("square");
    EXPECT_EQ(d.MaskValues(), "1 1 1 1 1 1 1 1 1 ");
    EXPECT_EQ(d.Names().text, "square");
}

TEST(FeRoiScriptDialog, HandsBackTheLineAndKeepsTheRangesOfTheKeys) {
    FakeToolDesktop desktop({"[roi]", "x=0 0 100", "y=0 0 100", "height=10 -100 100", "width=10 -100 100",
                             "command=roi", ""});
    RoiScriptDialog d(desktop.Ini());
    d.Show();
    EXPECT_EQ(d.X(), "0");
    EXPECT_EQ(d.Height(), "10");
    // Opened from a menu and cancelled: nothing comes back.
    EXPECT_EQ(d.GetNewCmdLine(), "");
    d.SetX("5");
    d.OkClicked();
    EXPECT_EQ(d.GetNewCmdLine(), "roi <imageName> <imageName> 5 0 10 10");
    EXPECT_EQ(d.GetNewCmdLine(), "");
    EXPECT_EQ(desktop.Ini().ReadString("roi", "x"), "5 0 100");
    // A script line edited and cancelled comes back as it was.
    d.SetCmdLine("roi a b 1 2 3 4");
    d.Show();
    EXPECT_EQ(d.Width(), "4");
    EXPECT_EQ(d.GetNewCmdLine(), "roi a b 1 2 3 4");
}

}  // namespace
