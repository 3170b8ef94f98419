/*
 * Builds the ByteSum kernel once per target and exposes one entry point that calls the chosen
 * target's copy.
 */
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "simd/byte_sum.cpp"
#include <hwy/foreach_target.h>

#include "simd/byte_sum-inl.h"

#if HWY_ONCE
#include "simd/byte_sum.h"
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

template <class T>
std::int64_t ByteSum(const T* p, std::int64_t n) {
    return KORV_DISPATCH_IN(simd::, ByteSum<T>)(p, n);
}

// Plain char is a type distinct from the other two, so it needs its own instantiation.
template std::int64_t ByteSum(const char*, std::int64_t);
template std::int64_t ByteSum(const signed char*, std::int64_t);
template std::int64_t ByteSum(const unsigned char*, std::int64_t);

}  // namespace QZ_Korvcore_V3
#endif
