#pragma once
// Processor topology of this machine.

#include <cstdint>
#include <string>

namespace QZ_OS_Specific {

// Number of physical processor cores; never below 1.
std::int32_t GetNrOfPhysicalCores();

}  // namespace QZ_OS_Specific
