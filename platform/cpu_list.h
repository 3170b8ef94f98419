#pragma once
// The kernel's CPU list text ("0-3,8,10-11") as a 64-bit mask of CPUs 0 to 63.

#include <cstdint>
#include <string>

namespace QZ_OS_Specific {

// CPUs from 64 upwards do not fit the mask and are left out; unreadable parts give no bits.
std::uint64_t CpuListToMask(const std::string& list);

}  // namespace QZ_OS_Specific
