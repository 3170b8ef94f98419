/*
 * Translates between six priority classes and nice values. Reading takes the calling thread's
 * value and picks the nearest class; setting notes the old class first, then writes the new nice
 * value to every thread. Both work through a NiceAccess pair, the system's own by default, and
 * report failures through RaiseOrDefer.
 */
#include "platform/process_priority.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/error.h"
#include "platform/process_threads.h"

namespace QZ_OS_Specific {
namespace {

constexpr int kMinNice = -20;
constexpr int kMaxNice = 19;

bool ReadNice(pid_t thread, int& nice) {
    // -1 is also a valid nice value, so only an errno cleared beforehand tells it from a failure.
    errno = 0;
    const int value = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    if (value == -1 && errno != 0) return false;
    nice = value;
    return true;
}

// All threads or none: a thread that refuses puts the ones already changed back.
bool WriteNiceToAllThreads(int nice) {
    // Threads may differ in nice value, so each one's own earlier value is kept for the way back.
    std::vector<std::pair<pid_t, int>> changed;
    for (pid_t thread : ThreadIdsOfProcess()) {
        int before = 0;
        if (!ReadNice(thread, before)) {
            if (errno == ESRCH) continue;  // ended meanwhile
            return false;
        }
        if (setpriority(PRIO_PROCESS, static_cast<id_t>(thread), nice) != 0) {
            // A thread that ended since the ids were listed has nothing left to set and is no
            // refusal.
            if (errno == ESRCH) continue;
            for (const auto& [id, old] : changed) setpriority(PRIO_PROCESS, static_cast<id_t>(id), old);
            return false;
        }
        changed.emplace_back(thread, before);
    }
    return true;
}

}  // namespace

const std::array<PriorityClass, 6>& PriorityClasses() {
    // The order must match the ProcessPriority enumerators: both directions cast between
    // enumerator and index.
    static const std::array<PriorityClass, 6> classes{{
        {0x100, -20},   // RealTime: the strongest nice value, not a real-time class
        {0x80, -10},    // High
        {0x8000, -5},   // AboveNormal
        {0x20, 0},      // Normal
        {0x4000, 5},    // BelowNormal
        {0x40, 19},     // Low (idle)
    }};
    return classes;
}

bool PriorityOfNice(int nice, ProcessPriority& priority) {
    if (nice < kMinNice || nice > kMaxNice) return false;
    const auto& classes = PriorityClasses();
    // Starting at the highest class and replacing it only on a strictly smaller distance settles
    // ties upwards: -15 lies 5 from both -20 and -10 and gives RealTime, 12 lies 7 from both 5 and
    // 19 and gives BelowNormal.
    std::size_t best = 0;
    for (std::size_t i = 1; i < classes.size(); ++i)
        if (std::abs(classes[i].nice - nice) < std::abs(classes[best].nice - nice)) best = i;
    priority = static_cast<ProcessPriority>(best);
    return true;
}

const NiceAccess& SystemNiceAccess() {
    // Id 0 stands for the caller in getpriority.
    static const NiceAccess access{[](int& nice) { return ReadNice(0, nice); }, WriteNiceToAllThreads};
    return access;
}

ProcessPriority GetProcessPriority() { return GetProcessPriority(SystemNiceAccess()); }

ProcessPriority GetProcessPriority(const NiceAccess& access) {
    using QZ_Korvcore_V3::RaiseOrDefer;
    int nice = 0;
    if (!access.read(nice)) {
        RaiseOrDefer("GetProcessPriority", " was not successful");
        // Reached when the error was deferred, so the caller still gets a valid class.
        return Normal;
    }
    ProcessPriority priority = Normal;
    if (!PriorityOfNice(nice, priority)) {
        RaiseOrDefer("GetProcessPriority", " unknown priority");
        return Normal;
    }
    return priority;
}

ProcessPriority SetProcessPriority(ProcessPriority priority) {
    return SetProcessPriority(priority, SystemNiceAccess());
}

ProcessPriority SetProcessPriority(ProcessPriority priority, const NiceAccess& access) {
    // Must be read before the write, or the new priority would be returned as the old one.
    const ProcessPriority previous = GetProcessPriority(access);
    const auto index = static_cast<std::size_t>(priority);
    // The range test comes first, so a value such as 6 neither indexes the table nor changes a
    // thread; a negative one becomes a huge index and fails too.
    if (index >= PriorityClasses().size() || !access.write(PriorityClasses()[index].nice))
        QZ_Korvcore_V3::RaiseOrDefer("SetProcessPriority", " was not successful");
    return previous;
}

}  // namespace QZ_OS_Specific
