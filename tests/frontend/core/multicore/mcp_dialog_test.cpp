// The multi-core processing dialog against a request link that answers from a table: Refresh
// and the Set commands its changed edits send back, the lists, Calibrate with its abort and
// clean-up, the optimisations, the table's rows, defaults and files.

#include <gtest/gtest.h>

#include "frontend/core/multicore/mcp_dialog.h"
#include "frontend/core/util/coords.h"
#include "tests/frontend/core/app/fake_request_link.h"
#include "tests/frontend/core/ini_lines.h"

namespace mcp_dialog_test {

using namespace Korvane;
using Strings = std::vector<std::string>;

// Runs a dialog against canned answers. The first word of an INI list is not one of the choices:
// nested=false true false gives the items true and false.
struct Fixture {
    Fixture() : file({"[multicoreprocessing]", "nested=false true false", "enabled=true true false", ""}) {
        auto& a = link.answers;
        a["GetNrCores"] = "4";
        a["GetNrThreads"] = "4";
        a["GetAffinityMask"] = "0xF";
        a["GetNestedParallel"] = "false";
        a["GetAutoMultiCore"] = "true";
        a["GetMCPThreshold"] = "250000";
        a["GetMCPImageSize"] = "1000";
        a["GetMCPGain"] = "1.5";
        // A calibration table is a row count, then a line with a name and three values for each
        // row; a calibmcpop answer is the three new values alone.
        a["GetMCPCalibTab"] = "3\nMaxPixel 100 200 300\nMinPixel 1 2 3\nZoom 7 8 9\n";
        a["calibmcpop Zoom"] = "70 80 90";
        a["calibmcpop MaxPixel"] = "10 20 30";
        a["calibmcpop MinPixel"] = "11 21 31";
        // Show sends no request itself, so a test's first Sent holds just what its own clicks and
        // edits caused.
        dialog.Show();
    }
    Strings Sent() {
        Strings sent = link.requests;
        link.requests.clear();
        return sent;
    }
    fe_test::IniLines file;
    fe_test::FakeRequestLink link;
    std::function<void()> onMessages;
    int pumped = 0;
    McpDialog dialog{file.Ini(), link, [this] {
                         ++pumped;
                         if (onMessages) onMessages();
                     }};
};

const Strings kGets = {"GetNrCores", "GetNrThreads", "GetAffinityMask", "GetNestedParallel",
                       "GetAutoMultiCore", "GetMCPThreshold", "GetMCPImageSize", "GetMCPGain"};

TEST(McpRefresh, ChangedEditsSendTheirValueBack) {
    Fixture f;
    EXPECT_EQ(f.dialog.nested.items, (Strings{"true", "false"}));
    f.dialog.RefreshClicked();
    // Threads, mask, image size and gain go from empty to the answer, and that change sends the
    // value back. Filling in the cores, the threshold and the two lists sends nothing.
    EXPECT_EQ(f.Sent(), (Strings{"GetNrCores", "GetNrThreads", "SetNrThreads 4", "GetAffinityMask",
                                 "SetAffinityMask 0xF", "GetNestedParallel", "GetAutoMultiCore", "GetMCPThreshold",
                                 "GetMCPImageSize", "SetMCPImageSize 1000", "GetMCPGain", "SetMCPGain 1.5"}));
    EXPECT_EQ(f.dialog.nrOfCores.text, "4");
    EXPECT_EQ(f.dialog.threshold.text, "250000");
    EXPECT_EQ(f.dialog.nested.text, "false");
    EXPECT_EQ(f.dialog.nested.itemIndex, 1);
    EXPECT_EQ(f.dialog.enabled.itemIndex, 0);
    // Nothing changed since: only the Get commands.
    f.dialog.RefreshClicked();
    EXPECT_EQ(f.Sent(), kGets);
    // With Advanced the table comes too.
    f.dialog.AdvancedClicked(true);
    // AdvancedClicked(true) has already loaded the table, so that request is dropped before the
    // refresh is measured.
    f.Sent();
    f.dialog.RefreshClicked();
    Strings expected = kGets;
    expected.push_back("GetMCPCalibTab");
    EXPECT_EQ(f.Sent(), expected);
}

// Empty text sends nothing, so a cleared field does not reach the server, and a typed threshold
// sends nothing either. The other edits and both lists send at once.
TEST(McpRefresh, TypingAndChoosing) {
    Fixture f;
    f.dialog.ThreadsEdited("");
    f.dialog.ThreadsEdited("2");
    f.dialog.AffinityMaskEdited("0x3");
    f.dialog.ImageSizeEdited("");
    f.dialog.GainEdited("2");
    f.dialog.ThresholdEdited("9");
    f.dialog.NestedChosen("true");
    f.dialog.EnabledChosen("false");
    EXPECT_EQ(f.Sent(), (Strings{"SetNrThreads 2", "SetAffinityMask 0x3", "SetMCPGain 2", "SetNestedParallel true",
                                 "SetAutoMultiCore false"}));
}

TEST(McpTable, RowsAndTheirCommands) {
    Fixture f;
    f.dialog.AdvancedClicked(true);
    ASSERT_EQ(f.dialog.Table().size(), 3u);
    EXPECT_EQ(f.dialog.Table()[2], (McpDialog::TableRow{"Zoom", "7", "8", "9"}));
    f.Sent();
    // Sets the first value of each row to 0 and sends the whole row: MaxPixel 100 200 300 goes out
    // as 0 200 300.
    f.dialog.ZerosClicked();
    EXPECT_EQ(f.Sent(), (Strings{"setmcpopvals MaxPixel 0 200 300", "setmcpopvals MinPixel 0 2 3",
                                 "setmcpopvals Zoom 0 8 9"}));
    f.dialog.SetCurrentRow(1);
    // Column 0 is the name, so column 2 is the second value: MinPixel 0 2 3 becomes 0 5 3.
    // DefaultClicked then sends 3 5 3, where the first value equals the third.
    f.dialog.SetCell(1, 2, "5");
    f.dialog.SetClicked();
    f.dialog.DefaultClicked();
    EXPECT_EQ(f.Sent(), (Strings{"setmcpopvals MinPixel 0 5 3", "setmcpopvals MinPixel 3 5 3"}));
    f.dialog.DefaultsClicked();
    EXPECT_EQ(f.Sent(), (Strings{"DefaultMCPCalib", "GetMCPCalibTab"}));
    // Fewer words than announced: the missing cells stay empty; an absurd count is bounded.
    f.link.answers["GetMCPCalibTab"] = "2\nZoom 1\n";
    f.dialog.LoadCalibTable();
    EXPECT_EQ(f.dialog.Table(), (std::vector<McpDialog::TableRow>{{"Zoom", "1", "", ""}, {"", "", "", ""}}));
    f.link.answers["GetMCPCalibTab"] = "2147483647\n";
    f.dialog.LoadCalibTable();
    EXPECT_EQ(f.dialog.Table().size(), static_cast<std::size_t>(McpDialog::kMaxTableRows));
    // A count that is no number gives an empty table instead of an exception. The row chosen above
    // no longer exists then, so SetClicked must not send for it.
    f.link.answers["GetMCPCalibTab"] = "none";
    f.dialog.LoadCalibTable();
    EXPECT_TRUE(f.dialog.Table().empty());
    f.dialog.SetClicked();
    f.dialog.ZerosClicked();
    EXPECT_EQ(f.Sent(), (Strings{"GetMCPCalibTab", "GetMCPCalibTab", "GetMCPCalibTab"}));
}

TEST(McpTable, FilesGoToTheServer) {
    Fixture f;
    f.dialog.SaveFile("/tmp/my calib.txt");
    f.dialog.OpenFile("/tmp/QZ_MCP_Calib.txt");
    Strings expected = {"WriteMCPCalibTabToFile \"/tmp/my calib.txt\"", "ReadMCPCalibTabFromFile /tmp/QZ_MCP_Calib.txt"};
    const Strings sent = f.Sent();
    // The path with a space is quoted, the other is not. Only the first three requests are
    // compared, as the rest belong to the refresh.
    EXPECT_EQ(Strings(sent.begin(), sent.begin() + 3),
              (Strings{expected[0], expected[1], "GetNrCores"})) << "Open refreshes";
}

TEST(McpCalibrate, RepeatZeroSendsTheStartThreshold) {
    Fixture f;
    f.dialog.threshold.text = "250000";
    f.dialog.autoMcpRepeat.text = "0";
    // With no round to run, the smallest value is still the start value 100000000; it is sent and
    // shown, and last takes the old 250000.
    f.dialog.CalibrateClicked();
    EXPECT_EQ(f.Sent(), Strings{"SetMCPThreshold 100000000"});
    EXPECT_EQ(f.dialog.threshold.text, "100000000");
    EXPECT_EQ(f.dialog.last.text, "250000");
    EXPECT_EQ(f.dialog.CalibrateCaption(), "Calibrate");
    EXPECT_TRUE(f.dialog.DoneEnabled());
}

TEST(McpCalibrate, TheSmallestAnswerWins) {
    Fixture f;
    std::vector<std::string> answers = {"5000", "3000", "4000"};
    // All three rounds send the same text, for which the answer table holds one answer only, so
    // this link hands out a queue. front() needs an entry, so the repeat count must not exceed the
    // number of answers.
    struct Answering : fe_test::FakeRequestLink {
        std::vector<std::string>* queue;
        std::string Ask(const std::string& request) override {
            requests.push_back(request);
            if (request.rfind("CalibAutoMCP", 0) != 0) return "";
            const std::string a = queue->front();
            queue->erase(queue->begin());
            return a;
        }
    } link;
    link.queue = &answers;
    std::vector<std::string> seen;
    // The callback needs the dialog it is passed to, so it goes through a pointer that is set
    // before the first click.
    McpDialog* dialog = nullptr;
    McpDialog calibrating(f.file.Ini(), link, [&] {
        seen.push_back(dialog->CalibrateCaption() + " " + dialog->autoMcpRepeat.text + " " +
                       (dialog->DoneEnabled() ? "done" : "busy"));
    });
    dialog = &calibrating;
    calibrating.autoMcpRepeat.text = "3";
    calibrating.nrOfThreads.text = "4";
    calibrating.gain.text = "1.5";
    calibrating.CalibrateClicked();
    // The smallest answer, 3000, is sent once at the end, while last holds 4000, the answer of the
    // third round.
    EXPECT_EQ(link.requests, (Strings{"CalibAutoMCP 4 1.5", "CalibAutoMCP 4 1.5", "CalibAutoMCP 4 1.5",
                                      "SetMCPThreshold 3000"}));
    EXPECT_EQ(seen, (Strings{"Abort 3 busy", "Abort 2 busy", "Abort 1 busy"}));
    EXPECT_EQ(calibrating.last.text, "4000");
    EXPECT_EQ(calibrating.autoMcpRepeat.text, "3") << "the count it started with";
}

TEST(McpCalibrate, PressingAgainAbortsAfterTheRound) {
    Fixture f;
    f.link.answers["CalibAutoMCP 4 1.5"] = "7000";
    f.dialog.nrOfThreads.text = "4";
    f.dialog.gain.text = "1.5";
    int calls = 0;
    f.onMessages = [&] {
        // Messages are handled before a round's request: the first call precedes round one, and
        // the second stops round two before it asks. The nested click only marks the abort and
        // returns, and 7000 from round one is still sent.
        if (++calls == 2) {
            f.dialog.CalibrateClicked();
            EXPECT_EQ(f.dialog.CalibrateCaption(), "Aborting");
        }
    };
    f.dialog.CalibrateClicked();
    EXPECT_EQ(f.Sent(), (Strings{"CalibAutoMCP 4 1.5", "SetMCPThreshold 7000"}));
    EXPECT_EQ(f.dialog.CalibrateCaption(), "Calibrate");
    EXPECT_EQ(f.dialog.autoMcpRepeat.text, "10");
}

TEST(McpCalibrate, AnAnswerThatIsNoNumberStillCleansUp) {
    Fixture f;
    // Threads and gain are empty, hence the two spaces. The exception reaches the caller, but the
    // start threshold is sent and the buttons are reset first.
    f.link.answers["CalibAutoMCP  "] = "fast";
    EXPECT_THROW(f.dialog.CalibrateClicked(), EConvertError);
    EXPECT_EQ(f.Sent(), (Strings{"CalibAutoMCP  ", "SetMCPThreshold 100000000"}));
    EXPECT_EQ(f.dialog.CalibrateCaption(), "Calibrate");
    EXPECT_TRUE(f.dialog.DoneEnabled());
    EXPECT_FALSE(f.dialog.Running());
}

TEST(McpOptimize, OneRowOrAllRowsRepeated) {
    Fixture f;
    f.dialog.AdvancedClicked(true);
    f.Sent();
    f.dialog.repeat.text = "2";
    f.dialog.SetCurrentRow(2);
    f.dialog.OptimizeClicked();
    EXPECT_EQ(f.Sent(), (Strings{"calibmcpop Zoom", "calibmcpop Zoom"}));
    EXPECT_EQ(f.dialog.Table()[2], (McpDialog::TableRow{"Zoom", "70", "80", "90"}));
    EXPECT_EQ(f.dialog.repeat.text, "2");
    f.dialog.repeat.text = "1";
    f.dialog.OptimizeAllClicked();
    EXPECT_EQ(f.Sent(), (Strings{"calibmcpop MaxPixel", "calibmcpop MinPixel", "calibmcpop Zoom"}));
    EXPECT_EQ(f.dialog.CurrentRow(), 2);
    EXPECT_EQ(f.dialog.OptimizeAllCaption(), "Optimize All");
    // An abort request between rows ends the run.
    f.onMessages = [&] {
        // pumped counts on from the two runs above, so 7 fits only their repeat counts; a change
        // there moves the abort. Of the fifteen requests that five repeats of three rows would
        // make, one is sent.
        if (f.pumped == 7) f.dialog.OptimizeAllClicked();
    };
    f.dialog.repeat.text = "5";
    f.dialog.OptimizeAllClicked();
    EXPECT_EQ(f.Sent(), (Strings{"calibmcpop MaxPixel"}));
    EXPECT_EQ(f.dialog.OptimizeAllCaption(), "Optimize All");
    EXPECT_EQ(f.dialog.repeat.text, "5");
    EXPECT_TRUE(f.dialog.DoneEnabled());
}

}  // namespace mcp_dialog_test
