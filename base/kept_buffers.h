#pragma once
// Large buffers kept for a while after their owner frees them, for the next allocation of the
// same byte size whose every byte is written before it is read: an image replaced by one of
// the same size (a transfer into the same name, say) then costs no fresh page faults and no
// zeroing by the kernel. Only few buffers are kept, within the scratch owner's bound (see
// base/scratch_memory.h), which also releases them; every buffer handed in comes from malloc and
// may be given to std::free by whoever takes it.

#include <cstddef>

namespace QZ_Korvcore_V3 {

// Buffers below this size go straight back to malloc, which reuses them well enough.
inline constexpr std::size_t kKeptBufferMin = std::size_t{4} << 20;

// A kept buffer of exactly `bytes` bytes, its old contents still in it; nullptr when none.
void* TakeKeptBuffer(std::size_t bytes);

// Keeps `mem` (of `bytes` bytes, from malloc) for a later TakeKeptBuffer, pushing out the
// oldest kept buffers beyond the bound, or frees it. nullptr is ignored.
void FreeOrKeepBuffer(void* mem, std::size_t bytes);

}  // namespace QZ_Korvcore_V3
