/*
 * Runs a camera on a video capture device: the constructor opens the device, sets a mode and
 * starts streaming, and each snapshot then reads a frame, fills a whole image from it and cuts out
 * the ROI. The mode's frame size is kept as maxROIHeight and maxROIWidth, which ReadFrame, the
 * fills and the ROI cut all rely on. ReadFrame lets through only frames that match that size and
 * the stored pixel format. The snapshots that return new images build on those that fill a
 * caller's image and add the mirroring.
 */
#include "cameras/capture/mf_cam.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "base/error.h"
#include "ops/convert/convert.h"
#include "ops/geometry/mirror_axis.h"
#include "ops/geometry/roi_insert.h"

namespace QZ_Korvcore_V3 {

using QZ_OS_Specific::CaptureFailure;
using QZ_OS_Specific::CaptureFrame;
using QZ_OS_Specific::CaptureMode;

namespace {

// The device indices of the cameras that exist.
std::vector<std::uint32_t> usedCameraIDs;

// A frame read is tried this often within this time before the snapshot fails.
constexpr int kMostReadTries = 10;
constexpr std::chrono::seconds kMostReadTime{2};

// Runs a device call; its failure becomes "[operation] message (description)".
template <class Call>
auto Checked(const char* operation, const std::string& message, Call&& call) -> decltype(call()) {
    // Only CaptureFailure is translated; any other exception passes through unchanged. Returning
    // the call directly also lets a call without a result through.
    try {
        return call();
    } catch (const CaptureFailure& failure) {
        throw Error(operation, message + " (" + failure.Description() + ")");
    }
}

// Being marked noreturn, this can stand as the last statement of ReadFrame, which has no frame to
// return there.
[[noreturn]] void UnreadableSample(const std::string& description) {
    throw Error("SnapShot", "Unable to read sample (" + description + ")");
}

// These are the sizes FrameBytesNeeded refuses, because pixels share their U and V: a YUY2 mode
// 641 wide would end in half a group. Asking here lets the constructor refuse the mode instead of
// every later read failing.
bool OddForFormat(const CaptureMode& mode) {
    switch (FrameFormatOf(mode.pixelFormat)) {
        case FrameFormat::YUY2: return mode.width % 2 != 0;
        case FrameFormat::NV12: return mode.width % 2 != 0 || mode.height % 2 != 0;
        default: return false;
    }
}

// Caps the size before the cast, so that 3000000000 becomes 2147483647 and not a negative number.
std::int32_t SizeLimit(std::uint32_t size) {
    return static_cast<std::int32_t>(std::min<std::uint32_t>(size, std::numeric_limits<std::int32_t>::max()));
}

// The frame in the class of `image`, as the frame's own class holds it and Convert converts it;
// false when the fill refuses the frame.
bool FillAs(FrameFormat format, const FrameBytes& bytes, RGB888Image& image) {
    switch (format) {
        case FrameFormat::RGB24: return FillRGB24Frame(bytes, image);
        case FrameFormat::YUY2: return FillYUY2Frame(bytes, image);
        case FrameFormat::NV12: return FillNV12Frame(bytes, image);
        case FrameFormat::Unsupported: break;
    }
    return false;
}
bool FillAs(FrameFormat format, const FrameBytes& bytes, YUV888Image& image) {
    switch (format) {
        case FrameFormat::RGB24: {
            // No fill goes from RGB24 straight to YUV888, so the frame passes through an image of
            // its own class first. A refused fill returns before `image` is touched.
            RGB888Image frameImage;
            if (!FillRGB24Frame(bytes, frameImage)) return false;
            Convert(frameImage, image);
            return true;
        }
        case FrameFormat::YUY2: return FillYUY2Frame(bytes, image);
        case FrameFormat::NV12: return FillNV12Frame(bytes, image);
        case FrameFormat::Unsupported: break;
    }
    return false;
}

}  // namespace

std::string MFCamSetStringCmd::Execute(const std::string& value) { return (camera->*member)(value); }
std::string MFCamGetStringCmd::Execute() { return (camera->*member)(); }

std::unique_ptr<QZ_OS_Specific::CaptureDevice> CreateVideoCaptureDevice(QZ_OS_Specific::CaptureSystem& capture,
                                                                       std::uint32_t index) {
    const char* const operation = "CreateVideoCaptureDevice";
    // The index is a position in the list as it is enumerated now: with two devices, 0 and 1 are
    // valid and 2 is refused.
    const auto devices =
        Checked(operation, "Unable to enumerate video capture devices", [&] { return capture.ListDevices(); });
    if (devices.empty())
        throw Error(operation, "There are no camera's available. Thus it is not possible to install a camera.");
    if (index >= devices.size()) throw Error(operation, "The selected camera ID is not valid.");
    return Checked(operation, "Unable to activate object", [&] { return capture.Open(devices[index]); });
}

MFCam::MFCam(QZ_OS_Specific::CaptureSystem& capture, std::uint32_t cameraID, std::uint32_t streamIndex,
             std::uint32_t mode) {
    if (std::find(usedCameraIDs.begin(), usedCameraIDs.end(), cameraID) != usedCameraIDs.end())
        throw Error("MFCam", "Camera ID already in use!");
    this->cameraID = cameraID;
    device = CreateVideoCaptureDevice(capture, cameraID);

    // A failure while the mode is set is no failure of the camera: it is made without a mode.
    std::int32_t frameHeight = 0, frameWidth = 0;
    if (streamIndex == 0) {
        std::vector<CaptureMode> modes;
        try {
            modes = device->ListModes();
        } catch (const CaptureFailure&) {
        }
        // When listing the modes failed, the list is empty and no mode number passes this test, so
        // the camera is made just as for a mode that does not exist.
        if (mode < modes.size()) {
            const CaptureMode& chosen = modes[mode];
            if (OddForFormat(chosen)) throw Error("MFCam", "mode with an odd frame size is not supported");
            frameHeight = SizeLimit(chosen.height);
            frameWidth = SizeLimit(chosen.width);
            // Size and format are stored before SetMode is tried, so they stay as the reference
            // for ReadFrame even if that call fails.
            subtype = chosen.pixelFormat;
            try {
                device->SetMode(chosen);
            } catch (const CaptureFailure&) {
                // What the device then delivers is checked against the mode at every read.
            }
        }
    }
    // From here on a device failure ends the construction, unlike one while the mode is set.
    Checked("MFCam", "", [&] { device->PrepareBuffers(); });
    Checked("MFCam", "Unable to select first video stream", [&] { device->StartStreaming(); });

    minROIHeight = 1;
    minROIWidth = 1;
    // The ROI maximum doubles as the frame size: ReadFrame compares each frame with it, so a later
    // change would make it reject the frames of the mode.
    maxROIHeight = frameHeight;
    maxROIWidth = frameWidth;
    maxNrROIs = 3;
    AddParam("Mirror_Mode", MFCamSetStringCmd(this, &MFCam::SetMirrorMode),
             MFCamGetStringCmd(this, &MFCam::GetMirrorMode), "NoMirror MirrorX MirrorY MirrorXY");
    // Registered last because the destructor does not run when a constructor throws: an index
    // entered earlier would stay in use after a failed construction.
    usedCameraIDs.push_back(cameraID);
}

MFCam::~MFCam() {
    const auto used = std::find(usedCameraIDs.begin(), usedCameraIDs.end(), cameraID);
    if (used != usedCameraIDs.end()) usedCameraIDs.erase(used);
    device.reset();
}

std::string MFCam::GetMirrorMode() { return QZ_Util::EnumToStr(mirrorMode); }

std::string MFCam::SetMirrorMode(const std::string& value) {
    mirrorMode = static_cast<MF_MirrorMode>(QZ_Util::StrToEnum<MF_MirrorMode>(value));
    return QZ_Util::EnumToStr(mirrorMode);
}

CaptureFrame MFCam::ReadFrame() {
    using Clock = std::chrono::steady_clock;
    // All tries share one deadline. If the first takes 1.5 s, the second is given only the 0.5 s
    // that are left.
    const Clock::time_point deadline = Clock::now() + kMostReadTime;
    const CaptureMode wanted{subtype, static_cast<std::uint32_t>(maxROIWidth), static_cast<std::uint32_t>(maxROIHeight)};
    const FrameFormat format = GetFrameFormat();
    std::string description;
    for (int attempt = 0; attempt < kMostReadTries; ++attempt) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) break;
        try {
            const CaptureFrame frame = device->ReadFrame(std::chrono::duration_cast<std::chrono::nanoseconds>(left));
            // For NV12 at 640 x 480 with a stride of 640 this is 640 * 719 + 640 = 460800 bytes,
            // and a frame one byte shorter is tried again. An unsupported format has no such
            // number; its frame is accepted on the format match alone, so that TypedSnapShot can
            // report the format.
            const auto needed = FrameBytesNeeded(format, frame.rowStride, maxROIWidth, maxROIHeight);
            // A frame in another format, or shorter than the mode needs, is no sample; no call
            // failed, so there is no description.
            if (frame.format == wanted && (format == FrameFormat::Unsupported ||
                                           (needed && static_cast<std::uint64_t>(*needed) <= frame.size)))
                return frame;
            description.clear();
        } catch (const CaptureFailure& failure) {
            // Overwritten at each failure, so the final error describes the last try and not the
            // first.
            description = failure.Description();
        }
    }
    UnreadableSample(description);
}

template <class Img>
void MFCam::TypedSnapShot(Img& image, int roiNr) {
    const CamROI roi = GetROI(roiNr);
    // The resize comes before the read, so a failed read leaves the caller's image already in the
    // ROI's size.
    image.Resize(HeightWidth(roi.height, roi.width));
    const CaptureFrame frame = ReadFrame();
    const FrameFormat format = GetFrameFormat();
    if (format == FrameFormat::Unsupported)
        throw Error("SnapShot",
                    "Camera is initialised in an unsupported VideoFormat! (see korvhost.exe output for more info)");
    const FrameBytes bytes{frame.bytes, frame.size, frame.rowStride, maxROIWidth, maxROIHeight};
    // The frame was checked against the mode: a fill refuses nothing here.
    if (roi.top == 0 && roi.left == 0 && roi.height == maxROIHeight && roi.width == maxROIWidth) {
        // A ROI covering the full frame is filled straight into the caller's image, which saves a
        // second image and the cut.
        if (!FillAs(format, bytes, image)) UnreadableSample("");
        return;
    }
    // The whole frame is expanded to one Y, U, V or RGB value per pixel before the cut, so a ROI
    // may start at an odd row or column although the frame's chroma is shared between pixels.
    Img frameImage;
    if (!FillAs(format, bytes, frameImage)) UnreadableSample("");
    // The corner is given as x, y but the size as height, width: the ROI "10 20 100 200" becomes
    // XYCoord{20, 10} and HeightWidth(100, 200).
    ROI(frameImage, image, XYCoord{roi.left, roi.top}, HeightWidth(roi.height, roi.width));
}

template <class Img>
int MFCam::TypedSnapShotROIs(std::vector<Img>& images) {
    images.resize(static_cast<std::size_t>(NrOfROIs()));
    // The image's class selects the SnapShot overload, which does not mirror. If one ROI fails,
    // the vector keeps its new length and the images filled before it.
    for (std::int32_t i = 0; i < NrOfROIs(); ++i) SnapShot(images[static_cast<std::size_t>(i)], i);
    return NrOfROIs();
}

template <class Img>
Image* MFCam::MirroredSnapShot(int roiNr) {
    // The unique_ptr frees the image if the snapshot or the mirroring throws; after release() the
    // caller owns it.
    auto image = std::make_unique<Img>();
    SnapShot(*image, roiNr);
    switch (mirrorMode) {
        case MirrorX: Mirror(*image, MirrorOperation::MirrorInXAxis); break;
        case MirrorY: Mirror(*image, MirrorOperation::MirrorInYAxis); break;
        // Mirroring in both axes equals mirroring in the centre, so one operation does for two.
        case MirrorXY: Mirror(*image, MirrorOperation::MirrorInCentre); break;
        case NoMirror: break;
    }
    return image.release();
}

// Member templates cannot be virtual, so each virtual overload forwards to the shared template.
void MFCam::SnapShot(RGB888Image& image, int roiNr) { TypedSnapShot(image, roiNr); }
void MFCam::SnapShot(YUV888Image& image, int roiNr) { TypedSnapShot(image, roiNr); }
int MFCam::SnapShotROIs(std::vector<RGB888Image>& images) { return TypedSnapShotROIs(images); }
int MFCam::SnapShotROIs(std::vector<YUV888Image>& images) { return TypedSnapShotROIs(images); }

Image* MFCam::SnapShot(int roiNr) {
    // The result is not used; the call comes first so that an error it raises for roiNr precedes
    // the one about the format.
    GetROI(roiNr);
    switch (GetFrameFormat()) {
        case FrameFormat::RGB24: return MirroredSnapShot<RGB888Image>(roiNr);
        case FrameFormat::YUY2:
        case FrameFormat::NV12: return MirroredSnapShot<YUV888Image>(roiNr);
        case FrameFormat::Unsupported: break;
    }
    throw Error("SnapShot", "Camera is initialised in an unsupported VideoFormat!");
}

std::vector<Image*> MFCam::SnapShotROIs() {
    // Holds the images while later snapshots may still throw: if the third ROI fails, the first
    // two are freed.
    std::vector<std::unique_ptr<Image>> taken;
    for (std::int32_t i = 0; i < NrOfROIs(); ++i) taken.emplace_back(SnapShot(i));
    std::vector<Image*> images;
    // Reserving before the first release() means push_back never has to allocate, so no released
    // pointer can be lost to an exception. The caller then owns every image.
    images.reserve(taken.size());
    for (auto& image : taken) images.push_back(image.release());
    return images;
}

}  // namespace QZ_Korvcore_V3
