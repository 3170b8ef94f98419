#pragma once
// The threads of this process. Linux keeps the nice value and the affinity per thread, so a
// process-wide setting is applied to each of them.

#include <sys/types.h>

#include <vector>

namespace QZ_OS_Specific {

// Thread ids from /proc/self/task; the calling thread alone when that cannot be read.
std::vector<pid_t> ThreadIdsOfProcess();

}  // namespace QZ_OS_Specific
