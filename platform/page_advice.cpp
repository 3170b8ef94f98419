/*
 * Rounds a buffer inward to whole pages and hands those to madvise. A refused hint is ignored,
 * whereas ZeroPages then writes the zeros itself, because its result is a promise about the
 * contents.
 */
#include "platform/page_advice.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace QZ_OS_Specific {

namespace {
struct WholePages {
    std::uintptr_t begin, end;  // end <= begin: none
};

WholePages WholePagesOf(void* mem, std::size_t bytes) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(mem);
    // With 4096-byte pages, 10000 bytes at address 5000 give 8192 to 12288, one page; 100 bytes
    // there give 8192 to 4096, so none.
    return {(start + page - 1) / page * page, (start + bytes) / page * page};
}

void AdviseWholePages(void* mem, std::size_t bytes, int advice) {
    const WholePages pages = WholePagesOf(mem, bytes);
    // The comparison must come before the subtraction, which is unsigned and would wrap to a huge
    // length.
    if (pages.end > pages.begin) (void)madvise(reinterpret_cast<void*>(pages.begin), pages.end - pages.begin, advice);
}
}  // namespace

void AdviseHugePages(void* mem, std::size_t bytes) { AdviseWholePages(mem, bytes, MADV_HUGEPAGE); }

void PopulateForWrite(void* mem, std::size_t bytes) { AdviseWholePages(mem, bytes, MADV_POPULATE_WRITE); }

void ZeroPages(void* mem, std::size_t bytes) {
    auto* first = static_cast<unsigned char*>(mem);
    const WholePages pages = WholePagesOf(mem, bytes);
    if (pages.end <= pages.begin ||
        madvise(reinterpret_cast<void*>(pages.begin), pages.end - pages.begin, MADV_DONTNEED) != 0) {
        std::memset(first, 0, bytes);
        return;
    }
    auto* begin = reinterpret_cast<unsigned char*>(pages.begin);
    auto* end = reinterpret_cast<unsigned char*>(pages.end);
    // Only the ragged ends are left: for 10000 bytes at 5000, 3192 before the page and 2712 after
    // it.
    std::memset(first, 0, static_cast<std::size_t>(begin - first));
    std::memset(end, 0, static_cast<std::size_t>(first + bytes - end));
}

}  // namespace QZ_OS_Specific
