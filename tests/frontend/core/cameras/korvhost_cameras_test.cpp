// The camera dialogs and the multi-core dialog against a real korvhost whose working folder
// holds the fixture camera plug-in (KVCam: an int, a float, a string and a one-push parameter,
// no device) and a list of .qz files for the file-list camera.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "frontend/core/app/menu_commands.h"
#include "frontend/core/app/request_link.h"
#include "frontend/core/cameras/camera_calibration.h"
#include "frontend/core/cameras/camera_setup.h"
#include "frontend/core/cameras/recorder.h"
#include "frontend/core/multicore/mcp_dialog.h"
#include "frontend/core/util/words.h"
#include "tests/e2e/fixture/korvhost_process.h"
#include "tests/frontend/core/cameras/camera_test_support.h"
#include "tests/plugins/support/plugin_folder.h"

namespace korvhost_cameras_test {

using namespace Korvane;
using fe_cameras_test::Strings;
using fe_cameras_test::YesPrompt;
namespace fs = std::filesystem;

// A korvhost with kvcam.so in its plug-in folder, three 2 x 3 ByteImages of 1, 2 and 3 written
// as a.qz, b.qz, c.qz and listed in list.txt.
class CameraServer : public ::testing::Test {
protected:
    // Each step needs the one before: the process must listen before the link connects, the link
    // takes its shell and initialisation file from `host_`, and the images are made over the
    // connected link. A failed ASSERT here skips the test body but still runs TearDown, which
    // copes with pointers that were never set.
    void SetUp() override {
        server_ = std::make_unique<korv_e2e::KorvhostProcess>(
            korv_e2e::KorvhostProcess::ServerArguments(korv_e2e::FreeLoopbackPort(), korv_e2e::WireOrder::Native, 30),
            [](const std::string& dir) {
                fs::create_directories(dir + "/plugins");
                // Sets the mode outright, whatever the umask gave: the owner may do everything,
                // group and others may read and enter but not write.
                fs::permissions(dir + "/plugins", fs::perms::owner_all | fs::perms::group_read |
                                                      fs::perms::group_exec | fs::perms::others_read |
                                                      fs::perms::others_exec);
                fs::copy_file(korv_test::PluginFixturesFolder() + "kvcam.so", dir + "/plugins/kvcam.so");
                fs::permissions(dir + "/plugins/kvcam.so", fs::perms::owner_all | fs::perms::group_read |
                                                                 fs::perms::group_exec | fs::perms::others_read |
                                                                 fs::perms::others_exec);
            });
        ASSERT_TRUE(server_->WaitUntilListening()) << server_->StandardError();
        host_.emplace(IniText());
        link_ = std::make_unique<TServerInterface>(host_->shell, host_->file.Ini(), "", "127.0.0.1", 30, true,
                                                   server_->Port());
        ASSERT_TRUE(link_->TryConnect());
        requests_ = std::make_unique<ServerRequestLink>(*link_);
        // One image is refilled and written three times, so a.qz holds 1, b.qz holds 2 and c.qz
        // holds 3. A pixel value therefore tells the tests which file was taken.
        for (const char* line : {"create a ByteImage 2 3", "setallpixels a 1", "write a a.qz", "setallpixels a 2",
                                 "write a b.qz", "setallpixels a 3", "write a c.qz", "vartofile \"list.txt\"a.qz b.qz c.qz"}) {
            Exec(line);
        }
    }
    // Taken down in reverse order of use: the request link refers to the server link, which is
    // connected to the process.
    void TearDown() override {
        requests_.reset();
        link_.reset();
        server_.reset();
    }
    // The names after `cameras=` are also section names, and their order gives the index for
    // SelectCamera: 0 is kv, 1 is files. The first empty string after `paramform=` is the line for
    // saved parameter values, which FixtureCameraParameterRows reads at FindItem + 1; the second
    // ends the section.
    static Strings IniText() {
        return {"[version]", "version=V3.47", "", "[camera]", "cameras=kv files", "defaultcamera=none",
                "refresh=manual", "", "[kv]", "cameratype=KVCam", "initstring=", "imagetype=ByteImage ByteImage",
                "nrrois=1", " 0 0 480 640", "paramform=autocamparam", "", "", "[files]", "cameratype=FileCam",
                "initstring=ByteImage list.txt", "imagetype=Default Default ByteImage", "nrrois=1", " 0 0 1 1",
                "paramform=autocamparam", "", ""};
    }
    std::string Exec(const std::string& line) {
        std::string answer;
        // ExecCmd's own result is not looked at, so a test sees a failed command only through the
        // answer text.
        link_->ExecCmd(line, false, answer);
        return answer;
    }
    std::string Folder() const { return server_->Directory() + "/"; }

    // The set-up dialog's host over the real link; snapshots as the main window takes them, the
    // last snapped image the active window.
    class Host : public fe_cameras_test::FakeCameraHost {
    public:
        // The base gets an empty initialisation file because Ini() and GetShell() below hand out
        // the fixture's own, the same ones the link uses. Errors from the link and from the dialog
        // thus end up in one list.
        Host(CameraServer& test) : FakeCameraHost({}), test_(test) {}
        RequestLink& Requests() override { return *test_.requests_; }
        TInitFile& Ini() override { return test_.host_->file.Ini(); }
        Shell& GetShell() override { return test_.host_->shell; }
        HistogramData Histogram(const std::string& image) override {
            events.push_back("histogram " + image);
            return test_.link_->GetHistogram(image, "", "HistogramFrequency");
        }
        void SnapshotRois() override {
            // The counter goes up first, so the first snapshot is snap1. With two ROIs the server
            // makes snap1_r0 and snap1_r1, and the active image becomes snap1_r1.
            const std::string base = "snap" + std::to_string(++snaps);
            test_.requests_->Ask(SnapshotRoisRequest(state->currentCamera, state->currentImageType, base, state->nrRois));
            activeName = base + "_r" + std::to_string(state->nrRois - 1);
            // Only the first word of the answer is kept as the type.
            activeType = GetFirstWord(test_.Exec("gettype " + activeName));
        }
        CameraState* state = nullptr;
        int snaps = 0;

    private:
        CameraServer& test_;
    };

    // The set-up dialog over a host of its own, created and shown.
    struct ShownSetup {
        // The state pointer has to be set before a snapshot can be taken, since SnapshotRois reads
        // the camera, image type and number of ROIs through it. The members are declared so that
        // the dialog is built after the host and state it refers to, and destroyed before them.
        explicit ShownSetup(CameraServer& test) : host(test) {
            host.state = &state;
            dialog.Create();
            dialog.Show();
        }
        Host host;
        CameraState state;
        CameraSetup dialog{host, state};
    };

    std::unique_ptr<korv_e2e::KorvhostProcess> server_;
    std::optional<fe_cameras_test::FakeCameraHost> host_;
    std::unique_ptr<TServerInterface> link_;
    std::unique_ptr<ServerRequestLink> requests_;
};

TEST_F(CameraServer, FileListCameraSnapshotsTwoRoisWithTheirHistogram) {
    ShownSetup setup(*this);
    CameraState& state = setup.state;
    CameraSetup& dialog = setup.dialog;
    ASSERT_EQ(dialog.Cameras().items, (Strings{"kv", "files"}));
    dialog.SelectCamera(1);
    EXPECT_NE(dialog.CamInfo().front().find("FileCam"), std::string::npos);
    dialog.InstallClicked();
    // Its parameter descriptions are its last file name: refused, no rows, the install goes on.
    EXPECT_EQ(host_->Errors(), Strings{"Error in cam init string from server, invalid paramtype:snapshots"});
    EXPECT_TRUE(dialog.Params().empty());
    EXPECT_EQ(state.currentCamera, "files");
    EXPECT_EQ(dialog.MaxRois(), 10);
    dialog.AddRoiClicked();
    ASSERT_EQ(state.nrRois, 2);
    // Index 1 in the list `Default ByteImage`. The first word of the `imagetype` item is the
    // current choice and the rest are the options, so the saved line ends as `ByteImage Default
    // ByteImage`.
    dialog.ImageTypeChosen(1);  // ByteImage
    dialog.SnapshotClicked();
    EXPECT_EQ(Exec("gettype snap1_r0"), "ByteImage");
    EXPECT_EQ(Exec("getpixel snap1_r0 0 0"), "1");
    EXPECT_EQ(Exec("getpixel snap1_r1 0 0"), "2") << "every ROI takes the next file";
    ASSERT_TRUE(dialog.HistogramVisible());
    // The histogram is that of the active image, snap1_r1, read from b.qz: its 2 x 3 pixels are
    // all 2, so the lowest value is 2, the first bin holds 6 and the average is 2.
    EXPECT_EQ(dialog.Histogram()->lowest, 2);
    EXPECT_EQ(dialog.Histogram()->bins.front(), 6);
    EXPECT_EQ(dialog.Average(), 2);
    EXPECT_EQ(Exec("camera getrois files"), "2\n0 0 1 1\n0 0 1 1\n");
    EXPECT_EQ(host_->file.Ini().ReadString("files", "nrrois"), "2");
    EXPECT_EQ(host_->file.Ini().ReadString("files", "imagetype"), "ByteImage Default ByteImage");
}

TEST_F(CameraServer, ContinuousModeEndedByAbortScripts) {
    ShownSetup setup(*this);
    Host& host = setup.host;
    CameraState& state = setup.state;
    CameraSetup& dialog = setup.dialog;
    dialog.SelectCamera(1);
    dialog.InstallClicked();
    // Set by hand, because in this host only SnapshotRois fills in the active image.
    host.activeName = "Continuous";
    host.activeType = "ByteImage";
    int rounds = 0;
    // ContinuousClicked runs its loop within the call and handles messages once a round, so this
    // hook is where the test can end it. In round four it aborts as a script would, and the call
    // returns.
    host.onMessages = [&] {
        if (++rounds == 4) state.AbortContinuous();
    };
    dialog.ContinuousClicked();
    EXPECT_EQ(rounds, 4);
    EXPECT_EQ(state.continuousStop, -1);
    // The list has three files, taken as a, b, c and a again, so four rounds leave the value 1 in
    // the image.
    EXPECT_EQ(Exec("getpixel Continuous 0 0"), "1") << "the fourth file is the first again";
    EXPECT_TRUE(dialog.HistogramVisible());
    EXPECT_TRUE(dialog.Controls().continuous && dialog.Controls().close);
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "display Continuous"), 4);
}

TEST_F(CameraServer, RecordingNumberedFiles) {
    ShownSetup setup(*this);
    CameraState& state = setup.state;
    CameraSetup& dialog = setup.dialog;
    dialog.SelectCamera(1);
    dialog.InstallClicked();
    RecorderDialog recorder(host_->shell, host_->file.Ini(), *requests_, state);
    recorder.Show();
    recorder.fileNameBase.text = "rec";
    // The three numbers are value, lowest and highest, the order in which they are saved at the
    // end as `5 0 1000`.
    recorder.firstShot = {1, 0, 1000};
    recorder.nrShots = {2, 1, 100};
    recorder.InitialiseClicked();
    recorder.RecordClicked();
    ASSERT_EQ(recorder.memo.size(), 2u);
    // A memo line starts with the file name and a tab; what follows is left out of the comparison.
    EXPECT_EQ(recorder.memo[0].rfind("rec1.qz\t", 0), 0u) << recorder.memo[0];
    EXPECT_EQ(recorder.memo[1].rfind("rec2.qz\t", 0), 0u);
    EXPECT_EQ(recorder.firstShot.value, 3);
    // Recorded again without Initialise. Two more shots take the numbers 3 and 4, so the box moves
    // on to 5, and the memo starts afresh with rec3 in its first line.
    recorder.RecordClicked();
    EXPECT_EQ(recorder.memo[0].rfind("rec3.qz\t", 0), 0u) << "the server's numbers run on";
    EXPECT_EQ(recorder.firstShot.value, 5);
    for (const char* file : {"rec1.qz", "rec2.qz", "rec3.qz", "rec4.qz"}) EXPECT_TRUE(fs::exists(Folder() + file)) << file;
    EXPECT_TRUE(recorder.CloseClicked());
    EXPECT_EQ(host_->file.Ini().ReadString("Recorder", "firstshotnr"), "5 0 1000");
}

TEST_F(CameraServer, FixtureCameraParameterRows) {
    ShownSetup setup(*this);
    Host& host = setup.host;
    CameraState& state = setup.state;
    CameraSetup& dialog = setup.dialog;
    dialog.SelectCamera(0);
    dialog.InstallClicked();
    ASSERT_EQ(dialog.Params().size(), 4u) << (host_->shell.errors.empty() ? "" : host_->shell.errors.back());
    // The rows are read through this reference again after Refresh, so it has to show the dialog's
    // current rows and not a copy taken now.
    const auto& rows = dialog.Params();
    EXPECT_EQ(rows[0].kind, CameraParamKind::Int);
    EXPECT_EQ(rows[0].rangeLabel, "[0 .. 100]");
    EXPECT_EQ(rows[1].kind, CameraParamKind::Float);
    EXPECT_EQ(rows[1].rangeLabel, "[0 .. 1]");
    EXPECT_EQ(rows[2].kind, CameraParamKind::String);
    EXPECT_EQ(rows[2].items, (Strings{"Auto", "Manual", "Off"}));
    EXPECT_EQ(rows[3].kind, CameraParamKind::OnePush);
    // The install applied the camera's descriptions to the device (its own values were 42,
    // 0.25 and Manual): Refresh reads them back.
    EXPECT_EQ(Exec("camera getparam kv gain"), "50");
    dialog.RefreshClicked();
    EXPECT_EQ(rows[0].editText, "50");
    EXPECT_EQ(rows[1].editText, "0.5");
    // The slider works in whole steps, 1000 of them over the range 0 to 1: the value 0.5 stands at
    // 500, and moving to 750 below sends 0.75.
    EXPECT_EQ(rows[1].position, 500);
    EXPECT_EQ(rows[2].comboText, "Auto");

    dialog.IntEditExit(0, "70");
    EXPECT_EQ(Exec("camera getparam kv gain"), "70");
    dialog.SliderMoved(1, 750);
    dialog.SliderReleased(1);
    EXPECT_EQ(Exec("camera getparam kv exposure"), "0.75");
    // Emptied so that the check after the push sees only errors the push itself caused.
    host_->shell.errors.clear();
    dialog.OnePushPressed(3);
    EXPECT_EQ(host_->Errors(), Strings{});
    // The camera refuses the one-push while its mode is Off, which gives the second push below its
    // error.
    dialog.ComboChanged(2, "Off");
    EXPECT_EQ(Exec("camera getparam kv mode"), "Off");
    host_->shell.errors.clear();
    dialog.OnePushPressed(3);
    // The link shows the error answer, and the row shows it again.
    ASSERT_FALSE(host_->Errors().empty());
    for (const auto& error : host_->Errors()) EXPECT_EQ(error, " camera is off");
    // The saved line holds name and value pairs for the int, float and string parameters; the
    // one-push has no value and is not in it.
    EXPECT_EQ(host_->file.Ini().GetLine(host_->file.Ini().FindItem("kv", "paramform") + 1),
              "gain 70 exposure 0.75 mode Off");
    // The device keeps at most 98: the row follows on Refresh.
    dialog.IntEditExit(0, "100");
    dialog.RefreshClicked();
    EXPECT_EQ(dialog.Params()[0].editText, "98");
    // A second dialog of the run installs the camera again from the saved line.
    ASSERT_TRUE(dialog.CanClose());
    // Built on the same host and state as the first dialog, so what it shows comes from the shared
    // state and initialisation file. The mode still being Off shows that the saved values were
    // applied, not the defaults.
    CameraSetup again(host, state);
    again.Create();
    again.Show();
    EXPECT_EQ(again.Cameras().text, "kv");
    EXPECT_EQ(again.Params().size(), 4u);
    EXPECT_EQ(Exec("camera getparam kv mode"), "Off");
}

TEST_F(CameraServer, CalibrationGenerationsOfTheServer) {
    host_->file.Ini().WriteString("CamCalib", "height", "480");
    CamCalibDialog dialog(host_->shell, host_->file.Ini(), *requests_, [] {});
    dialog.Create();
    dialog.height.text = "480";
    dialog.width.text = "640";
    dialog.init.text = "Founder";
    dialog.popSize.text = "4";
    dialog.mutationP.text = dialog.deltaP.text = dialog.microP.text = "0.5";
    dialog.trace.text = "0";
    dialog.minError.text = "0";
    dialog.maxGen.text = "2";
    dialog.meanError.text = dialog.maxError.text = "0";
    // The number of rows is set before the cells are filled: four points, one row each.
    dialog.NumCoordsEdited("4");
    // Pixels and world points match the values below: with f = 10 and Tz = 100, a point 100 to the
    // side lands 100 * 10 / 100 = 10 pixels from the centre (319,239). World y runs against pixel
    // y, so (0,100,0) is at row 229.
    const char* pixels[] = {"(319,239)", "(329,239)", "(319,229)", "(309,249)"};
    const char* world[] = {"(0,0,0)", "(100,0,0)", "(0,100,0)", "(-100,-100,0)"};
    for (int r = 0; r < 4; ++r) {
        dialog.SetCoordCell(r, 0, pixels[r]);
        dialog.SetCoordCell(r, 1, world[r]);
    }
    // Every range a single value: the fit is the camera 100 above the plane.
    const char* values[] = {"1", "1", "0", "0", "1", "0", "0", "0", "10", "0", "0", "0", "0", "0", "100"};
    const char* names[] = {"dx", "dy", "xp", "yp", "sx", "kappa1", "kappa2", "kappa3", "f", "Rx", "Ry", "Rz", "Tx",
                           "Ty", "Tz"};
    for (int r = 0; r < 15; ++r) {
        dialog.SetParamCell(r, 0, names[r]);
        // Columns 1 to 3 get the same value, which leaves the search no room to move a parameter.
        for (int c = 1; c < 4; ++c) dialog.SetParamCell(r, c, values[r]);
    }
    dialog.StartClicked();
    EXPECT_EQ(dialog.generation.text, "2") << "a mean error of 0 is not below the minimum 0";
    EXPECT_EQ(dialog.meanError.text, "0");
    EXPECT_EQ(dialog.Params()[14][0], "Tz");
    EXPECT_EQ(dialog.Params()[14][1], "100");
    // Column 2 is the world point computed from the pixel, and it equals the one entered in column
    // 1.
    EXPECT_EQ(dialog.Coords()[1][2], "(100,0,0)");
    EXPECT_TRUE(dialog.StartEnabled());
    // The result saved and converted back.
    dialog.SaveCalibration(Folder() + "cal.txt");
    PixelToWorldDialog toWorld(host_->file.Ini(), *requests_);
    toWorld.Create();
    // The second pixel of the fit, so the saved file must bring back its world point (100,0,0),
    // shown as the last status text.
    toWorld.pixel.text = "(329,239)";
    toWorld.file.text = Folder() + "cal.txt";
    toWorld.OkClicked();
    EXPECT_EQ(host_->shell.statuses.back(), "(100,0,0)");
}

TEST_F(CameraServer, MultiCoreSettingsAndTable) {
    // As with other choice items, the first word is the current value and the rest are the
    // options.
    host_->file.Ini().WriteString("multicoreprocessing", "nested", "false true false");
    host_->file.Ini().WriteString("multicoreprocessing", "enabled", "true true false");
    McpDialog dialog(host_->file.Ini(), *requests_, [] {});
    dialog.Show();
    dialog.RefreshClicked();
    EXPECT_EQ(dialog.nrOfThreads.text, Exec("GetNrThreads"));
    EXPECT_EQ(dialog.nested.text, "false");
    dialog.ThreadsEdited("2");
    // Asked of the server, not of the dialog, so this and the checks after the next two edits show
    // that an edit takes effect there at once.
    EXPECT_EQ(Exec("GetNrThreads"), "2");
    dialog.GainEdited("1.25");
    EXPECT_EQ(Exec("GetMCPGain"), "1.25");
    dialog.EnabledChosen("false");
    EXPECT_EQ(Exec("GetAutoMultiCore"), "false");
    dialog.AdvancedClicked(true);
    // An ASSERT, because the next line reads row 0 and must not do so on an empty table.
    ASSERT_GT(dialog.Table().size(), 10u);
    // A copy on purpose: the table is zeroed and loaded again below, and a reference would change
    // along with it.
    const McpDialog::TableRow first = dialog.Table()[0];
    EXPECT_FALSE(first[3].empty());
    dialog.SaveFile(Folder() + "my calib.txt");
    EXPECT_TRUE(fs::exists(Folder() + "my calib.txt"));
    dialog.ZerosClicked();
    // Column 0 is the operation's name, used here to ask the server directly, so the zeros are
    // known to have reached it before the file is loaded.
    EXPECT_EQ(GetNthWord(1, Exec("getmcpop " + first[0])), "0");
    dialog.OpenFile(Folder() + "my calib.txt");
    EXPECT_EQ(dialog.Table()[0], first) << "the saved table came back";
    dialog.autoMcpRepeat.text = "0";
    dialog.CalibrateClicked();
    EXPECT_EQ(Exec("GetMCPThreshold"), "100000000");
}

}  // namespace korvhost_cameras_test
