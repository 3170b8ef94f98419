// The recorder commands over a camera that names a pixel type but is no typed camera of it, as a
// plug-in camera is: the recorder is made without a camera and records nothing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/command_sets.h"
#include "tests/interpreter/interpreter_test_support.h"

namespace {

using namespace QZ_Korvcore_V3;

class UntypedCamera : public CameraBase {
public:
    UntypedCamera() {
        minROIHeight = minROIWidth = 1;
        maxROIHeight = maxROIWidth = 4;
        maxNrROIs = 1;
        AddROI({0, 0, 2, 2});
    }
    Image* SnapShot(int) override { return new RGB888Image(2, 2); }
    std::vector<Image*> SnapShotROIs() override { return {SnapShot(0)}; }
    std::string GetImageType() const override { return "RGB888Image"; }
};

std::string RecorderAnswer(KorvsysCmdInt& ws, const std::string& request) {
    korv_test::ConsoleCapture quiet;
    try {
        return StripElapsedTime(ws.ExecRequest(request));
    } catch (const std::exception& e) {
        return e.what();
    }
}

TEST(RecorderCommands, ACameraOfNoTypedKindGivesARecorderWithoutCamera) {
    auto ws = korv_test::MakeWorkspace(0, EchoMode::EchoOff, false, BuiltInCommandSets());
    {
        korv_test::ConsoleCapture quiet;
        ws->RegisterCamera("Untyped", CamInstallCmd([](std::istream&, std::ostream&) -> std::unique_ptr<CameraBase> {
                               return std::make_unique<UntypedCamera>();
                           }));
    }
    EXPECT_EQ(RecorderAnswer(*ws, "camera install u Untyped"), "");
    EXPECT_EQ(RecorderAnswer(*ws, "camera initcamrecorder u rec 0 2"), "");
    EXPECT_EQ(RecorderAnswer(*ws, "camera record"), "[CamRecorder::Record] no camera selected");
    // Its snapshots still work through the camera base.
    EXPECT_EQ(RecorderAnswer(*ws, "snapshot u Default 0 s"), "");
    EXPECT_EQ(RecorderAnswer(*ws, "gettype s"), "RGB888Image");
}

}  // namespace
