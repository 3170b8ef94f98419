#pragma once
// Hints to the kernel about large buffers. Only whole pages inside the range are advised; a
// kernel that refuses a hint changes nothing, and the hints leave the contents as they are
// (ZeroPages alone fills them, with or without the kernel's help).

#include <cstddef>

namespace QZ_OS_Specific {

// Back the range by transparent huge pages where the system grants them: one fault per 2 MiB
// instead of one per 4 KiB.
void AdviseHugePages(void* mem, std::size_t bytes);

// Make the range present and writable in one call, so a copy into it does not stop at every
// fresh page.
void PopulateForWrite(void* mem, std::size_t bytes);

// Fill the range with zeros. Its whole pages go back to the kernel, which maps zero pages again
// at their first touch, so a buffer that malloc took fresh from the system costs no writes, and
// one it reused costs no more than a fresh one; the bytes outside whole pages are written. For
// private anonymous memory, such as malloc's.
void ZeroPages(void* mem, std::size_t bytes);

}  // namespace QZ_OS_Specific
