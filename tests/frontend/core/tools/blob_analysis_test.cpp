// The blob analysis window over a real korvhost: the modifier check, the requests of an
// analysis with the log silenced and the log mode put back on every path, the details of the
// selected blob, click-to-select, and the CSV export.

#include "frontend/core/tools/blob_analysis.h"
#include "frontend/core/util/words.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/frontend/core/tools/tool_fixture.h"

namespace {

using namespace Korvane;
using Strings = std::vector<std::string>;

// The tests take their expected requests from these values: the features before the bar, and the
// first word of sort, sorton and xory. The setlogmode entry is the mode expected back after an
// analysis.
const Strings kBlobIni = {"[setlogmode]", "setlogmode=LogNormal", "",
                      "[blobanalysisform]", "help=9", "analyse= Area Height Width | Area Height Width Perimeter",
                      "sort=NoSort NoSort SortUp", "sorton=Area Area", "xory=UseX UseX UseY", "modifier=", "",
                      "[grayscaleblobanalysisform]", "analyse= AveragePixel | Area AveragePixel",
                      "sort=NoSort NoSort", "sorton=Area Area", "xory=UseX UseX", "modifier=", ""};

// Each test gets its own desktop with the same images: one with labelled blobs, one never
// labelled, and two candidates for the grey image, of which only bagray has the labelled image's
// type.
class BlobAnalysisTest : public fe_tools_test::ToolSuite {
protected:
    void SetUp() override {
        desktop = Desktop(kBlobIni);
        // Two blocks of 3 x 4 at (1,1) and (6,2), labelled 1 and 2.
        for (const char* line : {"create bablobs Int16Image 8 12", "blockpattern bablobs 1 1 3 4 1 100 100 ZeroImage",
                                 "blockpattern bablobs 6 2 3 4 1 100 100 KeepOriginal",
                                 "labelblobs bablobs EightConnected", "create baempty Int16Image 4 4",
                                 "create bagray Int16Image 8 12", "setallpixels bagray 7",
                                 "create bafloat FloatImage 8 12"}) {
            // The order matters. The second block is drawn with KeepOriginal so that the first one
            // stays, and labelling comes after both so that each gets its own number.
            desktop->Exec(line);
        }
    }
    // Asks the server itself, so a test can tell the mode really in force from the desktop's count
    // of restores.
    std::string LogMode() { return Trim(desktop->Exec("getlogmode")); }

    std::unique_ptr<fe_tools_test::FakeToolDesktop> desktop;
};

// A modifier is either empty or "&$" with at least one character after it.
TEST(FeBlobModifier, AReferenceOrNothing) {
    EXPECT_TRUE(ValidBlobModifier(""));
    EXPECT_TRUE(ValidBlobModifier("&$t"));
    EXPECT_FALSE(ValidBlobModifier("&$"));
    EXPECT_FALSE(ValidBlobModifier("$t"));
    // The filter index is used directly as a subscript, so it counts from 0 and must lie within
    // the list.
    EXPECT_EQ(CsvSaveDialog().filters[static_cast<std::size_t>(CsvSaveDialog().filterIndex)].second, "*.csv");
    EXPECT_EQ(CsvSaveDialog().fileName, "test.csv");
}

TEST_F(BlobAnalysisTest, AnalyseListsTheBlobsAndAClickSelectsOne) {
    ImageWindowModel& window = desktop->Show("bablobs");
    int closes = 0;
    BlobAnalysisWindow blobs(*desktop, [&] { ++closes; }, [] {});
    ASSERT_TRUE(blobs.Start(window, false));
    EXPECT_EQ(blobs.Caption(), "Blob Analysis " + window.Caption());
    EXPECT_EQ(blobs.GrayImageName(), "<not applicable>");
    EXPECT_EQ(blobs.HelpContext(), 9);
    // Changing the sort makes shown results out of date, so they stay disabled until the next
    // analysis.
    blobs.SortChanged();
    EXPECT_FALSE(blobs.ResultsEnabled());
    EXPECT_EQ(blobs.ResultsCaption(), "To see results press analyse button");
    desktop->Requests();
    blobs.ModifierEdited("&$t");
    blobs.AnalyseClicked();
    // The server is queried twice: once for height, top left and width, and once for the chosen
    // features. Only the second query carries the modifier, and setting the log mode encloses them
    // all.
    EXPECT_EQ(desktop->Requests(),
              (Strings{"setlogmode LogNormal", "blobanalysisheadertxt  Area Height Width",
                       "blobanalysis bablobs NoSort Area UseX Height TopLeft Width",
                       "blobanalysis bablobs NoSort Area UseX  Area Height Width &$t", "setlogmode LogNormal"}));
    // Zero means that each silencing of the log has been undone.
    EXPECT_EQ(desktop->logDisabled, 0);
    EXPECT_EQ(desktop->logModeRestored, 1);
    EXPECT_EQ(blobs.NrOfBlobs(), "2");
    EXPECT_EQ(blobs.Labels(), (Strings{"1", "2"}));
    // Three features: three detail rows, the first blob's values in them.
    using Details = std::vector<std::pair<std::string, std::string>>;
    // Each block is 3 high and 4 wide, hence the area of 12.
    EXPECT_EQ(blobs.Details(), (Details{{"Area", "12"}, {"Height", "3"}, {"Width", "4"}}));
    EXPECT_EQ(blobs.SelectedRow(), 1);
    EXPECT_TRUE(blobs.ResultsEnabled());
    EXPECT_EQ(blobs.ResultsCaption(), "Results");
    // The box runs from the top left corner to one past the block: x from 1 to 1 + 4 = 5 and y
    // from 1 to 1 + 3 = 4.
    EXPECT_EQ(desktop->Calls(window).back(), "invert w1 1,1 1,4 5,4 5,1 1,1");
    EXPECT_EQ(desktop->Ini().ReadString("blobanalysisform", "modifier"), "&$t");
    // The image window's click on the second blob selects it and draws its box.
    window.MouseDown(7, 3, true, false);
    // The second block covers x 6 to 9 and y 2 to 4, so (7,3) lies inside it.
    EXPECT_EQ(blobs.SelectedRow(), 2);
    EXPECT_EQ(desktop->Calls(window).back(), "invert w1 6,2 6,5 10,5 10,2 6,2");
    // The background changes nothing.
    window.MouseDown(0, 0, true, false);
    EXPECT_EQ(blobs.SelectedRow(), 2);
    blobs.UpPressed(2);
    EXPECT_EQ(blobs.SelectedRow(), 1);
    // The key acts on the row it is given, not on the selected one: row 2 is the last, so nothing
    // moves and row 1 stays selected.
    blobs.DownPressed(2);
    EXPECT_EQ(blobs.SelectedRow(), 1);
    blobs.LabelRowClicked(2);
    EXPECT_EQ(blobs.SelectedRow(), 2);
    blobs.DoneClicked();
    EXPECT_EQ(closes, 1);
    blobs.Close();
    EXPECT_FALSE(window.IsLocked());
    EXPECT_EQ(LogMode(), "LogNormal");
}

// The restore count belongs to the desktop and adds up over the windows of this test, so the
// expected numbers rise from step to step.
TEST_F(BlobAnalysisTest, TheLogModeComesBackOnEveryPath) {
    ImageWindowModel& empty = desktop->Show("baempty");
    BlobAnalysisWindow none(*desktop, [] {}, [] {});
    // Starting on an unlabelled image succeeds; it is refused only when the analysis is asked for.
    ASSERT_TRUE(none.Start(empty, false));
    // A bad modifier sends nothing.
    desktop->Requests();
    none.ModifierEdited("$t");
    none.AnalyseClicked();
    EXPECT_EQ(desktop->Errors().back(), kModifierMessage);
    EXPECT_TRUE(desktop->Requests().empty());
    // An image the server finds no labels in is refused while the log is silent: the error is
    // shown, the log and its mode come back.
    none.ModifierEdited("");
    none.AnalyseClicked();
    EXPECT_EQ(desktop->Errors().back(), " labelledImage is not labeled");
    EXPECT_EQ(desktop->logDisabled, 0);
    // One restore and not two: the rejected modifier never got as far as touching the log mode.
    EXPECT_EQ(desktop->logModeRestored, 1);
    EXPECT_TRUE(none.Labels().empty());
    none.Close();

    // A grey-scale analysis the server refuses: the error shown, the log and its mode back.
    desktop->Exec("setlogmode LogCSV");
    ImageWindowModel& labelled = desktop->Show("bablobs");
    // A grey-scale analysis takes the second selected image as its grey image, so it has to be
    // chosen before Start.
    desktop->second = "bafloat";
    BlobAnalysisWindow gray(*desktop, [] {}, [] {});
    ASSERT_TRUE(gray.Start(labelled, true));
    EXPECT_EQ(gray.GrayImageName(), "bafloat");
    EXPECT_EQ(gray.Caption(), "Grayscale Blob Analysis " + labelled.Caption());
    gray.AnalyseClicked();
    // The grey image is a FloatImage and the labelled one an Int16Image.
    EXPECT_EQ(desktop->Errors().back(), " grayImage and binImage should be of same type");
    EXPECT_EQ(desktop->logDisabled, 0);
    EXPECT_EQ(desktop->logModeRestored, 2);
    EXPECT_EQ(LogMode(), "LogNormal");
    EXPECT_FALSE(gray.ResultsEnabled());
    gray.Close();

    BlobAnalysisWindow grey(*desktop, [] {}, [] {});
    desktop->second = "bagray";
    ASSERT_TRUE(grey.Start(labelled, true));
    grey.AnalyseClicked();
    // All pixels of bagray are 7, so the average is 7 whichever pixels a blob covers.
    EXPECT_EQ(grey.Details().front(), (std::pair<std::string, std::string>{"AveragePixel", "7"}));
    grey.Close();
}

TEST_F(BlobAnalysisTest, TheCsvFileHoldsTheHeaderAndOneLineABlob) {
    ImageWindowModel& window = desktop->Show("bablobs");
    BlobAnalysisWindow blobs(*desktop, [] {}, [] {});
    ASSERT_TRUE(blobs.Start(window, false));
    const std::string file = desktop->file.Folder() + "blobs.csv";
    // The answer the desktop will give when the save dialog is shown.
    desktop->saveFile = file;
    desktop->Requests();
    blobs.ToFileClicked();
    // The export needs the server in LogCSV mode, but only while it runs. It does not ask for the
    // blobs' boxes, as nothing is drawn.
    EXPECT_EQ(desktop->Requests(),
              (Strings{"setlogmode LogCSV", "blobanalysisheadertxt  Area Height Width",
                       "blobanalysis bablobs NoSort Area UseX  Area Height Width", "setlogmode LogNormal"}));
    // The header ends with a comma and the data lines do not; the file is compared exactly, so
    // both forms have to stay.
    EXPECT_EQ(blobs.FileLines(), (Strings{"Label,Area,Height,Width,", "1,12,3,4", "2,12,3,4"}));
    ASSERT_EQ(desktop->saveDialogs.size(), 1u);
    EXPECT_EQ(desktop->saveDialogs[0].fileName, "test.csv");
    EXPECT_EQ(blobs.Caption(), file);
    std::ifstream saved(file);
    const std::string text{std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text, "Label,Area,Height,Width,\n1,12,3,4\n2,12,3,4\n");
    // No temporary file may be left beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
    EXPECT_EQ(LogMode(), "LogNormal");
    blobs.Close();
}

}  // namespace
