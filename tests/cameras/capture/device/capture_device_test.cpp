/*
 * Takes snapshots from a real capture device and checks that sizes and image types agree with the
 * mode the camera was installed in. FirstListedMode picks a mode and its index; the test builds a
 * camera on that index with one ROI over the full frame, then takes untyped, RGB888, YUV888 and
 * per-ROI snapshots. Without a usable device the test skips itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "cameras/capture/mf_cam.h"

namespace {

using namespace QZ_Korvcore_V3;
using QZ_OS_Specific::CaptureMode;

// The index of the first mode of device 0 a camera can be installed in (the first line of its
// mode table), when there is a device with such a mode.
std::optional<std::uint32_t> FirstListedMode(CaptureMode& mode) {
    auto& capture = QZ_OS_Specific::SystemCapture();
    const auto devices = capture.ListDevices();
    if (devices.empty()) return std::nullopt;
    const std::vector<CaptureMode> modes = capture.Open(devices[0])->ListModes();
    for (std::uint32_t j = 0; j < modes.size(); ++j) {
        const std::int32_t w = static_cast<std::int32_t>(modes[j].width), h = static_cast<std::int32_t>(modes[j].height);
        // A stride of 4 * w is at least a row in each format, RGB24 needing the most with 3 * w,
        // so the check turns only on the format and the size, such as an odd width for YUY2.
        if (FrameBytesNeeded(FrameFormatOf(modes[j].pixelFormat), 4 * w, w, h)) {
            mode = modes[j];
            return j;
        }
    }
    return std::nullopt;
}

TEST(CaptureDevice, SnapshotsOfTheFirstListedMode) {
    CaptureMode mode;
    const auto index = FirstListedMode(mode);
    if (!index) GTEST_SKIP() << "no video capture device with a mode the camera knows";
    const auto h = static_cast<std::int32_t>(mode.height), w = static_cast<std::int32_t>(mode.width);

    MFCam camera(QZ_OS_Specific::SystemCapture(), 0, 0, *index);
    EXPECT_EQ(camera.GetMaxROIHeight(), h);
    EXPECT_EQ(camera.GetMaxROIWidth(), w);
    camera.AddROI(CamROI{0, 0, h, w});

    const std::unique_ptr<Image> untyped(camera.SnapShot(0));
    const ImageType expected = camera.GetFrameFormat() == FrameFormat::RGB24 ? ImageType::RGB888 : ImageType::YUV888;
    EXPECT_EQ(untyped->GetType(), expected);
    EXPECT_EQ(untyped->GetHeight(), h);
    EXPECT_EQ(untyped->GetWidth(), w);
    RGB888Image rgb;
    camera.SnapShot(rgb, 0);
    EXPECT_EQ(rgb.GetHeight(), h);
    EXPECT_EQ(rgb.GetWidth(), w);
    YUV888Image yuv;
    camera.SnapShot(yuv, 0);
    EXPECT_EQ(yuv.GetHeight(), h);
    EXPECT_EQ(yuv.GetWidth(), w);
    const std::vector<Image*> rois = camera.SnapShotROIs();
    ASSERT_EQ(rois.size(), 1u);
    // The snapshot hands over raw pointers, so the image goes into a unique_ptr at once.
    const std::unique_ptr<Image> roi(rois[0]);
    EXPECT_EQ(roi->GetType(), expected);
}

}  // namespace
