// The camera calibration dialog: its files (the coordinate files' count line never trusted, the
// calibration file read back as written, any bytes read without a crash), the start line, the
// generation loop and its answers, and the pixel-to-world request.

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "frontend/core/cameras/camera_calibration.h"
#include "frontend/core/util/coords.h"
#include "tests/frontend/core/cameras/camera_test_support.h"

namespace calibration_test {

using namespace Korvane;
using fe_cameras_test::Strings;

// The tests depend on these numbers: numcoords=4 sizes the coordinate grid, and minerror=0.5 with
// 4 coordinates gives the limit of 2 used in the generation tests.
Strings Ini() {
    return {"[CamCalib]", "help=903", "height=480", "width=640", "minerror=0.5", "maxgen=3",
            "init=NoFounder Founder NoFounder", "popsize=4", "mutationp=0.5", "deltap=0.5", "microp=0.5", "trace=0",
            "tracefile=", "numcoords=4", "pixelcfile=p.txt", "worldcfile=w.txt", "camcalibfile=c.txt",
            "minmaxfile=m.txt", "", "[PixelToWorldC]", "pixelCoord=(1,2)", "camcalibFile=", ""};
}

// Holds everything a dialog needs. Members are built in the order declared, so shell, file and
// link have to stay above dialog, which is constructed from them and destroyed before them.
struct Fixture {
    Fixture() : file(Ini()) { dialog.Create(); }
    // The name is simply appended, so the folder text has to end with its separator.
    std::string Path(const std::string& name) const { return file.Folder() + name; }
    void Write(const std::string& name, const Strings& lines) const {
        // The stream closes when the function returns, so the file is complete before a dialog
        // opens it.
        std::ofstream out(Path(name));
        for (const auto& line : lines) out << line << '\n';
    }
    Strings Read(const std::string& name) const { return ReadTextLines(Path(name)); }
    // Every cell a calibration start needs.
    void Fill() {
        // One row for each of the four coordinates: row 2 gets the pixel "(2,0)" and the world
        // point "(2,0,0)".
        for (int r = 0; r < 4; ++r) {
            dialog.SetCoordCell(r, 0, "(" + std::to_string(r) + ",0)");
            dialog.SetCoordCell(r, 1, "(" + std::to_string(r) + ",0,0)");
        }
        // Fifteen parameter rows, with the value in column 1, the minimum in column 2 and the
        // maximum in column 3. Column 0 holds the name and is left alone.
        for (int r = 0; r < 15; ++r) {
            dialog.SetParamCell(r, 1, "1");
            dialog.SetParamCell(r, 2, "0");
            dialog.SetParamCell(r, 3, "2");
        }
        dialog.meanError.text = "0";
        dialog.maxError.text = "0";
    }

    fe_test::RecordingShell shell;
    fe_test::IniLines file;
    fe_test::FakeRequestLink link;
    int pumped = 0;
    // The callback captures this, so a Fixture must not be copied or moved once it is built.
    CamCalibDialog dialog{shell, file.Ini(), link, [this] { ++pumped; }};
};

TEST(CamCalibFiles, TheCountLineIsNotRead) {
    Fixture f;
    EXPECT_EQ(f.dialog.Coords().size(), 4u) << "numcoords sized the grid";
    // The first line claims 5 but eight coordinates follow, and all eight have to arrive.
    f.Write("pixels.txt", {"5", "(1,1)", "(2,2)", "(3,3)", "(4,4)", "(5,5)", "(6,6)", "(7,7)", "(8,8)"});
    f.dialog.OpenCoords(CamCalibDialog::PixelColumn, f.Path("pixels.txt"));
    ASSERT_EQ(f.dialog.Coords().size(), 8u);
    EXPECT_EQ(f.dialog.Coords()[7][0], "(8,8)");
    EXPECT_EQ(f.dialog.numCoords.text, "8");
    EXPECT_EQ(f.dialog.pixelFile.text, f.Path("pixels.txt"));
    // A shorter file leaves the rows beyond it as they were.
    f.dialog.SetCoordCell(6, 0, "kept");
    // Claims 99 but holds one coordinate: only row 0 changes, and the grid neither grows to 99 nor
    // shrinks to 1.
    f.Write("short.txt", {"99", "(9,9)"});
    f.dialog.OpenCoords(CamCalibDialog::PixelColumn, f.Path("short.txt"));
    EXPECT_EQ(f.dialog.Coords().size(), 8u);
    EXPECT_EQ(f.dialog.Coords()[0][0], "(9,9)");
    EXPECT_EQ(f.dialog.Coords()[6][0], "kept");
    // The world column and its file box.
    f.Write("world.txt", {"1", "(1,2,3)"});
    f.dialog.OpenCoords(CamCalibDialog::WorldColumn, f.Path("world.txt"));
    EXPECT_EQ(f.dialog.Coords()[0][1], "(1,2,3)");
    EXPECT_EQ(f.dialog.worldFile.text, f.Path("world.txt"));
    f.dialog.SaveCoords(CamCalibDialog::WorldColumn, f.Path("world2.txt"));
    // Saving writes the real row count and then a line per row, with empty cells as empty lines: 1
    // + 8 = 9 lines.
    EXPECT_EQ(f.Read("world2.txt"), (Strings{"8", "(1,2,3)", "", "", "", "", "", "", ""}));
    EXPECT_THROW(f.dialog.OpenCoords(CamCalibDialog::PixelColumn, f.Path("missing.txt")), std::runtime_error);
}

TEST(CamCalibFiles, NumberOfCoordinates) {
    Fixture f;
    // Text that is no number and numbers below 1 both give one row. A number above the limit is
    // cut to kMaxTypedCoords, even one too large for a 32-bit int.
    const std::pair<const char*, std::size_t> cases[] = {{"7", 7}, {"0", 1}, {"-3", 1}, {"many", 1}, {"", 1},
                                                         {"99999999999", CamCalibDialog::kMaxTypedCoords}};
    for (const auto& [text, rows] : cases) {
        f.dialog.NumCoordsEdited(text);
        EXPECT_EQ(f.dialog.Coords().size(), rows) << text;
        // The box is rewritten with the number in use, so "-3" turns into "1".
        EXPECT_EQ(f.dialog.numCoords.text, std::to_string(rows));
    }
}

TEST(CamCalibFiles, CalibrationFileRoundTrip) {
    Fixture f;
    f.Fill();
    f.dialog.height.text = "480";
    f.dialog.meanError.text = "0.25";
    // Each row gets a different value, 0.5 up to 14.5, so a row read back in the wrong place would
    // show.
    for (int r = 0; r < 15; ++r) f.dialog.SetParamCell(r, 1, std::to_string(r) + ".5");
    f.dialog.SaveCalibration(f.Path("cal.txt"));
    const Strings lines = f.Read("cal.txt");
    // Four lines for height, width and the two errors, then one for each of the 15 parameters.
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(Strings(lines.begin(), lines.begin() + 6),
              (Strings{"height : 480", "width : 640", "mean_error : 0.25", "max_error : 0", "dx : 0.5", "dy : 1.5"}));
    const auto params = f.dialog.Params();
    // A second dialog with its own settings, so what it shows after opening can only come from the
    // file that f wrote.
    Fixture g;
    g.dialog.SetParamCell(0, 0, "renamed");
    g.dialog.OpenCalibration(f.Path("cal.txt"));
    EXPECT_EQ(g.dialog.height.text, "480");
    EXPECT_EQ(g.dialog.width.text, "640");
    EXPECT_EQ(g.dialog.meanError.text, "0.25");
    EXPECT_EQ(g.dialog.maxError.text, "0");
    ASSERT_EQ(g.dialog.Params().size(), 15u);
    for (std::size_t r = 0; r < 15; ++r) EXPECT_EQ(g.dialog.Params()[r][1], params[r][1]);
    EXPECT_EQ(g.dialog.Params()[0][0], "renamed") << "the names are not taken from the file";
    EXPECT_EQ(g.dialog.calFile.text, f.Path("cal.txt"));
}

TEST(CamCalibFiles, MinMaxFileSetsTheParameterRows) {
    Fixture f;
    Strings lines;
    for (int i = 0; i < 12; ++i) lines.push_back(std::to_string(i) + " " + std::to_string(i + 10));
    f.Write("mm.txt", lines);
    f.dialog.OpenMinMax(f.Path("mm.txt"));
    ASSERT_EQ(f.dialog.Params().size(), 12u);
    EXPECT_EQ(f.dialog.Params()[11][2], "11");
    EXPECT_EQ(f.dialog.Params()[11][3], "21");
    f.dialog.SaveMinMax(f.Path("mm2.txt"));
    EXPECT_EQ(f.Read("mm2.txt"), lines);
}

// Files of random bytes, short and long, through every reader: no crash, no row beyond the file.
TEST(CamCalibFiles, AnyBytesAreReadSafely) {
    // The fixed seed gives the same bytes on each run, so a failing round can be repeated.
    std::mt19937 random(92);
    for (int round = 0; round < 200; ++round) {
        Fixture f;
        std::string bytes(random() % 300, '\0');
        for (auto& b : bytes) {
            // Three of the eight picks are a newline, a space or a carriage return, so the bytes
            // break up into lines and words instead of one long run.
            const unsigned pick = random() % 8;
            b = pick == 0 ? '\n' : pick == 1 ? ' ' : pick == 2 ? '\r' : static_cast<char>(random() % 256);
        }
        {
            // Binary mode keeps line ends as generated, and the inner block closes the file before
            // it is read.
            std::ofstream out(f.Path("fuzz.txt"), std::ios::binary);
            out << bytes;
        }
        const std::size_t lines = ReadTextLines(f.Path("fuzz.txt")).size();
        f.dialog.OpenCoords(CamCalibDialog::PixelColumn, f.Path("fuzz.txt"));
        // The grid starts with 4 rows and does not shrink, so 4 is allowed even when the file has
        // fewer lines.
        EXPECT_LE(f.dialog.Coords().size(), std::max<std::size_t>(lines, 4));
        f.dialog.OpenCalibration(f.Path("fuzz.txt"));
        // The first four lines are not parameters. The comparison guards the subtraction: the
        // count is unsigned, so 3 - 4 would wrap to a huge number.
        EXPECT_EQ(f.dialog.Params().size(), lines > 4 ? lines - 4 : 0);
        f.dialog.OpenMinMax(f.Path("fuzz.txt"));
        EXPECT_EQ(f.dialog.Params().size(), lines);
        f.dialog.SaveCalibration(f.Path("out.txt"));
    }
}

TEST(CamCalibRun, StartChecksTheLastRows) {
    struct Case {
        int row, column;
        bool coordinate;
        const char* error;
    };
    // Each case empties one cell in a last row, row 3 of the 4 coordinates or row 14 of the 15
    // parameters. An empty minimum and an empty maximum share one message.
    const Case cases[] = {{3, 0, true, "not all pixel coordinates specified!"},
                          {3, 1, true, "not all world coordinates specified!"},
                          {14, 2, false, "not all min max parameters specified!"},
                          {14, 3, false, "not all min max parameters specified!"},
                          {14, 1, false, "not all calibration parameters specified!"}};
    for (const auto& c : cases) {
        Fixture f;
        f.Fill();
        c.coordinate ? f.dialog.SetCoordCell(c.row, c.column, "") : f.dialog.SetParamCell(c.row, c.column, "");
        f.dialog.StartClicked();
        EXPECT_EQ(f.shell.errors, Strings{c.error});
        // The refusal comes before anything is sent, so the server never sees a half-filled start.
        EXPECT_TRUE(f.link.requests.empty());
    }
}

TEST(CamCalibRun, NoGenerationsSendOnlyTheFirstAndStopLines) {
    Fixture f;
    f.Fill();
    f.dialog.maxGen.text = "0";
    f.dialog.StartClicked();
    ASSERT_EQ(f.link.requests.size(), 2u);
    // After the settings comes the trace file in quotes, which keeps its place in the line even
    // when empty. Then follow the pixel and world lists, each after its count of 4, the "0 2"
    // minimum and maximum pairs, and the calibration as "name : value". The trailing space belongs
    // to the expected text.
    EXPECT_EQ(f.link.requests[0],
              "camera camcalibfirst 480 640 NoFounder 4 0.5 0.5 0 \"\" 4 (0,0) (1,0) (2,0) (3,0) 4 (0,0,0) (1,0,0) "
              "(2,0,0) (3,0,0) 0 2 0 2 0 2 0 2 0 2 0 2 0 2 0 2 0 2 0 2 0 2 0 2 0 2 0 2 0 2 height : 480 width : 640 "
              "mean_error : 0 max_error : 0 dx : 1 dy : 1 yp : 1 xp : 1 sx : 1 kappa1 : 1 kappa2 : 1 kappa3 : 1 f : 1 "
              "Rx : 1 Ry : 1 Rz : 1 Tx : 1 Ty : 1 Tz : 1 ");
    EXPECT_EQ(f.link.requests[1], "camera camcalibstop ");
    EXPECT_TRUE(f.dialog.StartEnabled());
    // Not a number counts as 0 too.
    f.dialog.maxGen.text = "lots";
    // Emptied so that the next count covers the second start only.
    f.link.requests.clear();
    f.dialog.StartClicked();
    EXPECT_EQ(f.link.requests.size(), 2u);
}

// A "camera camcalibnext" answer with the mean error given.
std::string Generation(const std::string& mean) {
    // The names are padded before the colon, as in "width      : 640", so the reader has to cope
    // with extra spaces.
    std::string answer = "height     : 480\nwidth      : 640\nmean_error : " + mean + "\nmax_error  : 9\n";
    for (const char* name : {"dx", "dy", "xp", "yp", "sx", "kappa1", "kappa2", "kappa3", "f", "Rx", "Ry", "Rz", "Tx",
                             "Ty", "Tz"}) {
        answer += std::string(name) + " : 7\n";
    }
    // Four world points close the answer, one for each coordinate row.
    return answer + " (0,0,0) (1,1,1) (2,2,2) (3,3,3) ";
}

TEST(CamCalibRun, GenerationsUntilTheErrorIsBelowTheMinimum) {
    Fixture f;
    f.Fill();
    f.dialog.maxGen.text = "10";
    std::vector<std::string> means = {"9", "3", "0.1", "0"};
    int round = 0;
    // Each generation answers with the next mean error (min error 0.5 x 4 coordinates = 2).
    struct Answering : fe_test::FakeRequestLink {
        std::vector<std::string>* means;
        int* round;
        std::string Ask(const std::string& request) override {
            // Only the generation requests are answered from the list; the first and stop lines go
            // to the base class. Each call uses up one mean, so the list needs an entry for every
            // generation run.
            if (request.rfind("camera camcalibnext ", 0) == 0) {
                requests.push_back(request);
                return Generation((*means)[static_cast<std::size_t>((*round)++)]);
            }
            return FakeRequestLink::Ask(request);
        }
    } link;
    link.means = &means;
    link.round = &round;
    // The fixture's own dialog is bound to f.link, so the overriding link needs a separate dialog,
    // whose grids must be filled again.
    CamCalibDialog dialog(f.shell, f.file.Ini(), link, [&] { ++f.pumped; });
    dialog.Create();
    for (int r = 0; r < 4; ++r) {
        dialog.SetCoordCell(r, 0, "(0,0)");
        dialog.SetCoordCell(r, 1, "(0,0,0)");
    }
    for (int r = 0; r < 15; ++r) {
        dialog.SetParamCell(r, 1, "1");
        dialog.SetParamCell(r, 2, "0");
        dialog.SetParamCell(r, 3, "2");
    }
    dialog.StartClicked();
    // 9 x 4 and 3 x 4 are not below 2; 0.1 x 4 is, so the third generation is the last.
    ASSERT_EQ(link.requests.size(), 5u);
    // Request 0 is the first line, 1 to 3 are the generations with the same text each time, and 4
    // is the stop line.
    EXPECT_EQ(link.requests[1], "camera camcalibnext 2 0.5 ");
    EXPECT_EQ(link.requests[3], "camera camcalibnext 2 0.5 ");
    EXPECT_EQ(link.requests[4], "camera camcalibstop ");
    EXPECT_EQ(dialog.generation.text, "3");
    EXPECT_EQ(dialog.meanError.text, "0.1");
    EXPECT_EQ(dialog.maxError.text, "9");
    // The dialog's own order puts yp in row 2, as the start line in the test above shows, while
    // the answer lists xp there.
    EXPECT_EQ(dialog.Params()[2][0], "xp") << "the names come from the answer";
    EXPECT_EQ(dialog.Params()[2][1], "7");
    // The points at the end of the answer land in column 2, beside the pixel and world columns.
    EXPECT_EQ(dialog.Coords()[3][2], "(3,3,3)");
    // The callback ran once for each generation; the StopEndsAfterTheCurrentGeneration test uses
    // that moment to stop.
    EXPECT_EQ(f.pumped, 3);
}

TEST(CamCalibRun, StopEndsAfterTheCurrentGeneration) {
    Fixture f;
    f.Fill();
    f.dialog.maxGen.text = "100";
    // The key is the full request, trailing space included. A mean of 5 x 4 = 20 is not below 2,
    // so the error does not end this run.
    f.link.answers["camera camcalibnext 2 0.5 "] = Generation("5");
    // The callback has to stop the very dialog it is passed to, which does not exist yet. It
    // captures this pointer by reference, and the pointer is redirected once the dialog is built.
    CamCalibDialog* dialog = &f.dialog;
    CamCalibDialog stopping(f.shell, f.file.Ini(), f.link, [&] { dialog->StopClicked(); });
    dialog = &stopping;
    stopping.Create();
    for (int r = 0; r < 4; ++r) {
        // A start checks only that the cells are filled, not that they hold coordinates, so "a"
        // and "b" will do.
        stopping.SetCoordCell(r, 0, "a");
        stopping.SetCoordCell(r, 1, "b");
    }
    for (int r = 0; r < 15; ++r) {
        stopping.SetParamCell(r, 1, "1");
        stopping.SetParamCell(r, 2, "0");
        stopping.SetParamCell(r, 3, "2");
    }
    stopping.StartClicked();
    // The first line, one generation and the stop line: the request to stop takes effect before a
    // second generation is sent.
    EXPECT_EQ(f.link.requests.size(), 3u);
    EXPECT_EQ(f.link.requests.back(), "camera camcalibstop ");
    EXPECT_EQ(stopping.generation.text, "1");
    EXPECT_EQ(stopping.Params()[0][1], "7") << "the grids updated once more";
}

TEST(CamCalibRun, AnErrorAnswerLeavesTheRunningState) {
    Fixture f;
    f.Fill();
    // The first line still succeeds, so the exception comes from inside the generation loop.
    f.link.failing.insert("camera camcalibnext 2 0.5 ");
    EXPECT_THROW(f.dialog.StartClicked(), EServerInterface);
    EXPECT_FALSE(f.dialog.StartEnabled());
    EXPECT_TRUE(f.dialog.StopEnabled());
    EXPECT_EQ(f.link.requests.back(), "camera camcalibnext 2 0.5 ") << "no stop line";
    // After the exception the dialog still counts as running, and closing it is what makes Start
    // available again.
    f.dialog.CloseClicked();
    EXPECT_TRUE(f.dialog.StartEnabled());
}

TEST(CamCalibSettings, WrittenBackOnClose) {
    Fixture f;
    EXPECT_EQ(f.dialog.HelpContext(), 903);
    // The ini line is "NoFounder Founder NoFounder", and the box shows a single word of it.
    EXPECT_EQ(f.dialog.init.text, "NoFounder");
    f.dialog.traceFile.text = "trace file.txt";
    f.dialog.trace.text = "1";
    // Copies the boxes into the ini object, where the changed trace values and the unchanged
    // numcoords can be read back.
    f.dialog.WriteSettings();
    EXPECT_EQ(f.file.Ini().ReadString("CamCalib", "trace"), "1");
    EXPECT_EQ(f.file.Ini().ReadString("CamCalib", "tracefile"), "trace file.txt");
    EXPECT_EQ(f.file.Ini().ReadString("CamCalib", "numcoords"), "4");
    // The trace file goes into the start line as one word.
    f.Fill();
    f.dialog.maxGen.text = "0";
    f.dialog.StartClicked();
    // The 1 is the trace box and the 4 the coordinate count. The quotes keep the name with its
    // space together as one word between them.
    EXPECT_NE(f.link.requests[0].find(" 1 \"trace file.txt\" 4 "), std::string::npos) << f.link.requests[0];
}

TEST(PixelToWorld, SendsThePointAndTheCalibrationFile) {
    Fixture f;
    PixelToWorldDialog dialog(f.file.Ini(), f.link);
    dialog.Create();
    EXPECT_EQ(dialog.pixel.text, "(1,2)");
    f.Write("cal.txt", {"height : 480", "width : 640", "dx : 1"});
    dialog.file.text = f.Path("cal.txt");
    dialog.OkClicked();
    // The file's lines are joined into one request after the point, each followed by a space,
    // hence the space at the end.
    EXPECT_EQ(f.link.requests, Strings{"camera pixelctoworldc (1,2) height : 480 width : 640 dx : 1 "});
    dialog.file.text = f.Path("none.txt");
    // A file that cannot be opened ends in an exception, as it does for OpenCoords.
    EXPECT_THROW(dialog.OkClicked(), std::runtime_error);
    dialog.pixel.text = "(3,4)";
    dialog.WriteSettings();
    EXPECT_EQ(f.file.Ini().ReadString("PixelToWorldC", "pixelCoord"), "(3,4)");
    // The file name is saved as typed, although the file could not be opened just before.
    EXPECT_EQ(f.file.Ini().ReadString("PixelToWorldC", "camcalibFile"), f.Path("none.txt"));
}

}  // namespace calibration_test
