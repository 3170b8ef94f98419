/*
 * Checks how a camera's ROIs and parameters are saved as text and applied again. Writing puts the
 * ROI block first and then one name and value per parameter, asking the device for the current
 * values. Reading takes the same order and passes each pair on to the device as it goes, so an
 * error leaves the earlier changes in place. The test device logs its calls, and the tests compare
 * that log with the text and the ROI table to see what was done and in which order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cameras/camera_param_file.h"
#include "tests/cameras/support/test_camera.h"
#include "tests/support/error_text.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::kNoError;
using korv_test::TestCamera;
using korv_test::TestDevice;

// A camera with the full-frame ROI and one parameter of each kind whose device accepts every
// value: gain 0..100, exposure 0..1, mirror NoMirror MirrorX MirrorY MirrorXY, label <default>,
// whitebalance (one-push).
class ParamFileCamera : public TestCamera {
public:
    // The device refuses nothing, so a range error in these tests comes from the limits registered
    // here.
    ParamFileCamera() {
        AddROI({0, 0, 480, 640});
        AddIntParam("gain", &TestDevice::gain, 0, 100);
        AddFloatParam("exposure", &TestDevice::exposure, 0, 1);
        AddStringParam("mirror", &TestDevice::mirror, "NoMirror MirrorX MirrorY MirrorXY");
        // Despite this entry the label also takes other words, such as "none" and "two" below.
        AddStringParam("label", &TestDevice::label, "<default>");
        AddOnePushParam("whitebalance");
    }
};

std::string WrittenParams(CameraBase& camera) {
    std::ostringstream os;
    WriteParamsToStream(os, camera);
    return os.str();
}

// Gives the error text, or kNoError if nothing was thrown. The camera keeps whatever was applied
// before the error, so callers can inspect it afterwards.
std::string ReadParams(CameraBase& camera, const std::string& text) {
    std::istringstream is(text);
    return ErrorOf<std::exception>([&] { ReadParamsFromStream(is, camera); });
}

TEST(CameraParamFile, WritesTheROIsAndTheDeviceValues) {
    // Without parameters the text is just the ROI count and one line per ROI.
    TestCamera bare;
    bare.AddROI({1, 2, 3, 4});
    EXPECT_EQ(WrittenParams(bare), "1\n1 2 3 4\n");

    ParamFileCamera camera;
    // Ten significant digits of this value are 0.1234567890; the stream drops the trailing zero,
    // which leaves the nine digits expected below.
    camera.device.exposure = 0.123456789012345;
    EXPECT_EQ(WrittenParams(camera), "1\n0 0 480 640\ngain 42\nexposure 0.123456789\nmirror MirrorY\nlabel none\n"
                               "whitebalance onepushcmd\n");
    // Each parameter with a value is fetched once, in the order of registration. The one-push
    // action has no value to fetch, and saving must not trigger it, so a fixed word stands in its
    // place.
    EXPECT_EQ(camera.device.log, "get gain;get exposure;get mirror;get label;");
    EXPECT_EQ(camera.device.pushes, 0);
}

// Read back unchanged: the ROIs stay, every parameter is set to what the device reported (a
// float to 10 digits), and the one-push action runs once.
TEST(CameraParamFile, ReadsBackWhatWasWritten) {
    ParamFileCamera camera;
    camera.AddROI({10, 20, 30, 40});
    camera.device.exposure = 0.123456789012345;
    const std::string text = WrittenParams(camera);
    // Drops the get entries left by writing, so that the log below holds only what reading did.
    camera.device.log.clear();
    EXPECT_EQ(ReadParams(camera, text), kNoError);
    // The file's ROIs replace the table and are not appended: two before, two after.
    EXPECT_EQ(camera.GetROIsTab(), (CamROIsTab{{0, 0, 480, 640}, {10, 20, 30, 40}}));
    EXPECT_EQ(camera.device.log,
              "set gain 42;set exposure 0.123456789;set mirror MirrorY;set label none;push whitebalance;");
    EXPECT_EQ(camera.device.exposure, 0.123456789);
    EXPECT_EQ(camera.GetParamsInfo(),
              "gain CAM_IntParam 42 0 100\nexposure CAM_FloatParam 0.123456789 0 1\n"
              "mirror CAM_StringParam MirrorY NoMirror MirrorX MirrorY MirrorXY\nlabel CAM_StringParam none <default>\n"
              "whitebalance CAM_OnePushParam  onepushdummyparam\n");
    // The device now holds the shortened exposure, which prints as itself, so a second save gives
    // the same text.
    EXPECT_EQ(WrittenParams(camera), text);
}

// Reading applies line by line with nothing undone: the ROIs first, then every pair up to the
// first failure.
TEST(CameraParamFile, ReadingAppliesUpToTheFirstFailure) {
    // An expected outcome has three parts: the error, the ROI table left behind and the device
    // calls made up to that point.
    struct FileCase {
        const char* what;
        const char* text;
        std::string error;
        CamROIsTab rois;
        std::string log;
    };
    const CamROIsTab unchanged{{0, 0, 480, 640}};
    // The ROI block is parsed as a whole before the camera changes, so a short block or one with
    // too many ROIs leaves the table alone. After that the old ROIs are dropped and the new ones
    // added singly: with "0 0 5 5" and then a height of 500, the first stays. A count of 0 empties
    // the table. Pairs are split at white space, so "label two words" sets "two" and then takes
    // "words" for a name. A one-push entry ignores its value, even a missing one.
    const FileCase cases[] = {
        {"ROI block only", "2 0 0 5 5\n1 1 9 9\n", kNoError, {{0, 0, 5, 5}, {1, 1, 9, 9}}, ""},
        {"empty file", "", "[CamROIsTab::operator>>] error reading nrROIs", unchanged, ""},
        {"bad ROI count", "x\ngain 3\n", "[CamROIsTab::operator>>] error reading nrROIs", unchanged, ""},
        {"short ROI", "1 0 0 5\n", "[CamROI.operator>>] input error", unchanged, ""},
        {"too many ROIs", "5 0 0 1 1 0 0 1 1 0 0 1 1 0 0 1 1 0 0 1 1\ngain 3\n",
         "[CameraBase::SetROIsTab] to many ROIs in table", unchanged, ""},
        {"refused ROI", "2 0 0 5 5 0 0 500 1\ngain 3\n",
         "[CameraBase::AddROI] invalid param roi.height = 500, range = 1:480", {{0, 0, 5, 5}}, ""},
        {"unknown name after the ROIs", "1 0 0 5 5\ngain 7\nnope 3\nmirror MirrorX\n",
         "[CameraBase::GetParamType] unknown param: nope", {{0, 0, 5, 5}}, "set gain 7;"},
        {"value out of range", "0\nexposure 0.5\ngain 300\n",
         "[CameraBase::SetIntParam] invalid param gain = 300, range = 0:100", {}, "set exposure 0.5;"},
        {"no number", "0\ngain many\n", "[StrToInt] illegal int: many", {}, ""},
        {"last name without a value", "0\ngain\n", "[StrToInt] illegal int: ", {}, ""},
        {"one-push without a value", "0 whitebalance", kNoError, {}, "push whitebalance;"},
        {"one-push actions run in file order",
         "0 whitebalance x gain 1 whitebalance y", kNoError, {}, "push whitebalance;set gain 1;push whitebalance;"},
        {"a value with a blank", "0\nlabel two words\n", "[CameraBase::GetParamType] unknown param: words", {},
         "set label two;"},
        {"line breaks carry no meaning", "1\n0\n0\n1\n1 gain\n9", kNoError, {{0, 0, 1, 1}}, "set gain 9;"},
    };
    // A fresh camera for each case keeps ROIs and log entries from carrying over.
    for (const FileCase& c : cases) {
        ParamFileCamera camera;
        EXPECT_EQ(ReadParams(camera, c.text), c.error) << c.what;
        EXPECT_EQ(camera.GetROIsTab(), c.rois) << c.what;
        EXPECT_EQ(camera.device.log, c.log) << c.what;
    }
}

TEST(CameraParamFile, Files) {
    // The process id in the name keeps test runs at the same time apart.
    const auto dir = std::filesystem::temp_directory_path() / ("korv_camparams_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "with blank.txt").string();
    ParamFileCamera camera;
    camera.WriteParamsToFile(file);
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), WrittenParams(camera));
    // Moves gain away from the saved 42, so that finding 42 again shows the file was really
    // applied.
    camera.SetParam("gain", "9");
    camera.ReadParamsFromFile(file);
    EXPECT_EQ(camera.GetParamInfo("gain"), "CAM_IntParam 42 0 100");

    // The parent directory "none" does not exist, and opening a file does not create it, so both
    // directions fail at the open.
    const std::string missing = (dir / "none" / "p.txt").string();
    EXPECT_EQ(ErrorOf([&] { camera.WriteParamsToFile(missing); }),
              "[CameraBase::WriteParamsToFile] unable to open file " + missing);
    EXPECT_EQ(ErrorOf([&] { camera.ReadParamsFromFile(missing); }),
              "[CameraBase::ReadParamsFromFile] unable to open file " + missing);
    // On Linux this device opens normally but fails writes as if the disk were full, which reaches
    // the write error and not the open error. Such a failure may show only when the buffered text
    // is flushed. Elsewhere the check is skipped.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_EQ(ErrorOf([&] { camera.WriteParamsToFile("/dev/full"); }),
                  "[CameraBase::WriteParamsToFile] unable to write file /dev/full");
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
