#include "platform/heap_reuse.h"

#include <malloc.h>

namespace QZ_OS_Specific {

void KeepFreedHeapBlocks() {
    // A C library that refuses a setting keeps its own: only the speed of reuse depends on it.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapBlocksUpTo));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kHeapKeptFree));
}

}  // namespace QZ_OS_Specific
