/*
 * Collects thread ids from the entry names of the task directory. The list is a snapshot: threads
 * may start or end while it is used.
 */
#include "platform/process_threads.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>

namespace QZ_OS_Specific {

std::vector<pid_t> ThreadIdsOfProcess() {
    std::vector<pid_t> ids;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(dir)) {
            char* end = nullptr;
            const long id = std::strtol(entry->d_name, &end, 10);
            // The whole name must be a positive number, which drops "." and "..".
            if (end != entry->d_name && *end == '\0' && id > 0) ids.push_back(static_cast<pid_t>(id));
        }
        closedir(dir);
    }
    // Keeps the result from ever being empty.
    if (ids.empty()) ids.push_back(gettid());
    return ids;
}

}  // namespace QZ_OS_Specific
