#pragma once
// How the C library's allocator treats freed memory in this process.

#include <cstddef>

namespace QZ_OS_Specific {

// Blocks up to this size come from the heap, not from a mapping of their own, from the start.
inline constexpr std::size_t kHeapBlocksUpTo = std::size_t{32} << 20;
// Freed memory at the top of the heap goes back to the system only beyond this size.
inline constexpr std::size_t kHeapKeptFree = std::size_t{64} << 20;

// Keeps freed blocks of up to kHeapBlocksUpTo in the heap for the next allocation, instead of
// handing them back to the system: an operation whose temporaries (a few rows or planes of a
// megabyte or so) are freed at its end would otherwise fault every page of them in again at its
// next call. The allocator's own adaptive limits reach the same figures only after a block of 32
// MiB was freed.
void KeepFreedHeapBlocks();

}  // namespace QZ_OS_Specific
