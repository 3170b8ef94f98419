/*
 * Turns text commands about a camera's regions of interest into calls on that camera. The rows at
 * the end tie each command word to a handler, which finds the camera by its first argument and
 * then passes on parsed values or writes the answer. Nothing is kept here between commands, as the
 * ROI table belongs to the camera. Handlers that parse ROIs leave input errors to the ROI readers;
 * the others have the stream tested before the camera is used.
 */
#include <cstdint>
#include <string>

#include "cameras/camera_roi.h"
#include "commands/cameras/camera_cmds.h"
#include "commands/cameras/named_camera.h"
#include "interpreter/command_args.h"

namespace QZ_Korvcore_V3::camera_cmds {

namespace {

// The answer is five values separated by blanks, with minimum before maximum and height before
// width: "4 16 480 32 640" means 4 ROIs, heights 16 to 480 and widths 32 to 640.
void GetMaxROIsHeightWidthCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    const CameraBase& camera = NamedCamera(args, *ws, "GetMaxROIsHeightWidth");
    reply << camera.GetMaxNrROIs() << ' ' << camera.GetMinROIHeight() << ' ' << camera.GetMaxROIHeight() << ' '
          << camera.GetMinROIWidth() << ' ' << camera.GetMaxROIWidth();
}

void ClearROITabCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    NamedCamera(args, *ws, "ClearROITab").ClearROITab();
}

void NrOfROIsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    reply << NamedCamera(args, *ws, "NrOfROIs").NrOfROIs();
}

// The ROI readers raise their own input errors, also when an earlier word was missing (the
// stream has then failed already).
void AddROICmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::string cameraName;
    CamROI roi;
    args >> cameraName >> roi;
    ws->GetCamera(cameraName)->AddROI(roi);
}

void SetROICmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::string cameraName;
    std::int32_t index = 0;
    CamROI roi;
    args >> cameraName >> index >> roi;
    ws->GetCamera(cameraName)->SetROI(index, roi);
}

void SetROIsCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::string cameraName;
    CamROIsTab rois;
    // The whole list is read before the camera is looked up, so a ROI that fails to parse leaves
    // the camera's table as it was.
    args >> cameraName >> rois;
    ws->GetCamera(cameraName)->SetROIsTab(rois);
}

void GetROICmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    std::string cameraName;
    std::int32_t index = 0;
    // No ROI reader runs here to raise an error, so this handler needs its own input test.
    args >> cameraName >> index;
    CheckInput(args, "GetROI");
    reply << CamROIToStr(ws->GetCamera(cameraName)->GetROI(index));
}

void GetROIsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    reply << NamedCamera(args, *ws, "GetROIs").GetROIsTab();
}

}  // namespace

}  // namespace QZ_Korvcore_V3::camera_cmds

namespace QZ_Korvcore_V3 {

CameraCmdRows CameraRoiCmdRows() {
    using namespace camera_cmds;
    constexpr CameraCmdTable kCamera = CameraCmdTable::Camera;
    static constexpr CameraCmdRow kRows[] = {
        {kCamera, {"getmaxroisheightwidth", GetMaxROIsHeightWidthCmd, "<camName>"}},
        {kCamera, {"clearroitab", ClearROITabCmd, "<camName>"}},
        {kCamera, {"nrofrois", NrOfROIsCmd, "<camName>"}},
        {kCamera, {"addroi", AddROICmd, "<camName> <top> <left> <height> <width>"}},
        {kCamera, {"setroi", SetROICmd, "<camName> <roi_index> <top> <left> <height> <width>"}},
        {kCamera, {"setrois", SetROIsCmd, "<camName> <top> <left> <height> <width> \n .. <top> <left> <height> <width>"}},
        {kCamera, {"getroi", GetROICmd, "<camName> <roi_index>"}},
        {kCamera, {"getrois", GetROIsCmd, "<camName>"}},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
