#include "platform/processor_info.h"

#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <utility>

namespace QZ_OS_Specific {
namespace {

// Counts distinct (package, core) pairs under a sysfs cpu folder; 0 when unreadable.
std::int32_t CountCoresInSysfs(const std::string& cpuRoot) {
    std::set<std::pair<std::string, std::string>> cores;
    for (int cpu = 0; cpu < 4096; ++cpu) {
        const std::string topo = cpuRoot + "/cpu" + std::to_string(cpu) + "/topology/";
        std::ifstream package(topo + "physical_package_id"), core(topo + "core_id");
        if (!package || !core) {
            if (cpu > 0 && !cores.empty()) break;
            if (cpu > 64) break;
            continue;
        }
        std::string p, c;
        package >> p;
        core >> c;
        cores.emplace(p, c);
    }
    return static_cast<std::int32_t>(cores.size());
}

}  // namespace

std::int32_t GetNrOfPhysicalCores() {
    std::int32_t n = CountCoresInSysfs("/sys/devices/system/cpu");
    if (n < 1) {
        long online = sysconf(_SC_NPROCESSORS_ONLN);
        n = online > 0 ? static_cast<std::int32_t>(online) : 1;
    }
    return n;
}

}  // namespace QZ_OS_Specific
