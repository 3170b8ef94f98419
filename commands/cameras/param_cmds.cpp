#include <exception>
#include <string>

#include "base/word_text.h"
#include "commands/cameras/camera_cmds.h"
#include "commands/cameras/named_camera.h"
#include "interpreter/command_args.h"

namespace QZ_Korvcore_V3::camera_cmds {

namespace {
struct NamedParam {
    CameraBase& camera;
    std::string name;
};

// The camera and a parameter name, after the one input test.
NamedParam CameraAndParam(std::istream& args, KorvsysCmdInt* ws, const char* operation) {
    std::string cameraName;
    std::string paramName;
    args >> cameraName >> paramName;
    CheckInput(args, operation);
    return {*ws->GetCamera(cameraName), paramName};
}

void GetParamNamesCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    reply << NamedCamera(args, *ws, "GetParamNames").GetParamNames();
}

void GetParamInfoCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    const NamedParam p = CameraAndParam(args, ws, "GetParamInfo");
    reply << p.camera.GetParamInfo(p.name);
}

void GetParamsInfoCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    reply << NamedCamera(args, *ws, "GetParamsInfo").GetParamsInfo();
}

void GetParamsInfoFromCameraCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    reply << NamedCamera(args, *ws, "GetParamsInfoFromCamera").GetParamsInfoFromCamera();
}

// Its input error carries the name of getparamsinfo, as clients know it.
void GetParamsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    reply << NamedCamera(args, *ws, "GetParamsInfo").GetParams();
}

void GetParamCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    const NamedParam p = CameraAndParam(args, ws, "GetParam");
    reply << p.camera.GetParam(p.name);
}

void SetParamCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    std::string cameraName;
    std::string paramName;
    std::string value;
    args >> cameraName >> paramName >> value;
    CheckInput(args, "SetParam");
    reply << ws->GetCamera(cameraName)->SetParam(paramName, value);
}

// Every pair is tried; a failing one adds a blank and its message (the text after the first
// "]") to the answer, and the pairs after it still run. A last name without a value is tried
// with the empty value.
void SetParamsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    std::string cameraName;
    args >> cameraName;
    CheckInput(args, "SetParams");
    while (!args.fail()) {
        std::string paramName;
        std::string value;
        args >> paramName >> value;
        if (paramName.empty()) continue;
        try {
            ws->GetCamera(cameraName)->SetParam(paramName, value);
        } catch (const std::exception& e) {
            reply << ' ' << QZ_Util::StripErrorPrefix(e.what());
        }
    }
}

}  // namespace

}  // namespace QZ_Korvcore_V3::camera_cmds

namespace QZ_Korvcore_V3 {

CameraCmdRows CameraParamCmdRows() {
    using namespace camera_cmds;
    constexpr CameraCmdTable kCamera = CameraCmdTable::Camera;
    static constexpr CameraCmdRow kRows[] = {
        {kCamera, {"getparamnames", GetParamNamesCmd, "<camName>"}},
        {kCamera, {"getparaminfo", GetParamInfoCmd, "<camName> <param>"}},
        {kCamera, {"getparamsinfo", GetParamsInfoCmd, "<camName>"}},
        {kCamera, {"getparamsinfofromcamera", GetParamsInfoFromCameraCmd, "<camName>"}},
        {kCamera, {"getparams", GetParamsCmd, "<camName>"}},
        {kCamera, {"getparam", GetParamCmd, "<camName> <param>"}},
        {kCamera, {"setparam", SetParamCmd, "<camName> <param> <value>"}},
        {kCamera, {"setparams", SetParamsCmd, "<camName> <param> <value> <\n> ... <param> <value>"}},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
