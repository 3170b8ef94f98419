/*
 * Sends blob analysis requests to a workspace as text and checks the answers, and the arrays,
 * pixels and history they leave behind. The fixture builds a new workspace with the same two small
 * images for each test, so a test that overwrites "lab" does not disturb the next. Requests pass
 * through Answer, which turns an exception into its text, so results and errors are compared
 * alike. The last test calls the modifier reader directly, because it has to see the shortened
 * request text and the values read.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "commands/blob_analysis/blob_analysis_cmds.h"
#include "commands/command_sets.h"
#include "commands/frame/blobs/blob_modifier.h"
#include "ops/text/fonts.h"
#include "tests/ops/blob_analysis/blob_test_support.h"
#include "workspace/korvsys_cmd_int.h"

using namespace QZ_Korvcore_V3;

namespace {

bool AllowBlobCmds() { return true; }

// A workspace with every built-in set and a labelled image "lab": a 4 x 3 rectangle (label 1),
// a disk of radius 2 (label 2) and one pixel (label 3), and a grey image "grey" of x + y.
class BlobAnalysisCmdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // std::cout writes into quiet while the workspace is built. The old buffer has to be back
        // before quiet goes out of scope, or std::cout would keep a pointer to a destroyed buffer.
        std::ostringstream quiet;
        std::streambuf* old = std::cout.rdbuf(quiet.rdbuf());
        ws = std::make_unique<KorvsysCmdInt>(DefaultCallBackCmd(AllowBlobCmds), 100, EchoMode::EchoOff, false,
                                             BuiltInCommandSets(), InstallFonts);
        std::cout.rdbuf(old);
        auto lab = std::make_unique<Int16Image>(korv_test::DrawnLabels<Int16Image>({
            "............",
            ".1111...2...",
            ".1111..222..",
            ".1111.22222.",
            ".......222..",
            "........2...",
            "............",
            "3...........",
        }));
        // Takes its size from lab, so it has to be made before lab is moved into the workspace
        // below.
        auto grey = std::make_unique<Int16Image>(lab->GetHeight(), lab->GetWidth());
        // With x + y as grey value, a blob's average is the sum of its centre's coordinates: 2.5 +
        // 2 = 4.5 for label 1 and 8 + 3 = 11 for label 2.
        for (int y = 0; y < grey->GetHeight(); ++y)
            for (int x = 0; x < grey->GetWidth(); ++x) grey->PixelAt(x, y) = static_cast<short>(x + y);
        ws->InsertImage("lab", std::move(lab), DisplayLUT::Default, "", false);
        ws->InsertImage("grey", std::move(grey), DisplayLUT::Default, "", false);
    }

    std::string Answer(const std::string& request) {
        try {
            return StripElapsedTime(ws->ExecRequest(request));
        } catch (const std::exception& e) {
            return e.what();
        }
    }

    std::unique_ptr<KorvsysCmdInt> ws;
};

}  // namespace

TEST_F(BlobAnalysisCmdsTest, TableText) {
    EXPECT_EQ(Answer("blobanalysis lab NoSort Area UseX Area CentreOfGravity Width"),
              "1 12 (2.5,2) 4\n2 13 (8,3) 5\n3 1 (0,7) 1\n");
    // Feature order, whatever the order given; repeated words once.
    EXPECT_EQ(Answer("blobanalysis lab SortUp Area UseX Width Area Area"), "2 13 5\n1 12 4\n3 1 1\n");
    // TopLeft is the corner of the bounding box: (6,1) for the disk, though the disk has no pixel
    // there.
    EXPECT_EQ(Answer("blobanalysis lab SortDown TopLeft UseX TopLeft"), "3 (0,7)\n1 (1,1)\n2 (6,1)\n");
    // With nothing after UseX a row is just its label. Height is accepted here because NoSort does
    // not use it, while SortUp below needs it among the selected features.
    EXPECT_EQ(Answer("blobanalysis lab NoSort Height UseX  "), "1\n2\n3\n");
    EXPECT_EQ(Answer("blobanalysis lab SortUp Height UseX Area"),
              "[GrayScaleBlobAnalysis] sort criteria not in BlobAnalyse set");
    // Holds for the requests after it, so the row below has three significant digits. Eccentricity
    // is the first column: the rectangle's variances are 1.25 in x and 0.667 in y, and (0.583 /
    // 1.917) squared gives 0.0926.
    Answer("setprecision 3");
    EXPECT_EQ(Answer("blobanalysis lab NoSort Area UseX Orientation Eccentricity"),
              "1 0.0926 0\n2 0 1.57\n3 0 1.57\n");
}

TEST_F(BlobAnalysisCmdsTest, GreyValuesAndModifierReference) {
    // Columns in feature order: AveragePixel, MaxPixel, MinPixel.
    EXPECT_EQ(Answer("grayscaleblobanalysis lab grey NoSort Area UseX MinPixel MaxPixel AveragePixel"),
              "1 4.5 7 2\n2 11 13 9\n3 7 7 7\n");
    // Without a grey image the labels serve as pixel values, so the average is the label and the
    // sum is label times area, 2 * 13 = 26.
    EXPECT_EQ(Answer("blobanalysis lab NoSort Area UseX AveragePixel SumPixels"), "1 1 12\n2 2 26\n3 3 3\n");
    // The reference ends the set text; with no such variable the defaults apply.
    EXPECT_EQ(Answer("blobanalysis lab NoSort Area UseX Area &$nosuch"), "1 12\n2 13\n3 1\n");
    // Width belongs to the variable's name here, so no width column appears.
    EXPECT_EQ(Answer("blobanalysis lab NoSort Area UseX Area &$nosuch Width"), "1 12\n2 13\n3 1\n");
}

TEST_F(BlobAnalysisCmdsTest, ArrayForms) {
    // The answer is the highest index of the array, not its size: three rows give 2, and no rows
    // give -1.
    EXPECT_EQ(Answer("blobanalysisarray lab &$rows SortUp Area UseX Area"), "2");
    std::vector<std::string> rows;
    ws->GetArray("rows", rows);
    EXPECT_EQ(rows, (std::vector<std::string>{"2 13", "1 12", "3 1"}));
    EXPECT_EQ(Answer("grayscaleblobanalysisarray lab grey &$rows NoSort Area UseX MaxPixel"), "2");
    ws->GetArray("rows", rows);
    EXPECT_EQ(rows, (std::vector<std::string>{"1 7", "2 13", "3 7"}));
    // An image without labels: no rows, answer -1, an empty array.
    Answer("create z Int16Image 2 2");
    // The cast holds because z was created as an Int16Image just above.
    static_cast<Int16Image*>(ws->GetImage("z"))->SetConnected(Connected::FourConnected);
    EXPECT_EQ(Answer("blobanalysis z NoSort Area UseX Area"), "");
    EXPECT_EQ(Answer("blobanalysisarray z &$rows NoSort Area UseX Area"), "-1");
    EXPECT_EQ(ws->GetSizeArray("rows"), 0);
}

TEST_F(BlobAnalysisCmdsTest, MeasureChangesTheImageAndItsHistory) {
    EXPECT_EQ(Answer("blobmeasure lab Area 1 UseX"), "");
    auto* lab = static_cast<Int16Image*>(ws->GetImage("lab"));
    // Each blob pixel now holds its blob's area times the factor 1, and the background stays 0.
    EXPECT_EQ(lab->PixelAt(1, 1), 12);
    EXPECT_EQ(lab->PixelAt(8, 3), 13);
    EXPECT_EQ(lab->PixelAt(0, 7), 1);
    EXPECT_EQ(lab->PixelAt(0, 0), 0);
    EXPECT_NE(ws->GetHistory("lab").find("blobmeasure lab Area 1 UseX"), std::string::npos);
}

TEST_F(BlobAnalysisCmdsTest, GreyMeasureRoundsRealFeatures) {
    // Average grey value times 2, rounded: 9, 22, 14.
    EXPECT_EQ(Answer("grayscaleblobmeasure lab grey AveragePixel 2 UseX"), "");
    auto* lab = static_cast<Int16Image*>(ws->GetImage("lab"));
    EXPECT_EQ(lab->PixelAt(1, 1), 9);
    EXPECT_EQ(lab->PixelAt(8, 3), 22);
    EXPECT_EQ(lab->PixelAt(0, 7), 14);
    Answer("create other Int16Image 3 3");
    EXPECT_EQ(Answer("grayscaleblobmeasure lab other Area 1 UseX"),
              "[GrayScaleBlobMeasure] labelledImage and grayImage should have same height and width");
}

TEST_F(BlobAnalysisCmdsTest, ModifierReference) {
    // Elements are a name and a value, and words after the value are ignored. The bending energy
    // limit is not named, so it keeps its default of 500.
    ws->SetArray("mods", {"approxPolygonMinDistance 4", "minMinCord 3 extra words", "minMinCord 5"});
    // rest is the text left once the reference is cut off, and an empty error means the call has
    // to succeed.
    struct Case { std::string text; std::string rest; BlobAnalyseModifier mod; std::string error; };
    const Case cases[] = {
        {"Area Width", "Area Width", {500, 10, 1}, ""},
        {"Area &$mods", "Area ", {500, 4, 5}, ""},       // later elements overwrite earlier ones
        {"Area &$ mods  ", "Area ", {500, 4, 5}, ""},    // the name is trimmed
        {"Area &$nosuch", "Area ", {500, 10, 1}, ""},    // unknown variable: defaults
        {"Area &$", "Area ", {500, 10, 1}, ""},
        {"Area &$mods Width", "Area ", {500, 10, 1}, ""},  // the name runs to the end
        {"Area $mods", "", {}, "[BlobAnalyse] modifier: expected a reference to a var (starts with &$)"},
        {"$mods", "", {}, "[BlobAnalyse] modifier: expected a reference to a var (starts with &$)"},
        {"Area x$y &$mods", "", {}, "[BlobAnalyse] modifier: expected a reference to a var (starts with &$)"},
    };
    for (const Case& c : cases) {
        // The reader shortens the text it is given, so each case works on a copy, with a fresh mod
        // that carries nothing over from the case before.
        std::string text = c.text;
        BlobAnalyseModifier mod;
        try {
            ReadBlobAnalyseModifier(text, mod, *ws);
            EXPECT_EQ(c.error, "") << c.text;
            EXPECT_EQ(text, c.rest) << c.text;
            EXPECT_EQ(mod.bendingEnergyMaxEdgeDiff, c.mod.bendingEnergyMaxEdgeDiff) << c.text;
            EXPECT_EQ(mod.approxPolygonMinDistance, c.mod.approxPolygonMinDistance) << c.text;
            EXPECT_EQ(mod.minMinCord, c.mod.minMinCord) << c.text;
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), c.error) << c.text;
        }
    }
    // A known name without a value is an error, unlike an unknown variable, which gives the
    // defaults.
    ws->SetArray("bad", {"minMinCord"});
    std::string text = "&$bad";
    BlobAnalyseModifier mod;
    EXPECT_THROW(ReadBlobAnalyseModifier(text, mod, *ws), QZ_Util::Error);
}
