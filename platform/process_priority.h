#pragma once
// Priority of the server process. The six priority classes are kept with their Windows class
// numbers and map onto nice values; a real-time scheduling class is never used.

#include <array>
#include <cstdint>
#include <functional>

#include "base/enum_registry.h"

namespace QZ_OS_Specific {

enum ProcessPriority { RealTime, High, AboveNormal, Normal, BelowNormal, Low };

struct PriorityClass {
    std::int32_t windowsClass;  // the class number scripts and logs of the system know
    int nice;                   // what the class means on Linux
};

// Indexed by ProcessPriority: 256/-20, 128/-10, 32768/-5, 32/0, 16384/5, 64/19.
const std::array<PriorityClass, 6>& PriorityClasses();

// The class whose nice value lies nearest (ties to the higher priority); false for a value
// outside the nice range -20..19.
bool PriorityOfNice(int nice, ProcessPriority& priority);

// The system calls behind the priority; tests replace them.
struct NiceAccess {
    std::function<bool(int& nice)> read;  // nice value of the calling thread
    std::function<bool(int nice)> write;  // sets every thread of the process
};
const NiceAccess& SystemNiceAccess();

// The priority of the process. Errors "[GetProcessPriority]  was not successful" and
// "[GetProcessPriority]  unknown priority" (deferred inside a parallel region, which then
// gives Normal).
ProcessPriority GetProcessPriority();
ProcessPriority GetProcessPriority(const NiceAccess& access);

// Sets the priority of every thread and returns the one in force before. A refusal raises
// "[SetProcessPriority]  was not successful".
ProcessPriority SetProcessPriority(ProcessPriority priority);
ProcessPriority SetProcessPriority(ProcessPriority priority, const NiceAccess& access);

}  // namespace QZ_OS_Specific

template <>
struct QZ_Util::EnumNames<QZ_OS_Specific::ProcessPriority> {
    static constexpr const char* key = "enum QZ_OS_Specific::ProcessPriority";
    static constexpr const char* list = "RealTime High AboveNormal Normal BelowNormal Low";
};
