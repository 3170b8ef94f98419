// camera_transcript_runner [--testcam | --fakecapture] <file or folder>...: the transcripts
// against workspaces set up as the server's start-up leaves them (the capture and file-list
// camera types registered), each section in a fresh working folder for the image and list files
// its cases write. --testcam registers the test camera type too, whose cameras have parameters
// of every kind; --fakecapture registers the capture camera type over the scripted devices of
// FakeCaptureDevices instead of this machine's.

#include <memory>
#include <string>

#include "commands/cameras/file_cam_cmds.h"
#include "commands/cameras/mf_cam_cmds.h"
#include "tests/cameras/support/test_camera.h"
#include "tests/platform/support/fake_capture.h"
#include "tests/transcript/runner.h"

namespace {

using QZ_OS_Specific::FourCC;

// Device 0 has six modes of 6 x 4 or 1920 x 1080 pixels (modes 2 and 4 of formats the camera
// does not know), rows padded by 2 bytes; device 1's name cannot be read; device 2 cannot be
// opened.
std::shared_ptr<korv_test::FakeCapture> FakeCaptureDevices() {
    auto capture = std::make_shared<korv_test::FakeCapture>();
    capture
        ->AddDevice({{QZ_OS_Specific::kPixelFormatBGR24, 6, 4},
                     {QZ_OS_Specific::kPixelFormatYUYV, 6, 4},
                     {FourCC('M', 'J', 'P', 'G'), 1920, 1080},
                     {QZ_OS_Specific::kPixelFormatNV12, 6, 4},
                     {FourCC('G', 'R', 'E', 'Y'), 640, 480},
                     {QZ_OS_Specific::kPixelFormatYUYV, 1920, 1080}},
                    "Fake camera A")
        .padding = 2;
    capture->AddDevice({{QZ_OS_Specific::kPixelFormatBGR24, 640, 480}}, std::nullopt);
    capture->AddDevice({{QZ_OS_Specific::kPixelFormatBGR24, 640, 480}}, "Busy camera").openFailure =
        "Device or resource busy";
    return capture;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string option = argc > 1 ? argv[1] : "";
    const bool testCam = option == "--testcam", fakeCapture = option == "--fakecapture";
    korv_transcript::RunnerSetup setup;
    setup.freshWorkingFolder = true;
    setup.startUp = [=](QZ_Korvcore_V3::KorvsysCmdInt& ws) {
        if (fakeCapture) {
            auto capture = FakeCaptureDevices();
            QZ_Korvcore_V3::InsertMFCamCmds(ws, *capture);
            ws.KeepForLife(capture);
        } else {
            QZ_Korvcore_V3::InsertMFCamCmds(ws);
        }
        QZ_Korvcore_V3::InsertFileCamCmds(ws);
        if (testCam) korv_test::RegisterTestCam(ws);
    };
    return testCam || fakeCapture ? korv_transcript::RunTranscriptFiles(argc - 1, argv + 1, setup)
                                  : korv_transcript::RunTranscriptFiles(argc, argv, setup);
}
