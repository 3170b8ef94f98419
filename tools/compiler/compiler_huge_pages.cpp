// Preloaded into the compiler and linker processes of the build (never into korvhost, Korvane or
// a test): it lets their large memory use transparent huge pages.
//
// On virtual machines page faults are dear. A compiler process touches a
// few hundred megabytes in 4 KiB pages: its collected heap and the precompiled header, which it
// maps from the file and then writes to, and the faults and the page-table misses can take much
// of its time. The build preloads this library when configured with KORV_COMPILER_HUGE_PAGES=ON.
// The system's usual setting ("madvise") gives huge pages to the memory a program asks for them,
// and nothing else; GCC never asks. This library asks for it:
// - every anonymous mapping of 1 MiB or more is marked MADV_HUGEPAGE (malloc's own mappings
//   are marked by the glibc tunable glibc.malloc.hugetlb=1, set beside the preload);
// - cc1plus's private writable mapping of a precompiled header it reads (a file open for
//   reading only) is refused, so GCC takes its own fallback: an anonymous mapping at the same
//   address, filled with read(). The compiler output is byte for byte the same. The mapping of
//   a header being written goes through unchanged.
// Nothing else changes: the calls go to the kernel as they were made.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace {

constexpr std::size_t kLargeMapping = std::size_t{1} << 20;

bool IsCompilerProper() { return std::strcmp(program_invocation_short_name, "cc1plus") == 0; }

bool OpenForReadingOnly(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags != -1 && (flags & O_ACCMODE) == O_RDONLY;
}

void* SystemMmap(void* addr, std::size_t length, int prot, int flags, int fd, off_t offset) {
    return reinterpret_cast<void*>(syscall(SYS_mmap, addr, length, prot, flags, fd, offset));
}

}  // namespace

extern "C" {

void* mmap(void* addr, std::size_t length, int prot, int flags, int fd, off_t offset) {
    const bool large = length >= kLargeMapping;
    // GCC maps a precompiled header at the address recorded in it, as a private copy it writes
    // to; when that fails it reads the file into anonymous memory instead.
    if (large && fd >= 0 && addr != nullptr && (prot & PROT_WRITE) && (flags & MAP_PRIVATE) &&
        !(flags & MAP_FIXED) && IsCompilerProper() && OpenForReadingOnly(fd)) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    void* mapped = SystemMmap(addr, length, prot, flags, fd, offset);
    if (mapped != MAP_FAILED && large && (flags & MAP_ANONYMOUS)) madvise(mapped, length, MADV_HUGEPAGE);
    return mapped;
}

void* mmap64(void* addr, std::size_t length, int prot, int flags, int fd, off_t offset)
    __attribute__((alias("mmap")));

}  // extern "C"
