#pragma once
// Rows of pixels copied by a loop of vector loads and stores. The C library moves a block of
// about 2 KiB or more with the processor's string move, which on some processors is far slower
// when the destination lies a few words past the source's place in a cache line; below that size
// its vector loop is slower than this one for the framed rows' misaligned destinations.

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace QZ_Korvcore_V3::row_copy {

// to[0 .. bytes) = from[0 .. bytes) by the target's widest vectors; the two do not overlap.
void CopyBytes(const unsigned char* from, std::int64_t bytes, unsigned char* to);

// to[0 .. n) = from[0 .. n), converted to D where the types differ; the two do not overlap.
template <class S, class D>
inline void CopyRow(const S* from, std::int64_t n, D* to) {
    if constexpr (std::is_same_v<S, D>)
        CopyBytes(reinterpret_cast<const unsigned char*>(from), n * static_cast<std::int64_t>(sizeof(S)),
                  reinterpret_cast<unsigned char*>(to));
    else
        std::copy_n(from, n, to);
}

}  // namespace QZ_Korvcore_V3::row_copy
