/*
 * Checks the camera class against a scripted capture system: how it opens and releases devices,
 * picks a mode, cuts regions out of frames, converts, mirrors and retries. The fixture adds fake
 * devices and builds cameras on them. Fake devices deliver pattern frames numbered by read, and
 * helpers rebuild the image expected from read n with the fill functions. Because a snapshot
 * consumes a read, the expected frame number moves on with each call, so inserting a snapshot in a
 * test shifts the numbers after it.
 */
#include "cameras/capture/mf_cam.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ops/convert/convert.h"
#include "ops/geometry/mirror_axis.h"
#include "tests/platform/support/fake_capture.h"
#include "tests/support/error_text.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::FakeCapture;
using korv_test::FakeDevice;
using korv_test::FakeFrame;
using korv_test::kNoError;
using QZ_OS_Specific::CaptureMode;
using QZ_OS_Specific::FourCC;

// Frames of 6 x 4 pixels in the three formats, and one the camera does not know.
const CaptureMode kRGB{QZ_OS_Specific::kPixelFormatBGR24, 6, 4};
const CaptureMode kYUYV{QZ_OS_Specific::kPixelFormatYUYV, 6, 4};
const CaptureMode kNV12{QZ_OS_Specific::kPixelFormatNV12, 6, 4};
const CaptureMode kMJPG{FourCC('M', 'J', 'P', 'G'), 6, 4};

// Cameras made by a test are locals of its body and are gone before the fixture, so the capture
// member outlives the cameras that use it.
class MFCamTest : public testing::Test {
protected:
    // A device whose modes are the four above, rows padded by 3 bytes.
    FakeDevice& AddDevice() {
        // A mode's place in this list is its index: 0 RGB24, 1 YUYV, 2 NV12, 3 MJPG; 4 is the
        // first that does not exist.
        FakeDevice& device = capture.AddDevice({kRGB, kYUYV, kNV12, kMJPG});
        device.padding = 3;
        return device;
    }
    // The mode comes before the stream here, the other way round from the MFCam constructor, so
    // that the stream can default to 0.
    std::unique_ptr<MFCam> Make(std::uint32_t id, std::uint32_t mode, std::uint32_t stream = 0) {
        return std::make_unique<MFCam>(capture, id, stream, mode);
    }
    // A camera on a new device in `mode`, with the full-frame ROI.
    std::unique_ptr<MFCam> WholeFrameCamera(std::uint32_t mode) {
        AddDevice();
        // Each call adds a device and uses the newest one, so a test can hold several such cameras
        // without their devices clashing.
        auto camera = Make(static_cast<std::uint32_t>(capture.devices.size() - 1), mode);
        camera->AddROI(CamROI{0, 0, 4, 6});
        return camera;
    }
    FakeDevice& Device(std::size_t index) { return *capture.devices[index]; }

    FakeCapture capture;
};

// The frame image the fill makes of the pattern frame of read `n`.
RGB888Image RGBFrame(int n) {
    // The padding of 3 is that of AddDevice. Reads count from 0, so n = 0 is the first frame a
    // device delivers.
    const FakeFrame f = korv_test::PatternFrame(kRGB, 3, n);
    RGB888Image image;
    FillRGB24Frame({f.bytes.data(), f.bytes.size(), f.rowStride, 6, 4}, image);
    return image;
}
YUV888Image YUVFrame(const CaptureMode& mode, int n) {
    const FakeFrame f = korv_test::PatternFrame(mode, 3, n);
    YUV888Image image;
    const FrameBytes bytes{f.bytes.data(), f.bytes.size(), f.rowStride, 6, 4};
    // A mode other than kYUYV is filled as NV12, so kRGB must not be passed.
    if (mode == kYUYV) FillYUY2Frame(bytes, image);
    else FillNV12Frame(bytes, image);
    return image;
}
template <class To, class From>
To Converted(const From& from) {
    To to;
    Convert(from, to);
    return to;
}
template <class Img>
Img Mirrored(Img image, MirrorOperation operation) {
    Mirror(image, operation);
    return image;
}

TEST_F(MFCamTest, ANewCameraHasItsModesSizeNoMirrorAndNoROI) {
    AddDevice();
    const auto camera = Make(0, 1);
    // The constructor sets the mode and starts the stream, so the device is already running before
    // the first snapshot.
    EXPECT_EQ(Device(0).modesSet, std::vector<CaptureMode>{kYUYV});
    EXPECT_TRUE(Device(0).streaming);
    EXPECT_EQ(camera->GetFrameFormat(), FrameFormat::YUY2);
    EXPECT_EQ(camera->GetMinROIHeight(), 1);
    EXPECT_EQ(camera->GetMinROIWidth(), 1);
    EXPECT_EQ(camera->GetMaxROIHeight(), 4);
    EXPECT_EQ(camera->GetMaxROIWidth(), 6);
    EXPECT_EQ(camera->GetMaxNrROIs(), 3);
    EXPECT_EQ(camera->NrOfROIs(), 0);
    EXPECT_EQ(camera->GetImageType(), "RGB888Image");
    EXPECT_EQ(camera->GetStringParam("Mirror_Mode"), "NoMirror");
    EXPECT_EQ(camera->GetParamsInfo(), "Mirror_Mode CAM_StringParam NoMirror NoMirror MirrorX MirrorY MirrorXY\n");

    // Nothing is read before the ROI is known.
    const std::string noROI = "[CameraBase::GetROI] invalid roi number: 0";
    EXPECT_EQ(ErrorOf([&] { delete camera->SnapShot(0); }), noROI);
    RGB888Image rgb;
    YUV888Image yuv;
    EXPECT_EQ(ErrorOf([&] { camera->SnapShot(rgb, 0); }), noROI);
    EXPECT_EQ(ErrorOf([&] { camera->SnapShot(yuv, 0); }), noROI);
    EXPECT_TRUE(camera->SnapShotROIs().empty());
    EXPECT_EQ(Device(0).Reads(), 0);
    camera->AddROI(CamROI{0, 0, 4, 6});
    camera->AddROI(CamROI{1, 1, 3, 5});
    // Top 3, left 5 with size 1 x 1 is the bottom right pixel of the 4 x 6 frame. It is the third
    // and last ROI allowed; the next is refused for the count, though its place is valid.
    camera->AddROI(CamROI{3, 5, 1, 1});
    EXPECT_EQ(ErrorOf([&] { camera->AddROI(CamROI{0, 0, 1, 1}); }), "[CameraBase::AddROI] max nr of ROIs exceeded");
}

TEST_F(MFCamTest, ADeviceIsUsedByOneCameraAtATime) {
    AddDevice();
    AddDevice();
    auto first = Make(0, 0);
    EXPECT_EQ(ErrorOf([&] { Make(0, 1); }), "[MFCam] Camera ID already in use!");
    // Still one open: the index is found in use before the device is opened again.
    EXPECT_EQ(Device(0).opens, 1);
    auto second = Make(1, 0);
    // Destroying the camera stops the stream, closes the device and frees the index for another
    // camera. Device 1 keeps its owner, as the last check of this block shows.
    first.reset();
    EXPECT_EQ(Device(0).openNow, 0);
    EXPECT_FALSE(Device(0).streaming);
    EXPECT_EQ(ErrorOf([&] { first = Make(0, 1); }), kNoError);
    EXPECT_EQ(ErrorOf([&] { Make(1, 0); }), "[MFCam] Camera ID already in use!");

    // A camera that fails to be made takes no index and leaves its device closed.
    AddDevice().streamFailure = "Device or resource busy";
    const std::string busy = "[MFCam] Unable to select first video stream (Device or resource busy)";
    EXPECT_EQ(ErrorOf([&] { Make(2, 0); }), busy);
    // The second try gives the stream error again and not the one for an index in use, so the
    // first try left nothing behind.
    EXPECT_EQ(ErrorOf([&] { Make(2, 0); }), busy);
    EXPECT_EQ(Device(2).openNow, 0);
}

TEST_F(MFCamTest, FailuresOfTheDeviceCalls) {
    struct Case {
        const char* what;
        void (*script)(FakeCapture&);
        std::uint32_t id, mode;
        std::string error;
    };
    const auto two = [](FakeCapture& c) {
        c.AddDevice({kRGB});
        c.AddDevice({kRGB});
    };
    // An empty device list is reported before the index is looked at, so index 7 gives the same
    // text as index 0. The text in parentheses is the description from the device and may be
    // empty. Only the formats that share chroma between pixels care about odd sizes: YUYV for the
    // width, NV12 for both.
    const Case cases[] = {
        {"no device", [](FakeCapture&) {}, 0, 0,
         "[CreateVideoCaptureDevice] There are no camera's available. Thus it is not possible to install a camera."},
        {"no device, any index", [](FakeCapture&) {}, 7, 0,
         "[CreateVideoCaptureDevice] There are no camera's available. Thus it is not possible to install a camera."},
        {"index 2 of two", two, 2, 0, "[CreateVideoCaptureDevice] The selected camera ID is not valid."},
        {"the largest index", two, std::numeric_limits<std::uint32_t>::max(), 0,
         "[CreateVideoCaptureDevice] The selected camera ID is not valid."},
        {"the list cannot be read", [](FakeCapture& c) { c.listFailure = "Permission denied"; }, 0, 0,
         "[CreateVideoCaptureDevice] Unable to enumerate video capture devices (Permission denied)"},
        {"a failure without a description", [](FakeCapture& c) { c.AddDevice({kRGB}).openFailure = ""; }, 0, 0,
         "[CreateVideoCaptureDevice] Unable to activate object ()"},
        {"no buffers", [](FakeCapture& c) { c.AddDevice({kRGB}).buffersFailure = "Cannot allocate memory"; }, 0, 0,
         "[MFCam]  (Cannot allocate memory)"},
        {"no stream", [](FakeCapture& c) { c.AddDevice({kRGB}).streamFailure = "No such device"; }, 0, 0,
         "[MFCam] Unable to select first video stream (No such device)"},
        {"YUYV of odd width", [](FakeCapture& c) { c.AddDevice({kRGB, {kYUYV.pixelFormat, 5, 4}}); }, 0, 1,
         "[MFCam] mode with an odd frame size is not supported"},
        {"NV12 of odd width", [](FakeCapture& c) { c.AddDevice({{kNV12.pixelFormat, 5, 4}}); }, 0, 0,
         "[MFCam] mode with an odd frame size is not supported"},
        {"NV12 of odd height", [](FakeCapture& c) { c.AddDevice({{kNV12.pixelFormat, 6, 3}}); }, 0, 0,
         "[MFCam] mode with an odd frame size is not supported"},
        {"RGB24 of odd sizes", [](FakeCapture& c) { c.AddDevice({{kRGB.pixelFormat, 5, 3}}); }, 0, 0, kNoError},
        {"YUYV of odd height", [](FakeCapture& c) { c.AddDevice({{kYUYV.pixelFormat, 6, 3}}); }, 0, 0, kNoError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeCapture fresh;
        c.script(fresh);
        // A camera that is made successfully is a temporary and dies with this statement, so the
        // devices must be closed in each case, with or without an error.
        EXPECT_EQ(ErrorOf([&] { MFCam(fresh, c.id, 0, c.mode); }), c.error);
        for (const auto& device : fresh.devices) EXPECT_EQ(device->openNow, 0);
    }
}

// A stream or mode that does not exist, or modes that cannot be read: a camera without a mode,
// which admits no ROI.
TEST_F(MFCamTest, AMissingModeLeavesTheFrameEmpty) {
    AddDevice();
    AddDevice();
    AddDevice().modesFailure = "Input/output error";
    // In turn: a stream 1 that the device lacks, a mode 4 past the last index 3, and a device
    // whose modes cannot be read.
    const std::unique_ptr<MFCam> cameras[] = {Make(0, 0, 1), Make(1, 4), Make(2, 0)};
    for (const auto& camera : cameras) {
        EXPECT_EQ(camera->GetMaxROIHeight(), 0);
        EXPECT_EQ(camera->GetMaxROIWidth(), 0);
        EXPECT_EQ(camera->GetFrameFormat(), FrameFormat::Unsupported);
        // The range is 0 to height - 1, so a height of 0 leaves 0:-1 and no top value fits.
        EXPECT_EQ(ErrorOf([&] { camera->AddROI(CamROI{0, 0, 1, 1}); }),
                  "[CameraBase::AddROI] invalid param roi.top = 0, range = 0:-1");
    }
    for (std::size_t d = 0; d < 3; ++d) {
        EXPECT_TRUE(Device(d).modesSet.empty());
        EXPECT_TRUE(Device(d).streaming);
    }
}

TEST_F(MFCamTest, SnapshotsOfTheWholeFrame) {
    // RGB24: the untyped snapshot is the frame, the YUV888 one its conversion.
    {
        const auto camera = WholeFrameCamera(0);
        const std::unique_ptr<Image> untyped(camera->SnapShot(0));
        ASSERT_EQ(untyped->GetType(), ImageType::RGB888);
        const auto& rgb = static_cast<const RGB888Image&>(*untyped);
        EXPECT_TRUE(rgb == RGBFrame(0));
        // Pixel (1, 2) from bytes 3 to 5 of row 2 of the pattern: 16 * 2 + 3 = 35, 36, 37.
        EXPECT_EQ(rgb.PixelAt(1, 2), RGB888Pixel(37, 36, 35));
        YUV888Image yuv;
        camera->SnapShot(yuv, 0);
        EXPECT_TRUE(yuv == Converted<YUV888Image>(RGBFrame(1)));
    }
    // YUY2 and NV12: the untyped snapshot is a YUV888Image although the camera's type is
    // RGB888Image; the typed RGB888 snapshot is the frame converted.
    for (const auto& [mode, index] : {std::pair{kYUYV, 1u}, {kNV12, 2u}}) {
        // A new device per turn starts again at read 0, so the three snapshots below see frames 0,
        // 1 and 2.
        const auto camera = WholeFrameCamera(index);
        EXPECT_EQ(camera->GetImageType(), "RGB888Image");
        const std::unique_ptr<Image> untyped(camera->SnapShot(0));
        ASSERT_EQ(untyped->GetType(), ImageType::YUV888);
        EXPECT_TRUE(static_cast<const YUV888Image&>(*untyped) == YUVFrame(mode, 0));
        RGB888Image rgb;
        camera->SnapShot(rgb, 0);
        EXPECT_TRUE(rgb == Converted<RGB888Image>(YUVFrame(mode, 1)));
        YUV888Image yuv;
        camera->SnapShot(yuv, 0);
        EXPECT_TRUE(yuv == YUVFrame(mode, 2));
    }
    // YUY2 pixel (3, 1): group 1 of row 1, bytes 16 + 4 = 20 .. 23: Y1 22, U 21, V 23.
    EXPECT_EQ(YUVFrame(kYUYV, 0).PixelAt(3, 1), YUV888Pixel(22, 21, 23));
}

TEST_F(MFCamTest, SnapshotsCutTheROI) {
    const auto rgbCamera = WholeFrameCamera(0);
    const auto yuvCamera = WholeFrameCamera(2);
    // Top 1, left 2, height 3, width 3. The top row is odd, so the cut starts in the lower half of
    // an NV12 chroma block; chroma must be looked up by place in the frame, not in the cut.
    const CamROI roi{1, 2, 3, 3};
    rgbCamera->SetROI(0, roi);
    yuvCamera->SetROI(0, roi);
    const auto cut = [&](const auto& frame) {
        auto image = frame;
        image.Resize(HeightWidth(3, 3));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) image.PixelAt(x, y) = frame.PixelAt(x + 2, y + 1);
        return image;
    };
    RGB888Image rgb(9, 9);
    rgbCamera->SnapShot(rgb, 0);
    EXPECT_TRUE(rgb == cut(RGBFrame(0)));
    YUV888Image yuv;
    rgbCamera->SnapShot(yuv, 0);
    EXPECT_TRUE(yuv == cut(Converted<YUV888Image>(RGBFrame(1))));
    const std::unique_ptr<Image> untyped(yuvCamera->SnapShot(0));
    EXPECT_TRUE(static_cast<const YUV888Image&>(*untyped) == cut(YUVFrame(kNV12, 0)));
    yuvCamera->SnapShot(rgb, 0);
    EXPECT_TRUE(rgb == cut(Converted<RGB888Image>(YUVFrame(kNV12, 1))));
}

TEST_F(MFCamTest, TheMirrorModeMirrorsOnlyNewImages) {
    const auto camera = WholeFrameCamera(1);
    // Every read of this device delivers the same frame.
    Device(0).frames = {korv_test::PatternFrame(kYUYV, 0, 0)};
    // This frame is built with 3 bytes of padding and the device delivers rows without any; the
    // images agree since padding does not become pixels.
    const YUV888Image frame = YUVFrame(kYUYV, 0);
    const std::pair<const char*, MirrorOperation> modes[] = {{"MirrorX", MirrorOperation::MirrorInXAxis},
                                                             {"MirrorY", MirrorOperation::MirrorInYAxis},
                                                             {"MirrorXY", MirrorOperation::MirrorInCentre}};
    for (const auto& [word, operation] : modes) {
        SCOPED_TRACE(word);
        camera->SetStringParam("Mirror_Mode", word);
        EXPECT_EQ(camera->GetStringParam("Mirror_Mode"), word);
        // Untyped snapshots are new images made by the camera and come out mirrored; the snapshots
        // into the caller's images, single or as a list, stay unmirrored.
        const std::unique_ptr<Image> untyped(camera->SnapShot(0));
        EXPECT_TRUE(static_cast<const YUV888Image&>(*untyped) == Mirrored(frame, operation));
        YUV888Image yuv;
        camera->SnapShot(yuv, 0);
        EXPECT_TRUE(yuv == frame);
        std::vector<YUV888Image> typed;
        camera->SnapShotROIs(typed);
        EXPECT_TRUE(typed.at(0) == frame);
        const std::vector<Image*> untypedROIs = camera->SnapShotROIs();
        const std::unique_ptr<Image> first(untypedROIs.at(0));
        EXPECT_TRUE(static_cast<const YUV888Image&>(*first) == Mirrored(frame, operation));
    }
    // SetParam returns the value that was replaced, here the last one of the loop, whereas
    // SetMirrorMode at the end returns the word now in force.
    EXPECT_EQ(camera->SetParam("Mirror_Mode", "NoMirror"), "MirrorXY");
    const std::unique_ptr<Image> plain(camera->SnapShot(0));
    EXPECT_TRUE(static_cast<const YUV888Image&>(*plain) == frame);

    // Words outside the list: the camera base refuses them, the setter itself raises the
    // registry's error; the mode stays.
    EXPECT_EQ(ErrorOf([&] { camera->SetStringParam("Mirror_Mode", "mirrorxy"); }),
              "[CameraBase::SetParam] invalid value for param Mirror_Mode = mirrorxy");
    EXPECT_EQ(ErrorOf<QZ_Util::Error>([&] { camera->SetMirrorMode("Sideways"); }),
              "[StrToEnum] illegal value for parameter, value = Sideways");
    EXPECT_EQ(camera->GetMirrorMode(), "NoMirror");
    EXPECT_EQ(camera->SetMirrorMode("MirrorY"), "MirrorY");
}

TEST_F(MFCamTest, EveryROIHasAFrameOfItsOwn) {
    const auto camera = WholeFrameCamera(0);
    camera->AddROI(CamROI{0, 0, 1, 1});
    camera->AddROI(CamROI{3, 5, 1, 1});
    const std::vector<Image*> taken = camera->SnapShotROIs();
    ASSERT_EQ(taken.size(), 3u);
    std::vector<std::unique_ptr<Image>> owned(taken.begin(), taken.end());
    EXPECT_EQ(Device(0).Reads(), 3);
    EXPECT_TRUE(static_cast<const RGB888Image&>(*owned[0]) == RGBFrame(0));
    EXPECT_EQ(static_cast<const RGB888Image&>(*owned[1]).PixelAt(0, 0), RGBFrame(1).PixelAt(0, 0));
    // ROI 2 is the pixel at top 3, left 5, taken from the third read; PixelAt takes the column
    // first, hence (5, 3).
    EXPECT_EQ(static_cast<const RGB888Image&>(*owned[2]).PixelAt(0, 0), RGBFrame(2).PixelAt(5, 3));

    std::vector<YUV888Image> typed(5);
    EXPECT_EQ(camera->SnapShotROIs(typed), 3);
    ASSERT_EQ(typed.size(), 3u);
    EXPECT_EQ(Device(0).Reads(), 6);
    EXPECT_TRUE(typed[0] == Converted<YUV888Image>(RGBFrame(3)));
    EXPECT_EQ(typed[2].GetHeight(), 1);
    // Reads 3 to 5 belong to this list, so ROI 2 comes from read 5; the RGB888 list below takes
    // reads 6 to 8 and its ROI 1 read 7.
    EXPECT_EQ(typed[2].PixelAt(0, 0), Converted<YUV888Image>(RGBFrame(5)).PixelAt(5, 3));
    std::vector<RGB888Image> rgb;
    EXPECT_EQ(camera->SnapShotROIs(rgb), 3);
    EXPECT_EQ(rgb[1].PixelAt(0, 0), RGBFrame(7).PixelAt(0, 0));
}

TEST_F(MFCamTest, FramesThatCannotBeUsed) {
    struct Case {
        const char* what;
        std::vector<FakeFrame> frames;
        int reads;
        std::string error;
    };
    // Without padding the frame is 6 * 3 = 18 bytes a row and 72 in all, so shortFrame has 71 and
    // a stride of 17 is one less than a row.
    const FakeFrame good = korv_test::PatternFrame(kRGB, 0, 0);
    FakeFrame shortFrame = good;
    shortFrame.bytes.pop_back();
    FakeFrame otherFormat = korv_test::PatternFrame(kYUYV, 0, 0);
    otherFormat.format = kYUYV;
    // The bytes would fill a 6 x 4 frame, but the size the frame states differs from the mode, and
    // that is enough to refuse it.
    FakeFrame otherSize = good;
    otherSize.format = CaptureMode{kRGB.pixelFormat, 6, 3};
    FakeFrame narrowStride = good;
    narrowStride.rowStride = 17;
    FakeFrame failed;
    failed.failure = "Input/output error";
    FakeFrame undescribed;
    undescribed.failure = "";
    // A snapshot gives up after 10 reads. Frames with a wrong format, size or stride count as
    // failed reads without a description, which leaves the parentheses empty. A good frame ends
    // the attempts, so the last case stops at read 4.
    const Case cases[] = {
        {"a failing read", {failed}, 10, "[SnapShot] Unable to read sample (Input/output error)"},
        {"a failure without a description", {undescribed}, 10, "[SnapShot] Unable to read sample ()"},
        {"a frame one byte short", {shortFrame}, 10, "[SnapShot] Unable to read sample ()"},
        {"a frame in another format", {otherFormat}, 10, "[SnapShot] Unable to read sample ()"},
        {"a frame of another size", {otherSize}, 10, "[SnapShot] Unable to read sample ()"},
        {"rows shorter than the mode's", {narrowStride}, 10, "[SnapShot] Unable to read sample ()"},
        {"the last failure is reported", {failed, failed, undescribed}, 10, "[SnapShot] Unable to read sample (Input/output error)"},
        {"a good frame after failures", {failed, shortFrame, failed, good}, 4, kNoError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto camera = WholeFrameCamera(0);
        FakeDevice& device = *capture.devices.back();
        device.frames = c.frames;
        RGB888Image image(1, 1);
        EXPECT_EQ(ErrorOf([&] { camera->SnapShot(image, 0); }), c.error);
        EXPECT_EQ(device.Reads(), c.reads);
        // Even a failed snapshot leaves the caller's image at the ROI's size.
        EXPECT_EQ(image.GetHeight(), 4);
        EXPECT_EQ(image.GetWidth(), 6);
        // The reads share two seconds.
        for (std::size_t k = 0; k < device.readLimits.size(); ++k) {
            EXPECT_LE(device.readLimits[k], std::chrono::seconds(2));
            EXPECT_GT(device.readLimits[k], std::chrono::nanoseconds(0));
            // Each read gets at most what the earlier ones left over, so the limits may not grow.
            if (k > 0) {
                EXPECT_LE(device.readLimits[k], device.readLimits[k - 1]);
            }
        }
    }
}

TEST_F(MFCamTest, AModeOfAnotherFormat) {
    const auto camera = WholeFrameCamera(3);
    EXPECT_EQ(camera->GetFrameFormat(), FrameFormat::Unsupported);
    // The size comes from the mode even though the format is not known, which is why the
    // full-frame ROI was accepted.
    EXPECT_EQ(camera->GetMaxROIWidth(), 6);
    EXPECT_EQ(ErrorOf([&] { delete camera->SnapShot(0); }), "[SnapShot] Camera is initialised in an unsupported VideoFormat!");
    // The untyped snapshot refuses the format before any read; the typed one below reads a frame
    // first and raises a longer text.
    EXPECT_EQ(Device(0).Reads(), 0);
    RGB888Image image;
    EXPECT_EQ(ErrorOf([&] { camera->SnapShot(image, 0); }),
              "[SnapShot] Camera is initialised in an unsupported VideoFormat! (see korvhost.exe output for more info)");
    EXPECT_EQ(Device(0).Reads(), 1);
}

// A mode the device does not take: the camera is made, and the frames in the device's own
// format are no samples.
TEST_F(MFCamTest, AModeTheDeviceRefuses) {
    FakeDevice& device = AddDevice();
    device.setModeFailure = "Device or resource busy";
    const auto camera = Make(0, 1);
    // The fake records the mode that was asked for even though it refuses it, and the camera goes
    // on to report the format it asked for.
    EXPECT_EQ(device.modesSet, std::vector<CaptureMode>{kYUYV});
    EXPECT_EQ(camera->GetFrameFormat(), FrameFormat::YUY2);
    camera->AddROI(CamROI{0, 0, 4, 6});
    EXPECT_EQ(ErrorOf([&] { delete camera->SnapShot(0); }), "[SnapShot] Unable to read sample ()");
}

}  // namespace
