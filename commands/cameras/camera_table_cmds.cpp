#include <iostream>
#include <string>

#include "commands/cameras/camera_cmds.h"
#include "commands/cameras/named_camera.h"
#include "interpreter/command_args.h"

namespace QZ_Korvcore_V3::camera_cmds {

CameraBase& NamedCamera(std::istream& args, KorvsysCmdInt& ws, const char* operation) {
    std::string cameraName;
    args >> cameraName;
    CheckInput(args, operation);
    return *ws.GetCamera(cameraName);
}

namespace {

// The rest of the line stays in the stream for the camera type's factory. The console line
// comes before the type is looked up, so a failing installation shows it too.
void InstallCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    std::string cameraName;
    std::string typeName;
    args >> cameraName >> typeName;
    CheckInput(args, "InstallCamera");
    std::cout << "installing camera " << cameraName << " of type " << typeName << std::endl;
    ws->InstallCamera(cameraName, typeName, args, reply);
}

void RemoveCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::string cameraName;
    args >> cameraName;
    CheckInput(args, "RemoveCamera");
    ws->RemoveCamera(cameraName);
}

void ResetCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) { NamedCamera(args, *ws, "ResetCamera").Reset(); }

// The description is the answer of the request "info_" + type, elapsed time included; a
// missing or unknown type fails as that request does.
void CamInfoCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    std::string typeName;
    args >> typeName;
    reply << ws->ExecRequest("info_" + typeName);
}

void GetRegisteredCamerasCmd(std::istream&, std::ostream& reply, KorvsysCmdInt* ws) {
    reply << ws->GetRegisteredCameras();
}

void WriteToFileCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::string cameraName;
    std::string fileName;
    args >> cameraName;
    ReadNameWord(args, fileName);
    CheckInput(args, "CameraBase::WriteToFile");
    ws->GetCamera(cameraName)->WriteParamsToFile(fileName);
}

void ReadFromFileCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::string cameraName;
    std::string fileName;
    args >> cameraName;
    ReadNameWord(args, fileName);
    CheckInput(args, "CameraBase::ReadFromFile");
    ws->GetCamera(cameraName)->ReadParamsFromFile(fileName);
}

}  // namespace

}  // namespace QZ_Korvcore_V3::camera_cmds

namespace QZ_Korvcore_V3 {

CameraCmdRows CameraTableCmdRows() {
    using namespace camera_cmds;
    constexpr CameraCmdTable kWorkspace = CameraCmdTable::Workspace;
    constexpr CameraCmdTable kCamera = CameraCmdTable::Camera;
    static constexpr CameraCmdRow kRows[] = {
        {kWorkspace, {"getregisteredcameras", GetRegisteredCamerasCmd, ""}},
        {kWorkspace, {"caminfo", CamInfoCmd, "<camType>"}},
        {kCamera, {"install", InstallCmd, "<camName> <camType> (params)"}},
        {kCamera, {"remove", RemoveCmd, "<camName>"}},
        {kCamera, {"reset", ResetCmd, "<camName>"}},
        {kCamera, {"writetofile", WriteToFileCmd, "<camName> <fileName>"}},
        {kCamera, {"readfromfile", ReadFromFileCmd, "<camName> fileName>"}},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
