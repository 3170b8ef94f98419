/*
 * Checks device listing and error reporting against plain files in a temporary directory, so no
 * camera is needed; the last test asks for the system's own list. FailureOf turns a CaptureFailure
 * into its description, which is compared with what strerror gives for the expected errno. An
 * exception of another type passes through FailureOf and fails the test.
 */
#include "platform/v4l2_capture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/test_support.h"

namespace {

using namespace QZ_OS_Specific;
using platform_test::TempDir;

// The description a call raises, or "none".
template <class F>
std::string FailureOf(F&& call) {
    try {
        call();
    } catch (const CaptureFailure& failure) {
        return failure.Description();
    }
    return "none";
}

TEST(V4L2Capture, NodesAreTakenInTheKernelsNumberOrder) {
    // Only "video" followed by nothing but digits is kept, so video, videoX, video1a and video-1
    // drop out. video10 comes after video2, where a sort by text would put it before.
    const std::vector<std::string> names = {"video10", "media0", "video2", "video", "videoX", "video0", "video1a",
                                            "vbi0",    "video1", ".",      "video-1"};
    EXPECT_EQ(VideoNodeNames(names), (std::vector<std::string>{"video0", "video1", "video2", "video10"}));
}

TEST(V4L2Capture, NodesThatReportNoCaptureAreNoDevices) {
    const TempDir dir;
    // A text file, an empty file and a directory all have fitting names; the listing must pass
    // over them without raising.
    dir.Write("video0", "not a device");
    dir.Write("video1");
    dir.MakeDir("video2");
    V4L2Capture capture(dir.Path().string());
    EXPECT_TRUE(capture.ListDevices().empty());
}

TEST(V4L2Capture, FailuresCarryTheSystemsTexts) {
    const TempDir dir;
    EXPECT_EQ(FailureOf([&] { V4L2Capture((dir.Path() / "none").string()).ListDevices(); }), std::strerror(ENOENT));
    V4L2Capture capture(dir.Path().string());
    // video0 does not exist yet; this must stay ahead of the Write below to get ENOENT.
    EXPECT_EQ(FailureOf([&] { capture.Open({(dir.Path() / "video0").string(), "x"}); }), std::strerror(ENOENT));

    // A node that opens but is no video device refuses every video call.
    dir.Write("video0", "not a device");
    const auto device = capture.Open({(dir.Path() / "video0").string(), "x"});
    const std::string notVideo = std::strerror(ENOTTY);
    EXPECT_EQ(FailureOf([&] { device->ListModes(); }), notVideo);
    EXPECT_EQ(FailureOf([&] { device->SetMode({kPixelFormatYUYV, 640, 480}); }), notVideo);
    EXPECT_EQ(FailureOf([&] { device->PrepareBuffers(); }), notVideo);
    EXPECT_EQ(FailureOf([&] { device->StartStreaming(); }), notVideo);
    EXPECT_EQ(FailureOf([&] { device->ReadFrame(std::chrono::milliseconds(100)); }), notVideo);
}

// The system's own list: whatever devices this machine has, asking for them works.
TEST(V4L2Capture, TheSystemsDevicesCanBeListed) {
    EXPECT_EQ(FailureOf([] { SystemCapture().ListDevices(); }), "none");
}

}  // namespace
