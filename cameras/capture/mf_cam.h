#pragma once
// MFCam: the camera over a video capture device. It opens one device in one of its modes and
// at every snapshot reads one new frame, turns the whole frame into an RGB888 or YUV888 image
// and cuts the ROI out of it. The string parameter "Mirror_Mode" mirrors the snapshots that
// return new images.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cameras/camera.h"
#include "cameras/capture/frame_fill.h"
#include "platform/capture.h"

namespace QZ_Korvcore_V3 {

enum MF_MirrorMode : std::int32_t { NoMirror, MirrorX, MirrorY, MirrorXY };

class MFCam;

class MFCamSetStringCmd : public CameraBase::SetStringCmd {
public:
    using Member = std::string (MFCam::*)(const std::string&);
    MFCamSetStringCmd(MFCam* camera, Member member) : camera(camera), member(member) {}
    std::string Execute(const std::string& value) override;
    std::unique_ptr<CameraBase::SetStringCmd> Clone() const override {
        return std::make_unique<MFCamSetStringCmd>(*this);
    }

private:
    MFCam* camera;
    Member member;
};

class MFCamGetStringCmd : public CameraBase::GetStringCmd {
public:
    using Member = std::string (MFCam::*)();
    MFCamGetStringCmd(MFCam* camera, Member member) : camera(camera), member(member) {}
    std::string Execute() override;
    std::unique_ptr<CameraBase::GetStringCmd> Clone() const override {
        return std::make_unique<MFCamGetStringCmd>(*this);
    }

private:
    MFCam* camera;
    Member member;
};

class MFCam : public Camera<RGB888Image> {
public:
    // Opens device `cameraID` of `capture` and sets mode `mode` of stream `streamIndex` (a
    // device has stream 0 only). A stream or mode that does not exist is no failure: the frame
    // size stays 0 x 0 and the camera has no format. A device index is used by one camera at a
    // time. `capture` is used only here.
    MFCam(QZ_OS_Specific::CaptureSystem& capture, std::uint32_t cameraID, std::uint32_t streamIndex,
          std::uint32_t mode);
    ~MFCam() override;

    // A new frame cut to the ROI: an RGB888Image of an RGB24 mode, a YUV888Image of a YUY2 or
    // NV12 mode, mirrored by the mirror mode.
    Image* SnapShot(int roiNr) override;
    // SnapShot(i) for every ROI, each from its own frame.
    std::vector<Image*> SnapShotROIs() override;
    // A new frame cut to the ROI in the caller's image and class, not mirrored.
    void SnapShot(RGB888Image& image, int roiNr) override;
    int SnapShotROIs(std::vector<RGB888Image>& images) override;
    virtual void SnapShot(YUV888Image& image, int roiNr);
    virtual int SnapShotROIs(std::vector<YUV888Image>& images);

    std::string GetMirrorMode();
    // The new mode's word; an unknown word raises the enum registry's error and changes nothing.
    std::string SetMirrorMode(const std::string& value);

    FrameFormat GetFrameFormat() const { return FrameFormatOf(subtype); }

private:
    template <class Img>
    void TypedSnapShot(Img& image, int roiNr);
    template <class Img>
    int TypedSnapShotROIs(std::vector<Img>& images);
    template <class Img>
    Image* MirroredSnapShot(int roiNr);
    // A frame the device delivered after the call began that holds what the mode needs.
    QZ_OS_Specific::CaptureFrame ReadFrame();

    std::unique_ptr<QZ_OS_Specific::CaptureDevice> device;
    MF_MirrorMode mirrorMode = NoMirror;
    // The pixel format code of the mode that was set; 0 (no format) until then.
    std::uint32_t subtype = 0;
    std::uint32_t cameraID = 0;
};

// Opens device `index` of the capture system's list. Fails under "CreateVideoCaptureDevice".
std::unique_ptr<QZ_OS_Specific::CaptureDevice> CreateVideoCaptureDevice(QZ_OS_Specific::CaptureSystem& capture,
                                                                       std::uint32_t index);

}  // namespace QZ_Korvcore_V3

KORV_ENUM_NAMES(MF_MirrorMode, "NoMirror MirrorX MirrorY MirrorXY");
