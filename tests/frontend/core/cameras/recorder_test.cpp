// The recorder dialog: the first-shot number after each recording, Initialise without a
// camera, and the state after Close and a new show.

#include <gtest/gtest.h>

#include "frontend/core/cameras/recorder.h"
#include "tests/frontend/core/cameras/camera_test_support.h"

namespace recorder_test {

using namespace Korvane;
using fe_cameras_test::Strings;

// Members are built in declaration order, so the dialog stays last: its initialiser already uses
// the shell, the ini, the link and the camera above it.
struct Fixture {
    Fixture() : file({"[Recorder]", "filenamebase=rec", "firstshotnr=1 0 1000000", "nrshots=10 1 1000", ""}) {
        // The same two-line answer serves each record request; the newline at its end adds no
        // third memo line.
        link.answers["camera record "] = "rec1.qz\t<5 us>\nrec2.qz\t<6 us>\n";
    }
    fe_test::RecordingShell shell;
    fe_test::IniLines file;
    fe_test::FakeRequestLink link;
    CameraState camera;
    RecorderDialog dialog{shell, file.Ini(), link, camera};
};

TEST(Recorder, EachRecordMovesTheFirstShotOn) {
    Fixture f;
    f.camera.currentCamera = "cam";
    f.dialog.Show();
    EXPECT_FALSE(f.dialog.RecordEnabled());
    f.dialog.InitialiseClicked();
    EXPECT_TRUE(f.dialog.RecordEnabled());
    EXPECT_FALSE(f.dialog.BoxesEnabled());
    f.dialog.RecordClicked();
    // The step is nrshots, not the number of files in the answer: 1 + 10 = 11 although two files
    // came back, then 21.
    EXPECT_EQ(f.dialog.firstShot.value, 11);
    EXPECT_EQ(f.dialog.memo, (Strings{"rec1.qz\t<5 us>", "rec2.qz\t<6 us>"}));
    f.dialog.RecordClicked();
    EXPECT_EQ(f.dialog.firstShot.value, 21);
    EXPECT_EQ(f.link.requests, (Strings{"camera initcamrecorder cam rec 1 10", "camera record ", "camera record "}))
        << "the server keeps its first number until the next Initialise";
    ASSERT_TRUE(f.dialog.CloseClicked());
    EXPECT_EQ(f.link.requests.back(), "camera closecamrecorder ");
    // Close stores the moved number in front of the entry's own limits, which stay 0 and 1000000.
    EXPECT_EQ(f.file.Ini().ReadString("Recorder", "firstshotnr"), "21 0 1000000");
    EXPECT_TRUE(f.dialog.memo.empty());
    f.dialog.Show();
    EXPECT_FALSE(f.dialog.RecordEnabled()) << "Record waits for Initialise again";
    EXPECT_EQ(f.dialog.firstShot.value, 21);
}

TEST(Recorder, TheBoxKeepsItsLimits) {
    Fixture f;
    // The dialog exists already, so this entry counts because it is read after construction.
    f.file.Ini().WriteString("Recorder", "firstshotnr", "995 0 1000");
    f.camera.currentCamera = "cam";
    f.dialog.Show();
    f.dialog.InitialiseClicked();
    f.dialog.RecordClicked();
    // 995 + 10 would be 1005; the box stops at its upper limit of 1000.
    EXPECT_EQ(f.dialog.firstShot.value, 1000);
}

TEST(Recorder, NothingWithoutACamera) {
    Fixture f;
    f.dialog.Show();
    f.dialog.InitialiseClicked();
    EXPECT_EQ(f.shell.errors, Strings{"no current camera selected"});
    EXPECT_TRUE(f.link.requests.empty());
    EXPECT_FALSE(f.dialog.RecordEnabled());
}

TEST(Recorder, AFailedCloseKeepsTheWindowAndTheIni) {
    Fixture f;
    f.camera.currentCamera = "cam";
    f.dialog.Show();
    f.dialog.fileNameBase.text = "other";
    // The key is the whole request, with the blank at its end. The exception leaves CloseClicked
    // before the ini is written, so "other" is not stored.
    f.link.failing.insert("camera closecamrecorder ");
    EXPECT_THROW(f.dialog.CloseClicked(), EServerInterface);
    EXPECT_EQ(f.file.Ini().ReadString("Recorder", "filenamebase"), "rec");
}

}  // namespace recorder_test
