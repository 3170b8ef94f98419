#pragma once
// Rows of pixels copied in pieces of at most 2 KiB (included by the filters' translation units
// only). The C library moves a block of 4 KiB or more with the processor's string move, which
// on some processors (AMD Zen 3) takes about twenty times as long when the destination lies a
// few words past the source's place in a cache line: a copy of 4 KiB measured 2.3 us instead
// of 0.1 us. Shorter pieces take the library's vector loop, at full speed at every alignment.

#include <algorithm>
#include <cstdint>

namespace QZ_Korvcore_V3::row_copy {

// to[0 .. n) = from[0 .. n), converted to D where the types differ; the two do not overlap.
template <class S, class D>
inline void CopyRow(const S* from, std::int64_t n, D* to) {
    constexpr std::int64_t kPiece = std::max<std::int64_t>(1, 2048 / static_cast<std::int64_t>(sizeof(D)));
    for (std::int64_t i = 0; i < n; i += kPiece) std::copy_n(from + i, std::min(kPiece, n - i), to + i);
}

}  // namespace QZ_Korvcore_V3::row_copy
