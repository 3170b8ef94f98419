// The pixel inspector's value and profiles, the histogram window's histogram and statistics,
// and the pixel editor's grid and cell edits, over a real korvhost.

#include <gtest/gtest.h>

#include "frontend/core/tools/histogram_window.h"
#include "frontend/core/tools/pixel_editor.h"
#include "frontend/core/tools/pixel_inspector.h"
#include "tests/frontend/core/graph/recording_plot.h"
#include "tests/frontend/core/tools/tool_fixture.h"

namespace {

using namespace Korvane;
using Strings = std::vector<std::string>;
using AnalyseTest = fe_tools_test::ToolSuite;

// The profiles hold 32-bit integers, so 2.5 and -2.5 are cut towards zero to 2 and -2. 1e12 does
// not fit and is plotted as 0 with a single error.
TEST_F(AnalyseTest, FloatPixelsArePlottedTruncatedAndOverflowIsReported) {
    auto desktop = Desktop({});
    // create takes height before width, while setpixel takes x before y: this image has 2 rows of
    // 3 pixels, so x = 2 is its last column.
    desktop->Exec("create pifloat FloatImage 2 3");
    desktop->Exec("setpixel pifloat 0 0 2.5");
    desktop->Exec("setpixel pifloat 1 0 -2.5");
    desktop->Exec("setpixel pifloat 2 0 1e12");
    ImageWindowModel& window = desktop->Show("pifloat");
    // Discards the requests made so far, so that the comparison below sees only what Start sends.
    desktop->Requests();
    int changes = 0;
    PixelInspector inspector(*desktop, [] {}, [&] { ++changes; });
    ASSERT_TRUE(inspector.Start(window));
    EXPECT_EQ(desktop->Requests(), Strings{"*getasfloat pifloat"});
    EXPECT_EQ(inspector.Caption(), "Analyse Pixels " + window.Caption() + " FloatImage");
    // Start shows the middle pixel (1, 0): the row holds the overflowing pixel.
    EXPECT_EQ(inspector.X().value, 1);
    EXPECT_EQ(inspector.PixelText(), "-2.5");
    EXPECT_EQ(inspector.RowProfile(), (std::vector<std::int32_t>{2, -2, 0}));
    EXPECT_EQ(desktop->Errors(), Strings{"overflow"});
    inspector.MouseAt(0, 0);
    EXPECT_EQ(inspector.PixelText(), "2.5");
    // Column 0 has 2.5 in row 0 and an untouched zero in row 1.
    EXPECT_EQ(inspector.ColumnProfile(), (std::vector<std::int32_t>{2, 0}));
    // Outside the image the point stays.
    inspector.MouseAt(3, 0);
    // Together with the call above this tries one step past the right edge (x equals the width)
    // and one step above the top.
    inspector.MouseAt(0, -1);
    EXPECT_EQ(inspector.X().value, 0);
    // A lower bound only: the test requires that changes are announced, not exactly how often.
    EXPECT_GE(changes, 2);
    fe_graph_test::RecordingPlot row(289, 153), column(289, 153);
    inspector.DrawRowProfile(row);
    inspector.DrawColumnProfile(column);
    EXPECT_EQ(row.LinesIn(kPlotRed).size(), 1u);
    EXPECT_FALSE(column.texts.empty());
    // Done has to release the lock taken on the image window, and the image is then shown again as
    // the active one.
    inspector.DoneClicked();
    EXPECT_FALSE(window.IsLocked());
    EXPECT_EQ(desktop->redisplayed, Strings{"pifloat activated"});
}

// The narrowest case: with width 1 the highest x is 0, so the range of x has no extent and the row
// profile is a single value. The column profile still has all three rows.
TEST_F(AnalyseTest, AOnePixelWideImageHasOneValueRows) {
    auto desktop = Desktop({});
    desktop->Exec("create pinarrow Int16Image 3 1");
    desktop->Exec("setpixel pinarrow 0 2 -7");
    ImageWindowModel& window = desktop->Show("pinarrow");
    PixelInspector inspector(*desktop, [] {}, [] {});
    ASSERT_TRUE(inspector.Start(window));
    EXPECT_EQ(inspector.X().maxValue, 0);
    EXPECT_EQ(inspector.RowProfile().size(), 1u);
    inspector.MouseAt(0, 2);
    EXPECT_EQ(inspector.PixelText(), "-7");
    EXPECT_EQ(inspector.ColumnProfile(), (std::vector<std::int32_t>{0, 0, -7}));
    inspector.Close();
    EXPECT_FALSE(window.IsLocked());
}

// The answer is a count followed by pairs of name and value, separated by blanks or newlines. An
// unreadable count still gives one row, which is blank if no words follow; a count larger than the
// pairs present is cut to them, and a negative one gives no rows.
TEST(FeHistogramStatistics, RowsOfTheAnswer) {
    using Rows = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(StatisticsRows("2\nmin 0\nmax 6\n"), (Rows{{"min", "0"}, {"max", "6"}}));
    EXPECT_EQ(StatisticsRows("x min 0"), (Rows{{"min", "0"}}));
    EXPECT_EQ(StatisticsRows("nothing"), (Rows{{"", ""}}));
    EXPECT_EQ(StatisticsRows("3 a 1"), (Rows{{"a", "1"}}));  // no more rows than the answer fills
    EXPECT_EQ(StatisticsRows("-2 a 1"), Rows{});
}

// Of the 16 pixels three are set, which leaves 13 zeros, two threes and one five. The mask covers
// (0,0) and (2,0), so only a 3 and a 5 remain and the minimum rises from 0 to 3.
TEST_F(AnalyseTest, TheHistogramOfAnIntegerImageWithAndWithoutAMask) {
    auto desktop = Desktop({});
    desktop->Exec("create hgimg ByteImage 4 4");
    desktop->Exec("setpixel hgimg 0 0 3");
    desktop->Exec("setpixel hgimg 1 0 3");
    desktop->Exec("setpixel hgimg 2 0 5");
    desktop->Exec("create hgmask ByteImage 4 4");
    desktop->Exec("setpixel hgmask 0 0 1");
    desktop->Exec("setpixel hgmask 2 0 1");
    ImageWindowModel& window = desktop->Show("hgimg");
    desktop->Requests();
    HistogramWindow whole(*desktop);
    whole.Start(window, "");
    EXPECT_EQ(desktop->Requests(), (Strings{"*histogram hgimg HistogramFrequency",
                                            "histogramstatistics hgimg HistogramFrequency"}));
    EXPECT_EQ(whole.Caption(), "Histogram " + window.Caption());
    // With a lowest value of 0 the index of a bin equals the pixel value, which the lines below
    // rely on.
    EXPECT_EQ(whole.Histogram().lowest, 0);
    // The value 5 needs six bins. This is an assertion that stops the test, because the bins are
    // indexed next.
    ASSERT_GE(whole.Histogram().bins.size(), 6u);
    EXPECT_EQ(whole.Histogram().bins[0], 13);
    EXPECT_EQ(whole.Histogram().bins[3], 2);
    ASSERT_FALSE(whole.Statistics().empty());
    EXPECT_EQ(whole.Statistics()[0], (std::pair<std::string, std::string>{"min", "0"}));
    EXPECT_EQ(whole.Statistics()[1], (std::pair<std::string, std::string>{"max", "5"}));
    fe_graph_test::RecordingPlot box(448, 200);
    whole.DrawHistogram(box);
    EXPECT_FALSE(box.texts.empty());

    HistogramWindow masked(*desktop);
    masked.Start(window, "hgmask");
    EXPECT_EQ(masked.Caption(), "Histogram " + window.Caption() + " (using 2nd as roi)");
    EXPECT_EQ(desktop->Requests(), (Strings{"*histogramroi hgimg hgmask HistogramFrequency",
                                            "histogramroistatistics hgimg hgmask HistogramFrequency"}));
    EXPECT_EQ(masked.Statistics()[0], (std::pair<std::string, std::string>{"min", "3"}));
    // Another type: the histogram takes the second image now selected; the statistics keep
    // the mask given at the start.
    desktop->Exec("create hgmask2 ByteImage 4 4");
    desktop->Requests();
    // The desktop's second selected image is changed after the window was started, so the requests
    // reveal which of the two masks each one uses.
    desktop->second = "hgmask2";
    masked.TypeChosen("HistogramPartialSum");
    EXPECT_EQ(desktop->Requests(), (Strings{"isimage hgimg", "*histogramroi hgimg hgmask2 HistogramPartialSum",
                                            "histogramroistatistics hgimg hgmask HistogramPartialSum"}));
    // A window started with a mask still needs a second selected image when the type changes.
    desktop->second.clear();
    masked.TypeChosen("HistogramFrequency");
    EXPECT_EQ(desktop->Errors().back(), "no second selected image");
    // A gone image stops the change without a message.
    desktop->Exec("delete hgimg");
    desktop->shell.errors.clear();
    // `whole` is still open on the image just deleted, and the errors were cleared first so that a
    // new message would be noticed.
    whole.TypeChosen("HistogramIOD");
    EXPECT_TRUE(desktop->Errors().empty());
}

// Cells are numbered from 1, because column 0 and row 0 are headers: a 3 by 4 image needs 4 rows
// and 5 columns, and cell (4,3) is pixel x = 3, y = 2. The scroll positions count from 0 like the
// pixels.
TEST_F(AnalyseTest, TheEditorsGridFitsASmallImageAndFollowsTheCurrentPixel) {
    auto desktop = Desktop({});
    desktop->Exec("create peint Int16Image 3 4");
    desktop->Exec("setpixel peint 3 2 -9");
    ImageWindowModel& window = desktop->Show("peint");
    PixelEditor editor(*desktop, [] {}, [] {});
    editor.SetGridArea(400, 300);
    ASSERT_TRUE(editor.Start(window));
    EXPECT_EQ(editor.Caption(), "Edit " + window.Caption());
    EXPECT_TRUE(editor.GridShown());
    EXPECT_EQ(editor.ColumnCount(), 5);
    EXPECT_EQ(editor.RowCount(), 4);
    // Editing starts at the middle column: halfway between 0 and 3, rounded down.
    EXPECT_EQ(editor.ScrollX(), 1);
    editor.ScrollTo(0, 0);
    EXPECT_EQ(editor.SelectedColumn(), 1);
    EXPECT_EQ(editor.SelectedRow(), 1);
    EXPECT_EQ(editor.CellText(1, 0), "0");
    // The header of row 3 shows the pixel's y, which is one less.
    EXPECT_EQ(editor.CellText(0, 3), "2");
    EXPECT_EQ(editor.CellText(4, 3), "-9");
    // The image window's presses move the current pixel.
    editor.MouseAt(2, 3);
    EXPECT_EQ(editor.ScrollX(), 3);
    EXPECT_EQ(editor.ScrollY(), 2);
    // A grid narrower than the image: the current pixel in the middle, the edges kept.
    editor.SetGridArea(80, 300);
    EXPECT_EQ(editor.ColumnCount(), 3);
    // Two image columns fit beside the header. The current pixel is in the last column, so the
    // block stops at the image's edge and shows x = 2 and 3.
    EXPECT_EQ(editor.FirstColumn(), 2);
    EXPECT_EQ(editor.CellText(2, 3), "-9");
    // A header press draws the cross one column outside the block.
    editor.GridPressed(0, 1);
    EXPECT_EQ(desktop->Calls(window).back(), "invert w1 1,0 1,3");
    // Text that is no number gives a width of 40, and a number below 1 is raised to 1.
    editor.ColumnWidthEdited("x");
    EXPECT_EQ(editor.ColumnWidth(), 40);
    editor.ColumnWidthEdited("-3");
    EXPECT_EQ(editor.ColumnWidth(), 1);
    editor.DoneClicked();
    EXPECT_FALSE(window.IsLocked());
}

// What happens to unreadable text depends on the type: integers and colours fall back to zero and
// are sent, a complex value loses only its unreadable part, and a float is refused. An empty float
// cell is not an error but means 0.
TEST_F(AnalyseTest, CellEditsAreParsedByTheImageType) {
    auto desktop = Desktop({});
    struct Case {
        const char* type;
        const char* typed;
        const char* sent;  // "" when nothing is sent
        const char* shown;
    };
    const Case cases[] = {
        {"RGB888Image", "(1,2,3)", "(1,2,3)", "(1,2,3)"},
        {"RGB888Image", "5", "(0,0,0)", "(0,0,0)"},
        {"Int16Image", "abc", "0", "0"},
        {"Int16Image", "-12", "-12", "-12"},
        {"FloatImage", "abc", "", "0"},
        {"FloatImage", "", "0", "0"},
        {"FloatImage", "1.25", "1.25", "1.25"},
        {"ComplexFloatImage", "", "(0,0)", "(0,0)"},
        {"ComplexFloatImage", "(1.5,abc)", "(1.5,0)", "(1.5,0)"},
        {"ComplexDoubleImage", "(0.1,-2)", "(0.1,-2)", "(0.1,-2)"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new image for each case, so that no value from an earlier edit can make a later one
        // pass.
        const std::string name = "pecell" + std::to_string(n++);
        desktop->Exec("create " + name + " " + c.type + " 2 2");
        ImageWindowModel& window = desktop->Show(name);
        PixelEditor editor(*desktop, [] {}, [] {});
        ASSERT_TRUE(editor.Start(window));
        desktop->Requests();
        desktop->shell.errors.clear();
        // Cell (2,1) is pixel (1,0), which is why the expected request says "1 0".
        editor.CellEdited(2, 1, c.typed);
        const Strings sent = desktop->Requests();
        // Tests the first character, so it is true for the empty string that marks a refused edit.
        if (*c.sent == 0) {
            EXPECT_TRUE(sent.empty()) << c.type << " " << c.typed;
            EXPECT_EQ(desktop->Errors(), Strings{"illegal value"});
        } else {
            EXPECT_EQ(sent, Strings{"setpixel " + name + " 1 0 " + c.sent}) << c.type << " " << c.typed;
        }
        EXPECT_EQ(editor.CellText(2, 1), c.shown) << c.type << " " << c.typed;
        editor.Close();
    }
    // Cells of a complex double image show both parts with up to 15 digits; 16-bit colours are
    // shown and never edited.
    desktop->Exec("create pecd ComplexDoubleImage 1 1");
    // The part has 18 decimals and is shown rounded to 15, so the cell ends in 346 instead of
    // 345678.
    desktop->Exec("setpixel pecd 0 0 (0.123456789012345678,2)");
    desktop->Exec("create pe16 RGB161616Image 1 1");
    desktop->Exec("setpixel pe16 0 0 (1000,2,3)");
    PixelEditor cd(*desktop, [] {}, [] {});
    ASSERT_TRUE(cd.Start(desktop->Show("pecd")));
    EXPECT_EQ(cd.CellText(1, 1), "(0.123456789012346,2)");
    PixelEditor colour(*desktop, [] {}, [] {});
    ASSERT_TRUE(colour.Start(desktop->Show("pe16")));
    EXPECT_TRUE(colour.ReadOnly());
    EXPECT_EQ(colour.CellText(1, 1), "(1000,2,3)");
    desktop->Requests();
    // The text is a well-formed colour, so only the read-only state can be what keeps it from
    // being sent.
    colour.CellEdited(1, 1, "(4,5,6)");
    EXPECT_TRUE(desktop->Requests().empty());
}

}  // namespace
