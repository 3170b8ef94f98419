#pragma once

#include <string>

namespace QZ_OS_Specific {

// The heap line that debug answers end with: "no heap info available".
std::string GetHeapInfo();

}  // namespace QZ_OS_Specific
