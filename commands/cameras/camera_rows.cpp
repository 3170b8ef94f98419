/*
 * Binds camera command words to their handlers in one constant table and hands it out as a span.
 * Each row names the interpreter it is meant for, the word, the handler and the help text. The
 * words snapshot and snapshotrois have a row for both interpreters with the same handler, so a
 * change to one of those handlers shows in both places. The calibration and recording handlers
 * have no row here.
 */
#include "commands/cameras/camera_cmds.h"
#include "commands/cameras/camera_handlers.h"

namespace QZ_Korvcore_V3 {

namespace camera_cmds {
namespace {
// Marks a word that is called directly in the workspace, such as `caminfo FileCam`.
constexpr CameraCmdTable kWorkspace = CameraCmdTable::Workspace;
// Marks a word for the interpreter behind `camera`, so that reset is written `camera reset` and
// the camera's name.
constexpr CameraCmdTable kCamera = CameraCmdTable::Camera;

// The usage texts are the help texts clients know, odd spacing and line feeds included; several
// differ from what the handlers read.
constexpr CameraCmdRow kCameraBaseRows[] = {
    {kWorkspace, {"snapshot", SnapShotCmd, "<cameraName> <imageType> <roiNr> <imageName>"}},
    {kWorkspace, {"snapshotrois", SnapShotROIsCmd, "<cameraName> <imageType> <imageName> .. <imageName>"}},
    {kWorkspace, {"getregisteredcameras", GetRegisteredCamerasCmd, ""}},
    {kWorkspace, {"caminfo", CamInfoCmd, "<camType>"}},
    {kCamera, {"install", InstallCmd, "<camName> <camType> (params)"}},
    {kCamera, {"remove", RemoveCmd, "<camName>"}},
    {kCamera, {"snapshot", SnapShotCmd, "<cameraName> <imageType> <roiNr> <imageName>"}},
    {kCamera, {"snapshotrois", SnapShotROIsCmd, "<camName> <imageType> <imageName> .. <imageName>"}},
    {kCamera, {"reset", ResetCmd, "<camName>"}},
    {kCamera, {"writetofile", WriteToFileCmd, "<camName> <fileName>"}},
    {kCamera, {"readfromfile", ReadFromFileCmd, "<camName> fileName>"}},
    {kCamera, {"getmaxroisheightwidth", GetMaxROIsHeightWidthCmd, "<camName>"}},
    {kCamera, {"clearroitab", ClearROITabCmd, "<camName>"}},
    {kCamera, {"nrofrois", NrOfROIsCmd, "<camName>"}},
    {kCamera, {"addroi", AddROICmd, "<camName> <top> <left> <height> <width>"}},
    {kCamera, {"setroi", SetROICmd, "<camName> <roi_index> <top> <left> <height> <width>"}},
    {kCamera, {"setrois", SetROIsCmd, "<camName> <top> <left> <height> <width> \n .. <top> <left> <height> <width>"}},
    {kCamera, {"getroi", GetROICmd, "<camName> <roi_index>"}},
    {kCamera, {"getrois", GetROIsCmd, "<camName>"}},
    {kCamera, {"getparamnames", GetParamNamesCmd, "<camName>"}},
    {kCamera, {"getparaminfo", GetParamInfoCmd, "<camName> <param>"}},
    {kCamera, {"getparamsinfo", GetParamsInfoCmd, "<camName>"}},
    {kCamera, {"getparamsinfofromcamera", GetParamsInfoFromCameraCmd, "<camName>"}},
    {kCamera, {"getparams", GetParamsCmd, "<camName>"}},
    {kCamera, {"getparam", GetParamCmd, "<camName> <param>"}},
    {kCamera, {"setparam", SetParamCmd, "<camName> <param> <value>"}},
    {kCamera, {"setparams", SetParamsCmd, "<camName> <param> <value> <\n> ... <param> <value>"}},
    {kCamera,
     {"snaponsofttrigger", SnapOnSoftTriggerCmd,
      " <imageName> <camName> <imagetype> <c1><c2> <low><high> <minPixels> <maxShots>"}},
    {kCamera,
     {"snaprgbonsofttrigger", SnapRGBOnSoftTriggerCmd,
      " <imageName> <camName><c1><c2> <low><high> <minPixels> <maxShots>"}},
};
}  // namespace
}  // namespace camera_cmds

// The span refers to the array and copies nothing; the rows outlive it because a constant at
// namespace scope lasts as long as the program.
CameraCmdRows CameraBaseCmdRows() { return camera_cmds::kCameraBaseRows; }

}  // namespace QZ_Korvcore_V3
