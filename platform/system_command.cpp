#include "platform/system_command.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace QZ_OS_Specific {

bool SystemCommand(std::string command) {
    // Our pending console output first, so the command's lines follow it.
    std::cout.flush();
    std::fflush(nullptr);
    return std::system(command.c_str()) == 0;
}

}  // namespace QZ_OS_Specific
