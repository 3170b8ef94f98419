#include "platform/page_advice.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace QZ_OS_Specific {

namespace {
void AdviseWholePages(void* mem, std::size_t bytes, int advice) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(mem);
    const std::uintptr_t begin = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes) / page * page;
    if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, advice);
}
}  // namespace

void AdviseHugePages(void* mem, std::size_t bytes) { AdviseWholePages(mem, bytes, MADV_HUGEPAGE); }

void PopulateForWrite(void* mem, std::size_t bytes) { AdviseWholePages(mem, bytes, MADV_POPULATE_WRITE); }

}  // namespace QZ_OS_Specific
