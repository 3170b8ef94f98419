#pragma once
// Where a run of elements reaches a 64-byte cache line. Pixel buffers start on a line, but the
// pieces a parallel loop cuts, rows and regions of interest need not: a vector that spans two
// lines costs about as much as two. Loops that handle the few elements before the line on their
// own read and write whole lines from there on.

#include <algorithm>
#include <cstdint>

namespace QZ_Korvcore_V3 {

// The first index in [begin, end] whose element of p starts a 64-byte line (end when none does).
template <class T>
std::int64_t FirstOnLine(const T* p, std::int64_t begin, std::int64_t end) {
    const auto offset = reinterpret_cast<std::uintptr_t>(p + begin) % 64;
    const auto head = static_cast<std::int64_t>((64 - offset) % 64 / sizeof(T));
    return std::min(begin + head, end);
}

}  // namespace QZ_Korvcore_V3
