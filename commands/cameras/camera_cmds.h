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

// The families of the camera commands, one per command file, in table order. The usage texts
// are the help texts clients know, odd spacing and line feeds included; several differ from
// what the handlers read.
CameraCmdRows CameraSnapshotCmdRows();     // snapshot_cmds.cpp: snapshots and the soft trigger
CameraCmdRows CameraTableCmdRows();        // camera_table_cmds.cpp: installation and parameter files
CameraCmdRows CameraRoiCmdRows();          // roi_cmds.cpp
CameraCmdRows CameraParamCmdRows();        // param_cmds.cpp
CameraCmdRows CameraCalibrationCmdRows();  // calibration_cmds.cpp: points, distortion, the fit, world mapping
CameraCmdRows CameraRecordingCmdRows();    // recording_cmds.cpp: the camera recorder and the image logger

// Makes the camera interpreter (kept by the workspace for its life), registers `camera` in the
// workspace and then every family's rows in order, each into its table, without replace.
void InsertCameraCmds(KorvsysCmdInt& ws);

}  // namespace QZ_Korvcore_V3
