#pragma once
// The exact sum of 8-bit values, each as its value (signed or unsigned), in the vectors of the
// target chosen at run time (simd/byte_sum-inl.h), for char, signed char and unsigned char.

#include <cstdint>

namespace QZ_Korvcore_V3 {

template <class T>
std::int64_t ByteSum(const T* p, std::int64_t n);

}  // namespace QZ_Korvcore_V3
