#pragma once
// The camera a camera command names first, shared by the camera command files.

#include <istream>

#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3::camera_cmds {

// The camera named by the first argument (a plain word), after the one input test of a command
// that reads nothing else.
CameraBase& NamedCamera(std::istream& args, KorvsysCmdInt& ws, const char* operation);

}  // namespace QZ_Korvcore_V3::camera_cmds
