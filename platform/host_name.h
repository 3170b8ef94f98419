#pragma once

#include <string>

namespace QZ_OS_Specific {

// The machine's host name (at most 255 characters); empty when the system gives none.
std::string GetHostName();

}  // namespace QZ_OS_Specific
