#pragma once
// Processor affinity of the server process as a 64-bit mask: bit n stands for CPU n.

#include <cstdint>

namespace QZ_OS_Specific {

// The affinity of the calling thread, which every thread shares after SetAffinityMask.
std::uint64_t GetAffinityMask();

// The online CPUs of the machine (at most the first 64).
std::uint64_t GetSystemAffinityMask();

// Sets every thread of the process to (mask AND system mask) and returns the mask in force
// before. A mask the system refuses, or one sharing no bit with it, changes nothing.
std::uint64_t SetAffinityMask(std::uint64_t mask);

}  // namespace QZ_OS_Specific
