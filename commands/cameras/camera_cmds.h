#pragma once
// The camera command set: the workspace command `camera`, which runs the rest of its line in
// the camera interpreter, and the rows of the two tables the camera commands live in.

#include <span>

#include "workspace/command_rows.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

// The table a camera command is registered in.
enum class CameraCmdTable { Workspace, Camera };

struct CameraCmdRow {
    CameraCmdTable table;
    CmdIntRow command;
};
using CameraCmdRows = std::span<const CameraCmdRow>;
// A family of camera commands: the function of its command file that hands out its rows.
using CameraCmdFamily = CameraCmdRows (*)();

// Installation, snapshots, ROIs and parameters, and the soft trigger, in table order.
CameraCmdRows CameraBaseCmdRows();
// Calibration: calibration points, distortion correction, the fit and the world mapping.
CameraCmdRows CameraCalibrationCmdRows();
// The camera recorder and the image logger.
CameraCmdRows CameraRecordingCmdRows();

// Makes the camera interpreter (kept by the workspace for its life), registers `camera` in the
// workspace and then every family's rows in order, each into its table, without replace.
void InsertCameraCmds(KorvsysCmdInt& ws);

}  // namespace QZ_Korvcore_V3
