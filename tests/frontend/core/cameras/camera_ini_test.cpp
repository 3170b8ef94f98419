// The cameras of the initialisation file: Add's checks and the section it writes, Delete's
// section and list edits, and the ROI lines kept in step with the table.

#include <gtest/gtest.h>

#include "frontend/core/cameras/camera_ini.h"
#include "tests/frontend/core/cameras/camera_test_support.h"

namespace camera_ini_test {

using namespace Korvane;
using fe_cameras_test::FakeCameraHost;
using fe_cameras_test::Strings;

// The given list lands behind "cameras=", so an empty argument leaves that key bare. [toolbox]
// follows the list section, which lets a test see whether an insertion stays in front of the next
// section.
Strings ListIni(const std::string& cameras) {
    return {"[options]", "stayontop=normal", "", "[camera]", "cameras=" + cameras, "defaultcamera=none", "",
            "[toolbox]", "FileMenu Read", ""};
}

// A dialog of a host whose list is `cameras`, its name box holding `name`.
struct AddCase {
    const char* list;
    const char* name;
    const char* error;  // "" when accepted
    // Compared character by character, so leading and trailing blanks count.
    const char* listAfter;
};

// Each case goes through the dialog with a fresh host and state, so a name accepted in one case
// cannot be in use in the next.
TEST(CameraAdd, NameChecks) {
    // A name that a listed name ends with is refused, as cam1 is against mycam1, while cam and
    // mycam, which are followed by more characters there, are accepted. Adding appends a blank and
    // the name, so an empty list becomes " first".
    const AddCase cases[] = {
        {"mycam1", "my cam", "camera name is not allowed to have a space character", "mycam1"},
        {"mycam1", "cam1", "camera name cam1 already in use, use another name", "mycam1"},
        {"mycam1", "mycam1", "camera name mycam1 already in use, use another name", "mycam1"},
        {"mycam1", "cam", "", "mycam1 cam"},
        {"mycam1", "mycam", "", "mycam1 mycam"},
        {"", "first", "", " first"},
    };
    for (const auto& c : cases) {
        FakeCameraHost host(ListIni(c.list));
        CameraState state;
        CameraSetup dialog(host, state);
        dialog.Create();
        // Taken after Create, so the later comparison covers what the typed name and the click do
        // and nothing before them.
        const Strings before = host.Lines();
        // Add takes its name from the name box, so the edit has to come before the click.
        dialog.NameEdited(c.name);
        dialog.AddClicked();
        EXPECT_EQ(host.file.Ini().ReadString("camera", "cameras"), c.listAfter) << c.name;
        if (*c.error != '\0') {
            EXPECT_EQ(host.Errors(), Strings{c.error}) << c.name;
            EXPECT_EQ(host.Lines(), before) << "a refused Add writes nothing";
            // Add stays enabled after a refusal, so a corrected name can be tried at once.
            EXPECT_TRUE(dialog.Controls().add);
        } else {
            EXPECT_EQ(host.Errors(), Strings{}) << c.name;
            // An accepted camera becomes the selected one, and the buttons change from adding to
            // installing and deleting.
            EXPECT_EQ(dialog.Cameras().text, c.name);
            EXPECT_TRUE(dialog.Controls().install && dialog.Controls().del && !dialog.Controls().add);
        }
    }
}

// Calls AddCamera without a dialog. It gets no image types that way, which is why the expected
// "imagetype=" line is empty.
TEST(CameraAdd, SectionAfterTheListWithTwoRois) {
    FakeCameraHost host(ListIni("a"));
    RoiTable rois;
    rois.SetRows({{"0", "0", "480", "640"}, {"10", "10", "100", "100"}});
    camera_ini::AddCamera(host.file.Ini(), "c2", "FileCam", "ByteImage list.txt", rois);
    // The new section goes between [camera] and [toolbox], after the empty line that already
    // closes the list section. The number in nrrois equals the ROI lines below it, and each of
    // those starts with a blank.
    EXPECT_EQ(host.Lines(), (Strings{"[options]", "stayontop=normal", "", "[camera]", "cameras=a c2",
                                     "defaultcamera=none", "", "[c2]", "cameratype=FileCam",
                                     "initstring=ByteImage list.txt", "imagetype=", "nrrois=2", " 0 0 480 640",
                                     " 10 10 100 100", "paramform=autocamparam", "", "", "[toolbox]", "FileMenu Read",
                                     ""}));
}

TEST(CameraAdd, TheDialogWritesTheImageTypeOfTheNewSection) {
    FakeCameraHost host(ListIni("a"));
    CameraState state;
    CameraSetup dialog(host, state);
    dialog.Create();
    dialog.NameEdited("c2");
    dialog.AddClicked();
    // A new dialog's table holds one ROI of four empty cells. Each cell is written behind a blank,
    // so that ROI line is four blanks. The empty lines after paramform are not in this result and
    // are looked up by index below.
    EXPECT_EQ(host.Section("c2"),
              (Strings{"[c2]", "cameratype=", "initstring=",
                       "imagetype=Default Default ByteImage Int8Image Int16Image Int32Image FloatImage DoubleImage "
                       "ComplexFloatImage ComplexDoubleImage RGB888Image RGB161616Image HSV888Image HSV161616Image "
                       "YUV888Image YUV161616Image",
                       "nrrois=1", "    ", "paramform=autocamparam"}));
    const int header = host.file.Ini().FindSection("c2");
    EXPECT_EQ(host.file.Ini().GetLine(header + 7), "") << "the parameter line";
    EXPECT_EQ(host.file.Ini().GetLine(header + 8), "") << "the second empty line";
}

// Here no empty line follows the list section, so AddCamera has to write one before the new
// header. The untouched RoiTable again supplies one ROI of empty cells.
TEST(CameraAdd, AListSectionAtTheEndOfTheFileGetsItsEmptyLine) {
    FakeCameraHost host({"[camera]", "cameras=a"});
    RoiTable rois;
    camera_ini::AddCamera(host.file.Ini(), "b", "T", "", rois);
    EXPECT_EQ(host.Lines(), (Strings{"[camera]", "cameras=a b", "", "[b]", "cameratype=T", "initstring=",
                                     "imagetype=", "nrrois=1", "    ", "paramform=autocamparam", "", ""}));
}

struct DeleteCase {
    const char* list;
    const char* name;
    const char* listAfter;
};

TEST(CameraDelete, TheWholeWordLeavesTheList) {
    // Removal takes the name with the blank behind it. The last name has no such blank, so the one
    // in front of it stays and "a b" without b is "a ".
    const DeleteCase cases[] = {
        {"a b", "b", "a "},        // the last name: only the name goes
        {"a b", "a", "b"},         // the name and the blank after it
        {"mycam1 cam", "cam", "mycam1 "},  // not the "cam" inside mycam1
        {"cam1 cam", "cam", "cam1 "},
        {"a b c", "b", "a c"},
    };
    for (const auto& c : cases) {
        Strings lines = ListIni(c.list);
        // [after] stands directly behind the deleted section, so a deletion running one line too
        // far would damage it. The deleted section carries a parameter line and its closing empty
        // line.
        lines.insert(lines.end(), {"[" + std::string(c.name) + "]", "cameratype=T", "nrrois=1", " 0 0 1 1",
                                   "paramform=autocamparam", "gain 3", "", "[after]", "x=1", ""});
        FakeCameraHost host(lines);
        CameraState state;
        // Sets the installed flag by hand, without a request, so the expectation of no sent lines
        // below stays meaningful.
        state.installed.insert(c.name);
        CameraSetup dialog(host, state);
        dialog.Create();
        dialog.NameEdited(c.name);
        dialog.DeleteClicked();
        EXPECT_EQ(host.file.Ini().ReadString("camera", "cameras"), c.listAfter) << c.list << " - " << c.name;
        EXPECT_EQ(host.file.Ini().FindSection(c.name), -1);
        // The neighbour must keep its header and its only key.
        EXPECT_EQ(host.Section("after"), (Strings{"[after]", "x=1"}));
        EXPECT_FALSE(state.Installed(c.name)) << "the flag goes with the entry";
        EXPECT_EQ(host.Sent(), Strings{}) << "the server is not told";
    }
}

// The name is in the list but has no section. The deletion is refused as a whole, so the list
// entry stays as well.
TEST(CameraDelete, NoSectionChangesNothingAndSaysSo) {
    FakeCameraHost host(ListIni("a ghost"));
    CameraState state;
    CameraSetup dialog(host, state);
    dialog.Create();
    const Strings before = host.Lines();
    dialog.NameEdited("ghost");
    dialog.DeleteClicked();
    EXPECT_EQ(host.Lines(), before);
    EXPECT_EQ(host.Errors(), Strings{"camera ghost has no section"});
}

TEST(CameraDelete, NoMeansNothing) {
    Strings lines = ListIni("a");
    lines.insert(lines.end(), {"[a]", "nrrois=1", ""});
    FakeCameraHost host(lines);
    // The prompt answers no here; the other deletions in this file leave it at its default and go
    // through.
    host.prompt.yes = false;
    CameraState state;
    CameraSetup dialog(host, state);
    dialog.Create();
    dialog.NameEdited("a");
    dialog.DeleteClicked();
    EXPECT_EQ(host.Lines(), lines);
    // Comparing with a one-element list also proves that the question was asked exactly once.
    EXPECT_EQ(host.prompt.asked, Strings{std::string("Delete camera: ") + CameraSetup::kDeleteQuestion});
}

// SaveToIni replaces as many lines as the old nrrois announces and writes the new count with one
// line per row. The lines behind the old ROIs must survive.
TEST(RoiLines, SavingFollowsTheCount) {
    struct Case {
        Strings before;  // the section's lines after "nrrois"
        int rows;
        // Begins with the nrrois line itself, as the list before it does; the header and type
        // lines are added in the loop.
        Strings after;
    };
    // In the first case the count goes from 1 to 3: one old line is taken out, three are put in,
    // and paramform moves down by two.
    const Case cases[] = {
        {{"nrrois=1", " 0 0 1 1", "paramform=autocamparam"}, 3,
         {"nrrois=3", " 0 0 480 640", " 1 1 2 2", " 2 2 3 3", "paramform=autocamparam"}},
        {{"nrrois=3", " a", " b", " c", "paramform=autocamparam"}, 1, {"nrrois=1", " 0 0 480 640", "paramform=autocamparam"}},
        // A count that is no number counts as 0 lines.
        {{"nrrois=x", "paramform=autocamparam"}, 1, {"nrrois=1", " 0 0 480 640", "paramform=autocamparam"}},
        // A count beyond the file takes only the lines that are there.
        {{"nrrois=99", " a"}, 1, {"nrrois=1", " 0 0 480 640"}},
    };
    for (const auto& c : cases) {
        Strings lines = {"[c]", "cameratype=T"};
        lines.insert(lines.end(), c.before.begin(), c.before.end());
        FakeCameraHost host(lines);
        RoiTable rois;
        std::vector<RoiCells> rows = {{"0", "0", "480", "640"}, {"1", "1", "2", "2"}, {"2", "2", "3", "3"}};
        // The cases ask for one or three rows, so this cuts the three prepared rows and does not
        // pad them.
        rows.resize(static_cast<std::size_t>(c.rows));
        rois.SetRows(rows);
        ASSERT_TRUE(rois.SaveToIni(host.file.Ini(), "c"));
        Strings expected = {"[c]", "cameratype=T"};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(host.Lines(), expected);
        // A fresh table reads the section back, so what was saved must load as the same cells.
        RoiTable back;
        ASSERT_TRUE(back.LoadFromIni(host.file.Ini(), "c"));
        EXPECT_EQ(back.Rows(), rows);
    }
}

TEST(RoiLines, LoadingBoundsTheCountByTheFile) {
    struct Case {
        Strings lines;
        std::vector<RoiCells> rows;
    };
    // A fifth word is dropped and a missing fourth leaves an empty cell. A count that is no number
    // loads one row, unlike saving, where it stands for 0 lines. A negative count loads none.
    const Case cases[] = {
        {{"[c]", "nrrois=2", " 1 2 3 4", " 5 6 7 8 9", "x=1"}, {{"1", "2", "3", "4"}, {"5", "6", "7", "8"}}},
        {{"[c]", "nrrois=x", " 1 2 3"}, {{"1", "2", "3", ""}}},
        {{"[c]", "nrrois=1000000000", " 1 2 3 4"}, {{"1", "2", "3", "4"}}},
        {{"[c]", "nrrois=-4", " 1 2 3 4"}, {}},
    };
    for (const auto& c : cases) {
        FakeCameraHost host(c.lines);
        RoiTable rois;
        ASSERT_TRUE(rois.LoadFromIni(host.file.Ini(), "c"));
        EXPECT_EQ(rois.Rows(), c.rows) << c.lines[1];
    }
    // Without an nrrois line both directions report false, and the table keeps the single row it
    // was created with.
    FakeCameraHost host({"[c]", "cameratype=T", ""});
    RoiTable rois;
    EXPECT_FALSE(rois.LoadFromIni(host.file.Ini(), "c"));
    EXPECT_FALSE(rois.SaveToIni(host.file.Ini(), "c"));
    EXPECT_EQ(rois.Count(), 1);
}

TEST(RoiLines, TheSetRoisLineAndTheCameraAnswer) {
    RoiTable rois;
    rois.SetRows({{"0", "0", "480", "640"}, {"10", "10", "100", "100"}});
    // Each ROI is written with a blank before and after it, hence the two blanks between
    // neighbours and the one at the end.
    EXPECT_EQ(rois.SetRoisLine("c1"), " camera setrois c1 2 0 0 480 640  10 10 100 100 ");
    struct Case {
        const char* answer;
        std::vector<RoiCells> rows;
    };
    // The first word is the count and the cells follow word by word, wherever the line breaks
    // fall. A count that is no number gives no rows here, even with four words behind it.
    const Case cases[] = {
        {"3\n0 0 1 1\n0 0 1 2\n1 0 1 1\n", {{"0", "0", "1", "1"}, {"0", "0", "1", "2"}, {"1", "0", "1", "1"}}},
        {"0\n", {}},
        {"x 1 2 3 4", {}},
        // More announced than the answer holds: the rows the words make, the last one short.
        {"1000000000\n1 2 3 4 5", {{"1", "2", "3", "4"}, {"5", "", "", ""}}},
        {"-2 1 2 3 4", {}},
    };
    // The same table takes all the answers, so each one must replace the rows left by the one
    // before.
    for (const auto& c : cases) {
        rois.ReadCameraAnswer(c.answer);
        EXPECT_EQ(rois.Rows(), c.rows) << c.answer;
    }
}

TEST(RoiLines, CheckInsideResetsToTheMaximum) {
    struct Case {
        std::vector<RoiCells> rows;
        const char* height;
        const char* width;
        bool reset;
    };
    // A ROI fits when start plus size stays within the limit in both directions: 10 + 100 is
    // within 480, but 400 + 100 = 500 is not, and 1 + 640 passes 640. With limits of 1, the ROI 0
    // 0 1 1 just fits.
    const Case cases[] = {
        {{{"0", "0", "480", "640"}, {"10", "10", "100", "100"}}, "480", "640", false},
        {{{"0", "0", "480", "640"}, {"400", "10", "100", "100"}}, "480", "640", true},
        {{{"0", "1", "480", "640"}}, "480", "640", true},
        {{{"x", "0", "1", "1"}}, "480", "640", true},    // a cell that is no number does not fit
        {{{"0", "0", "", "640"}}, "480", "640", true},
        {{{"", "", "", ""}}, "480", "640", true},         // the empty ROI of a new dialog
        {{{"0", "0", "1", "1"}}, "n/a", "n/a", false},   // limits that are no number count as 1
    };
    for (const auto& c : cases) {
        RoiTable rois;
        rois.SetRows(c.rows);
        EXPECT_EQ(rois.CheckInside(c.height, c.width), c.reset);
        if (c.reset) {
            // One ROI that does not fit discards the whole table, the fitting rows included, and
            // leaves a single row from the origin to the limits.
            EXPECT_EQ(rois.Rows(), (std::vector<RoiCells>{{"0", "0", c.height, c.width}}));
        } else {
            EXPECT_EQ(rois.Rows(), c.rows);
        }
    }
}

}  // namespace camera_ini_test
