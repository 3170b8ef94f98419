/*
 * Checks the text that lists capture devices with their modes, and the installation of a camera
 * from an init string. The listing tests script a FakeCapture with devices, names, modes and
 * failures, then compare the whole output text. The install test feeds words to InstallMFCam and
 * looks at the error raised, the mode that reached the fake device and what remains unread in the
 * stream.
 */
#include "cameras/capture/mf_cam_listing.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cameras/capture/mf_cam.h"
#include "commands/cameras/mf_cam_cmds.h"
#include "tests/platform/support/fake_capture.h"
#include "tests/support/error_text.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::FakeCapture;
using korv_test::kNoError;
using QZ_OS_Specific::CaptureMode;
using QZ_OS_Specific::FourCC;

constexpr std::uint32_t kBgr = QZ_OS_Specific::kPixelFormatBGR24;
constexpr std::uint32_t kYuyv = QZ_OS_Specific::kPixelFormatYUYV;
constexpr std::uint32_t kNv12 = QZ_OS_Specific::kPixelFormatNV12;
constexpr std::uint32_t kMjpg = FourCC('M', 'J', 'P', 'G');

const std::string kDashes(55, '-');

std::string Listing(FakeCapture& capture) {
    std::ostringstream out;
    ListVideoCaptureDevices(capture, out);
    return out.str();
}

TEST(MFCamListing, ModesOfOtherFormatsKeepTheirIndices) {
    FakeCapture capture;
    capture.AddDevice({{kBgr, 640, 480},
                       {kYuyv, 1920, 1080},
                       {kMjpg, 1920, 1080},
                       {kNv12, 640, 1080},
                       {FourCC('G', 'R', 'E', 'Y'), 640, 480},
                       {kYuyv, 998, 1000}},
                      "USB Camera: Front");
    // Modes 2 and 4 are missing from the table while the others keep their own numbers, as the
    // number is what a user passes to install the camera. The tabs follow the length of the
    // resolution text: two after the 7 characters of 640x480, one after 8 or 9, which brings the
    // last column to one tab stop.
    EXPECT_EQ(Listing(capture),
              "Camera ID: 0\n"
              "Camera Name: USB Camera: Front\n"
              "Mode\tResolution\tImage Type\n"
              "0\t640x480\t\tRGB888Image [RGB24]\n"
              "1\t1920x1080\tYUV888Image [YUY2]\n"
              "3\t640x1080\tYUV888Image [NV12]\n"
              "5\t998x1000\tYUV888Image [YUY2]\n" +
                  kDashes + "\n");
}

TEST(MFCamListing, ModesOfOddSizeAreLeftOut) {
    FakeCapture capture;
    // YUY2 needs an even width and NV12 an even width and height; RGB24 takes either. So 6 x 3 is
    // dropped as NV12 but stays as YUY2.
    capture.AddDevice({{kYuyv, 5, 4}, {kNv12, 6, 3}, {kNv12, 5, 4}, {kBgr, 5, 3}, {kYuyv, 6, 3}});
    EXPECT_EQ(Listing(capture),
              "Camera ID: 0\n"
              "Camera Name: Fake camera\n"
              "Mode\tResolution\tImage Type\n"
              "3\t5x3\t\tRGB888Image [RGB24]\n"
              "4\t6x3\t\tYUV888Image [YUY2]\n" +
                  kDashes + "\n");
}

// What cannot be read is left out, and the listing goes on with the next device.
TEST(MFCamListing, DevicesThatCannotBeReadFully) {
    FakeCapture capture;
    // A device without a name loses its name line, whereas the last device, with an empty name,
    // keeps the line with nothing after the colon.
    capture.AddDevice({{kBgr, 320, 240}}, std::nullopt);
    // A device that cannot be opened gets no table heading; one whose modes cannot be read gets
    // the heading with no rows under it.
    capture.AddDevice({{kBgr, 320, 240}}, "Closed").openFailure = "Device or resource busy";
    capture.AddDevice({{kBgr, 320, 240}}, "No modes").modesFailure = "Input/output error";
    capture.AddDevice({}, "");
    EXPECT_EQ(Listing(capture),
              "Camera ID: 0\n"
              "Mode\tResolution\tImage Type\n"
              "0\t320x240\t\tRGB888Image [RGB24]\n" +
                  kDashes +
                  "\n"
                  "Camera ID: 1\n"
                  "Camera Name: Closed\n" +
                  kDashes +
                  "\n"
                  "Camera ID: 2\n"
                  "Camera Name: No modes\n"
                  "Mode\tResolution\tImage Type\n" +
                  kDashes +
                  "\n"
                  "Camera ID: 3\n"
                  "Camera Name: \n"
                  "Mode\tResolution\tImage Type\n" +
                  kDashes + "\n");
    // Devices opened for the listing are closed again, also where reading the modes failed.
    for (const auto& device : capture.devices) EXPECT_EQ(device->openNow, 0);
}

TEST(MFCamListing, NoDeviceAndTheWholeDescription) {
    FakeCapture none;
    EXPECT_EQ(Listing(none), "No camera connected");
    FakeCapture unreadable;
    unreadable.AddDevice({{kBgr, 320, 240}});
    // A device list that cannot be read gives the same text as no camera, so the reason does not
    // show in the output.
    unreadable.listFailure = "Permission denied";
    EXPECT_EQ(Listing(unreadable), "No camera connected");

    std::ostringstream out;
    WriteMFCamDescription(none, out);
    EXPECT_EQ(out.str(),
              "Microsoft Media Foundation Interface:\n"
              "This interface can connect to cameras that support the\n"
              "Microsoft Media Foundation interface\n"
              "\n"
              "Init string:\n"
              "[Camera ID] : The ID of the camera\n"
              "[Mode] : Selected mode within the stream\n"
              "\n"
              "NOTE: Make sure to set a correct ROI size!\n"
              "\n"
              "=======================================================\n"
              "Available cameras:\n"
              "\n"
              "No camera connected");
}

TEST(MFCamInstall, TheCameraIDAndTheMode) {
    struct Case {
        const char* words;
        std::string error;
        std::string rest;  // what the factory left unread
    };
    // Both numbers must fit 32-bit unsigned values; 4294967296 is 2^32, one too large. Reading
    // stops right after the mode, so later words stay in the stream for the caller. A bad camera
    // ID is an error, but a mode that the device lacks still gives a camera.
    const Case cases[] = {
        {"0 3", kNoError, ""},
        {" 0\t3\n", kNoError, "\n"},
        {"0 3 7", kNoError, " 7"},
        {"0 3 x", kNoError, " x"},
        {"0", "[install cam] Please provide a valid init string!", ""},
        {"0\n", "[install cam] Please provide a valid init string!", ""},
        {"", "[install cam] Please provide a valid init string!", ""},
        {"0 x", "[install cam] Please provide a valid init string!", ""},
        {"x 3", "[install cam] Please provide a valid init string!", ""},
        {"0 4294967296", "[install cam] Please provide a valid init string!", ""},
        {"1 3", "[CreateVideoCaptureDevice] The selected camera ID is not valid.", ""},
        {"0 4", kNoError, ""},  // no mode 4: a camera without a mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        FakeCapture capture;
        capture.AddDevice({{kBgr, 8, 6}, {kYuyv, 8, 6}, {kNv12, 8, 6}, {kYuyv, 4, 2}});
        std::istringstream args(c.words);
        std::ostringstream reply;
        std::unique_ptr<CameraBase> camera;
        EXPECT_EQ(ErrorOf([&] { camera = InstallMFCam(capture, args, reply); }), c.error);
        EXPECT_EQ(reply.str(), "");
        if (c.error != kNoError) {
            EXPECT_EQ(camera, nullptr);
            continue;
        }
        ASSERT_NE(dynamic_cast<MFCam*>(camera.get()), nullptr);
        const auto& modes = capture.devices[0]->modesSet;
        if (std::string(c.words) == "0 4") {
            EXPECT_TRUE(modes.empty());
        } else {
            // Mode 3 is the only one of 4 x 2 pixels, so a wrong index would show.
            EXPECT_EQ(modes, (std::vector<CaptureMode>{{kYuyv, 4, 2}}));
            EXPECT_EQ(camera->GetMaxROIWidth(), 4);
        }
        args.clear();
        // istreambuf_iterator takes raw characters without skipping white space, so the expected
        // rest includes the blank or newline after the mode.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(args), {}), c.rest);
    }
}

}  // namespace
