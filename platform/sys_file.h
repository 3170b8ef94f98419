#pragma once
// Support files (fonts, calibration, kernels): first the current directory, then the data
// directory.

#include <optional>
#include <string>

namespace QZ_OS_Specific {

// $KORVHOST_SYSDIR when set, else share/korvhost beside the folder of the running program
// (<prefix>/bin/korvhost -> <prefix>/share/korvhost). Empty when neither can be found.
std::optional<std::string> GetDataDirectory();

// `name` itself when it exists relative to the current directory, else the data directory,
// "/" and the name, whether or not that exists (the caller's open reports a missing file).
// A file found nowhere is reported on standard output with the lines "can NOT find file: ",
// "pwd=" and "sysdir="; without a data directory the name is returned unchanged.
std::string FindSysFile(const std::string& name);

}  // namespace QZ_OS_Specific
