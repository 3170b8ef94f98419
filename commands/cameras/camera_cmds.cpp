#include "commands/cameras/camera_cmds.h"

#include <array>
#include <memory>

#include "interpreter/cmd_int_command.h"

namespace QZ_Korvcore_V3 {

namespace {
// The camera command families in table order; later families join after the last one.
constexpr std::array<CameraCmdFamily, 6> kCameraCmdFamilies{
    CameraSnapshotCmdRows,
    CameraTableCmdRows,
    CameraRoiCmdRows,
    CameraParamCmdRows,
    CameraCalibrationCmdRows,
    CameraRecordingCmdRows,
};

// The words after `camera` run as a line of the camera interpreter, with its own variables,
// nesting limit and `help`.
void CameraCmd(std::istream& args, std::ostream& reply, CmdInterpreter* cameraInterpreter) {
    cameraInterpreter->Execute(args, reply);
}
}  // namespace

void InsertCameraCmds(KorvsysCmdInt& ws) {
    auto cameraInterpreter = std::make_shared<CmdInterpreter>();
    ws.KeepForLife(cameraInterpreter);
    ws.InsertCmd("camera", BoundCommand<CmdInterpreter>(cameraInterpreter.get(), CameraCmd), "<cmds>", false);
    for (const CameraCmdFamily family : kCameraCmdFamilies) {
        for (const CameraCmdRow& row : family()) {
            const CmdIntRows one(&row.command, 1);
            if (row.table == CameraCmdTable::Workspace) {
                RegisterCommandRows(ws, &ws, one, false);
            } else {
                RegisterCommandRows(*cameraInterpreter, &ws, one, false);
            }
        }
    }
}

}  // namespace QZ_Korvcore_V3
