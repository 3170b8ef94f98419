#pragma once
// The fill from registers of register_fill-inl.h, for callers outside a per-target region.

#include <cstdint>

namespace QZ_Korvcore_V3::fill_detail {

// The bytes of the vectors the chosen target fills whole images from; 0 on a target that fills
// them otherwise.
std::int64_t FillVectorBytes();

// p[0, n) = value from registers (by FillPixels on a target that does not fill so).
template <class T>
void FillFromRegisters(T* p, std::int64_t n, const T& value, bool pastCaches);

}  // namespace QZ_Korvcore_V3::fill_detail
