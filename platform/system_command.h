#pragma once
// Running a command line through the shell.

#include <string>

namespace QZ_OS_Specific {

// Runs `command` with /bin/sh -c and waits for it; true when it exited with status 0. Its
// output goes to the server's console.
bool SystemCommand(std::string command);

}  // namespace QZ_OS_Specific
