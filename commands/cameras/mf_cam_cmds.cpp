/*
 * Makes the capture camera available to a workspace: the factory turns two init words into a
 * camera, and the registration function hands that factory and the description command to the
 * workspace.
 */
#include "commands/cameras/mf_cam_cmds.h"

#include <cstdint>

#include "cameras/capture/mf_cam.h"
#include "cameras/capture/mf_cam_listing.h"
#include "base/error.h"
#include "workspace/command_rows.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

namespace {
// Any words after the command are ignored.
void InfoMFCamCmd(std::istream&, std::ostream& reply, QZ_OS_Specific::CaptureSystem* capture) {
    WriteMFCamDescription(*capture, reply);
}

constexpr CommandRow<QZ_OS_Specific::CaptureSystem> kMFCamRows[] = {
    {"info_MFCam", InfoMFCamCmd, ""},
};
}  // namespace

std::unique_ptr<CameraBase> InstallMFCam(QZ_OS_Specific::CaptureSystem& capture, std::istream& initArgs,
                                         std::ostream&) {
    // The zeros never stand in for missing words: a missing or unreadable number sets the fail
    // state, and the test below throws before a camera is made.
    std::uint32_t cameraID = 0, mode = 0;
    initArgs >> cameraID >> mode;
    if (initArgs.fail()) throw Error("install cam", "Please provide a valid init string!");
    return std::make_unique<MFCam>(capture, cameraID, 0, mode);
}

void InsertMFCamCmds(KorvsysCmdInt& ws, QZ_OS_Specific::CaptureSystem& capture) {
    // The closure holds a reference to `capture`, so each later install uses that same object.
    ws.RegisterCamera("MFCam", CamInstallCmd([&capture](std::istream& initArgs, std::ostream& reply) {
                          return InstallMFCam(capture, initArgs, reply);
                      }));
    RegisterCommandRows(ws, &capture, kMFCamRows, false);
}

}  // namespace QZ_Korvcore_V3
