#pragma once
// The cameras of the initialisation file: "[camera] cameras" lists their names, and each has a
// section of its own in a fixed line order:
//   [<name>]
//   cameratype=<type>
//   initstring=<init string>
//   imagetype=<selected> <item> ...
//   nrrois=<n>
//   n ROI lines " <top> <left> <height> <width>"
//   paramform=autocamparam
//   <name> <value> ...     (the parameter line, empty until first written)
//   <empty line ending the section>
// Keys are found as everywhere in the file: the first line of the section holding the key text.

#include <string>
#include <vector>

#include "frontend/core/cameras/camera_rois.h"
#include "frontend/core/config/init_file.h"

namespace Korvane::camera_ini {

inline constexpr const char* kCameraSection = "camera";

// The names of "[camera] cameras", left to right.
std::vector<std::string> CameraNames(const TInitFile& ini);
// "camera name <name> already in use, use another name" when the name followed by a blank
// occurs anywhere in the list followed by a blank (so a name that ends a listed one is in use).
bool NameInUse(const TInitFile& ini, const std::string& name);
// The name appended to the list, and the camera's section inserted right after the empty line
// that ends the [camera] section (one is appended when the file ends without it). Its
// "imagetype" value is written by the caller.
void AddCamera(TInitFile& ini, const std::string& name, const std::string& type, const std::string& initString,
               const RoiTable& rois);
// The camera's section, from its header through the first empty line; false (nothing
// changed) when it has none.
bool DeleteCameraSection(TInitFile& ini, const std::string& name);
// The camera's whole word taken out of the list with the one blank after it (or only the word
// when it ends the list); nothing when the list does not hold it.
void RemoveFromList(TInitFile& ini, const std::string& name);

// The parameter line: the line after the "paramform" line ("autocamparam" finds the same
// line). Empty when the section has none or it is the last line.
std::string SavedParamLine(const TInitFile& ini, const std::string& camera);
// Replaces it; false (nothing written) without a "paramform" line.
bool SaveParamLine(TInitFile& ini, const std::string& camera, const std::string& values);

}  // namespace Korvane::camera_ini
