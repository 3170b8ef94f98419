// The camera set-up dialog against a request link that answers from a table: the cameras
// listed, Install and the reinstall of a later dialog, Remove, the parameter rows' requests,
// the ROI table's limits and lines, snapshots with their histogram and continuous mode.

#include <gtest/gtest.h>

#include "frontend/core/cameras/camera_setup.h"
#include "frontend/core/util/coords.h"
#include "tests/frontend/core/cameras/camera_test_support.h"

namespace camera_setup_test {

using namespace Korvane;
using fe_cameras_test::FakeCameraHost;
using fe_cameras_test::Strings;

const char* const kInfo =
    "gain CAM_IntParam 50 0 100\n"
    "exposure CAM_FloatParam 0.5 0.5 2.3\n"
    "mode CAM_StringParam Auto Auto Manual Off\n"
    "label CAM_StringParam none <default>\n"
    "whitebalance CAM_OnePushParam  onepushdummyparam\n";
// The same parameters in the same order as kInfo, since rows are matched by position, but with
// other current values. A test can tell by them whether a row was filled at the install or by a
// refresh.
const char* const kFromCamera =
    "gain CAM_IntParam 42 0 100\n"
    "exposure CAM_FloatParam 1.4 0.5 2.3\n"
    "mode CAM_StringParam Manual Auto Manual Off\n"
    "label CAM_StringParam seen <default>\n"
    "whitebalance CAM_OnePushParam  onepushdummyparam\n";

// c1 has a saved parameter line, c2 an empty one, and old has a type that the fixture does not
// register. Tests index into these sections, so an added or removed line shifts their
// expectations.
Strings CameraIni(const std::string& defaultCamera = "none") {
    return {"[camera]",
            "cameras=c1 c2 old",
            "defaultcamera=" + defaultCamera,
            "refresh=manual",
            "",
            "[c1]",
            "cameratype=KVCam",
            "initstring=",
            "imagetype=ByteImage ByteImage FloatImage",
            "nrrois=1",
            " 0 0 480 640",
            "paramform=autocamparam",
            "gain 12",
            "",
            "[c2]",
            "cameratype=FileCam",
            "initstring=ByteImage list.txt",
            "imagetype=Default Default",
            "nrrois=1",
            " 0 0 1 1",
            "paramform=autocamparam",
            "",
            "",
            "[old]",
            "cameratype=GoneCam",
            "nrrois=1",
            " 0 0 1 1",
            "paramform=autocamparam",
            "",
            ""};
}

// A host answering like a KVCam called c1 that reports room for four ROIs of 480 x 640.
struct Fixture {
    explicit Fixture(const std::string& defaultCamera = "none") : host(CameraIni(defaultCamera)) {
        // The answers are keyed by the complete request, so a request that differs by a single
        // blank does not match its entry.
        auto& a = host.link.answers;
        a["getregisteredcameras"] = "FileCam KVBadCam KVCam MFCam ";
        a["caminfo KVCam"] = "KVCam: a test camera\nof 480 x 640 pixels\n";
        // The first word is the largest number of ROIs; the third and fifth are the largest height
        // and width. The table is checked against them at the install.
        a["camera getmaxroisheightwidth c1"] = "4 1 480 1 640";
        a["camera getparamsinfo c1"] = kInfo;
        a["camera getparamsinfofromcamera c1"] = kFromCamera;
        a["camera getrois c1"] = "1\n0 0 480 640\n";
    }
    // Create comes before Show. Show asks the server for the registered types and builds the
    // camera list, which selecting by index depends on.
    CameraSetup& Open() {
        dialog.Create();
        dialog.Show();
        return dialog;
    }
    // Selects c1 and installs it.
    CameraSetup& Installed() {
        Open();
        dialog.SelectCamera(0);
        dialog.InstallClicked();
        // Sent hands over the requests logged so far and empties the log, so a test that starts
        // here sees just its own requests.
        host.Sent();
        host.shell.errors.clear();
        return dialog;
    }

    // Members are built in the order they are declared. The dialog is constructed from host and
    // state, so it has to stay below both.
    FakeCameraHost host;
    CameraState state;
    CameraSetup dialog{host, state};
};

TEST(CameraSetupList, OnlyTypesTheServerKnows) {
    Fixture f;
    f.Open();
    EXPECT_EQ(f.dialog.Cameras().items, (Strings{"c1", "c2"})) << "GoneCam is not registered";
    EXPECT_EQ(f.dialog.Cameras().itemIndex, -1) << "defaultcamera none selects nothing";
    EXPECT_EQ(f.host.Sent(), Strings{"getregisteredcameras"});
    // Showing the dialog turns the set-up item off, and closing it turns the item on again.
    EXPECT_EQ(f.host.events, (Strings{"setup off"}));
    // A second show builds no list again.
    f.dialog.Show();
    EXPECT_EQ(f.host.Sent(), Strings{});
}

TEST(CameraSetupList, SelectingAnUninstalledCameraShowsItsTypeInformation) {
    Fixture f;
    f.Open();
    // Drops the request for the registered types, so the next check sees what the selection sends.
    f.host.Sent();
    f.dialog.SelectCamera(0);
    EXPECT_EQ(f.host.Sent(), Strings{"caminfo KVCam"});
    EXPECT_TRUE(f.dialog.CamInfoVisible());
    // The answer is split at its line breaks, and the last break adds no empty line.
    EXPECT_EQ(f.dialog.CamInfo(), (Strings{"KVCam: a test camera", "of 480 x 640 pixels"}));
    EXPECT_EQ(f.dialog.CameraName(), "c1");
    EXPECT_EQ(f.dialog.CameraType(), "KVCam");
    EXPECT_EQ(f.dialog.ImageTypes().text, "ByteImage");
    // A listed camera that is not installed can be installed or deleted, but not removed.
    EXPECT_TRUE(f.dialog.Controls().install && f.dialog.Controls().del && !f.dialog.Controls().remove);
    // The error answer of caminfo is shown in the memo instead.
    f.host.link.failing.insert("caminfo FileCam");
    f.dialog.SelectCamera(1);
    EXPECT_EQ(f.dialog.CamInfo(), Strings{"[caminfo FileCam] failed"});
}

TEST(CameraSetupInstall, FirstInstallSendsTheCameraItsRoisAndParameters) {
    Fixture f;
    f.Open();
    f.dialog.SelectCamera(0);
    f.host.Sent();
    f.dialog.InstallClicked();
    // The order matters: the limits have to be known before the ROIs are checked and sent, and the
    // parameter rows have to exist before their values go out. The first request ends in a blank
    // because the init string of c1 is empty. gain 12 comes from the saved line, the other values
    // from the camera's answer.
    EXPECT_EQ(f.host.Sent(), (Strings{"camera install c1 KVCam ", "camera getmaxroisheightwidth c1",
                                      "camera getparamsinfo c1", " camera setrois c1 1 0 0 480 640 ",
                                      " camera setparams c1 gain 12 exposure 0.5 mode Auto label none"}));
    EXPECT_EQ(f.host.Errors(), Strings{});
    EXPECT_EQ(f.state.currentCamera, "c1");
    EXPECT_EQ(f.state.currentImageType, "ByteImage");
    EXPECT_TRUE(f.state.Installed("c1"));
    // The first word of the limits answer.
    EXPECT_EQ(f.dialog.MaxRois(), 4);
    EXPECT_EQ(f.dialog.Params().size(), 5u);
    // The installed camera becomes the default in the file, which is how a later dialog finds it.
    EXPECT_EQ(f.host.file.Ini().ReadString("camera", "defaultcamera"), "c1");
    // The saved line held just gain 12 before. After the install it lists all rows that have a
    // value.
    EXPECT_EQ(f.host.Section("c1").back(), "gain 12 exposure 0.5 mode Auto label none")
        << "the parameter line follows the rows";
    const CameraSetupControls& c = f.dialog.Controls();
    EXPECT_TRUE(c.remove && c.addRoi && c.removeRoi && c.snapshot && c.continuous && c.imageTypeGroup && c.paramBox);
    // While a camera is installed its name boxes are locked, and it has to be removed before it
    // can be deleted.
    EXPECT_FALSE(c.install || c.nameBoxes || c.del);
    EXPECT_EQ(f.host.events.back(), "camera items on");
}

TEST(CameraSetupInstall, AStoredRoiOutsideTheMaximumResetsTheTable) {
    Fixture f;
    // Set before the dialog opens, because the install reads the limits. The saved ROI of 480 x
    // 640 does not fit into 240 x 320.
    f.host.link.answers["camera getmaxroisheightwidth c1"] = "4 1 240 1 320";
    f.Open();
    f.dialog.SelectCamera(0);
    f.dialog.InstallClicked();
    EXPECT_EQ(f.dialog.Rois().Rows(), (std::vector<RoiCells>{{"0", "0", "240", "320"}}));
    // Index 0 is the header, 4 the nrrois line and 5 the first ROI, so the corrected table has
    // also reached the file.
    EXPECT_EQ(f.host.Section("c1")[5], " 0 0 240 320");
}

TEST(CameraSetupInstall, ReopeningInstallsTheDefaultCameraAgainWithoutInstalling) {
    Fixture f;
    f.Installed();
    // CanClose is part of the sequence: it reports the set-up item as on again, and the next
    // dialog opens after that.
    ASSERT_TRUE(f.dialog.CanClose());
    EXPECT_EQ(f.host.events.back(), "setup on");
    // A later dialog of the same run finds the camera installed.
    CameraSetup again(f.host, f.state);
    again.Create();
    again.Show();
    EXPECT_EQ(again.Cameras().text, "c1");
    // There is no install request and no setrois. The saved parameter values are sent first, then
    // the camera's own values and ROIs are read back, so the table ends up with the camera's ROIs.
    EXPECT_EQ(f.host.Sent(),
              (Strings{"getregisteredcameras", "camera getmaxroisheightwidth c1", "camera getparamsinfo c1",
                       " camera setparams c1 gain 12 exposure 0.5 mode Auto label none",
                       "camera getparamsinfofromcamera c1", "camera getrois c1"}));
    EXPECT_EQ(again.Rois().Rows(), (std::vector<RoiCells>{{"0", "0", "480", "640"}}));
}

TEST(CameraSetupInstall, AnErrorAnswerStopsTheInstall) {
    Fixture f;
    // The trailing blank is part of the request and has to be part of the key, or the install
    // would not fail.
    f.host.link.failing.insert("camera install c1 KVCam ");
    f.Open();
    f.dialog.SelectCamera(0);
    f.dialog.InstallClicked();
    EXPECT_EQ(f.host.Errors(), Strings{"[camera install c1 KVCam ] failed"});
    // After the failed request neither the flag nor the default camera changes, and Install stays
    // available for another try.
    EXPECT_FALSE(f.state.Installed("c1"));
    EXPECT_EQ(f.host.file.Ini().ReadString("camera", "defaultcamera"), "none");
    EXPECT_TRUE(f.dialog.Controls().install);
    // No name: nothing is sent.
    f.host.Sent();
    // An empty name is refused before any request is made.
    f.dialog.NameEdited("");
    f.dialog.InstallClicked();
    EXPECT_EQ(f.host.Sent(), Strings{});
    EXPECT_EQ(f.host.Errors().back(), "no camera selected");
}

TEST(CameraSetupInstall, AFileListCameraHasNoParameterRows) {
    Fixture f;
    // Limits of 1 x 1 just hold the saved ROI 0 0 1 1, so the table is not reset and goes out
    // unchanged.
    f.host.link.answers["camera getmaxroisheightwidth c2"] = "10 1 1 1 1";
    f.host.link.answers["camera getparamsinfo c2"] = "no snapshots taken yet";
    f.Open();
    f.dialog.SelectCamera(1);
    f.host.Sent();
    f.dialog.InstallClicked();
    EXPECT_EQ(f.host.Errors(), Strings{"Error in cam init string from server, invalid paramtype:snapshots"});
    EXPECT_TRUE(f.dialog.Params().empty());
    EXPECT_TRUE(f.state.Installed("c2")) << "the install goes on";
    // With no parameter rows there is no setparams request, but the ROIs are still sent.
    EXPECT_EQ(f.host.Sent(), (Strings{"camera install c2 FileCam ByteImage list.txt",
                                      "camera getmaxroisheightwidth c2", "camera getparamsinfo c2",
                                      " camera setrois c2 1 0 0 1 1 "}));
    EXPECT_TRUE(f.dialog.Controls().snapshot);
}

TEST(CameraSetupInstall, RemoveForgetsTheCamera) {
    Fixture f;
    f.Installed();
    f.dialog.RemoveClicked();
    EXPECT_EQ(f.host.Sent(), Strings{"camera remove c1"});
    EXPECT_FALSE(f.state.Installed("c1"));
    EXPECT_EQ(f.state.currentCamera, "");
    EXPECT_EQ(f.host.file.Ini().ReadString("camera", "defaultcamera"), "none");
    // Removing puts the table back to one ROI of zeros, not to an empty table.
    EXPECT_EQ(f.dialog.Rois().Rows(), (std::vector<RoiCells>{{"0", "0", "0", "0"}}));
    EXPECT_TRUE(f.dialog.Params().empty());
    EXPECT_EQ(f.host.events.back(), "camera items off");
    EXPECT_FALSE(f.dialog.Controls().snapshot);
}

TEST(CameraSetupParams, RowsTalkToTheCamera) {
    Fixture f;
    f.Installed();
    // Rows: gain, exposure, mode, label (free entry), whitebalance (one-push).
    f.dialog.IntEditExit(0, "70");
    EXPECT_EQ(f.host.Sent(), Strings{"camera setparam c1 gain 70"});
    // The slider follows the edit, and the saved line in the file follows both.
    EXPECT_EQ(f.dialog.Params()[0].position, 70);
    EXPECT_EQ(f.host.Section("c1").back(), "gain 70 exposure 0.5 mode Auto label none");
    // 101 is above the maximum of 100 and -1 below the minimum of 0. The two errors are collected
    // in that order.
    f.dialog.IntEditExit(0, "101");
    f.dialog.IntEditExit(0, "-1");
    EXPECT_EQ(f.host.Errors(), (Strings{"parameter to high", "parameter to low"}));
    EXPECT_EQ(f.host.Sent(), Strings{}) << "an out-of-range value is not sent";
    // Text that is no number leaves the method as an exception instead of a message.
    EXPECT_THROW(f.dialog.IntEditExit(0, "many"), EConvertError);

    // The maximum itself is accepted and is the last of the thousand steps.
    f.dialog.FloatEditExit(1, "2.3");
    EXPECT_EQ(f.host.Sent(), Strings{"camera setparam c1 exposure 2.3"});
    EXPECT_EQ(f.dialog.Params()[1].position, 1000);
    // 0.4 fails first and 2.31 second, so the message about the low value is the last but one.
    f.dialog.FloatEditExit(1, "0.4");
    f.dialog.FloatEditExit(1, "2.31");
    EXPECT_EQ(f.host.Errors().back(), "parameter is to high");
    EXPECT_EQ(f.host.Errors()[f.host.Errors().size() - 2], "parameter is to low");

    f.dialog.ComboChanged(2, "Off");
    f.dialog.ComboChanged(3, "free_text");
    EXPECT_EQ(f.host.Sent(), (Strings{"camera setparam c1 mode Off", "camera setparam c1 label free_text"}));
    // Requests and the saved line separate names and values by blanks, so a blank inside a value
    // would be read as the end of it.
    f.dialog.FreeEntryBlank();
    EXPECT_EQ(f.host.Errors().back(), "No spaces allowed in parameter");
}

TEST(CameraSetupParams, ADragSendsOneLineWhenItEnds) {
    Fixture f;
    f.Installed();
    // Six moves from 500 to 600. The last one gives 0.5 + 600 * 0.0018 = 1.58, and the edit shows
    // it before anything is sent.
    for (int position = 500; position <= 600; position += 20) f.dialog.SliderMoved(1, position);
    EXPECT_EQ(f.dialog.Params()[1].editText, "1.58");
    EXPECT_EQ(f.host.Sent(), Strings{});
    // Releasing the slider sends the value of the last move, so the positions passed on the way do
    // not reach the camera.
    f.dialog.SliderReleased(1);
    EXPECT_EQ(f.host.Sent(), Strings{"camera setparam c1 exposure 1.58"});
    f.dialog.SliderMoved(0, 33);
    f.dialog.SliderReleased(0);
    EXPECT_EQ(f.host.Sent(), Strings{"camera setparam c1 gain 33"});
}

TEST(CameraSetupParams, OnePushSendsThenRefreshes) {
    Fixture f;
    f.Installed();
    // A one-push row has no value of its own, so dummyparam goes in its place. The two refresh
    // requests then fetch what the camera has changed.
    f.dialog.OnePushPressed(4);
    EXPECT_EQ(f.host.Sent(), (Strings{"camera setparam c1 whitebalance dummyparam",
                                      "camera getparamsinfofromcamera c1", "camera getrois c1"}));
    // Also after an error answer.
    f.host.link.failing.insert("camera setparam c1 whitebalance dummyparam");
    f.dialog.OnePushPressed(4);
    EXPECT_EQ(f.host.Sent(), (Strings{"camera setparam c1 whitebalance dummyparam",
                                      "camera getparamsinfofromcamera c1", "camera getrois c1"}));
    EXPECT_EQ(f.host.Errors(), Strings{"[camera setparam c1 whitebalance dummyparam] failed"});
}

TEST(CameraSetupParams, ARowTheControlsCannotShowSendsNothing) {
    Fixture f;
    // 500 is above the maximum of 100, so the refresh disables the gain row. The answer has a
    // single line, and the other rows keep their values.
    f.host.link.answers["camera getparamsinfofromcamera c1"] = "gain CAM_IntParam 500 0 100\n";
    f.Installed();
    f.dialog.RefreshClicked();
    EXPECT_FALSE(f.dialog.Params()[0].showable);
    f.host.Sent();
    // 5 would be in range, but the row's state decides: a disabled row sends nothing from its edit
    // or its slider.
    f.dialog.IntEditExit(0, "5");
    f.dialog.SliderReleased(0);
    EXPECT_EQ(f.host.Sent(), Strings{});
    f.dialog.ComboChanged(2, "Off");
    EXPECT_EQ(f.host.Sent(), Strings{"camera setparam c1 mode Off"}) << "the other rows work";
    // The disabled gain is left out of the saved line too; exposure and label still have the
    // values from the install.
    EXPECT_EQ(f.host.Section("c1").back(), "exposure 0.5 mode Off label none");
}

TEST(CameraSetupRois, LimitsOfAddAndRemove) {
    Fixture f;
    f.Installed();
    // The install leaves a single ROI, and the last one cannot be removed.
    f.dialog.RemoveRoiClicked();
    EXPECT_EQ(f.host.Errors(), Strings{"Can not remove last ROI"});
    // Three additions to the one ROI reach the camera's limit of four, so the next one is refused.
    for (int i = 0; i < 3; ++i) f.dialog.AddRoiClicked();
    EXPECT_EQ(f.dialog.Rois().Count(), 4);
    EXPECT_EQ(f.state.nrRois, 4);
    f.dialog.AddRoiClicked();
    EXPECT_EQ(f.host.Errors().back(), "Can not add more ROIs");
    EXPECT_EQ(f.host.shell.statuses.back(), "");
    EXPECT_EQ(f.host.Sent(), Strings{}) << "Add ROI sends nothing to the camera";
    // With nrrois at index 4, the four ROIs are at 5 to 8, which makes index 8 the fourth.
    EXPECT_EQ(f.host.Section("c1")[4], "nrrois=4");
    EXPECT_EQ(f.host.Section("c1")[8], " 0 0 480 640") << "copies of the last ROI";
    // Chooses the row that the removal works on.
    f.dialog.CurrentRoi(1);
    f.dialog.RemoveRoiClicked();
    EXPECT_EQ(f.state.nrRois, 3);
    EXPECT_EQ(f.host.Section("c1")[4], "nrrois=3");
    // One ROI line less moves paramform up to the index the fourth ROI had.
    EXPECT_EQ(f.host.Section("c1")[8], "paramform=autocamparam");
}

TEST(CameraSetupRois, AddCopiesTheLastRoi) {
    Fixture f;
    f.Installed();
    // The columns are start row, start column, height and width, so column 2 is the height. The
    // edit comes before the addition to show that the copy takes the edited cells.
    f.dialog.RoiEdited(0, 2, "100");
    f.dialog.AddRoiClicked();
    EXPECT_EQ(f.dialog.Rois().Rows(),
              (std::vector<RoiCells>{{"0", "0", "100", "640"}, {"0", "0", "100", "640"}}));
    EXPECT_EQ(f.host.Section("c1")[4], "nrrois=2");
    // The second ROI line, right behind the first at index 5.
    EXPECT_EQ(f.host.Section("c1")[6], " 0 0 100 640");
    // Not a current camera: refused.
    f.state.currentCamera = "other";
    f.dialog.AddRoiClicked();
    EXPECT_EQ(f.host.Errors().back(), CameraSetup::kNoCurrentCamera);
    // The refusal leaves the table as it was.
    EXPECT_EQ(f.dialog.Rois().Count(), 2);
}

TEST(CameraSetupRois, RefreshTakesTheCamerasRois) {
    Fixture f;
    f.Installed();
    // Replaces the fixture's answer after the install, so the new ROIs can only come in through
    // the refresh.
    f.host.link.answers["camera getrois c1"] = "3\n0 0 480 640\n10 10 100 100\n20 20 5 5\n";
    f.dialog.RefreshClicked();
    EXPECT_EQ(f.dialog.Rois().Count(), 3);
    EXPECT_EQ(f.state.nrRois, 3);
    // Kept in one local because both iterators below have to come from the same vector.
    const Strings section = f.host.Section("c1");
    // The range ends before index 9 and so covers nrrois, the three ROIs and paramform, which has
    // to follow them directly.
    EXPECT_EQ(Strings(section.begin() + 4, section.begin() + 9),
              (Strings{"nrrois=3", " 0 0 480 640", " 10 10 100 100", " 20 20 5 5", "paramform=autocamparam"}));
}

TEST(CameraSetupSnapshot, SendsTheRoisThenShowsTheHistogram) {
    Fixture f;
    f.Installed();
    f.dialog.AddRoiClicked();
    // Turns the copied second ROI into 10 10 100 100, so the two differ in the request.
    f.dialog.RoiEdited(1, 0, "10");
    f.dialog.RoiEdited(1, 1, "10");
    f.dialog.RoiEdited(1, 2, "100");
    f.dialog.RoiEdited(1, 3, "100");
    f.host.activeName = "snapshot1_r1";
    // Drops the events of opening and installing, so the list below starts with the snapshot.
    f.host.events.clear();
    f.host.execTime = "{snapshot time}";
    f.dialog.SnapshotClicked();
    // The ROIs go out before the snapshot is taken, and the refresh follows. The snapshot itself
    // shows up as a host event, not as a request.
    EXPECT_EQ(f.host.Sent(), (Strings{" camera setrois c1 2 0 0 480 640  10 10 100 100 ",
                                      "camera getparamsinfofromcamera c1", "camera getrois c1"}));
    EXPECT_EQ(f.host.events, (Strings{"snapshotrois", "histogram snapshot1_r1"}));
    EXPECT_TRUE(f.dialog.HistogramVisible());
    EXPECT_EQ(f.dialog.Average(), 1);
    EXPECT_EQ(f.host.shell.Of("time").back(), "{snapshot time}") << "the snapshot's time, not the refresh's";
    // A FloatImage has no histogram here; nor does a missing image window.
    f.host.activeType = "FloatImage";
    f.dialog.SnapshotClicked();
    EXPECT_FALSE(f.dialog.HistogramVisible());
    EXPECT_EQ(f.dialog.Average(), 0);
    // Brings the histogram back first, so that the last step fails for the missing window and not
    // for the image type.
    f.host.activeType = "ByteImage";
    f.dialog.SnapshotClicked();
    EXPECT_TRUE(f.dialog.HistogramVisible());
    f.host.activeName.clear();
    f.dialog.SnapshotClicked();
    EXPECT_FALSE(f.dialog.HistogramVisible());
}

TEST(CameraSetupSnapshot, RefusedWithoutTheSelectedCamera) {
    Fixture f;
    f.Open();
    // The default camera is none and nothing has been selected, so the click is refused and the
    // request for the types stays the only one.
    f.dialog.SnapshotClicked();
    EXPECT_EQ(f.host.Errors(), Strings{CameraSetup::kNoCurrentCamera});
    EXPECT_EQ(f.host.Sent(), Strings{"getregisteredcameras"});
}

TEST(CameraSetupContinuous, RunsUntilAbortScriptsThenRestoresEverything) {
    Fixture f;
    f.Installed();
    f.host.activeName = "Continuous";
    f.host.imageCreation = 3;
    int rounds = 0;
    // Runs each time the loop lets the host handle its messages, which is the one place where user
    // actions can reach a running loop.
    f.host.onMessages = [&] {
        // The window refuses to close meanwhile; Ctrl+Y in the main window ends the run.
        EXPECT_FALSE(f.dialog.CanClose());
        EXPECT_TRUE(f.dialog.Controls().stopContinuous);
        EXPECT_FALSE(f.dialog.Controls().continuous || f.dialog.Controls().close || f.dialog.Controls().cameraBox);
        // Ends the run through the shared state instead of the dialog's own button.
        if (++rounds == 3) f.state.AbortContinuous();
    };
    f.host.events.clear();
    // Does not return before the run has ended; everything below sees the dialog after its
    // clean-up.
    f.dialog.ContinuousClicked();
    EXPECT_EQ(rounds, 3);
    const Strings snap = {"camera snapshot c1 ByteImage 0 Continuous"};
    // The ROIs are sent once, then one snapshot per round. Without auto refresh the camera's
    // values are read once, after the loop.
    EXPECT_EQ(f.host.Sent(), (Strings{" camera setrois c1 1 0 0 480 640 ", snap[0], snap[0], snap[0],
                                      "camera getparamsinfofromcamera c1", "camera getrois c1"}));
    // -1 is the resting value; a run that left another one behind would not be over for the rest
    // of the program.
    EXPECT_EQ(f.state.continuousStop, -1);
    // The run switches image creation to 1 and has to put back the value it found, here 3.
    EXPECT_EQ(f.host.imageCreation, 3);
    EXPECT_EQ(f.host.events.front(), "lock");
    EXPECT_EQ(f.host.events[1], "image creation 1");
    // The lock is released before image creation is restored, and the controls are enabled last.
    EXPECT_EQ(Strings(f.host.events.end() - 3, f.host.events.end()),
              (Strings{"unlock", "image creation 3", "enable all"}));
    EXPECT_TRUE(f.dialog.Controls().continuous && f.dialog.Controls().close && !f.dialog.Controls().stopContinuous);
    // One box for each of the three refused attempts to close.
    EXPECT_EQ(f.host.shell.Of("box"), Strings(3, "Form can not be closed: First stop snapshoting contiguously."));
    EXPECT_TRUE(f.dialog.CanClose());
}

TEST(CameraSetupContinuous, AnErrorAnswerOrNoImageWindowEndsTheRun) {
    Fixture f;
    f.Installed();
    f.host.activeName = "Continuous";
    // The first snapshot already fails, so this run ends by its error, and the same clean-up has
    // to follow.
    f.host.link.failing.insert("camera snapshot c1 ByteImage 0 Continuous");
    f.dialog.ContinuousClicked();
    EXPECT_EQ(f.host.Errors(), Strings{"[camera snapshot c1 ByteImage 0 Continuous] failed"});
    EXPECT_EQ(f.state.continuousStop, -1);
    EXPECT_TRUE(f.dialog.Controls().continuous);
    EXPECT_EQ(f.host.events.back(), "enable all");

    f.host.link.failing.clear();
    // An empty name stands for no active image window, which ends the run although the snapshot
    // itself succeeded.
    f.host.activeName.clear();
    f.host.Sent();
    f.dialog.ContinuousClicked();
    // The count covers both runs: neither of them got as far as handling messages.
    EXPECT_EQ(f.host.pumped, 0) << "the loop ended after its first round";
    // Index 0 is the setrois request that starts each run.
    EXPECT_EQ(f.host.Sent()[1], "camera snapshot c1 ByteImage 0 Continuous");
    EXPECT_EQ(f.state.continuousStop, -1);
}

TEST(CameraSetupContinuous, TheStopButtonEndsTheRun) {
    Fixture f;
    f.Installed();
    f.host.activeName = "Continuous";
    f.dialog.AutoRefreshClicked(true);
    // Presses Stop during the first round, so one snapshot is taken.
    f.host.onMessages = [&] { f.dialog.StopContinuousClicked(); };
    f.dialog.ContinuousClicked();
    EXPECT_EQ(f.host.pumped, 1);
    // Auto refresh refreshes in every round.
    EXPECT_EQ(f.host.Sent(), (Strings{" camera setrois c1 1 0 0 480 640 ", "camera snapshot c1 ByteImage 0 Continuous",
                                      "camera getparamsinfofromcamera c1", "camera getrois c1",
                                      "camera getparamsinfofromcamera c1", "camera getrois c1"}));
    // Closing writes the auto refresh setting to the file, which started with manual.
    ASSERT_TRUE(f.dialog.CanClose());
    EXPECT_EQ(f.host.file.Ini().ReadString("camera", "refresh"), "auto");
}

TEST(CameraSetupClose, AppliesWhenTheCurrentCameraIsSelected) {
    Fixture f;
    f.Installed();
    // Fills the rows with the camera's values, which is why Close sends gain 42 and not the saved
    // 12.
    f.dialog.RefreshClicked();
    f.host.Sent();
    f.dialog.CloseClicked();
    // The parameters go first, then the ROIs. Both requests start with a blank, and so must the
    // key of the failing one below.
    EXPECT_EQ(f.host.Sent(), (Strings{" camera setparams c1 gain 42 exposure 1.4 mode Manual label seen",
                                      " camera setrois c1 1 0 0 480 640 "}));
    f.host.link.failing.insert(" camera setparams c1 gain 42 exposure 1.4 mode Manual label seen");
    f.dialog.CloseClicked();
    EXPECT_EQ(f.host.Errors(), Strings{"[ camera setparams c1 gain 42 exposure 1.4 mode Manual label seen] failed"});
    // Another camera selected: nothing is applied.
    f.dialog.SelectCamera(1);
    f.host.Sent();
    f.dialog.CloseClicked();
    EXPECT_EQ(f.host.Sent(), Strings{});
}

}  // namespace camera_setup_test
