#pragma once
// Processor topology of this machine, read from sysfs.

#include <cstdint>
#include <string>

namespace QZ_OS_Specific {

struct ProcessorInfo {
    std::int32_t logicalProcessors = 0;
    std::int32_t numaNodes = 0;
    std::int32_t physicalCores = 0;
    std::int32_t level1Caches = 0;  // every cache instance counts: data and instruction apart
    std::int32_t level2Caches = 0;
    std::int32_t level3Caches = 0;
    std::int32_t processorPackages = 0;
};

// Counts of the machine under /sys. When sysfs shows no processor, writes an empty line and
// "No GetLogicalProcessorInformation for this WIN OS", and takes the online processor count
// of sysconf as logical processors and physical cores, with one NUMA node. Physical cores
// are never 0.
void GetProcessorInfo(ProcessorInfo& info);
// The same under another sysfs root (a tree laid out like /sys).
void GetProcessorInfo(ProcessorInfo& info, const std::string& sysfsRoot);

// The physical cores of GetProcessorInfo; never below 1.
std::int32_t GetNrOfPhysicalCores();

}  // namespace QZ_OS_Specific
