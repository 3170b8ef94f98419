#pragma once
// The file-list camera as a camera type of the workspace, with its description and last-file
// commands.

#include <istream>
#include <memory>
#include <ostream>

#include "cameras/camera_base.h"

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// The factory of the type "FileCam": reads the image type word and the list file name
// (ReadWord) and makes a FileCam of that type over the list. Fails under "InstallFileCam" with
// "input error" or "unknown image type"; the camera's own errors pass on.
std::unique_ptr<CameraBase> InstallFileCam(std::istream& initArgs, std::ostream& reply);

// Registers the camera type "FileCam" and the commands info_FileCam and LastFileCamName.
void InsertFileCamCmds(KorvsysCmdInt& ws);

}  // namespace QZ_Korvcore_V3
