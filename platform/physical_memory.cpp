#include "platform/physical_memory.h"

#include <unistd.h>

namespace QZ_OS_Specific {

std::uint64_t PhysicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 1ull << 32;  // the system does not tell: assume 4 GiB
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

}  // namespace QZ_OS_Specific
