/*
 * Reads the host name into a zeroed buffer whose last byte is held back, so even a cut name stays
 * terminated.
 */
#include "platform/host_name.h"

#include <unistd.h>

namespace QZ_OS_Specific {

std::string GetHostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return std::string();
    return std::string(name);
}

}  // namespace QZ_OS_Specific
