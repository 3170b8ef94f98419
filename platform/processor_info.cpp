#include "platform/processor_info.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <set>
#include <tuple>
#include <vector>

namespace QZ_OS_Specific {
namespace {

// The first line of a sysfs file; false when it cannot be read.
bool ReadLine(const std::string& path, std::string& line) {
    std::ifstream file(path);
    return static_cast<bool>(std::getline(file, line));
}

// Entries of `dir` named `prefix` followed by digits only.
std::vector<std::string> NumberedEntries(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* entry = readdir(d)) {
            const std::string name = entry->d_name;
            if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
                name.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
                names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

bool IsOnline(const std::string& cpuDir) {
    std::string state;
    return !ReadLine(cpuDir + "/online", state) || state != "0";  // cpu0 often has no file
}

std::int32_t Count(std::size_t n) { return static_cast<std::int32_t>(n); }

}  // namespace

void GetProcessorInfo(ProcessorInfo& info, const std::string& sysfsRoot) {
    info = ProcessorInfo{};
    const std::string cpuRoot = sysfsRoot + "/devices/system/cpu";
    std::set<std::string> cores, packages;
    // A cache instance: level, type and the CPUs that share it.
    std::set<std::tuple<std::string, std::string, std::string>> caches;

    for (const std::string& cpu : NumberedEntries(cpuRoot, "cpu")) {
        const std::string cpuDir = cpuRoot + "/" + cpu;
        if (!IsOnline(cpuDir)) continue;
        ++info.logicalProcessors;
        std::string siblings, package;
        // Hardware threads of one core list the same siblings; without the file a CPU is a core.
        cores.insert(ReadLine(cpuDir + "/topology/thread_siblings_list", siblings) ? siblings : cpu);
        if (ReadLine(cpuDir + "/topology/physical_package_id", package)) packages.insert(package);
        for (const std::string& index : NumberedEntries(cpuDir + "/cache", "index")) {
            const std::string cacheDir = cpuDir + "/cache/" + index;
            std::string level, type, shared;
            if (!ReadLine(cacheDir + "/level", level)) continue;
            ReadLine(cacheDir + "/type", type);
            if (!ReadLine(cacheDir + "/shared_cpu_list", shared)) shared = cpu;
            caches.emplace(level, type, shared);
        }
    }

    if (info.logicalProcessors == 0) {
        std::cout << '\n' << "No GetLogicalProcessorInformation for this WIN OS" << std::endl;
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        info.logicalProcessors = online > 0 ? static_cast<std::int32_t>(online) : 1;
        info.physicalCores = info.logicalProcessors;
        info.numaNodes = 1;
        return;
    }

    info.physicalCores = Count(cores.size());
    info.processorPackages = Count(packages.size());
    // A kernel without NUMA support lists no node: the machine is then one node.
    const std::size_t nodes = NumberedEntries(sysfsRoot + "/devices/system/node", "node").size();
    info.numaNodes = nodes > 0 ? Count(nodes) : 1;
    for (const auto& [level, type, shared] : caches) {
        if (level == "1") ++info.level1Caches;
        else if (level == "2") ++info.level2Caches;
        else if (level == "3") ++info.level3Caches;
    }
}

void GetProcessorInfo(ProcessorInfo& info) { GetProcessorInfo(info, "/sys"); }

std::int32_t GetNrOfPhysicalCores() {
    ProcessorInfo info;
    GetProcessorInfo(info);
    return info.physicalCores;
}

}  // namespace QZ_OS_Specific
