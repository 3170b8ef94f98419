#pragma once
// Hints to the kernel about large buffers. Only whole pages inside the range are advised; a
// kernel that refuses a hint changes nothing, and the contents stay as they are.

#include <cstddef>

namespace QZ_OS_Specific {

// Back the range by transparent huge pages where the system grants them: one fault per 2 MiB
// instead of one per 4 KiB.
void AdviseHugePages(void* mem, std::size_t bytes);

// Make the range present and writable in one call, so a copy into it does not stop at every
// fresh page.
void PopulateForWrite(void* mem, std::size_t bytes);

}  // namespace QZ_OS_Specific
