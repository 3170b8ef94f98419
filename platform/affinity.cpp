/*
 * Translates between the kernel's CPU sets and 64-bit masks. Setting a mask reads the calling
 * thread's current one first, then cuts the request to the online CPUs and applies it thread by
 * thread.
 */
#include "platform/affinity.h"

#include <sched.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/cpu_list.h"
#include "platform/process_threads.h"

namespace QZ_OS_Specific {

std::uint64_t GetAffinityMask() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    std::uint64_t mask = 0;
    for (int cpu = 0; cpu < 64; ++cpu)
        if (CPU_ISSET(cpu, &set)) mask |= std::uint64_t{1} << cpu;
    return mask;
}

std::uint64_t GetSystemAffinityMask() {
    std::ifstream online("/sys/devices/system/cpu/online");
    std::string list;
    if (std::getline(online, list)) {
        if (const std::uint64_t mask = CpuListToMask(list); mask != 0) return mask;
    }
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // A shift by 64 would be undefined, so large counts take the full mask. 4 CPUs give (1 << 4) -
    // 1 = 0xF.
    if (count >= 64) return ~std::uint64_t{0};
    return count > 0 ? (std::uint64_t{1} << count) - 1 : 1;
}

std::uint64_t SetAffinityMask(std::uint64_t mask) {
    const std::uint64_t previous = GetAffinityMask();
    const std::uint64_t wanted = mask & GetSystemAffinityMask();
    if (wanted == 0) return previous;  // the system would refuse an empty set
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < 64; ++cpu)
        if (wanted & (std::uint64_t{1} << cpu)) CPU_SET(cpu, &set);
    // The Linux call changes one thread, not the process, so each id gets its own.
    for (pid_t thread : ThreadIdsOfProcess()) sched_setaffinity(thread, sizeof set, &set);
    return previous;
}

}  // namespace QZ_OS_Specific
