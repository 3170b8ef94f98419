#pragma once
// The bins of the 16-bit blend of local equalisation, as the chosen target computes them.

#include <cstddef>
#include <cstdint>

namespace QZ_Korvcore_V3 {
// bins[i] = offsets[i] / binSize for offsets below 2^15 and binSize at most 2^15, n a multiple of 16.
void EqualizeBinsOf(const std::uint32_t* offsets, std::size_t n, std::uint32_t binSize, std::uint32_t* bins);
}  // namespace QZ_Korvcore_V3
