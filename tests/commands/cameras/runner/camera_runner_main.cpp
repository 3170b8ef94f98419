// camera_transcript_runner [--testcam] <file or folder>...: the transcripts against workspaces
// set up as the server's start-up leaves them (the file-list camera type registered), each
// section in a fresh working folder for the image and list files its cases write. --testcam
// registers the test camera type too, whose cameras have parameters of every kind.

#include <string>

#include "commands/cameras/file_cam_cmds.h"
#include "tests/cameras/support/test_camera.h"
#include "tests/transcript/runner.h"

int main(int argc, char** argv) {
    const bool testCam = argc > 1 && std::string(argv[1]) == "--testcam";
    korv_transcript::RunnerSetup setup;
    setup.freshWorkingFolder = true;
    setup.startUp = [testCam](QZ_Korvcore_V3::KorvsysCmdInt& ws) {
        QZ_Korvcore_V3::InsertFileCamCmds(ws);
        if (testCam) korv_test::RegisterTestCam(ws);
    };
    return testCam ? korv_transcript::RunTranscriptFiles(argc - 1, argv + 1, setup)
                   : korv_transcript::RunTranscriptFiles(argc, argv, setup);
}
