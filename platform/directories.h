#pragma once
// The current directory of the process.

#include <string>

namespace QZ_OS_Specific {

// True when the process now works in `dir`.
bool ChangeDir(const std::string& dir);

// The current directory; on failure "_getcwd failed" and the system's reason go to standard
// error and the result is empty.
std::string GetCurrentDir();

}  // namespace QZ_OS_Specific
