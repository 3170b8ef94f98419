#pragma once
// The capture camera as the camera type "MFCam" of the workspace, with its description command
// info_MFCam.

#include <istream>
#include <memory>
#include <ostream>

#include "cameras/camera_base.h"
#include "platform/capture.h"

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// The factory of the type: reads the camera ID and the mode, two unsigned 32-bit decimal
// numbers, and makes an MFCam on stream 0 of that device; later words are not read. Fails with
// "[install cam] Please provide a valid init string!"; the camera's own errors pass on.
std::unique_ptr<CameraBase> InstallMFCam(QZ_OS_Specific::CaptureSystem& capture, std::istream& initArgs,
                                         std::ostream& reply);

// Registers the camera type "MFCam" and the command info_MFCam over `capture`, which must
// outlive the workspace.
void InsertMFCamCmds(KorvsysCmdInt& ws, QZ_OS_Specific::CaptureSystem& capture = QZ_OS_Specific::SystemCapture());

}  // namespace QZ_Korvcore_V3
