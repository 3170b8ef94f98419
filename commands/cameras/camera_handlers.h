/*
 * Declares the camera command handlers with one common signature, so that constant command rows
 * can hold them as plain function pointers. A handler takes its arguments from the stream behind
 * the command word, writes its answer to reply and reaches cameras, images and kept state through
 * the workspace pointer. The signature is the same for commands that read nothing or answer
 * nothing. Most handlers stand alone, but the step-by-step calibration handlers share a run kept
 * by the workspace and depend on the order of their calls.
 */
#pragma once
// The handlers of the camera command set, grouped by command file.

#include <istream>
#include <ostream>

#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3::camera_cmds {

// The camera named by the first argument (a plain word), after the one input test of a command
// that reads nothing else.
CameraBase& NamedCamera(std::istream& args, KorvsysCmdInt& ws, const char* operation);

// Camera table and parameter file (camera_table_cmds.cpp).
void InstallCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
// Reads one plain word, checks it before the workspace is asked to remove the camera, and writes
// no reply.
void RemoveCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
// Finds its camera through NamedCamera, so a missing name is reported under ResetCamera.
void ResetCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
// Runs a second request built from the type: FileCam becomes info_FileCam, so a camera type needs
// a command of that name to be described.
void CamInfoCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void GetRegisteredCamerasCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
// Both names are read and checked before the camera is looked up.
void WriteToFileCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void ReadFromFileCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

// Snapshots and the soft trigger (snapshot_cmds.cpp).
void SnapShotCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void SnapShotROIsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void SnapOnSoftTriggerCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void SnapRGBOnSoftTriggerCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

// ROIs (roi_cmds.cpp).
void GetMaxROIsHeightWidthCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void ClearROITabCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void NrOfROIsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void AddROICmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void SetROICmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void SetROIsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void GetROICmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void GetROIsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

// Parameters (param_cmds.cpp).
void GetParamNamesCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void GetParamInfoCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void GetParamsInfoCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void GetParamsInfoFromCameraCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void GetParamsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void GetParamCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void SetParamCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void SetParamsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

// Calibration (calibration_cmds.cpp).
void FindCalPointsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
// Shares its argument reading with CorrectCoord2DCmd; the two differ in the coordinate type and in
// the correction called.
void CorrectXYCoordCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void CorrectCoord2DCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void CamDistortionCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
// Starts the step-by-step fit and replaces a run that is still current. CamCalibNextCmd may then
// follow any number of times.
void CamCalibFirstCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
// Throws when no run is current, that is before CamCalibFirstCmd or after CamCalibStopCmd.
void CamCalibNextCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void CamCalibStopCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
// Needs no earlier call, as it makes and frees its own run.
void CamCalibFCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
// Takes the camera model from its arguments, not from a calibration run.
void PixelCToWorldCCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

// Recorder and image logger (recording_cmds.cpp).
void InitCamRecorderCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void RecordCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void CloseCamRecorderCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void InitImageLoggerCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void CloseImageLoggerCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void ImageLoggerAddCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void ImageLoggerClearCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void ImageLoggerSaveToFileCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void ImageLoggerGetNthCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

}  // namespace QZ_Korvcore_V3::camera_cmds
