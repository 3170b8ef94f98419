#pragma once
// What happens when a library the server loads at run time (OpenCL) or one of its functions
// cannot be bound.

#include <string>

namespace QZ_OS_Specific {

// Writes an empty line and "Can not find dll <file>, process will be aborted!!" to standard
// error, shows the text with ShowMessageBox, and ends the process with status 1.
[[noreturn]] void DelayLoadFailureHook(const std::string& libraryFileName);

}  // namespace QZ_OS_Specific
