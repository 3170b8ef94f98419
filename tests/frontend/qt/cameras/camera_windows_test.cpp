// The camera menu's windows and the multi-core dialog in the main window, against a real
// korvhost whose working folder holds the fixture camera plug-in: a camera added and installed
// through the set-up dialog, its snapshot with the histogram, continuous mode ended by Ctrl+Y,
// the recorder, the calibration window, the file-drop camera watching a folder into which the
// test drops BMP files, and the one multi-core dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "frontend/core/cameras/camera_calibration.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/qt/cameras/calibration_windows.h"
#include "frontend/qt/cameras/camera_setup_dialog.h"
#include "frontend/qt/cameras/file_drop_window.h"
#include "frontend/qt/cameras/param_rows_view.h"
#include "frontend/qt/cameras/recorder_window.h"
#include "frontend/qt/multicore/mcp_window.h"
#include "frontend/qt/tools/plot_box.h"
#include "tests/e2e/fixture/korvhost_process.h"
#include "tests/frontend/qt/shell/shell_test_support.h"
#include "tests/plugins/support/plugin_folder.h"

namespace camera_windows_test {

namespace fs = std::filesystem;
using qt_shell_test::ShellUnderTest;
using qt_shell_test::ShippedIni;
using qt_shell_test::Strings;

// A korvhost with kvcam.so in its plug-in folder.
class QtCameraWindows : public ::testing::Test {
protected:
    // One server serves the whole suite, so whatever a test leaves there, such as an installed
    // camera or a changed threshold, is still present for the next one. The main window is built
    // anew for each test in SetUp.
    static void SetUpTestSuite() {
        server_ = new korv_e2e::KorvhostProcess(
            korv_e2e::KorvhostProcess::ServerArguments(korv_e2e::FreeLoopbackPort(), korv_e2e::WireOrder::Native, 30),
            [](const std::string& dir) {
                // Full rights for the owner, read and execute for the rest: nobody but the owner
                // may write to the plug-in or its folder.
                const auto perms = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec;
                fs::create_directories(dir + "/plugins");
                // Set explicitly because the mode of a newly created folder depends on the
                // process's umask. The copied plug-in gets the same mode below instead of the one
                // it has in the fixtures folder.
                fs::permissions(dir + "/plugins", perms);
                fs::copy_file(korv_test::PluginFixturesFolder() + "kvcam.so", dir + "/plugins/kvcam.so");
                fs::permissions(dir + "/plugins/kvcam.so", perms);
            });
        ASSERT_TRUE(server_->WaitUntilListening());
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        // The ini file carries the server's port, so Start connects to the suite's korvhost
        // without further settings.
        shell_ = std::make_unique<ShellUnderTest>(ShippedIni("127.0.0.1", server_->Port()));
        shell_->window->Start();
        ASSERT_TRUE(shell_->window->Link().IsConnected());
        // Requests hands out what was sent since its last call. The result is dropped here so that
        // a test does not meet the start-up commands.
        shell_->Requests();
    }
    void TearDown() override {
        // The child windows are closed while the main window still exists; the reset then destroys
        // the shell.
        shell_->window->CloseAll(true);
        shell_.reset();
    }
    std::string Exec(const std::string& line) {
        std::string answer;
        shell_->window->Link().ExecCmd(line, false, answer);
        return answer;
    }
    KorvaneQt::MainWindow& Window() { return *shell_->window; }
    // The name is that of a menu action, the same that Trigger takes.
    bool Enabled(const char* action) { return Window().Action(action)->isEnabled(); }
    // Opens the set-up dialog, adds the camera `name` of type KVCam and installs it.
    KorvaneQt::CameraSetupDialog* InstalledCamera(const std::string& name) {
        shell_->Trigger("CameraSetup");
        KorvaneQt::CameraSetupDialog* dialog = Window().CameraSetupWindow();
        // Lets the caller's ASSERT_NE report the missing dialog, since a helper that returns a
        // value cannot use the ASSERT macros itself.
        if (dialog == nullptr) return nullptr;
        // A name already in the box is not added a second time. The dialog is then returned as it
        // stands, without pressing Install.
        if (dialog->CameraBox()->findText(QString::fromStdString(name)) < 0) {
            QTest::keyClicks(dialog->NameEdit(), QString::fromStdString(name));
            QTest::keyClicks(dialog->TypeEdit(), "KVCam");
            QTest::mouseClick(dialog->Button("Add"), Qt::LeftButton);
            QTest::mouseClick(dialog->Button("Install"), Qt::LeftButton);
        }
        // Runs the events the clicks have posted, so the caller sees the dialog and the menu items
        // in their settled state.
        QApplication::processEvents();
        return dialog;
    }
    // Waits (events running) until the condition holds, at most five seconds.
    static bool Eventually(const std::function<bool()>& condition) {
        QElapsedTimer clock;
        clock.start();
        while (!condition() && clock.elapsed() < 5000) QTest::qWait(10);
        // Tested once more after the loop, so a condition that came true during the last wait
        // still counts.
        return condition();
    }

    static inline korv_e2e::KorvhostProcess* server_ = nullptr;
    std::unique_ptr<ShellUnderTest> shell_;
};

TEST_F(QtCameraWindows, SetupInstallsTheFixtureCameraAndTakesASnapshot) {
    // Both items depend on an installed camera; they are expected to be enabled once the dialog
    // has installed one.
    EXPECT_FALSE(Enabled("CameraSnapshot"));
    EXPECT_FALSE(Enabled("RecorderItem"));
    KorvaneQt::CameraSetupDialog* dialog = InstalledCamera("kvqt");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(Enabled("CameraSetup")) << "one set-up dialog at a time";
    // The blank before the name is part of the stored list, unlike in the default camera's entry.
    EXPECT_EQ(Window().Ini().ReadString("camera", "cameras"), " kvqt");
    EXPECT_EQ(Window().Ini().ReadString("camera", "defaultcamera"), "kvqt");
    // The rows come from the plug-in's parameters: row 0 is the gain, edited below, and row 3 is a
    // push button instead of an edit.
    ASSERT_EQ(dialog->CameraParamRows()->RowCount(), 4);
    EXPECT_EQ(dialog->CameraParamRows()->RowControls(3).push->text(), "one push");
    EXPECT_TRUE(Enabled("CameraSnapshot") && Enabled("CameraContinuous") && Enabled("RecorderItem"));
    EXPECT_EQ(Window().CameraState().currentCamera, "kvqt");
    // The gain row's edit: the snapshot is filled with the gain.
    QLineEdit* gain = dialog->CameraParamRows()->RowControls(0).edit;
    gain->setFocus();
    gain->selectAll();
    QTest::keyClicks(gain, "33");
    // Return hands over the typed value. The server is then asked for it, which shows that it went
    // beyond the edit field.
    QTest::keyClick(gain, Qt::Key_Return);
    EXPECT_EQ(Exec("camera getparam kvqt gain"), "33");
    // Empties the record so that the commands of the snapshot start at index 0.
    shell_->Requests();
    QTest::mouseClick(dialog->Button("SnapshotROIs"), Qt::LeftButton);
    QApplication::processEvents();
    const Strings sent = shell_->Requests();
    ASSERT_GE(sent.size(), 3u);
    // The blanks at both ends belong to the command as it is sent, so the comparison has to
    // include them.
    EXPECT_EQ(sent[0], " camera setrois kvqt 1 0 0 480 640 ");
    EXPECT_EQ(sent[1].rfind("camera snapshotrois kvqt Default snapshot1", 0), 0u) << sent[1];
    ASSERT_NE(Window().ActiveImageWindow(), nullptr);
    EXPECT_EQ(Window().ActiveImageWindow()->ImageType(), "ByteImage") << "the plug-in camera's own type";
    EXPECT_FALSE(dialog->HistogramBox()->isHidden());
    // The picture is filled with the gain, so every pixel is 33 and so is the average.
    EXPECT_EQ(dialog->AverageEdit()->text(), "33");
    // Closing gives the Setup item back; a new dialog installs the camera again without
    // "camera install".
    dialog->close();
    QApplication::processEvents();
    EXPECT_TRUE(Enabled("CameraSetup"));
    shell_->Requests();
    shell_->Trigger("CameraSetup");
    // The server still has the camera from before the dialog was closed, so the new dialog asks
    // for its parameters and leaves out the installation.
    const Strings reopened = shell_->Requests();
    EXPECT_EQ(std::count_if(reopened.begin(), reopened.end(),
                            [](const std::string& r) { return r.rfind("camera install", 0) == 0; }),
              0);
    EXPECT_NE(std::find(reopened.begin(), reopened.end(), "camera getparamsinfo kvqt"), reopened.end());
    ASSERT_NE(Window().CameraSetupWindow(), nullptr);
    EXPECT_EQ(Window().CameraSetupWindow()->CameraBox()->currentText(), "kvqt");
    Window().CameraSetupWindow()->close();
}

TEST_F(QtCameraWindows, ContinuousModeEndsWithCtrlY) {
    // The key reaches the main window's shortcut only in a shown, active window.
    Window().show();
    QApplication::setActiveWindow(&Window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    KorvaneQt::CameraSetupDialog* dialog = InstalledCamera("kvrun");
    ASSERT_NE(dialog, nullptr);
    // One snapshot first, so that an image window is there before continuous mode starts.
    QTest::mouseClick(dialog->Button("SnapshotROIs"), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_NE(Window().ActiveImageWindow(), nullptr);
    int rounds = 0;
    bool refused = false;
    QTimer watcher;
    watcher.setInterval(20);
    // The click on the continuous button does not return until the mode has ended, so the checks
    // and the stopping key must come from a timer that fires in the events processed meanwhile.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // The flag is 0 while the mode runs. Ticks before the start and after the stop are
        // ignored, so they neither count as rounds nor check the buttons.
        if (Window().CameraState().continuousStop != 0) return;
        // A way out if the key has no effect: after 100 ticks of 20 ms, about two seconds, the
        // mode is aborted. Otherwise the click below would not return and the test would hang.
        if (++rounds > 100) {
            ADD_FAILURE() << "Ctrl+Y did not stop continuous mode";
            Window().CameraState().AbortContinuous();
            return;
        }
        EXPECT_TRUE(dialog->Button("Stop continuous Cntr+Y")->isEnabled());
        EXPECT_FALSE(dialog->Button("Close")->isEnabled());
        // Compared with == so that the close attempt and the key happen once. The two rounds
        // before it show that the mode keeps running by itself.
        if (rounds == 3) {
            // The window refuses to close meanwhile.
            dialog->close();
            // Read right after close(), while the mode is still on; once it has stopped, the
            // dialog closes normally.
            refused = !dialog->isHidden();
            // The key goes to the widget with the focus, as a real key press would, and has to
            // find its way to the main window's shortcut from there.
            QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &Window(), Qt::Key_Y,
                            Qt::ControlModifier);
        }
    });
    watcher.start();
    QTest::mouseClick(dialog->Button("Continuous ROI 0"), Qt::LeftButton);
    watcher.stop();
    // Fewer than three rounds would mean that the mode ended before the key was sent.
    EXPECT_GE(rounds, 3);
    EXPECT_TRUE(refused);
    EXPECT_EQ(Window().CameraState().continuousStop, -1);
    EXPECT_TRUE(dialog->Button("Continuous ROI 0")->isEnabled());
    EXPECT_FALSE(dialog->Button("Stop continuous Cntr+Y")->isEnabled());
    // The lock taken for the run has to be released, or the main window would stay blocked after
    // the stop.
    EXPECT_FALSE(Window().State().Locked());
    EXPECT_EQ(Exec("isimage Continuous").rfind("ok", 0), 0u);
    // The refused close also told the user why; the prompt of the test shell records the text
    // instead of showing a box.
    EXPECT_NE(std::find(shell_->prompt.boxes.begin(), shell_->prompt.boxes.end(),
                        "Form can not be closed: First stop snapshoting contiguously."),
              shell_->prompt.boxes.end());
    dialog->close();
}

TEST_F(QtCameraWindows, RecorderOfTheInstalledCamera) {
    // A file-list camera over three images the server writes.
    for (const char* line : {"create a ByteImage 2 3", "write a a.qz", "write a b.qz",
                             "vartofile \"list.txt\"a.qz b.qz"}) {
        Exec(line);
    }
    shell_->Trigger("CameraSetup");
    KorvaneQt::CameraSetupDialog* dialog = Window().CameraSetupWindow();
    ASSERT_NE(dialog, nullptr);
    // InstalledCamera cannot be used here, as this camera has another type and needs an init
    // string naming the image type and the list file.
    QTest::keyClicks(dialog->NameEdit(), "files");
    QTest::keyClicks(dialog->TypeEdit(), "FileCam");
    QTest::keyClicks(dialog->InitStringEdit(), "ByteImage list.txt");
    QTest::mouseClick(dialog->Button("Add"), Qt::LeftButton);
    QTest::mouseClick(dialog->Button("Install"), Qt::LeftButton);
    ASSERT_EQ(Window().CameraState().currentCamera, "files");
    shell_->Trigger("RecorderItem");
    KorvaneQt::RecorderWindow& recorder = Window().RecorderDialog();
    ASSERT_TRUE(recorder.isVisible());
    // Recording has to be initialised first. Initialise enables Record and locks the base name, so
    // the name cannot change between the shots of one recording.
    EXPECT_FALSE(recorder.RecordButton()->isEnabled());
    // Selecting everything first makes the typed text replace the base name already there.
    recorder.BaseEdit()->selectAll();
    QTest::keyClicks(recorder.BaseEdit(), "qtrec");
    recorder.FirstShotBox()->setValue(5);
    recorder.ShotsBox()->setValue(2);
    QTest::mouseClick(recorder.InitialiseButton(), Qt::LeftButton);
    EXPECT_TRUE(recorder.RecordButton()->isEnabled());
    EXPECT_FALSE(recorder.BaseEdit()->isEnabled());
    QTest::mouseClick(recorder.RecordButton(), Qt::LeftButton);
    // Two shots from number 5 write qtrec5.qz and qtrec6.qz, and the box moves on to 7, ready for
    // the next recording.
    EXPECT_EQ(recorder.FirstShotBox()->value(), 7);
    EXPECT_TRUE(recorder.Memo()->toPlainText().startsWith("qtrec5.qz\t"));
    EXPECT_TRUE(fs::exists(server_->Directory() + "/qtrec6.qz"));
    QTest::mouseClick(recorder.CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(recorder.isVisible());
    // The number reached is stored when the window closes, so the entry starts with 7 and not with
    // the 5 that was typed.
    EXPECT_EQ(Window().Ini().ReadString("Recorder", "firstshotnr"), "7 0 1000000");
    Window().CameraSetupWindow()->close();
}

TEST_F(QtCameraWindows, FileDropCameraTakesTheFilesDroppedIntoAFolder) {
    char pattern[] = "/tmp/qt_filedrop_XXXXXX";
    const std::string folder = std::string(mkdtemp(pattern)) + "/";
    // The script run for a dropped file: it reads the pixel at 0 0 of the image just taken, and
    // its answer ends up in the variable named in the result field.
    std::ofstream(folder + "drop.qzs") << "getpixel %currentimage 0 0\n";
    shell_->Trigger("FileDropCamera");
    // There may be no current sub-window, and qobject_cast gives null for a window of another
    // class. Both cases end at the assertion below.
    auto* window = Window().Mdi()->currentSubWindow() != nullptr
                       ? qobject_cast<KorvaneQt::FileDropWindow*>(Window().Mdi()->currentSubWindow()->widget())
                       : nullptr;
    ASSERT_NE(window, nullptr);
    // Types into a field through key events, as a user does, after selecting the old text so that
    // it is replaced.
    const auto set = [&](const char* name, const std::string& text) {
        QLineEdit* edit = window->Edit(name);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(text));
    };
    set("FileNamebaseEdit", folder + "img");
    set("SequenceNrEdit", "001");
    set("ScriptNameEdit", folder + "drop.qzs");
    set("ResultEdit", "$dropres");
    // Base name, number and extension make up the name to look for: "img", 001 in three digits and
    // "bmp" give img001.bmp.
    window->DigitsBox()->setValue(3);
    window->ExtensionBox()->setCurrentText("bmp");
    QTest::mouseClick(window->StartButton(), Qt::LeftButton);
    // Start is disabled while the folder is watched. Stopping here on failure saves waiting five
    // seconds for files that nobody would take.
    ASSERT_FALSE(window->StartButton()->isEnabled());
    // Each picture has one colour of its own, so a single pixel tells which file was read.
    for (const auto& [name, colour] : {std::pair{"img001.bmp", qRgb(10, 20, 30)}, std::pair{"img002.bmp", qRgb(40, 50, 60)}}) {
        QImage picture(3, 2, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(QString::fromStdString(folder + name), "BMP"));
    }
    // The number moves up by one for each file taken, so 003 means that both 001 and 002 are done.
    // The waiting keeps events running, without which the window could not look for files.
    ASSERT_TRUE(Eventually([&] { return window->Edit("SequenceNrEdit")->text() == "003"; }))
        << window->Edit("SequenceNrEdit")->text().toStdString() << " " << Window().ErrorPanel()->text().toStdString();
    // One window followed the stream, named after the last file.
    EXPECT_NE(Window().ImageWindowNamed(folder + "img002"), nullptr);
    EXPECT_EQ(Window().ImageWindowNamed(folder + "img001"), nullptr);
    // The image has the file's full path without the extension as its name on the server, and its
    // colour is that of the second picture.
    EXPECT_EQ(Exec("getpixel " + folder + "img002 0 0"), "(40,50,60)");
    // The script ran for the second file too, so the variable holds its colour and not (10,20,30).
    EXPECT_EQ(Exec("getvar &$dropres"), "(40,50,60)\n");
    EXPECT_EQ(window->Edit("SearchEdit")->text().toStdString(), folder + "img003.bmp") << "the last file looked for";
    QTest::mouseClick(window->StopButton(), Qt::LeftButton);
    EXPECT_TRUE(window->StartButton()->isEnabled());
    QTest::mouseClick(window->CloseButton(), Qt::LeftButton);
    QApplication::processEvents();
    // The number reached is stored on closing, so a later start goes on with the file after the
    // last one taken.
    EXPECT_EQ(Window().Ini().ReadString("filedropcam", "sequencenr"), "003");
    fs::remove_all(folder);
}

TEST_F(QtCameraWindows, OneMultiCoreDialog) {
    shell_->Trigger("MultiCP");
    const Strings sent = shell_->Requests();
    // Finds the dialog among the main window's children by its class; the result is null if none
    // was opened.
    auto* open = Window().findChild<KorvaneQt::McpWindow*>();
    ASSERT_NE(open, nullptr);
    KorvaneQt::McpWindow& dialog = *open;
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "GetNrCores"), 1) << "one refresh as it opens";
    EXPECT_EQ(dialog.Edit("NrOfThreadsEdit")->text().toStdString(), Exec("GetNrThreads"));
    shell_->Trigger("MultiCP");
    // The first dialog is still open at this point, so a second one would make the count 2.
    EXPECT_EQ(Window().findChildren<KorvaneQt::McpWindow*>().size(), 1) << "a second choice shows the open dialog";
    QLineEdit* threads = dialog.Edit("NrOfThreadsEdit");
    threads->selectAll();
    QTest::keyClicks(threads, "3");
    // The value reaches the server while it is being typed; no Return key is needed here.
    EXPECT_EQ(Exec("GetNrThreads"), "3");
    dialog.AdvancedBox()->setChecked(true);
    EXPECT_FALSE(dialog.TableGroup()->isHidden());
    EXPECT_GT(dialog.Table()->rowCount(), 10);
    // The prompt stands in for the file dialogs: the answer has to be in place before the button
    // is clicked. The file can be checked directly because the server runs on the same machine.
    shell_->prompt.saveFile = server_->Directory() + "/qt_calib.txt";
    QTest::mouseClick(dialog.Button("SaveButton"), Qt::LeftButton);
    EXPECT_TRUE(fs::exists(server_->Directory() + "/qt_calib.txt"));
    shell_->prompt.openFiles = {server_->Directory() + "/qt_calib.txt"};
    // Cleared just before the click, so that the command reading the file must be the first one
    // recorded.
    shell_->Requests();
    QTest::mouseClick(dialog.Button("OpenButton"), Qt::LeftButton);
    const Strings opened = shell_->Requests();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened[0], "ReadMCPCalibTabFromFile " + server_->Directory() + "/qt_calib.txt");
    // setText, unlike typing, does not emit textEdited, so the model is given the same value
    // directly on the next line.
    dialog.Edit("AutoMCPRepeatEdit")->setText("0");
    dialog.Model().autoMcpRepeat.text = "0";
    QTest::mouseClick(dialog.Button("CalibrateButton"), Qt::LeftButton);
    // With a repeat count of 0 no round is run, and the threshold field is left at this value.
    EXPECT_EQ(dialog.Edit("ThresholdEdit")->text(), "100000000");
    QTest::mouseClick(dialog.Button("DoneButton"), Qt::LeftButton);
    QApplication::processEvents();
}

TEST_F(QtCameraWindows, MultiCoreCalibrateAbortedByItsButton) {
    shell_->Trigger("MultiCP");
    auto* dialog = Window().findChild<KorvaneQt::McpWindow*>();
    ASSERT_NE(dialog, nullptr);
    // The run changes the server's threshold, and the server is shared by the suite, so the value
    // is kept here and put back at the end.
    const std::string threshold = Exec("GetMCPThreshold");
    QLineEdit* repeat = dialog->Edit("AutoMCPRepeatEdit");
    repeat->selectAll();
    // Large enough that the run is still going when the timer clicks.
    QTest::keyClicks(repeat, "1000");
    QPushButton* calibrate = dialog->Button("CalibrateButton");
    bool sawRun = false;
    QString afterAbort;
    QTimer watcher;
    watcher.setInterval(5);
    // As in continuous mode, the click that starts the run returns only when it is over, so the
    // abort has to come from the timer.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // The field counts down during the run, so a text other than "1000" means that a round has
        // been completed. sawRun keeps later ticks from clicking again.
        if (sawRun || repeat->text() == "1000") return;
        // A round has run: the run shows its count and holds Done.
        sawRun = calibrate->text() == "Abort" && !dialog->Button("DoneButton")->isEnabled();
        // The same button starts and aborts. Its caption is read at once, since "Aborting" lasts
        // only until the run has ended and is then replaced by "Calibrate".
        QTest::mouseClick(calibrate, Qt::LeftButton);
        afterAbort = calibrate->text();
    });
    watcher.start();
    shell_->Requests();
    QTest::mouseClick(calibrate, Qt::LeftButton);
    watcher.stop();
    EXPECT_TRUE(sawRun);
    EXPECT_EQ(afterAbort, "Aborting");
    EXPECT_EQ(calibrate->text(), "Calibrate");
    EXPECT_EQ(repeat->text(), "1000") << "the count the run started with";
    EXPECT_TRUE(dialog->Button("DoneButton")->isEnabled());
    const Strings sent = shell_->Requests();
    ASSERT_FALSE(sent.empty());
    // Far fewer rounds than the 1000 asked for, which shows that the abort ended the run and not
    // the count.
    EXPECT_LT(std::count_if(sent.begin(), sent.end(), [](const std::string& r) { return r.rfind("CalibAutoMCP", 0) == 0; }),
              50);
    // An aborted run still finishes by sending the threshold shown in the field, as its last
    // command.
    EXPECT_EQ(sent.back(), "SetMCPThreshold " + dialog->Edit("ThresholdEdit")->text().toStdString());
    Exec("SetMCPThreshold " + threshold);
    QTest::mouseClick(dialog->Button("DoneButton"), Qt::LeftButton);
    QApplication::processEvents();
}

TEST_F(QtCameraWindows, CalibrationWindowsAreKept) {
    shell_->Trigger("CameraCalibration");
    KorvaneQt::CamCalibWindow& calibration = Window().CameraCalibration();
    EXPECT_TRUE(calibration.isVisible());
    EXPECT_EQ(calibration.ParamGrid()->rowCount(), 15);
    // Column 0 holds the parameters' names; the values start in column 1.
    EXPECT_EQ(calibration.ParamGrid()->item(2, 0)->text(), "yp");
    calibration.Edit("NumCoordsEdit")->selectAll();
    // The grid follows the typed number at once, without a Return key.
    QTest::keyClicks(calibration.Edit("NumCoordsEdit"), "6");
    EXPECT_EQ(calibration.CoordGrid()->rowCount(), 6);
    calibration.close();
    EXPECT_FALSE(calibration.isVisible());
    EXPECT_EQ(Window().Ini().ReadString("CamCalib", "numcoords"), "6");
    shell_->Trigger("CameraCalibration");
    // Closing hides the window and keeps the object. The same address and the six rows show that
    // the second choice brought back the old window with its contents.
    EXPECT_EQ(&Window().CameraCalibration(), &calibration);
    EXPECT_EQ(calibration.CoordGrid()->rowCount(), 6);
    shell_->Trigger("PixelToWorldCoord");
    EXPECT_TRUE(Window().PixelToWorld().isVisible());
    EXPECT_EQ(Window().PixelToWorld().PixelEdit()->text(), "(0,0)");
    Window().PixelToWorld().close();
}

TEST_F(QtCameraWindows, CalibrationRunStoppedFromItsWindow) {
    shell_->Trigger("CameraCalibration");
    KorvaneQt::CamCalibWindow& calibration = Window().CameraCalibration();
    // The fields are filled through the model, and Refresh then carries them to the widgets;
    // typing them all would add nothing to this test.
    Korvane::CamCalibDialog& model = calibration.Model();
    model.height.text = "480";
    model.width.text = "640";
    model.init.text = "Founder";
    model.popSize.text = "4";
    model.mutationP.text = model.deltaP.text = model.microP.text = "0.5";
    model.trace.text = "0";
    // No error tolerated and 100000 generations allowed: the run should last until the Stop button
    // is clicked.
    model.minError.text = "0";
    model.maxGen.text = "100000";
    model.meanError.text = model.maxError.text = "0";
    // Sets four coordinate rows. It has to come before Refresh and the loop below, which writes to
    // the items of rows 0 to 3.
    model.NumCoordsEdited("4");
    calibration.Refresh();
    // The cells typed into the grids reach the model.
    const char* pixels[] = {"(319,239)", "(329,239)", "(319,229)", "(309,249)"};
    // The points fit the pixels above: 100 along the first world axis moves the pixel 10 to the
    // right, and 100 along the second moves it 10 up. So (-100,-100,0) belongs to (319 - 10, 239 +
    // 10) = (309,249).
    const char* world[] = {"(0,0,0)", "(100,0,0)", "(0,100,0)", "(-100,-100,0)"};
    for (int r = 0; r < 4; ++r) {
        calibration.CoordGrid()->item(r, 0)->setText(pixels[r]);
        calibration.CoordGrid()->item(r, 1)->setText(world[r]);
    }
    const char* values[] = {"1", "1", "0", "0", "1", "0", "0", "0", "10", "0", "0", "0", "0", "0", "100"};
    for (int r = 0; r < 15; ++r) {
        // Column 0 is left out because it holds the names. The three value columns of a row get
        // the same number, so row 14 holds 100 throughout, which the last check reads back after
        // the run.
        for (int c = 1; c < 4; ++c) calibration.ParamGrid()->item(r, c)->setText(values[r]);
    }
    // Both indices count from 0: row 3 is the fourth point, and column 1 is its world coordinate.
    EXPECT_EQ(model.Coords()[3][1], "(-100,-100,0)");
    shell_->Requests();
    bool running = false;
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // Waits until the second generation is shown. An empty field converts to 0, so ticks
        // before the first generation return here as well, and `running` prevents a second click.
        if (calibration.Edit("GenerationEdit")->text().toInt() < 2 || running) return;
        // Read before the click, while the run is still on; afterwards the two buttons have
        // changed places again.
        running = !calibration.Button("StartButton")->isEnabled() && calibration.Button("StopButton")->isEnabled();
        QTest::mouseClick(calibration.Button("StopButton"), Qt::LeftButton);
    });
    watcher.start();
    // Returns only after the run has ended, so everything below sees the final state of the
    // buttons and the complete list of requests.
    QTest::mouseClick(calibration.Button("StartButton"), Qt::LeftButton);
    watcher.stop();
    EXPECT_TRUE(running) << "Start disabled and Stop enabled while the generations run";
    EXPECT_TRUE(calibration.Button("StartButton")->isEnabled());
    EXPECT_FALSE(calibration.Button("StopButton")->isEnabled());
    const Strings sent = shell_->Requests();
    // The message checks for an empty list before it takes the first request, since it is built
    // exactly when there are too few.
    ASSERT_GE(sent.size(), 3u) << (sent.empty() ? "" : sent.front()) << " " << Window().ErrorPanel()->text().toStdString();
    EXPECT_EQ(sent.front().rfind("camera camcalibfirst ", 0), 0u) << sent.front();
    // The stop command closes the exchange; no further generation may be requested after it.
    EXPECT_EQ(sent.back(), "camera camcalibstop ");
    EXPECT_LT(sent.size(), 1000u) << "Stop ended the run";
    EXPECT_EQ(calibration.ParamGrid()->item(14, 1)->text(), "100") << "the fit shown in the grid";
    calibration.close();
}

}  // namespace camera_windows_test
